% Bad calls to every module in one Octave session. Each raises an error whose
% identifier is "<module>:<reason>" and whose message starts with the
% module's name, changes no input, and leaves Octave working: afterwards the
% same good calls as before the battery give the same bits.
%
%   octave-cli --path <module dir> --path <tests/octave/shared> battery.m
1;

% Calls `fn` with `args` and `nout` outputs; it must raise a module error.
function expect_module_error(name, fn, args, nout, label)
  try
    switch (nout)
      case 0
        fn(args{:});
      case 1
        a = fn(args{:});
      case 3
        [a, b, c] = fn(args{:});
      otherwise
        [a, b, c, d] = fn(args{:});
    end
    check(false, "%s, %s: no error", name, label);
  catch err
    prefix = [name ":"];
    check(strncmp(err.identifier, prefix, numel(prefix)) ...
          && numel(err.identifier) > numel(prefix), ...
          "%s, %s: identifier [%s], message [%s]", name, label, err.identifier, err.message);
    check(strncmp(err.message, [name ": "], numel(name) + 2), ...
          "%s, %s: message [%s]", name, label, err.message);
  end
end

% ---- the modules, their good calls and their bad inputs ----
f = mod(reshape(0:29, 6, 5) * 7, 11) / 8;
inside = false(6, 5);
inside(3:4, 2:4) = true;
region = int32(find(inside))';
data = int32(find(! inside));
g = reshape(mod(0:11, 5) / 4, 3, 4);
lam = linspace(-1, 2, 12);

calmpix_good = {f, 1.5, 1e-9, 8, 0.05, 20, 1};
fillpix_good = {f, region, data, 0, 2, 0.5, 1e-9, 8, 0.05, 20};
rgb = cat(3, f, 1 - f, f / 2);
calmpix_colour = {rgb, 1.5, 1e-9, 8, 0.05, 20, 1};
fillpix_colour = {rgb, region, data, 0, 2, [0.5 0.4 0.3], 1e-9, 8, 0.05, 20};
ballstep_good = {g, lam, 0.5};
v = reshape(f, 3, 5, 2);   % the same 30 values as a volume
calmpix3_good = {v, 1.5, 1e-9, 12, 0.05, 20, 1, [1 1 2]};
fillpix3_good = {v, region, data, 0, 2, 0.5, 1e-9, 12, 0.05, 20, [1 1 2]};

not_a_matrix = {uint8(f), single(f), int32(f), f + 1i, sparse(f), {f}, struct("a", f), ...
                ones(2, 2, 2), f > 0.5, "abc", @sin, zeros(0, 2^31)};
% calmpix and fillpix take a third dimension: channels.
not_an_image = {uint8(f), single(f), f + 1i, sparse(f), {f}, ones(2, 2, 2, 2), uint8(rgb), ...
                single(rgb), rgb + 1i, f > 0.5, "abc", @sin, zeros(0, 2^31), ...
                zeros(0, 1, 2^31)};
not_a_centre = {[0.5 0.4], [0.5 0.4 0.3 0.2], [], uint8([1 2 3]), single([0.5 0.4 0.3]), ...
                [0.5 0.4 0.3] + 1i, sparse([0.5 0.4 0.3]), {0.5}, "abc"};
not_a_scalar = {[], zeros(1, 0), "a", {1}, struct("a", 1), 1 + 2i, sparse(1), @sin, ...
                int8([]), single([])};
not_a_list = {int32(0), int32(31), int32(-1), intmin("int32"), intmax("int32"), 1.5, NaN, ...
              Inf, -0.5, 0, uint8(region), int64(region), single(region), inside, ...
              double(region) + 1i, sparse(double(region)), {region}, "ab", @sin, ...
              int32(zeros(2, 2, 2))};
not_a_volume = {uint8(v), single(v), int32(v), v + 1i, sparse(f), {v}, struct("a", v), ...
                ones(2, 2, 2, 2), v > 0.5, "abc", @sin, zeros(0, 2^31)};
not_spacing = {[], 1, [1 1], [1 1 1 1], [0 1 1], [1 -1 1], [NaN 1 1], [1 Inf 1], -0 * [1 1 1], ...
               int32([1 1 1]), single([1 1 1]), [1 1 1] + 1i, sparse([1 1 1]), {1, 1, 1}, ...
               "abc", ones(3), ones(1, 1, 3), true(1, 3), @sin};
not_lam = {lam(1:11), lam + 1i, int32(lam), single(lam), sparse(lam), {lam}, [], "abc", ...
           true(1, 12)};

% {module, good call, input position, bad values}
battery = {
  "calmpix",  calmpix_good,  1, not_an_image
  "calmpix",  calmpix_colour, 1, not_an_image
  "calmpix",  calmpix_good,  2, not_a_scalar
  "calmpix",  calmpix_good,  3, not_a_scalar
  "calmpix",  calmpix_good,  4, not_a_scalar
  "calmpix",  calmpix_good,  5, not_a_scalar
  "calmpix",  calmpix_good,  6, not_a_scalar
  "calmpix",  calmpix_good,  7, not_a_scalar
  "fillpix",  fillpix_good,  1, not_an_image
  "fillpix",  fillpix_colour, 6, not_a_centre
  "fillpix",  fillpix_colour, 2, not_a_list
  "fillpix",  fillpix_good,  2, not_a_list
  "fillpix",  fillpix_good,  3, not_a_list
  "fillpix",  fillpix_good,  4, not_a_scalar
  "fillpix",  fillpix_good,  5, not_a_scalar
  "fillpix",  fillpix_good,  6, not_a_scalar
  "fillpix",  fillpix_good,  7, not_a_scalar
  "fillpix",  fillpix_good,  8, not_a_scalar
  "fillpix",  fillpix_good,  9, not_a_scalar
  "fillpix",  fillpix_good, 10, not_a_scalar
  "ballstep", ballstep_good, 1, not_a_matrix
  "ballstep", ballstep_good, 2, not_lam
  "ballstep", ballstep_good, 3, not_a_scalar
  "calmpix3", calmpix3_good, 1, not_a_volume
  "calmpix3", calmpix3_good, 2, not_a_scalar
  "calmpix3", calmpix3_good, 6, not_a_scalar
  "calmpix3", calmpix3_good, 7, not_a_scalar
  "calmpix3", calmpix3_good, 8, not_spacing
  "fillpix3", fillpix3_good, 1, not_a_volume
  "fillpix3", fillpix3_good, 2, not_a_list
  "fillpix3", fillpix3_good, 3, not_a_list
  "fillpix3", fillpix3_good, 4, not_a_scalar
  "fillpix3", fillpix3_good, 10, not_a_scalar
  "fillpix3", fillpix3_good, 11, not_spacing
};

% ---- the good calls before the battery ----
names = {"calmpix", "fillpix", "ballstep", "calmpix3", "fillpix3"};
goods = {calmpix_good, fillpix_good, ballstep_good, calmpix3_good, fillpix3_good};
outputs = [3, 3, 1, 3, 3];
before = cell(1, 5);
for m = 1:5
  fn = str2func(names{m});
  before{m} = cell(1, outputs(m));
  [before{m}{:}] = fn(goods{m}{:});
end
saved = {f, region, data, g, lam};

% ---- the battery ----
calls = 0;
for k = 1:rows(battery)
  [name, good, slot, values] = battery{k, :};
  fn = str2func(name);
  for v = 1:numel(values)
    args = good;
    args{slot} = values{v};
    for nout = [0 1 3]
      expect_module_error(name, fn, args, nout, sprintf("input %d, bad value %d, %d outputs", ...
                                                        slot, v, nout));
      calls += 1;
    end
  end
end

% With movable data every pixel must be listed.
args = fillpix_good;
args{3} = data(2:end);
args{4} = 1;
expect_module_error("fillpix", @fillpix, args, 3, "a pixel in neither list");
args = fillpix3_good;
args{3} = data(2:end);
args{4} = 1;
expect_module_error("fillpix3", @fillpix3, args, 3, "a voxel in neither list");
% One array as both lists, a list that shares storage with another
% variable: only read.
everything = int32(1:30);
alias = everything;
[u, it] = fillpix(f, everything, alias, 1, 2, 0.5, 1e-9, 8, 0.05, 5);
check(isequal(everything, int32(1:30)) && isequal(alias, everything), "a shared list changed");
check(it == 5 && isequal(size(u), size(f)), "the call with shared lists");

% Wrong input counts print their message and raise nothing of the module's.
counts = {[0 6 8], [0 9 11], [0 2 4]};
for m = 1:3
  for nrhs = counts{m}
    args = num2cell(ones(1, nrhs));
    text = evalc(sprintf("%s(args{:});", names{m}));
    expected = sprintf("Should contain %d input parameters but has %d\n", numel(goods{m}), nrhs);
    check(strcmp(text, expected), "%s with %d inputs printed [%s]", names{m}, nrhs, text);
  end
end

% The volume modules raise their own errors for wrong counts of inputs
% and outputs.
counts = {[0 6 9], [0 9 12]};
for m = 4:5
  for nrhs = counts{m - 3}
    expect_module_error(names{m}, str2func(names{m}), num2cell(ones(1, nrhs)), 0, ...
                        sprintf("%d inputs", nrhs));
  end
  expect_module_error(names{m}, str2func(names{m}), goods{m}, 4, "four outputs");
end

% More outputs than a module has: Octave's own error, and Octave goes on.
too_many = {"[a, b, c, d] = calmpix(goods{1}{:});", "[a, b, c, d] = fillpix(goods{2}{:});", ...
            "[a, b] = ballstep(goods{3}{:});"};
for m = 1:3
  try
    eval(too_many{m});
    check(false, "%s gave %d outputs", names{m}, outputs(m) + 1);
  catch err
    check(! isempty(strfind(err.message, "undefined")), "%s: [%s]", names{m}, err.message);
  end
end

% ---- Octave still works, and the good calls give the same bits ----
check(isequal(saved, {f, region, data, g, lam}), "an input variable changed");
for m = 1:5
  fn = str2func(names{m});
  after = cell(1, outputs(m));
  [after{:}] = fn(goods{m}{:});
  for k = 1:outputs(m)
    check(same_bits(after{k}, before{m}{k}), "%s output %d differs after the battery", ...
          names{m}, k);
  end
end
check(calls > 500, "only %d bad calls", calls);
printf("battery: %d bad calls; all Octave checks passed\n", calls);
