% fillpix in Octave: the same bits as on the embedded host under both
% solvers, index lists that are only read (also when two inputs, or two
% variables, share one array), lists from find, the input-count message on
% Octave's console, and errors with identifiers after which Octave carries on.
%
%   octave-cli --path <module dir> --path <tests/octave/shared> test_fillpix.m \
%              <file from write_fillpix_results>
1;

function check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, how)
  check(same_bits(u, u_ref), "case %d (%s): u differs from the embedded host", k, how);
  check(same_bits(it, it_ref), "case %d (%s): iterations %g, embedded %g", k, how, it, it_ref);
  check(same_bits(gap, gap_ref), "case %d (%s): gap %g, embedded %g", k, how, gap, gap_ref);
end

% ---- the embedded host's results, bit for bit ----
args = argv();
[fid, count] = open_reference(args{1});
solvers_seen = [false false];
for k = 1:count
  h = fread(fid, 11, "double");
  M = h(1); N = h(2); n_region = h(3); n_data = h(4); params = num2cell(h(5:11)');
  f = reshape(fread(fid, M * N, "double"), M, N);
  region = fread(fid, n_region, "double");
  data = fread(fid, n_data, "double");
  u_ref = reshape(fread(fid, M * N, "double"), M, N);
  it_ref = fread(fid, 1, "double");
  gap_ref = fread(fid, 1, "double");
  solvers_seen(1 + (h(5) != 0)) = true;

  r32 = int32(region); d32 = int32(data);
  r_saved = r32; d_saved = d32; f_saved = f;
  r_alias = r32;  % shares its storage with r32

  [u, it, gap] = fillpix(f, r32, d32, params{:});
  check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "int32 columns");
  [u, it, gap] = fillpix(f, r32', d32', params{:});
  check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "int32 rows");
  [u, it, gap] = fillpix(f, region, data, params{:});
  check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "double lists");
  if (mod(n_data, 2) == 0 && n_data > 0)
    [u, it, gap] = fillpix(f, r32, reshape(d32, 2, []), params{:});
    check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "data as a matrix");
  end
  % Slices that share storage with one list holding both.
  both = [r32; d32];
  [u, it, gap] = fillpix(f, both(1:n_region), both(n_region+1:end), params{:});
  check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "slices of one array");
  if (isequal(region, data))
    [u, it, gap] = fillpix(f, r32, r32, params{:});
    check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "one variable as both lists");
    [u, it, gap] = fillpix(f, region, region, params{:});
    check_outputs(u, it, gap, u_ref, it_ref, gap_ref, k, "one double variable as both");
  end
  u1 = fillpix(f, r32, d32, params{:});
  check(same_bits(u1, u_ref), "case %d: u with one output differs", k);
  fillpix(f, r32, d32, params{:});
  check(same_bits(ans, u_ref), "case %d: ans differs", k);

  check(same_bits(r32, r_saved) && same_bits(r_alias, r_saved), "case %d: region_idx changed", k);
  check(same_bits(d32, d_saved), "case %d: data_idx changed", k);
  check(same_bits(both, [r_saved; d_saved]), "case %d: the shared array changed", k);
  check(same_bits(f, f_saved), "case %d: f changed", k);
end
fclose(fid);
check(count >= 20, "only %d reference cases", count);
check(all(solvers_seen), "the reference cases do not use both solvers");

% ---- lists from find ----
f = reshape(mod((0:63) * 37, 101) / 100, 8, 8);
mask = false(8, 8);
mask(3:5, 2:6) = true;
for data_radius = [0, 0.25]
  region = find(mask); data = find(! mask);
  [u, it, gap] = fillpix(f, region, data, data_radius, 2, 0.5, 1e-9, 8, 0.05, 40);
  [u32, it32, gap32] = fillpix(f, int32(region), int32(data), data_radius, 2, 0.5, 1e-9, ...
                               8, 0.05, 40);
  check(same_bits(u, u32) && same_bits(it, it32) && same_bits(gap, gap32), ...
        "find lists with data_radius %g", data_radius);
  check(isequal(region, find(mask)) && isequal(data, find(! mask)), "find lists changed");
  check(it > 0 && any(u(mask) != f(mask)), "the region was not filled in");
  check(data_radius != 0 || isequal(u(! mask), f(! mask)), "observed pixels moved");
end

% ---- the input-count message ----
check_input_count("fillpix", 10, [0 1 9 11]);

% ---- bad inputs: identifier and message, and Octave goes on ----
f = magic(4)(:, 1:3);
f = [f; 1 2 3] / 16;  % 5 x 3: pixels 1 to 15
region = int32([7 8 9]);
data = int32([1:6 10:15]);
good = {f, region, data, 0.25, 2, 0.5, 1e-6, 8, 0.05, 20};
[u_good, it_good, gap_good] = fillpix(good{:});
entry = ", but pixel indices must be whole numbers from 1 to 15";
list = " must be a list of pixel indices, int32 or real double, but ";
scalar = " must be a real numeric scalar, but ";
unlisted = ["fillpix: pixel 6 is in neither region_idx nor data_idx, but with a nonzero " ...
            "data_radius every pixel must be listed in at least one of them"];
large = ["fillpix: input f is 0x2147483648, but at most 2147483647 rows, columns and " ...
         "elements are supported"];
bad = {
  2, int32([7 0 9]),      "badIndex", ["fillpix: region_idx(2) is 0" entry]
  3, int32([1 16]),       "badIndex", ["fillpix: data_idx(2) is 16" entry]
  3, int32(-3),           "badIndex", ["fillpix: data_idx(1) is -3" entry]
  2, [7 8.5],             "badIndex", ["fillpix: region_idx(2) is 8.5" entry]
  2, [NaN 7],             "badIndex", ["fillpix: region_idx(1) is NaN" entry]
  3, [1 2 Inf],           "badIndex", ["fillpix: data_idx(3) is Inf" entry]
  3, -Inf,                "badIndex", ["fillpix: data_idx(1) is -Inf" entry]
  2, -0,                  "badIndex", ["fillpix: region_idx(1) is -0" entry]
  3, [1 2; 3 0],          "badIndex", ["fillpix: data_idx(4) is 0" entry]
  2, true(1, 3),          "badIndex", ["fillpix: input region_idx" list "a logical array was given"]
  3, single(data),        "badIndex", ["fillpix: input data_idx" list "a single array was given"]
  2, int8(region),        "badIndex", ["fillpix: input region_idx" list "an int8 array was given"]
  3, uint32(data),        "badIndex", ["fillpix: input data_idx" list "a uint32 array was given"]
  2, int64(region),       "badIndex", ["fillpix: input region_idx" list "an int64 array was given"]
  2, double(region) + 1i, "badIndex", ["fillpix: input region_idx" list "a complex double array was given"]
  3, sparse(double(data)), "badIndex", ["fillpix: input data_idx" list "a sparse double array was given"]
  2, "abc",               "badIndex", ["fillpix: input region_idx" list "a char array was given"]
  3, {1, 2},              "badIndex", ["fillpix: input data_idx" list "a cell array was given"]
  3, int32(1:5),          "uncoveredPixel", unlisted
  1, uint8(f),            "badInput", "fillpix: input f must be a real double 2-D or 3-D array, but a uint8 array was given"
  1, ones(2, 2, 2, 2),    "badInput", "fillpix: input f must be a real double 2-D or 3-D array, but a 4-D double array was given"
  1, zeros(0, 2^31),      "tooLarge", large
  4, [],                  "badInput", ["fillpix: input data_radius" scalar "an empty double array was given"]
  5, 1 + 2i,              "badInput", ["fillpix: input region_radius" scalar "a complex double array was given"]
  6, "a",                 "badInput", ["fillpix: input region_centre" scalar "a char array was given"]
  6, [0.5 0.4],           "badInput", "fillpix: input region_centre has 2 elements, but the image has one channel, so it must be a scalar"
  7, {1},                 "badInput", ["fillpix: input tol" scalar "a cell array was given"]
  8, sparse(8),           "badInput", ["fillpix: input L" scalar "a sparse double array was given"]
  9, struct("a", 1),      "badInput", ["fillpix: input eps" scalar "a struct array was given"]
  10, zeros(1, 0),        "badInput", ["fillpix: input max_iter" scalar "an empty double array was given"]
};
check_bad_inputs("fillpix", good, bad, 3);

% An input Octave stores as a range is refused by its size before any
% input's elements are made (24 GB for 1:3e9).
check_raises(@fillpix, {1:3e9, [], [], 0, 1, 1, 1, 1, 1, 1}, "fillpix:tooLarge", ...
             ["fillpix: input f is 1x3000000000, but at most 2147483647 rows, columns and elements are supported"]);
check_raises(@fillpix, {1:1e8, 1:3e9, [], 0, 1, 1, 1, 1, 1, 1}, "fillpix:tooLarge", ...
             "fillpix: input region_idx has 3000000000 entries, but at most 2147483647 are supported");
% An image without pixels: no list may hold an entry.
for lists = {{1, []}, {[], int32([3 4])}}
  count = numel(lists{1}{1}) + numel(lists{1}{2});
  name = {"region_idx", "data_idx"}{1 + isempty(lists{1}{1})};
  check_raises(@fillpix, {[], lists{1}{:}, 0, 1, 1, 1, 1, 1, 1}, "fillpix:badIndex", ...
               sprintf("fillpix: input %s has %d entr%s, but the image has no pixels, so no list may hold an entry", ...
                       name, count, {"y", "ies"}{1 + (count > 1)}));
end

% The unlisted pixel is fine when the observed pixels are held.
fillpix(f, region, int32(1:5), 0, 2, 0.5, 1e-6, 8, 0.05, 20);
% Octave goes on, and a good call still gives the same bits.
[u, it, gap] = fillpix(good{:});
check(same_bits(u, u_good) && same_bits(it, it_good) && same_bits(gap, gap_good), ...
      "a good call after the errors");

printf("fillpix: all Octave checks passed\n");
