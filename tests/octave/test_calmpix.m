% calmpix in Octave: the same bits as on the embedded host, as many outputs
% as asked for, the input-count message on Octave's console, and errors with
% identifiers after which Octave carries on.
%
%   octave-cli --path <module dir> --path <tests/octave/shared> test_calmpix.m \
%              <file from write_embedded_results>

% ---- the embedded host's results, bit for bit ----
args = argv();
[fid, count] = open_reference(args{1});
for k = 1:count
  h = fread(fid, 8, "double");
  M = h(1); N = h(2); params = num2cell(h(3:8)');
  f = reshape(fread(fid, M * N, "double"), M, N);
  u_ref = reshape(fread(fid, M * N, "double"), M, N);
  it_ref = fread(fid, 1, "double");
  gap_ref = fread(fid, 1, "double");
  f_bits = typecast(f(:), "uint64");
  g = f;  % shares its storage with f

  [u, it, gap] = calmpix(g, params{:});
  check(same_bits(u, u_ref), "case %d: u differs from the embedded host", k);
  check(same_bits(it, it_ref), "case %d: iterations %g, embedded %g", k, it, it_ref);
  check(same_bits(gap, gap_ref), "case %d: gap %g, embedded %g", k, gap, gap_ref);
  u1 = calmpix(g, params{:});
  check(same_bits(u1, u_ref), "case %d: u with one output differs", k);
  calmpix(g, params{:});
  check(same_bits(ans, u_ref), "case %d: ans differs", k);
  check(isequal(typecast(f(:), "uint64"), f_bits), "case %d: the input changed", k);
end
fclose(fid);
check(count >= 10, "only %d reference cases", count);

% ---- the input-count message ----
check_input_count("calmpix", 7, [0 1 6 8]);

% ---- bad inputs: identifier and message, and Octave goes on ----
f = magic(5) / 25;
good = {f, 1, 1e-6, 8, 0.05, 20, 1};
[u_good, it_good, gap_good] = calmpix(good{:});
matrix = "must be a real double 2-D or 3-D array, but ";
scalar = "must be a real numeric scalar, but ";
large = "calmpix: input f is 0x2147483648, but at most 2147483647 rows, columns and elements are supported";
bad = {
  1, uint8(f),          "badInput", ["calmpix: input f " matrix "a uint8 array was given"]
  1, single(f),         "badInput", ["calmpix: input f " matrix "a single array was given"]
  1, f + 2i,            "badInput", ["calmpix: input f " matrix "a complex double array was given"]
  1, sparse(f),         "badInput", ["calmpix: input f " matrix "a sparse double array was given"]
  1, {f},               "badInput", ["calmpix: input f " matrix "a cell array was given"]
  1, ones(2, 2, 2, 2),  "badInput", ["calmpix: input f " matrix "a 4-D double array was given"]
  1, f > 0.5,           "badInput", ["calmpix: input f " matrix "a logical array was given"]
  1, "abc",             "badInput", ["calmpix: input f " matrix "a char array was given"]
  1, zeros(0, 2^31),    "tooLarge", large
  2, [],                "badInput", ["calmpix: input alpha " scalar "an empty double array was given"]
  2, struct("a", 1),    "badInput", ["calmpix: input alpha " scalar "a struct array was given"]
  3, 1 + 2i,            "badInput", ["calmpix: input tol " scalar "a complex double array was given"]
  4, "a",               "badInput", ["calmpix: input L " scalar "a char array was given"]
  5, {1},               "badInput", ["calmpix: input eps " scalar "a cell array was given"]
  6, zeros(1, 0),       "badInput", ["calmpix: input max_iter " scalar "an empty double array was given"]
  7, sparse(1),         "badInput", ["calmpix: input schedule " scalar "a sparse double array was given"]
};
check_bad_inputs("calmpix", good, bad, 3);

% An input Octave stores as a range is refused by its size before its
% elements are made (24 GB for 1:3e9); a scalar one gives its first element.
check_raises(@calmpix, {1:3e9, 1, 0, 1, 1, 1, 1}, "calmpix:tooLarge", ...
             ["calmpix: input f is 1x3000000000, but at most 2147483647 rows, columns and elements are supported"]);
[u, it] = calmpix(f, 1:3e9, 1e-6, 8, 0.05, 20:3e9, 1);
check(same_bits(u, calmpix(f, 1, 1e-6, 8, 0.05, 20, 1)) && it == it_good, "scalar ranges");

% Logical and integer scalars read as their values; a good call still works.
[u, it, gap] = calmpix(f, true, 1e-6, 8, 0.05, int32(20), int8(1));
check(same_bits(u, u_good) && same_bits(it, it_good) && same_bits(gap, gap_good), ...
      "logical and integer scalars");

printf("calmpix: all Octave checks passed\n");
