function [outputs, names] = module_calls()
% Calls each of the modules on the path for a fixed table of cases
% and returns every output, for comparing two builds bit for bit.
f = mod(reshape(0:319, 20, 16) * 37, 101) / 100 + reshape(0:319, 20, 16) / 640;
region = find(abs((1:20)' - 9) < 4 & abs((1:16) - 7) < 3);
data = setdiff((1:numel(f))', region);
calmpix_cases = {   % alpha, tol, L, eps, max_iter, schedule
  3, 1e-6, 160, 0.05, 200, 1
  3, 1e-6, 160, 0.05, 200, 0
  2, 0, 800, 0.01, 37, 1
};
fillpix_cases = {   % region, data, data_radius, region_radius, centre, tol, L, eps, max_iter
  region, data, 0, 4, 0.5, 1e-6, 160, 0.05, 300
  int32(region), int32(data(1:2:end)), 0, 4, 0.5, 0, 800, 0.01, 50
  region, data, 0.7, 4, 0.5, 1e-6, 160, 0.05, 300
};
ballstep_cases = {  % g, lam, delta
  [0.3; 0.6], [1; 2], 1
  [3; 4], [1; 1], 1
  [1; 1], [-1; 2], 1
  [0; 1], [0; 1], 10     % prints the inaccuracy warning
};
v = reshape(f, 5, 8, 8);   % the same values as a volume
volume_region = find(mod(floor((0:319)' / 40), 2) == 1);   % every second slice
volume_data = setdiff((1:320)', volume_region);
calmpix3_cases = {   % alpha, tol, L, eps, max_iter, schedule, spacing
  3, 1e-6, 240, 0.05, 200, 1, [1 1 1]
  3, 0, 480, 0.05, 37, 0, [0.5 1 2]
};
fillpix3_cases = {   % region, data, data_radius, region_radius, centre, tol, L, eps, max_iter, spacing
  volume_region, volume_data, 0, 8, 0.5, 1e-6, 240, 0.05, 300, [1 1 3]
  int32(volume_region), int32(volume_data), 0.7, 8, 0.5, 0, 240, 0.05, 100, [1 1 1]
};
outputs = {};
names = {};
for k = 1:size(calmpix_cases, 1)
  [u, it, gap] = calmpix(f, calmpix_cases{k, :});
  outputs = [outputs, {u, it, gap}];
  names = [names, repmat({sprintf('calmpix case %d', k)}, 1, 3)];
end
for k = 1:size(fillpix_cases, 1)
  [u, it, gap] = fillpix(f, fillpix_cases{k, :});
  outputs = [outputs, {u, it, gap}];
  names = [names, repmat({sprintf('fillpix case %d', k)}, 1, 3)];
end
for k = 1:size(calmpix3_cases, 1)
  [u, it, gap] = calmpix3(v, calmpix3_cases{k, :});
  outputs = [outputs, {u, it, gap}];
  names = [names, repmat({sprintf('calmpix3 case %d', k)}, 1, 3)];
end
for k = 1:size(fillpix3_cases, 1)
  [u, it, gap] = fillpix3(v, fillpix3_cases{k, :});
  outputs = [outputs, {u, it, gap}];
  names = [names, repmat({sprintf('fillpix3 case %d', k)}, 1, 3)];
end
for k = 1:size(ballstep_cases, 1)
  evalc('x = ballstep(ballstep_cases{k, :});');
  outputs = [outputs, {x}];
  names = [names, {sprintf('ballstep case %d', k)}];
end
% Noise of its own (randn differs between versions): a fixed pattern.
g = kron([0.2 0.8; 0.8 0.2], ones(20)) + 0.1 * (mod(reshape(0:1599, 40, 40) .^ 2 * 7919, 1009) / 1009 - 0.5);
outputs = [outputs, {pixtv_sigma(g), pixtv_sigma(cat(3, g, g'), true)}];
names = [names, {'pixtv_sigma of an image', 'pixtv_sigma by page'}];
[alpha, u] = pixtv_alpha(g);
outputs = [outputs, {alpha, u, pixtv_alpha(g, 0.05, [], [], 0.02, 30, 0)}];
names = [names, {'pixtv_alpha', 'pixtv_alpha restoration', 'pixtv_alpha with parameters'}];
end
