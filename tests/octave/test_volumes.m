% calmpix3 and fillpix3 in Octave: the same bits as on the embedded host, as
% many outputs as asked for, and errors with identifiers after which Octave
% carries on.
%
%   octave-cli --path <module dir> --path <tests/octave/shared> test_volumes.m \
%              <file from write_volume_results>

% ---- the embedded host's results, bit for bit ----
args = argv();
[fid, count] = open_reference(args{1});
seen = [0 0];
for k = 1:count
  h = fread(fid, 8, "double");
  module = h(1); M = h(2); N = h(3); P = h(4); n = M * N * P;
  spacing = {};
  if (h(5) > 0)
    spacing = {h(6:5 + h(5))'};
  end
  if (module == 0)
    fn = @calmpix3;
    params = num2cell(fread(fid, 6, "double")');
  else
    fn = @fillpix3;
    counts = fread(fid, 2, "double");
    params = num2cell(fread(fid, 7, "double")');
  end
  f = reshape(fread(fid, n, "double"), M, N, P);
  lists = {};
  if (module == 1)
    lists = {int32(fread(fid, counts(1), "double")), fread(fid, counts(2), "double")};
  end
  u_ref = reshape(fread(fid, n, "double"), M, N, P);
  it_ref = fread(fid, 1, "double");
  gap_ref = fread(fid, 1, "double");
  seen(module + 1) += 1;
  lists_saved = cellfun(@(v) v + 0, lists, "UniformOutput", false);
  f_saved = f + 0;

  [u, it, gap] = fn(f, lists{:}, params{:}, spacing{:});
  check(same_bits(u, u_ref), "case %d: u differs from the embedded host", k);
  check(same_bits(it, it_ref), "case %d: iterations %g, embedded %g", k, it, it_ref);
  check(same_bits(gap, gap_ref), "case %d: gap %g, embedded %g", k, gap, gap_ref);
  u1 = fn(f, lists{:}, params{:}, spacing{:});
  check(same_bits(u1, u_ref), "case %d: u with one output differs", k);
  check(same_bits(f, f_saved), "case %d: f changed", k);
  for j = 1:numel(lists)
    check(same_bits(lists{j}, lists_saved{j}), "case %d: list %d changed", k, j);
  end
end
fclose(fid);
check(all(seen >= 7), "only %d and %d reference cases", seen(1), seen(2));

% ---- wrong counts: errors that show the call ----
for c = {{"calmpix3", [0 1 6 9], "7 or 8", 7, ...
          "[u, iterations, gap] = calmpix3(f, alpha, tol, L, eps, max_iter, schedule[, spacing])"}, ...
         {"fillpix3", [0 9 12], "10 or 11", 10, ...
          "[u, iterations, gap] = fillpix3(f, region_idx, data_idx, data_radius, region_radius, region_centre, tol, L, eps, max_iter[, spacing])"}}
  [name, counts, needed, least, usage] = c{1}{:};
  for nrhs = counts
    inputs = num2cell(ones(1, nrhs));
    check_raises(str2func(name), inputs, [name ":badInput"], ...
                 sprintf("%s: %s inputs are needed, but %d %s given; call it as %s", name, ...
                         needed, nrhs, {"were", "was"}{1 + (nrhs == 1)}, usage));
  end
  try
    inputs = [{ones(3, 3, 2)}, num2cell(ones(1, least - 1))];
    [a, b, c, d] = feval(name, inputs{:});
    check(false, "%s gave four outputs", name);
  catch err
    check(strcmp(err.identifier, [name ":badOutput"]) && ...
          strcmp(err.message, sprintf("%s: at most 3 outputs are returned, but 4 were asked for; call it as %s", name, usage)), ...
          "%s with four outputs: %s [%s]", name, err.identifier, err.message);
  end
end

% ---- bad inputs: identifier and message, and Octave goes on ----
f = reshape(mod((0:29) * 7, 11) / 8, 3, 5, 2);
spacing = [1 1 2];
calmpix3_good = {f, 1.5, 1e-9, 12, 0.05, 20, 1, spacing};
region = int32([5 6 7 20 21]);
data = int32([1:4 8:19 22:30]);
fillpix3_good = {f, region, data, 0.25, 2, 0.5, 1e-9, 12, 0.05, 20, spacing};
[u_calm, it_calm] = calmpix3(calmpix3_good{:});
[u_fill, it_fill] = fillpix3(fillpix3_good{:});

volume = "must be a real double 2-D or 3-D array, but ";
scalar = " must be a real numeric scalar, but ";
vector = "input spacing must be a real double vector of 3 positive finite numbers, but ";
sizes = ", but voxel sizes must be positive and finite";
calmpix3_bad = {
  1, uint8(f),            "badInput", ["calmpix3: input f " volume "a 3-D uint8 array was given"]
  1, f + 1i,              "badInput", ["calmpix3: input f " volume "a 3-D complex double array was given"]
  1, sparse(f(:, :, 1)),  "badInput", ["calmpix3: input f " volume "a sparse double array was given"]
  1, ones(2, 2, 2, 2),    "badInput", ["calmpix3: input f " volume "a 4-D double array was given"]
  1, {f},                 "badInput", ["calmpix3: input f " volume "a cell array was given"]
  1, f > 0.5,             "badInput", ["calmpix3: input f " volume "a 3-D logical array was given"]
  1, zeros(0, 2^31),      "tooLarge", "calmpix3: input f is 0x2147483648, but at most 2147483647 rows, columns and elements are supported"
  2, [],                  "badInput", ["calmpix3: input alpha" scalar "an empty double array was given"]
  6, "a",                 "badInput", ["calmpix3: input max_iter" scalar "a char array was given"]
  8, int32(spacing),      "badInput", ["calmpix3: " vector "an int32 array was given"]
  8, single(spacing),     "badInput", ["calmpix3: " vector "a single array was given"]
  8, spacing + 1i,        "badInput", ["calmpix3: " vector "a complex double array was given"]
  8, ones(3),             "badInput", ["calmpix3: " vector "a double array was given"]
  8, [1 1],               "badInput", "calmpix3: input spacing has 2 entries, but 3 are needed: (h_r, h_c, h_s) for a 3-D f"
  8, [1 0 1],             "badInput", ["calmpix3: spacing(2) is 0" sizes]
  8, [1 1 -Inf],          "badInput", ["calmpix3: spacing(3) is -Inf" sizes]
  8, [NaN 1 1],           "badInput", ["calmpix3: spacing(1) is NaN" sizes]
};
check_bad_inputs("calmpix3", calmpix3_good, calmpix3_bad, 3);

entry = ", but voxel indices must be whole numbers from 1 to 30";
list = " must be a list of voxel indices, int32 or real double, but ";
fillpix3_bad = {
  2, int32([5 0 7]),      "badIndex", ["fillpix3: region_idx(2) is 0" entry]
  3, [1 31],              "badIndex", ["fillpix3: data_idx(2) is 31" entry]
  2, true(1, 3),          "badIndex", ["fillpix3: input region_idx" list "a logical array was given"]
  3, int32(1:29),         "uncoveredPixel", "fillpix3: voxel 30 is in neither region_idx nor data_idx, but with a nonzero data_radius every voxel must be listed in at least one of them"
  1, ones(3, 5, 2, 2),    "badInput", ["fillpix3: input f " volume "a 4-D double array was given"]
  4, {1},                 "badInput", ["fillpix3: input data_radius" scalar "a cell array was given"]
  11, [1; 1],             "badInput", "fillpix3: input spacing has 2 entries, but 3 are needed: (h_r, h_c, h_s) for a 3-D f"
  11, [1 -1 1],           "badInput", ["fillpix3: spacing(2) is -1" sizes]
};
check_bad_inputs("fillpix3", fillpix3_good, fillpix3_bad, 3);

% An empty volume gives an empty u of its size, however large its other
% sides; a 2-D f takes two spacings; a range is refused by its size before Octave
% makes its elements (24 GB for 1:3e9).
g = f(:, :, 1);
check(same_bits(calmpix3(g, 1, 1e-9, 12, 0.05, 20, 1, [1 2]), ...
                calmpix3(g, 1, 1e-9, 12, 0.05, 20, 1, [1 2 7])), "two spacings of a 2-D f");
check(isequal(size(calmpix3(zeros(0, 2^16, 2^16), 1, 0, 1, 1, 1, 1)), [0 2^16 2^16]), ...
      "an empty volume");
check_raises(@calmpix3, {g, 1, 1e-9, 12, 0.05, 20, 1, 1}, "calmpix3:badInput", ...
             "calmpix3: input spacing has 1 entry, but 2 or 3 are needed: (h_r, h_c, h_s), or (h_r, h_c) for a 2-D f");
check_raises(@calmpix3, {1:3e9, 1, 0, 1, 1, 1, 1}, "calmpix3:tooLarge", ...
             "calmpix3: input f is 1x3000000000, but at most 2147483647 rows, columns and elements are supported");
check_raises(@fillpix3, {f, 1:3e9, [], 0, 1, 1, 1, 1, 1, 1}, "fillpix3:tooLarge", ...
             "fillpix3: input region_idx has 3000000000 entries, but at most 2147483647 are supported");

% Octave goes on, and good calls still give the same bits.
[u, it] = calmpix3(calmpix3_good{:});
check(same_bits(u, u_calm) && same_bits(it, it_calm), "calmpix3 after the errors");
[u, it] = fillpix3(fillpix3_good{:});
check(same_bits(u, u_fill) && same_bits(it, it_fill), "fillpix3 after the errors");

printf("volumes: all Octave checks passed\n");
