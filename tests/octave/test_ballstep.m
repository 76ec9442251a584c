% ballstep in Octave: the same bits and the same console text as on the
% embedded host, lam read by its first numel(g) elements, the input-count
% message, and errors with identifiers after which Octave carries on.
%
%   octave-cli --path <module dir> --path <tests/octave/shared> test_ballstep.m \
%              <file from write_ballstep_results>

inaccurate = "Inaccurate TRP solution. Proceed with care. \n";

% ---- the embedded host's results, bit for bit, with the same text ----
args = argv();
[fid, count] = open_reference(args{1});
warned = 0;
for k = 1:count
  h = fread(fid, 5, "double");
  M = h(1); N = h(2); delta = h(5);
  g = reshape(fread(fid, M * N, "double"), M, N);
  lam = reshape(fread(fid, h(3) * h(4), "double"), h(3), h(4));
  x_ref = reshape(fread(fid, M * N, "double"), M, N);
  text_ref = char(fread(fid, fread(fid, 1, "double"), "double")');
  g_bits = typecast(g(:), "uint64");
  lam_bits = typecast(lam(:), "uint64");

  text = evalc("x = ballstep(g, lam, delta);");
  check(same_bits(x, x_ref), "case %d: x differs from the embedded host", k);
  check(strcmp(text, text_ref), "case %d: printed [%s], embedded [%s]", k, text, text_ref);
  warned = warned + numel(strfind(text, inaccurate));
  evalc("ballstep(g, lam, delta); x0 = ans;");  % evalc's own result would be ans
  check(same_bits(x0, x_ref), "case %d: ans differs", k);
  % lam of another shape, or with more elements; delta as a matrix.
  shapes = {lam(:)', reshape(lam, [1 1 numel(lam)]), [lam(:); NaN; 5]};
  for s = 1:numel(shapes)
    evalc("x = ballstep(g, shapes{s}, delta);");
    check(same_bits(x, x_ref), "case %d: lam of shape %d gives another x", k, s);
  end
  evalc("x = ballstep(g, lam, [delta, 7; -1, NaN]);");
  check(same_bits(x, x_ref), "case %d: delta as a matrix gives another x", k);
  check(isequal(typecast(g(:), "uint64"), g_bits) && isequal(typecast(lam(:), "uint64"), lam_bits), ...
        "case %d: an input changed", k);
end
fclose(fid);
check(count >= 10, "only %d reference cases", count);
check(warned >= 1, "no reference case printed the warning");

% ---- the warning reaches Octave's console ----
text = evalc("x = ballstep([0; 1], [0; 1], 10);");
check(strcmp(text, inaccurate), "printed [%s]", text);
% Also, once, for a result outside the ball or NaN from finite inputs; x is
% what the fixed steps give (the bits it had before these warnings).
doubtful = {
  [3; 4],        [1; 1],  1e-10, hex2num(["3ef10cebbf2ffa84"; "3ef6bbe4feeaa35b"])
  [3; 4],        [1; 1],  0,     hex2num(["3ef067bfcf1f1539"; "3ef5dfaa697ec6f7"])
  [1e-20; 2e-20], [-1; 2], 1,     [NaN; NaN]
};
for k = 1:rows(doubtful)
  [g, lam, delta, x_before] = doubtful{k, :};
  text = evalc("x = ballstep(g, lam, delta);");
  check(strcmp(text, inaccurate), "doubtful case %d printed [%s]", k, text);
  check(isequaln(x, x_before), "doubtful case %d: x = [%.17g; %.17g]", k, x);
end

% ---- empty g: an empty x of its shape ----
for shape = {[0 0], [0 3], [3 0]}
  x = ballstep(zeros(shape{1}), [], 1);
  check(isequal(size(x), shape{1}) && isa(x, "double"), "empty g of %dx%d", shape{1});
end

% ---- the input-count message, without outputs ----
check_input_count("ballstep", 3, [0 2 4]);
% Only x exists; a second output is Octave's own error, and Octave goes on.
clear x mu;
try
  [x, mu] = ballstep([3; 4], [1; 1], 1);
  check(false, "a second output was defined");
catch err
  check(! strncmp(err.identifier, "ballstep:", 9), "unexpected %s", err.identifier);
end
check(! exist("mu", "var"), "a multiplier was returned");

% ---- bad inputs: identifier and message, and Octave goes on ----
good = {[1; -2; 3], [1; 0.5; -0.25], 2};
x_good = ballstep(good{:});
g_msg = "ballstep: input g must be a real double matrix, but ";
lam_msg = "ballstep: input lam must be a real double array with at least 3 elements, but ";
delta_msg = "ballstep: input delta must be a real numeric scalar, but ";
large = "ballstep: input g is 0x2147483648, but at most 2147483647 rows, columns and elements are supported";
bad = {
  1, int32(good{1}),      "badInput", [g_msg "an int32 array was given"]
  1, single(good{1}),     "badInput", [g_msg "a single array was given"]
  1, good{1} > 0,         "badInput", [g_msg "a logical array was given"]
  1, good{1} + 2i,        "badInput", [g_msg "a complex double array was given"]
  1, sparse(good{1}),     "badInput", [g_msg "a sparse double array was given"]
  1, "abc",               "badInput", [g_msg "a char array was given"]
  1, {good{1}},           "badInput", [g_msg "a cell array was given"]
  1, ones(2, 2, 2),       "badInput", [g_msg "a 3-D double array was given"]
  1, zeros(0, 2^31),      "tooLarge", large
  2, [1; 2],              "badInput", [lam_msg "it has 2"]
  2, [],                  "badInput", [lam_msg "it has 0"]
  2, uint8([1; 2; 3]),    "badInput", [lam_msg "a uint8 array was given"]
  2, single([1; 2; 3]),   "badInput", [lam_msg "a single array was given"]
  2, [1; 2; 3] + 1i,      "badInput", [lam_msg "a complex double array was given"]
  2, sparse([1; 2; 3]),   "badInput", [lam_msg "a sparse double array was given"]
  2, {1, 2, 3},           "badInput", [lam_msg "a cell array was given"]
  3, [],                  "badInput", [delta_msg "an empty double array was given"]
  3, zeros(1, 0),         "badInput", [delta_msg "an empty double array was given"]
  3, 1 + 2i,              "badInput", [delta_msg "a complex double array was given"]
  3, sparse(1),           "badInput", [delta_msg "a sparse double array was given"]
  3, "a",                 "badInput", [delta_msg "a char array was given"]
  3, {1},                 "badInput", [delta_msg "a cell array was given"]
  3, struct("a", 1),      "badInput", [delta_msg "a struct array was given"]
};
check_bad_inputs("ballstep", good, bad, 1);
% A scalar g needs one element of lam.
try
  ballstep(1, [], 1);
  check(false, "an empty lam for a scalar g raised nothing");
catch err
  check(strcmp(err.identifier, "ballstep:badInput") ...
        && strcmp(err.message, "ballstep: input lam must be a real double array with at least 1 element, but it has 0"), ...
        "scalar g, empty lam: %s [%s]", err.identifier, err.message);
end

% An input Octave stores as a range is refused by its size before its
% elements are made; a lam of that kind is made only as far as it is read
% (9 elements of 3e9 for a 3-by-3 g).
check_raises(@ballstep, {1:3e9, 1, 1}, "ballstep:tooLarge", ...
             ["ballstep: input g is 1x3000000000, but at most 2147483647 rows, columns and elements are supported"]);
g = reshape([1 -2 3 0.5 -1 2 0 1 -0.5], 3, 3);
check(same_bits(ballstep(g, 1:3e9, 2), ballstep(g, 1:9, 2)), "lam = 1:3e9");
check(same_bits(ballstep(g, (-4:0.5:1e6)'', 2), ballstep(g, (-4:0.5:0)'', 2)), "a long lam column");

% Integer and logical delta read as their values; a good call still works.
check(same_bits(ballstep(good{1}, good{2}, int8(2)), x_good), "int8 delta");
check(same_bits(ballstep(good{1}, good{2}, true), ballstep(good{1}, good{2}, 1)), "logical delta");
check(same_bits(ballstep(good{:}), x_good), "a good call after the errors");

printf("ballstep: all Octave checks passed\n");
