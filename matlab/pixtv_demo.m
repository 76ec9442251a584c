function results = pixtv_demo(image_file, output_dir)
%PIXTV_DEMO Denoise and inpaint a test image, a colour image and a volume with pixtv.
%   PIXTV_DEMO makes a 256-by-256 test scene (flat areas, sharp edges,
%   smooth shading and fine bars), adds Gaussian noise and restores it:
%     1. denoising with CALMPIX under both weight schedules, with ALPHA
%        from the noise level, and two short studies of ALPHA and EPS/L;
%     2. inpainting of scratches and a block with FILLPIX, once on the
%        clean image with the observed pixels held fixed (DATA_RADIUS 0)
%        and once on the noisy image with them in a ball (DATA_RADIUS > 0),
%        the latter also by the number of iterations;
%     3. a 64^3 test volume (balls, a box, thin rods at several angles and
%        smooth shading) with the same noise, denoised with CALMPIX3, and
%        the clean volume with every second slice missing and a block cut
%        out, filled in with FILLPIX3;
%     4. a 192-by-192 colour scene (flat regions whose colours differ but
%        whose brightness is about the same, smooth colour ramps and thin
%        coloured lines) with noise of SIGMA = 0.1 in each channel,
%        denoised with CALMPIX once per channel and once as one image of
%        three coupled channels, with the PSNR of the colour differences
%        (R - Y, B - Y) too, where fringes show.
%   It prints, for every solve, the iterations, the final duality gap, the
%   time and the PSNR before and after, and writes PNG panels (observed |
%   restored | difference; for the volume three orthogonal slices through
%   its centre, one above the other, shown at twice their size; for the
%   colour scene observed | per channel | coupled, above the same three
%   cut at an edge and enlarged four times) into ./pixtv-demo-output. It
%   takes a few seconds; the time grows with the number of pixels.
%   PIXTV_DEMO(IMAGE_FILE) uses the image in IMAGE_FILE instead (any format
%   IMREAD reads; converted to double grey levels in 0..1), and a colour
%   image there for the colour part too.
%   PIXTV_DEMO(IMAGE_FILE, OUTPUT_DIR) writes the panels into OUTPUT_DIR;
%   pass [] as IMAGE_FILE for the test scene.
%   RESULTS = PIXTV_DEMO(...) returns the figures: a struct with fields
%     denoise, inpaint  struct arrays, one element per solve, with fields
%                       name, iterations, gap, seconds, psnr_before,
%                       psnr_after (PSNR in dB for a peak value of 1);
%     alpha_study, eps_study, ball_study  the same for the three studies;
%     choice            the same for the rule and the alpha of PIXTV_ALPHA,
%                       with the true SIGMA and PIXTV_SIGMA's estimate
%                       (when those modules are on the path), and
%                       choice_factors their ALPHA/(SIGMA*sqrt(numel(F)));
%     volume            the same for the two solves of the volume;
%     colour            the same for the colour scene, per channel (the
%                       iterations and times of its three solves added)
%                       and coupled, with chroma_before and chroma_after,
%                       the PSNR of R - Y and B - Y (Y the luma
%                       0.299 R + 0.587 G + 0.114 B);
%     files             the names of the PNG files written;
%     output_dir        the folder they are in;
%     params            the parameters used (sigma, seed, eps, L, tol, ...).
%
%   Choice of the parameters, for images in 0..1 with noise SIGMA:
%     ALPHA = 0.95*SIGMA*sqrt(numel(F)). The noise has Euclidean norm about
%       SIGMA*sqrt(numel(F)) (the discrepancy principle). A restoration
%       keeps a little of the noise where it looks like structure, so the
%       best residual F - U is slightly shorter than the noise; a factor
%       of 1 over-smooths fine detail. The alpha study shows the effect.
%       PIXTV_ALPHA chooses ALPHA from the data instead, and PIXTV_SIGMA
%       estimates SIGMA; the demo's last denoising table sets them against
%       the rule.
%     EPS = 0.01, L = 8/EPS: EPS is the step between neighbours below
%       which the total variation is smoothed. L = 8/EPS is the Lipschitz
%       constant of the smoothed total variation's gradient: 2/EPS does not
%       converge, 4/EPS needs several times the iterations, 16/EPS about
%       the same. A smaller EPS keeps edges a little sharper.
%     TOL: the smoothing leaves a floor under the gap, the sum over the
%       total-variation terms of the solution of m - m^2/max(m, EPS) (m the
%       length of the term's differences), at most EPS/4 per term.
%       Denoising: TOL = numel(F)*EPS/4 is above the floor, whatever F.
%       Inpainting with fixed data: only the terms touching the region can
%       change, at most 3 per region pixel, so TOL = floor(F) +
%       3*numel(REGION_IDX)*EPS/4 is above it and close to it.
%       Inpainting with data in a ball: the floor is that of the unknown
%       restored image, and the holes fill long after the gap nears it;
%       the demo runs a fixed number of iterations (TOL = 0) instead.
%     MAX_ITER is a safety cap where TOL ends the solve.
%   Volumes (CALMPIX3, FILLPIX3, of unit spacing): the same ALPHA and EPS,
%     L = 4*sum(1./spacing.^2)/EPS = 12/EPS, TOL = numel(F)*EPS/4 for
%     denoising; for inpainting with fixed data a region voxel is in four
%     terms (its own and one per axis), so TOL = floor(F) +
%     4*numel(REGION_IDX)*EPS/4, the floor summed over every voxel's term.
%   For inpainting, REGION_CENTRE is the mean of the observed pixels and
%   REGION_RADIUS = sqrt(numel(REGION_IDX)) * max(c, 1 - c), which holds
%   every image in 0..1: the ball only keeps the fill in range.
%   Colour (an M-by-N-by-3 F): the same rules with numel(F) = 3*M*N:
%     ALPHA = 0.95*SIGMA*sqrt(numel(F)), L = 8/EPS, TOL = numel(F)*EPS/4.
%
%   The noise comes from a generator of this file (a linear congruential
%   generator and the Box-Muller transform), not from RANDN, so that every
%   MATLAB and Octave version makes the same noise and the same figures.
%
%   Example:
%     r = pixtv_demo([], fullfile(tempdir, 'pixtv-demo'));
%     fprintf('denoising gained %.1f dB\n', r.denoise(1).psnr_after - r.denoise(1).psnr_before);
%
%   See also CALMPIX, FILLPIX, CALMPIX3, FILLPIX3, PIXTV_BUILD.

if nargin < 1
    image_file = [];
end
if nargin < 2 || isempty(output_dir)
    output_dir = fullfile(pwd(), 'pixtv-demo-output');
end
if isempty(which('calmpix')) || isempty(which('fillpix')) || isempty(which('calmpix3')) || ...
   isempty(which('fillpix3'))
    error('pixtv:demo:noModules', ...
          ['pixtv_demo: calmpix, fillpix, calmpix3 and fillpix3 are not on the path; ' ...
           'build them with pixtv_build']);
end

p.sigma = 0.08;          % noise level, in grey levels of 0..1
p.seed = 1;              % seed of the noise generator
p.alpha_factor = 0.95;   % alpha = alpha_factor * sigma * sqrt(n)
p.eps = 0.01;
p.L = 8 / p.eps;
p.tol_per_pixel = p.eps / 4;   % tol = n * eps / 4
p.max_iter = 2000;       % a safety cap where tol ends the solve
p.ball_iter = 500;       % the iterations of the inpainting with data in a ball
p.volume_size = 64;      % the test volume has volume_size^3 voxels
p.colour_size = 192;     % the colour scene has colour_size^2 pixels
p.colour_sigma = 0.1;    % its noise level, in each channel

if isempty(image_file)
    g = test_scene(256);
    rgb = colour_scene(p.colour_size);
    source = 'the test scene';
    colour_source = 'the colour scene';
else
    [g, rgb] = grey_image(image_file);
    source = image_file;
    colour_source = image_file;
    if isempty(rgb)
        rgb = colour_scene(p.colour_size);
        colour_source = 'the colour scene';
    end
end
[M, N] = size(g);
n = M * N;
f = g + p.sigma * reshape(demo_noise(n, p.seed), M, N);
p.tol = n * p.tol_per_pixel;
if ~exist(output_dir, 'dir')
    mkdir(output_dir);
end

fprintf('pixtv demo: %s (%dx%d), Gaussian noise sigma = %g (seed %d)\n', ...
        source, M, N, p.sigma, p.seed);
fprintf('PSNR for a peak of 1; times are wall-clock seconds of the call.\n');
results.files = {};

% ---- 1. denoising ----
alpha = p.alpha_factor * p.sigma * sqrt(n);
fprintf('\nDenoising with calmpix: alpha = %.2f*sigma*sqrt(n) = %.2f, eps = %g, L = 8/eps = %g,\n', ...
        p.alpha_factor, alpha, p.eps, p.L);
fprintf('tol = n*eps/4 = %g, max_iter = %d\n', p.tol, p.max_iter);
print_header('schedule');
schedules = {'quadratic', 1; 'linear', 0};
results.denoise = figures_struct();
for k = 1:size(schedules, 1)
    tic;
    [u, it, gap] = calmpix(f, alpha, p.tol, p.L, p.eps, p.max_iter, schedules{k, 2});
    row = figures_row(schedules{k, 1}, it, gap, toc, g, f, u);
    results.denoise(end + 1) = row;
    print_row(row);
    results.files{end + 1} = write_panel(output_dir, ['denoise-' schedules{k, 1} '.png'], ...
                                         f, u, f - u);
end

fprintf('\nChoice of alpha (quadratic schedule, other parameters as above):\n');
print_header('alpha/(sigma*sqrt(n))');
results.alpha_study = figures_struct();
for factor = [0.85 0.9 0.95 1 1.05]
    tic;
    [u, it, gap] = calmpix(f, factor * p.sigma * sqrt(n), p.tol, p.L, p.eps, p.max_iter, 1);
    row = figures_row(sprintf('%.2f', factor), it, gap, toc, g, f, u);
    results.alpha_study(end + 1) = row;
    print_row(row);
end

% The rule against alpha chosen from the data (pixtv_alpha: Stein's
% unbiased risk estimate), each with the true sigma and with the estimate
% of pixtv_sigma; the time of a chosen row is that of the search, whose
% restoration pixtv_alpha returns.
if ~isempty(which('pixtv_sigma')) && ~isempty(which('pixtv_alpha'))
    tic;
    sigma_hat = pixtv_sigma(f);
    sigma_seconds = toc;
    fprintf(['\nThe rule against alpha chosen from the data (pixtv_alpha), with the true ' ...
             'sigma = %g\nand with pixtv_sigma''s estimate %.4f (%.3f s):\n'], ...
            p.sigma, sigma_hat, sigma_seconds);
    print_header('alpha, sigma');
    results.choice = figures_struct();
    results.choice_factors = zeros(1, 4);
    sigmas = {'true', p.sigma; 'estimate', sigma_hat};
    for k = 1:size(sigmas, 1)
        s = sigmas{k, 2};
        tic;
        [u, it, gap] = calmpix(f, p.alpha_factor * s * sqrt(n), p.tol, p.L, p.eps, ...
                               p.max_iter, 1);
        row = figures_row(sprintf('rule %.3f, %s', p.alpha_factor * s / p.sigma, ...
                                  sigmas{k, 1}), it, gap, toc, g, f, u);
        results.choice(end + 1) = row;
        results.choice_factors(2 * k - 1) = p.alpha_factor * s / p.sigma;
        print_row(row);
        tic;
        [chosen, u] = pixtv_alpha(f, s, p.tol, p.L, p.eps, p.max_iter, 1);
        seconds = toc;
        [~, it, gap] = calmpix(f, chosen, p.tol, p.L, p.eps, p.max_iter, 1);
        row = figures_row(sprintf('chosen %.3f, %s', chosen / (p.sigma * sqrt(n)), ...
                                  sigmas{k, 1}), it, gap, seconds, g, f, u);
        results.choice(end + 1) = row;
        results.choice_factors(2 * k) = chosen / (p.sigma * sqrt(n));
        print_row(row);
    end
    fprintf(['  (each row names alpha/(sigma*sqrt(n)) with the true sigma; a chosen row''s ' ...
             'time is the search''s)\n']);
end

fprintf('\nChoice of eps and L (quadratic schedule, tol = n*eps/4):\n');
print_header('eps, L');
results.eps_study = figures_struct();
for e = [0.02 0.01 0.005]
    for L_eps = [2 4 8 16]
        tic;
        [u, it, gap] = calmpix(f, alpha, n * e / 4, L_eps / e, e, p.max_iter, 1);
        row = figures_row(sprintf('%g, %d/eps', e, L_eps), it, gap, toc, g, f, u);
        results.eps_study(end + 1) = row;
        print_row(row);
    end
end

% ---- 2. inpainting ----
mask = damage_mask(M, N);
region = find(mask);
data = find(~mask);
results.inpaint = figures_struct();
fprintf('\nInpainting with fillpix: %d damaged pixels (%.1f%%): scratches and a block\n', ...
        numel(region), 100 * numel(region) / n);

clean = g;
centre = mean(clean(data));
clean(mask) = centre;
radius = sqrt(numel(region)) * max(centre, 1 - centre);
tol_fixed = smoothing_floor(clean, p.eps) + 3 * numel(region) * p.eps / 4;
fprintf('clean image, observed pixels fixed: data_radius = 0, region_centre = %.3f,\n', centre);
fprintf('region_radius = sqrt(n_region)*max(c, 1-c) = %.2f, L and eps as above,\n', radius);
fprintf('tol = floor(f) + 3*n_region*eps/4 = %.2f\n', tol_fixed);
print_header('data');
tic;
[u, it, gap] = fillpix(clean, region, data, 0, radius, centre, tol_fixed, p.L, p.eps, ...
                       p.max_iter);
row = figures_row('fixed', it, gap, toc, g, clean, u);
results.inpaint(end + 1) = row;
print_row(row);
results.files{end + 1} = write_panel(output_dir, 'inpaint-fixed.png', clean, u, u - clean);

noisy = f;
centre = mean(noisy(data));
noisy(mask) = centre;
radius = sqrt(numel(region)) * max(centre, 1 - centre);
data_radius = p.alpha_factor * p.sigma * sqrt(numel(data));
fprintf('noisy image, observed pixels in a ball: data_radius = %.2f*sigma*sqrt(n_data) = %.2f,\n', ...
        p.alpha_factor, data_radius);
fprintf('region_centre = %.3f, region_radius = %.2f, tol = 0, max_iter = %d\n', centre, ...
        radius, p.ball_iter);
print_header('data');
tic;
[u, it, gap] = fillpix(noisy, region, data, data_radius, radius, centre, 0, p.L, p.eps, ...
                       p.ball_iter);
row = figures_row('in a ball', it, gap, toc, g, noisy, u);
results.inpaint(end + 1) = row;
print_row(row);
results.files{end + 1} = write_panel(output_dir, 'inpaint-ball.png', noisy, u, u - noisy);

fprintf('\nThe same, by max_iter: the gap levels off at its floor while the holes fill\n');
print_header('max_iter');
results.ball_study = figures_struct();
for cap = [100 200 300 500 1000]
    tic;
    [u, it, gap] = fillpix(noisy, region, data, data_radius, radius, centre, 0, p.L, p.eps, cap);
    row = figures_row(sprintf('%d', cap), it, gap, toc, g, noisy, u);
    results.ball_study(end + 1) = row;
    print_row(row);
end

% ---- 3. volumes ----
g3 = test_volume(p.volume_size);
n3 = numel(g3);
f3 = g3 + p.sigma * reshape(demo_noise(n3, p.seed), size(g3));
alpha3 = p.alpha_factor * p.sigma * sqrt(n3);
L3 = 4 * sum(1 ./ [1 1 1].^2) / p.eps;   % unit spacing: 12/eps
results.volume = figures_struct();
fprintf('\nVolumes: a %d^3 test volume (balls, a box, thin rods, smooth shading), sigma = %g\n', ...
        p.volume_size, p.sigma);
fprintf('Denoising with calmpix3: alpha = %.2f*sigma*sqrt(n) = %.1f, L = 12/eps = %g,\n', ...
        p.alpha_factor, alpha3, L3);
fprintf('tol = n*eps/4 = %g; inpainting with fillpix3 of every second slice and a block,\n', ...
        n3 * p.tol_per_pixel);
lost = volume_damage(p.volume_size);
region3 = find(lost);
data3 = find(~lost);
clean3 = g3;
centre3 = mean(clean3(data3));
clean3(lost) = centre3;
radius3 = sqrt(numel(region3)) * max(centre3, 1 - centre3);
tol3 = smoothing_floor3(clean3, p.eps) + 4 * numel(region3) * p.eps / 4;
fprintf('%d voxels (%.1f%%), fixed data: tol = floor(f) + 4*n_region*eps/4 = %.1f\n', ...
        numel(region3), 100 * numel(region3) / n3, tol3);
print_header('volume');
tic;
[u, it, gap] = calmpix3(f3, alpha3, n3 * p.tol_per_pixel, L3, p.eps, p.max_iter, 1);
row = figures_row('denoised (calmpix3)', it, gap, toc, g3, f3, u);
results.volume(end + 1) = row;
print_row(row);
results.files{end + 1} = write_volume_panel(output_dir, 'volume-denoise.png', f3, u, f3 - u);
tic;
[u, it, gap] = fillpix3(clean3, region3, data3, 0, radius3, centre3, tol3, L3, p.eps, ...
                        p.max_iter);
row = figures_row('filled in (fillpix3)', it, gap, toc, g3, clean3, u);
results.volume(end + 1) = row;
print_row(row);
results.files{end + 1} = write_volume_panel(output_dir, 'volume-inpaint.png', clean3, u, ...
                                            u - clean3);

% ---- 4. colour ----
[Mc, Nc, C] = size(rgb);
nc = Mc * Nc;
fc = rgb + p.colour_sigma * reshape(demo_noise(numel(rgb), p.seed + 1), size(rgb));
alpha_c = p.alpha_factor * p.colour_sigma * sqrt(numel(fc));
fprintf('\nColour: %s (%dx%dx%d), sigma = %g in each channel\n', colour_source, Mc, Nc, C, ...
        p.colour_sigma);
fprintf('per channel: calmpix on each, alpha = %.2f*sigma*sqrt(n) = %.2f, tol = n*eps/4;\n', ...
        p.alpha_factor, p.alpha_factor * p.colour_sigma * sqrt(nc));
fprintf('coupled: calmpix on the %dx%dx%d image, alpha = %.2f*sigma*sqrt(numel(f)) = %.2f,\n', ...
        Mc, Nc, C, p.alpha_factor, alpha_c);
fprintf('tol = numel(f)*eps/4; L and eps as above. Chroma: PSNR of R - Y and B - Y\n');
results.colour = colour_struct();
per_channel = zeros(size(fc));
its = 0;
gaps = 0;
seconds = 0;
for c = 1:C
    tic;
    [per_channel(:, :, c), it, gap] = calmpix(fc(:, :, c), ...
        p.alpha_factor * p.colour_sigma * sqrt(nc), nc * p.tol_per_pixel, p.L, p.eps, ...
        p.max_iter, 1);
    seconds = seconds + toc;
    its = its + it;
    gaps = gaps + gap;
end
results.colour(end + 1) = colour_row('per channel (3 solves)', its, gaps, seconds, rgb, fc, ...
                                     per_channel);
tic;
[coupled, it, gap] = calmpix(fc, alpha_c, numel(fc) * p.tol_per_pixel, p.L, p.eps, ...
                             p.max_iter, 1);
results.colour(end + 1) = colour_row('coupled', it, gap, toc, rgb, fc, coupled);
print_colour_header();
for row = results.colour
    print_colour_row(row);
end
results.files{end + 1} = write_colour_panel(output_dir, 'colour-denoise.png', ...
                                            {fc, per_channel, coupled}, colour_crop(Mc, Nc));

results.output_dir = output_dir;
results.params = p;
fprintf('\nPanels (observed | restored | difference, mid-grey = 0) in %s:\n', output_dir);
fprintf('  %s\n', results.files{:});
if nargout == 0
    clear results;
end
end

% ---------------------------------------------------------------------------

function g = test_scene(n)
% A piecewise-smooth n-by-n scene in 0..1: a shaded background, a flat
% disc, a box with a smooth bilinear shading, a dark triangle and bars of
% decreasing width.
[x, y] = meshgrid(((1:n) - 0.5) / n);   % x across columns, y down rows
g = 0.25 + 0.35 * x;
g((x - 0.30).^2 + (y - 0.30).^2 < 0.19^2) = 0.85;
box = x > 0.56 & x < 0.92 & y > 0.10 & y < 0.46;
g(box) = 0.10 + 0.75 * ((x(box) - 0.56) / 0.36) .* ((y(box) - 0.10) / 0.36);
triangle = y > 0.58 & y < 0.92 & abs(x - 0.30) < 0.6 * (y - 0.58);
g(triangle) = 0.05;
% Bars: four stripes each 8, 6, 4, 3 and 2 pixels wide (at n = 256).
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

function g = test_volume(n)
% A piecewise-smooth n-by-n-by-n volume in 0..1: a shaded background, a
% bright and a dark ball, a box with a smooth shading and four rods about
% 2.4 voxels thick at several angles.
[x, y, z] = ndgrid(((1:n) - 0.5) / n);   % x down rows, y across columns, z through slices
g = 0.2 + 0.25 * z + 0.1 * x;
g((x - 0.32).^2 + (y - 0.35).^2 + (z - 0.38).^2 < 0.2^2) = 0.85;
g((x - 0.7).^2 + (y - 0.66).^2 + (z - 0.62).^2 < 0.14^2) = 0.1;
box = x > 0.56 & x < 0.9 & y > 0.1 & y < 0.45 & z > 0.12 & z < 0.52;
g(box) = 0.15 + 0.7 * (y(box) - 0.1) / 0.35;
rods = [0.5 0.5 0.5    1 1 0.2   % a point on the rod, its direction
        0.5 0.5 0.5    1 0 1
        0.25 0.75 0.5  1 -1 1
        0.8 0.3 0.5    0 1 2];
for k = 1:size(rods, 1)
    d = rods(k, 4:6) / norm(rods(k, 4:6));
    vx = x - rods(k, 1);
    vy = y - rods(k, 2);
    vz = z - rods(k, 3);
    along = vx * d(1) + vy * d(2) + vz * d(3);
    g(vx.^2 + vy.^2 + vz.^2 - along.^2 < (1.2 / n)^2) = 0.95;
end
end

function lost = volume_damage(n)
% Every second slice and a cube an eighth of the side away from its
% centre each way.
lost = false(n, n, n);
lost(:, :, 2:2:end) = true;
c = round(n * [0.45 0.6 0.3]);
h = round(n / 8);
lost(c(1) - h:c(1) + h, c(2) - h:c(2) + h, c(3) - h:c(3) + h) = true;
end

function [g, rgb] = grey_image(file)
% An image file as double grey levels in 0..1, and as its three colour
% channels in 0..1 when it has them (else []).
[img, map] = imread(file);
if ~isempty(map)
    img = ind2rgb(img, map);
end
if isinteger(img)
    img = double(img) / double(intmax(class(img)));
else
    img = double(img);
end
rgb = [];
if size(img, 3) >= 3
    rgb = min(max(img(:, :, 1:3), 0), 1);
    img = 0.2989 * img(:, :, 1) + 0.5870 * img(:, :, 2) + 0.1140 * img(:, :, 3);
else
    img = img(:, :, 1);
end
g = min(max(img, 0), 1);
end

function rgb = colour_scene(n)
% An n-by-n-by-3 colour scene in 0..1: a background of smooth colour
% ramps; flat regions of colours of about the same brightness (luma 0.45
% to 0.52) meeting at sharp edges, where only the colour changes: a red
% disc on a green field, a blue and an orange block side by side and a red
% and green checkerboard; and lines 1, 2 and 3 pixels wide (at n = 192) in
% magenta, cyan and yellow.
[x, y] = meshgrid(((1:n) - 0.5) / n);   % x across columns, y down rows
paint = @(img, where, colour) img .* ~where + cat(3, colour(1) * where, ...
                                                colour(2) * where, colour(3) * where);
rgb = cat(3, 0.25 + 0.5 * x, 0.35 + 0.3 * y, 0.75 - 0.5 * x .* y);
red = [0.8 0.35 0.4];
green = [0.25 0.62 0.35];
blue = [0.35 0.42 0.85];
orange = [0.8 0.45 0.1];
rgb = paint(rgb, x > 0.05 & x < 0.5 & y > 0.05 & y < 0.5, green);
rgb = paint(rgb, (x - 0.275).^2 + (y - 0.275).^2 < 0.16^2, red);
rgb = paint(rgb, x > 0.56 & x < 0.75 & y > 0.08 & y < 0.42, blue);
rgb = paint(rgb, x >= 0.75 & x < 0.94 & y > 0.08 & y < 0.42, orange);
board = x > 0.08 & x < 0.44 & y > 0.58 & y < 0.94;
squares = mod(floor((x - 0.08) / 0.09) + floor((y - 0.58) / 0.09), 2) == 1;
rgb = paint(rgb, board & squares, red);
rgb = paint(rgb, board & ~squares, green);
widths = [1 2 3] / 192;
colours = [0.85 0.3 0.8; 0.3 0.75 0.8; 0.85 0.8 0.2];
for k = 1:3
    line = abs(y - (0.6 + 0.12 * k) - 0.25 * (x - 0.55)) < widths(k) / 2 & x > 0.55 & x < 0.95;
    rgb = paint(rgb, line, colours(k, :));
end
end

function crop = colour_crop(M, N)
% Rows and columns of the enlarged cut: a quarter of the side, across the
% magenta and cyan lines of the colour scene, where a solve per channel
% breaks the lines up and blurs their colour into the background (the same
% place in a user's image).
side = floor(min(M, N) / 4);
top = min(max(round(0.71 * M), 1), M - side + 1);
left = min(max(round(0.59 * N), 1), N - side + 1);
crop = {top:top + side - 1, left:left + side - 1};
end

function value = chroma_psnr(u, truth)
% The PSNR of the colour differences R - Y and B - Y, Y the luma.
chroma = @(v) cat(3, v(:, :, 1) - luma(v), v(:, :, 3) - luma(v));
value = psnr(chroma(u), chroma(truth));
end

function y = luma(v)
y = 0.299 * v(:, :, 1) + 0.587 * v(:, :, 2) + 0.114 * v(:, :, 3);
end

function z = demo_noise(count, seed)
% count standard normal numbers: Box-Muller over the uniforms of the linear
% congruential generator s <- (1664525*s + 1013904223) mod 2^32. All
% integers stay below 2^53, so the stream is exact on every host; it is
% made by doubling: from the first k states the next k follow as
% A_k*s + C_k (mod 2^32), where A_k, C_k are the generator's k-step map.
m = 2^32;
a = 1664525;
c = 1013904223;
need = 2 * ceil(count / 2);
s = zeros(need, 1);
s(1) = mod(a * mod(seed, m) + c, m);
A = a;
C = c;
len = 1;
while len < need
    take = min(len, need - len);
    s(len + 1:len + take) = mod(mulmod(A, s(1:take)) + C, m);
    C = mod(mulmod(A, C) + C, m);
    A = mulmod(A, A);
    len = len + take;
end
uniform = (s + 0.5) / m;
r = sqrt(-2 * log(uniform(1:2:end)));
t = 2 * pi * uniform(2:2:end);
z = reshape([r .* cos(t), r .* sin(t)]', [], 1);
z = z(1:count);
end

function p = mulmod(a, x)
% a*x mod 2^32 for integers below 2^32, exactly: x is split into 16-bit
% halves so that no product reaches 2^53.
hi = floor(x / 65536);
lo = x - hi * 65536;
p = mod(mod(a * hi, 65536) * 65536 + a * lo, 2^32);
end

function mask = damage_mask(M, N)
% Three scratches (segments about 1% of the image wide) and a square block
% on the edge of the disc of the test scene.
[col, row] = meshgrid(1:N, 1:M);
x = (col - 0.5) / N;
y = (row - 0.5) / M;
width = max(1.5, 0.006 * min(M, N));
segments = [0.05 0.20 0.95 0.75      % x0 y0 x1 y1, in 0..1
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
% Distance of the points (x, y) from the segment (x0, y0)-(x1, y1).
dx = x1 - x0;
dy = y1 - y0;
t = min(max(((x - x0) * dx + (y - y0) * dy) / (dx^2 + dy^2), 0), 1);
d = sqrt((x - x0 - t * dx).^2 + (y - y0 - t * dy).^2);
end

function value = smoothing_floor(u, eps)
% The duality gap that the smoothing leaves at the image u: the sum over
% the total-variation terms of m - m^2/max(m, eps), m the length of the
% term's differences. Each term adds at most eps/4.
d_row = u(2:end, 1:end - 1) - u(1:end - 1, 1:end - 1);
d_col = u(1:end - 1, 2:end) - u(1:end - 1, 1:end - 1);
m = sqrt(d_row.^2 + d_col.^2);
value = sum(m(:) - m(:).^2 ./ max(m(:), eps));
end

function value = smoothing_floor3(u, eps)
% The floor of the volume modules (unit spacing): every voxel but the last
% is the base of a term; a difference across the far edge is left out.
s = zeros(size(u));
d = diff(u, 1, 1);
s(1:end - 1, :, :) = d.^2;
d = diff(u, 1, 2);
s(:, 1:end - 1, :) = s(:, 1:end - 1, :) + d.^2;
d = diff(u, 1, 3);
s(:, :, 1:end - 1) = s(:, :, 1:end - 1) + d.^2;
m = sqrt(s(1:end - 1));
value = sum(m(:) - m(:).^2 ./ max(m(:), eps));
end

function s = colour_struct()
s = struct('name', {}, 'iterations', {}, 'gap', {}, 'seconds', {}, ...
           'psnr_before', {}, 'psnr_after', {}, 'chroma_before', {}, 'chroma_after', {});
end

function row = colour_row(name, iterations, gap, seconds, truth, observed, restored)
row = figures_row(name, iterations, gap, seconds, truth, observed, restored);
row.chroma_before = chroma_psnr(observed, truth);
row.chroma_after = chroma_psnr(restored, truth);
end

function print_colour_header()
fprintf('  %-22s %10s %10s %9s %12s %11s %14s\n', 'colour', 'iterations', 'gap', ...
        'time [s]', 'PSNR before', 'PSNR after', 'chroma after');
end

function print_colour_row(row)
fprintf('  %-22s %10d %10.1f %9.3f %12.2f %11.2f %14.2f\n', row.name, row.iterations, ...
        row.gap, row.seconds, row.psnr_before, row.psnr_after, row.chroma_after);
end

function s = figures_struct()
s = struct('name', {}, 'iterations', {}, 'gap', {}, 'seconds', {}, ...
           'psnr_before', {}, 'psnr_after', {});
end

function row = figures_row(name, iterations, gap, seconds, truth, observed, restored)
row.name = name;
row.iterations = iterations;
row.gap = gap;
row.seconds = seconds;
row.psnr_before = psnr(observed, truth);
row.psnr_after = psnr(restored, truth);
end

function value = psnr(u, truth)
value = 10 * log10(1 / mean((u(:) - truth(:)).^2));
end

function print_header(first)
fprintf('  %-22s %10s %10s %9s %12s %11s\n', first, 'iterations', 'gap', 'time [s]', ...
        'PSNR before', 'PSNR after');
end

function print_row(row)
fprintf('  %-22s %10d %10.1f %9.3f %12.2f %11.2f\n', row.name, row.iterations, row.gap, ...
        row.seconds, row.psnr_before, row.psnr_after);
end

function file = write_volume_panel(folder, name, observed, restored, difference)
% Three orthogonal slices through the centre of the volumes, one above the
% other (across slices, across columns, across rows), each as observed |
% restored | difference, at twice their size, with white gaps of 4 pixels.
c = ceil(size(observed) / 2);
views = {@(v) v(:, :, c(3)), @(v) squeeze(v(:, c(2), :)), @(v) squeeze(v(c(1), :, :))};
rows = {};
for k = 1:numel(views)
    slices = cellfun(@(v) kron(views{k}(v), ones(2)), {observed, restored, 0.5 + difference}, ...
                     'UniformOutput', false);
    gap = ones(size(slices{1}, 1), 4);
    rows{end + 1} = [slices{1}, gap, slices{2}, gap, slices{3}]; %#ok<AGROW>
    if k < numel(views)
        rows{end + 1} = ones(4, size(rows{end}, 2)); %#ok<AGROW>
    end
end
file = fullfile(folder, name);
imwrite(uint8(round(255 * min(max(vertcat(rows{:}), 0), 1))), file);
end

function file = write_colour_panel(folder, name, images, crop)
% The images side by side (observed | per channel | coupled), and below
% them the same images cut to `crop` and enlarged four times, 8-bit RGB,
% with white gaps of 4 pixels.
scale = 4;
tops = {};
bottoms = {};
for k = 1:numel(images)
    tops{end + 1} = images{k}; %#ok<AGROW>
    cut = images{k}(crop{1}, crop{2}, :);
    big = zeros([scale * size(cut, 1), scale * size(cut, 2), 3]);
    for c = 1:3
        big(:, :, c) = kron(cut(:, :, c), ones(scale));
    end
    bottoms{end + 1} = big; %#ok<AGROW>
end
width = max(size(tops{1}, 2), size(bottoms{1}, 2));
pad = @(img) [img, ones(size(img, 1), width - size(img, 2), 3)];
row = @(parts) cat(2, pad(parts{1}), ones(size(pad(parts{1}), 1), 4, 3), pad(parts{2}), ...
                   ones(size(pad(parts{2}), 1), 4, 3), pad(parts{3}));
top = row(tops);
bottom = row(bottoms);
panel = [top; ones(4, size(top, 2), 3); bottom];
file = fullfile(folder, name);
imwrite(uint8(round(255 * min(max(panel, 0), 1))), file);
end

function file = write_panel(folder, name, observed, restored, difference)
% observed | restored | difference side by side, 8-bit grey, with a white
% gap of 4 pixels; the difference is shown around mid-grey.
gap = ones(size(observed, 1), 4);
panel = [observed, gap, restored, gap, 0.5 + difference];
file = fullfile(folder, name);
imwrite(uint8(round(255 * min(max(panel, 0), 1))), file);
end
