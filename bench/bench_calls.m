function rows = bench_calls(sides, repetitions)
% BENCH_CALLS  Whole calls of calmpix and fillpix, as a user makes them.
%
%   rows = bench_calls(sides, repetitions)
%
% For each side in `sides` (default [256 1024 2048]) and each call
% (calmpix with the quadratic schedule; fillpix with the observed pixels
% fixed and in a ball, both with a centred block of half the pixels as the
% region) measures, in milliseconds:
%   copy     g = f + 0, a plain copy of the image, for comparison
%   fixed    the call with max_iter 0: checks, outputs, set-up
%   first    the call with max_iter 1, less the fixed cost
%   later    one more iteration: (max_iter 11 - max_iter 1) / 10
%   demo     the whole call at the demo's settings (pixtv_demo: its scene
%            and damage mask at this size; denoising to tol = n*eps/4,
%            inpainting with fixed data to the demo's tol, in a ball for
%            500 iterations), with its iteration count
% Every figure is the fastest of `repetitions` runs (default 9; 3 for the
% demo calls), all measurements of a repetition taken in one shuffled
% order, so that a burst of load on a shared machine hits few repetitions
% of many figures rather than every repetition of one. scripts/run-bench-calls
% runs this in octave-cli and the same measurements on the embedded host.
if nargin < 1 || isempty(sides)
    sides = [256 1024 2048];
end
if nargin < 2 || isempty(repetitions)
    repetitions = 9;
end
demo_repetitions = min(repetitions, 3);
eps = 0.01;
L = 8 / eps;
sigma = 0.08;

calls = {'calmpix', 'fillpix fixed', 'fillpix ball'};
problems = {};
for side = sides
    p = make_problem(side, sigma, eps);
    problems{end + 1} = p;
end

% Every timed action: {problem, call, what}; what is 'copy', 0, 1, 11 or 'demo'.
actions = {};
for k = 1:numel(problems)
    actions{end + 1} = {k, 1, 'copy'};
    for c = 1:numel(calls)
        for what = {0, 1, 11}
            actions{end + 1} = {k, c, what{1}};
        end
    end
end
best = containers.Map();
rand('state', 5);
for r = 1:repetitions
    order = randperm(numel(actions));
    for a = order
        act = actions{a};
        key = action_key(act);
        t = time_action(problems{act{1}}, act{2}, act{3}, L, eps);
        if ~isKey(best, key) || t < best(key)
            best(key) = t;
        end
    end
end
% The demo calls, fewer repetitions: they are long.
demo_iterations = containers.Map();
for r = 1:demo_repetitions
    for k = randperm(numel(problems))
        for c = randperm(numel(calls))
            key = action_key({k, c, 'demo'});
            [t, it] = time_demo(problems{k}, c, L, eps);
            demo_iterations(key) = it;
            if ~isKey(best, key) || t < best(key)
                best(key) = t;
            end
        end
    end
end

rows = struct('call', {}, 'side', {}, 'copy', {}, 'fixed', {}, 'first', {}, ...
              'later', {}, 'demo', {}, 'demo_iterations', {});
fprintf('%-14s %5s %8s %8s %6s %8s %6s %8s %10s %6s\n', 'call', 'side', 'copy', ...
        'fixed', 'xcopy', 'first', 'xlater', 'later', 'demo', 'its');
for k = 1:numel(problems)
    copy = best(action_key({k, 1, 'copy'}));
    for c = 1:numel(calls)
        t0 = best(action_key({k, c, 0}));
        t1 = best(action_key({k, c, 1}));
        t11 = best(action_key({k, c, 11}));
        demo = best(action_key({k, c, 'demo'}));
        its = demo_iterations(action_key({k, c, 'demo'}));
        row.call = calls{c};
        row.side = problems{k}.side;
        row.copy = copy;
        row.fixed = t0;
        row.first = t1 - t0;
        row.later = (t11 - t1) / 10;
        row.demo = demo;
        row.demo_iterations = its;
        rows(end + 1) = row;
        fprintf('%-14s %5d %8.2f %8.2f %6.2f %8.2f %6.2f %8.2f %10.1f %6d\n', calls{c}, ...
                row.side, copy, t0, t0 / copy, row.first, row.first / row.later, ...
                row.later, demo, its);
    end
end
if nargout == 0
    clear rows;
end
end

% ---------------------------------------------------------------------------

function key = action_key(act)
what = act{3};
if isnumeric(what)
    what = sprintf('%d', what);
end
key = sprintf('%d/%d/%s', act{1}, act{2}, what);
end

function t = time_action(p, c, what, L, eps)
% Milliseconds of one action.
if ischar(what)
    f = p.f;
    tic;
    g = f + 0; %#ok<NASGU>
    t = 1000 * toc;
    return;
end
switch c
    case 1
        tic;
        [u, it, gap] = calmpix(p.f, p.alpha, -Inf, L, eps, what, 1); %#ok<ASGLU>
        t = 1000 * toc;
    case 2
        tic;
        [u, it, gap] = fillpix(p.f_block, p.block_region, p.block_data, 0, ...
                               p.block_radius, p.block_centre, -Inf, L, eps, what); %#ok<ASGLU>
        t = 1000 * toc;
    otherwise
        tic;
        [u, it, gap] = fillpix(p.f_block, p.block_region, p.block_data, p.block_data_radius, ...
                               p.block_radius, p.block_centre, -Inf, L, eps, what); %#ok<ASGLU>
        t = 1000 * toc;
end
end

function [t, it] = time_demo(p, c, L, eps)
% Milliseconds and iterations of one call at the demo's settings.
switch c
    case 1
        tic;
        [u, it, gap] = calmpix(p.f, p.alpha, p.tol, L, eps, 2000, 1); %#ok<ASGLU>
        t = 1000 * toc;
    case 2
        tic;
        [u, it, gap] = fillpix(p.clean, p.region, p.data, 0, p.clean_radius, p.clean_centre, ...
                               p.tol_fixed, L, eps, 2000); %#ok<ASGLU>
        t = 1000 * toc;
    otherwise
        tic;
        [u, it, gap] = fillpix(p.noisy, p.region, p.data, p.data_radius, p.noisy_radius, ...
                               p.noisy_centre, 0, L, eps, 500); %#ok<ASGLU>
        t = 1000 * toc;
end
end

function p = make_problem(side, sigma, eps)
% The demo's scene and damage at this size, with seeded noise, and a
% centred block of half the pixels as a second region.
p.side = side;
n = side * side;
g = test_scene(side);
randn('state', 1);
p.f = g + sigma * randn(side, side);
p.alpha = 0.95 * sigma * sqrt(n);
p.tol = n * eps / 4;

mask = damage_mask(side, side);
p.region = find(mask);
p.data = find(~mask);
p.clean = g;
p.clean_centre = mean(g(p.data));
p.clean(mask) = p.clean_centre;
p.clean_radius = sqrt(numel(p.region)) * max(p.clean_centre, 1 - p.clean_centre);
p.tol_fixed = smoothing_floor(p.clean, eps) + 3 * numel(p.region) * eps / 4;
p.noisy = p.f;
p.noisy_centre = mean(p.f(p.data));
p.noisy(mask) = p.noisy_centre;
p.noisy_radius = sqrt(numel(p.region)) * max(p.noisy_centre, 1 - p.noisy_centre);
p.data_radius = 0.95 * sigma * sqrt(numel(p.data));

block = false(side, side);
w = round(side * sqrt(0.5));
lo = floor((side - w) / 2);
block(lo + (1:w), lo + (1:w)) = true;
p.block_region = find(block);
p.block_data = find(~block);
p.block_centre = mean(p.f(p.block_data));
p.f_block = p.f;
p.f_block(block) = p.block_centre;
p.block_radius = sqrt(numel(p.block_region)) * max(p.block_centre, 1 - p.block_centre);
p.block_data_radius = 0.95 * sigma * sqrt(numel(p.block_data));
end

% The demo's scene, damage and smoothing floor (matlab/pixtv_demo.m).

function g = test_scene(n)
[x, y] = meshgrid(((1:n) - 0.5) / n);
g = 0.25 + 0.35 * x;
g((x - 0.30).^2 + (y - 0.30).^2 < 0.19^2) = 0.85;
box = x > 0.56 & x < 0.92 & y > 0.10 & y < 0.46;
g(box) = 0.10 + 0.75 * ((x(box) - 0.56) / 0.36) .* ((y(box) - 0.10) / 0.36);
triangle = y > 0.58 & y < 0.92 & abs(x - 0.30) < 0.6 * (y - 0.58);
g(triangle) = 0.05;
bars = x > 0.56 & x < 0.92 & y > 0.58 & y < 0.92;
widths = [8 6 4 3 2] / 256;
edges = 0.56 + [0 cumsum(4 * widths)];
stripe = zeros(size(x));
for k = 1:numel(widths)
    in = x >= edges(k) & x < edges(k + 1);
    stripe(in) = mod(floor((x(in) - edges(k)) / widths(k)), 2);
end
g(bars) = 0.2 + 0.6 * stripe(bars);
end

function mask = damage_mask(M, N)
[col, row] = meshgrid(1:N, 1:M);
x = (col - 0.5) / N;
y = (row - 0.5) / M;
width = max(1.5, 0.006 * min(M, N));
segments = [0.05 0.20 0.95 0.75
            0.10 0.90 0.60 0.05
            0.40 0.97 0.98 0.40];
mask = false(M, N);
for k = 1:size(segments, 1)
    s = segments(k, :);
    d = segment_distance(x * N, y * M, s(1) * N, s(2) * M, s(3) * N, s(4) * M);
    mask = mask | d <= width;
end
block = abs(x - 0.49) < 0.04 & abs(y - 0.30) < 0.04;
mask = mask | block;
end

function d = segment_distance(x, y, x0, y0, x1, y1)
dx = x1 - x0;
dy = y1 - y0;
t = min(max(((x - x0) * dx + (y - y0) * dy) / (dx^2 + dy^2), 0), 1);
d = sqrt((x - x0 - t * dx).^2 + (y - y0 - t * dy).^2);
end

function value = smoothing_floor(u, eps)
d_row = u(2:end, 1:end - 1) - u(1:end - 1, 1:end - 1);
d_col = u(1:end - 1, 2:end) - u(1:end - 1, 1:end - 1);
m = sqrt(d_row.^2 + d_col.^2);
value = sum(m(:) - m(:).^2 ./ max(m(:), eps));
end
