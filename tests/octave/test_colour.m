% calmpix and fillpix on colour and multichannel images in Octave: the same
% bits as on the embedded host, region_centre as one value or one per
% channel in any shape, and the errors of a third dimension, with
% identifiers after which Octave carries on.
%
%   octave-cli --path <module dir> --path <tests/octave/shared> test_colour.m \
%              <file from write_colour_results>

% ---- the embedded host's results, bit for bit ----
args = argv();
[fid, count] = open_reference(args{1});
seen = [0 0];
for k = 1:count
  h = fread(fid, 4, "double");
  module = h(1); M = h(2); N = h(3); C = h(4); n = M * N * C;
  if (module == 0)
    fn = @calmpix;
    params = num2cell(fread(fid, 6, "double")');
  else
    fn = @fillpix;
    counts = fread(fid, 3, "double");
    p = fread(fid, 6, "double")';
    centre = fread(fid, counts(3), "double")';
    params = [num2cell(p(1:2)), {centre}, num2cell(p(3:6))];
  end
  f = reshape(fread(fid, n, "double"), M, N, C);
  lists = {};
  if (module == 1)
    lists = {int32(fread(fid, counts(1), "double")), fread(fid, counts(2), "double")};
  end
  u_ref = reshape(fread(fid, n, "double"), M, N, C);
  it_ref = fread(fid, 1, "double");
  gap_ref = fread(fid, 1, "double");
  seen(module + 1) += 1;
  f_saved = f + 0;

  [u, it, gap] = fn(f, lists{:}, params{:});
  check(isequal(size(u), size(f)), "case %d: u is %s", k, mat2str(size(u)));
  check(same_bits(u, u_ref), "case %d: u differs from the embedded host", k);
  check(same_bits(it, it_ref), "case %d: iterations %g, embedded %g", k, it, it_ref);
  check(same_bits(gap, gap_ref), "case %d: gap %g, embedded %g", k, gap, gap_ref);
  u1 = fn(f, lists{:}, params{:});
  check(same_bits(u1, u_ref), "case %d: u with one output differs", k);
  if (module == 1)
    % The centre in other shapes; one value stands for it in every channel.
    values = params{3} .* ones(1, C);
    for centre = {values', reshape(values, 1, 1, C), values}
      shaped = params;
      shaped{3} = centre{1};
      [u, it] = fn(f, lists{:}, shaped{:});
      check(same_bits(u, u_ref) && same_bits(it, it_ref), ...
            "case %d: region_centre of size %s", k, mat2str(size(centre{1})));
    end
  end
  check(same_bits(f, f_saved), "case %d: f changed", k);
end
fclose(fid);
check(all(seen >= 7), "only %d and %d reference cases", seen(1), seen(2));

% ---- bad inputs: identifier and message, and Octave goes on ----
rgb = reshape(mod((0:59) * 7, 11) / 8, 4, 5, 3);
calmpix_good = {rgb, 1.5, 1e-9, 8, 0.05, 20, 1};
region = int32([6 7 10 11]);
data = int32([1:5 8 9 12:20]);
fillpix_good = {rgb, region, data, 0.25, 2, [0.5 0.4 0.3], 1e-9, 8, 0.05, 20};
[u_calm, it_calm] = calmpix(calmpix_good{:});
[u_fill, it_fill] = fillpix(fillpix_good{:});

image = "must be a real double 2-D or 3-D array, but ";
large = ", but at most 2147483647 rows, columns, channels and elements are supported";
calmpix_bad = {
  1, uint8(rgb),          "badInput", ["calmpix: input f " image "a 3-D uint8 array was given"]
  1, single(rgb),         "badInput", ["calmpix: input f " image "a 3-D single array was given"]
  1, rgb + 1i,            "badInput", ["calmpix: input f " image "a 3-D complex double array was given"]
  1, rgb > 0.5,           "badInput", ["calmpix: input f " image "a 3-D logical array was given"]
  1, ones(2, 2, 3, 2),    "badInput", ["calmpix: input f " image "a 4-D double array was given"]
  1, zeros(0, 1, 2^31),   "tooLarge", ["calmpix: input f is 0x1x2147483648" large]
};
check_bad_inputs("calmpix", calmpix_good, calmpix_bad, 3);

centre = "input region_centre must be a real numeric scalar or a real double array of 3 values, one per channel, but ";
counted = " elements, but the image has 3 channels, so it must have 1 (the same value in every channel) or 3 (one per channel)";
fillpix_bad = {
  6, [0.5 0.4],           "badInput", ["fillpix: input region_centre has 2" counted]
  6, [0.5 0.4 0.3 0.2],   "badInput", ["fillpix: input region_centre has 4" counted]
  6, [],                  "badInput", ["fillpix: input region_centre has 0" counted]
  6, uint8([1 2 3]),      "badInput", ["fillpix: " centre "a uint8 array was given"]
  6, single([1 2 3]),     "badInput", ["fillpix: " centre "a single array was given"]
  6, [1 2 3] + 1i,        "badInput", ["fillpix: " centre "a complex double array was given"]
  6, sparse([1 2 3]),     "badInput", ["fillpix: " centre "a sparse double array was given"]
  6, "abc",               "badInput", ["fillpix: " centre "a char array was given"]
  2, int32([6 21]),       "badIndex", "fillpix: region_idx(2) is 21, but pixel indices must be whole numbers from 1 to 20"
  3, int32(1:19),         "uncoveredPixel", "fillpix: pixel 20 is in neither region_idx nor data_idx, but with a nonzero data_radius every pixel must be listed in at least one of them"
  1, ones(4, 5, 3, 2),    "badInput", ["fillpix: input f " image "a 4-D double array was given"]
};
check_bad_inputs("fillpix", fillpix_good, fillpix_bad, 3);

% Octave goes on, and good calls still give the same bits.
[u, it] = calmpix(calmpix_good{:});
check(same_bits(u, u_calm) && same_bits(it, it_calm), "calmpix after the errors");
[u, it] = fillpix(fillpix_good{:});
check(same_bits(u, u_fill) && same_bits(it, it_fill), "fillpix after the errors");

printf("colour: all Octave checks passed\n");
