%FILLPIX Total-variation inpainting of a region of a grey-level or colour image.
%   U = FILLPIX(F, REGION_IDX, DATA_IDX, DATA_RADIUS, REGION_RADIUS,
%               REGION_CENTRE, TOL, L, EPS, MAX_ITER)
%   fills in the pixels of F listed in REGION_IDX with the image U of least
%   total variation whose region pixels, taken together as one vector, lie
%   within Euclidean distance REGION_RADIUS of the constant REGION_CENTRE.
%   The pixels listed in DATA_IDX are the observed ones:
%     DATA_RADIUS == 0  they keep their values in F (and so does every
%                       pixel listed in neither list);
%     otherwise         they may move too, as one vector within Euclidean
%                       distance DATA_RADIUS of their values in F, which
%                       also removes noise from them. Every pixel must then
%                       be listed in REGION_IDX or DATA_IDX.
%   [U, ITERATIONS, GAP] = FILLPIX(...) also returns the number of
%   completed iterations and the last duality gap.
%
%   The total variation is that of CALMPIX: the sum over the pixels (k, j),
%   k < M, j < N, of the length of (U(k+1,j) - U(k,j), U(k,j+1) - U(k,j)).
%   The last row and the last column are never the base of a term, so they
%   are smoothed less than the rest; FILLPIX3 takes every pixel as the base
%   of a term, without that edge effect, and fills in volumes too.
%
%   Colour and other multichannel images: an M-by-N-by-C F holds C channels
%   of one image (C = 3 for RGB), coupled as in CALMPIX: each term takes the
%   differences of all channels at its pixel under one root, so the filled
%   region carries each edge across in one place in every channel, where a
%   fill per channel may place it differently in each and leave colour
%   fringes. REGION_IDX and DATA_IDX still list pixels, from 1 to M*N (as
%   FIND gives them for an M-by-N mask), each in every channel;
%   REGION_CENTRE is one value for every channel or C values, one per
%   channel (e.g. the mean colour of the observed pixels); the radii are
%   in the norm of all the channels' entries they cover, so the guide
%   below holds with C entries per pixel: DATA_RADIUS =
%   0.95*SIGMA*sqrt(C*numel(DATA_IDX)); REGION_RADIUS =
%   sqrt(numel(REGION_IDX)*sum(max(c, 1 - c).^2)) for the C centre values
%   c holds every image in 0..1; L = 8/EPS. FILLPIX3 takes a third
%   dimension as space: a volume.
%
%   Inputs, all ten required, in this order:
%     F              the observed image, an M-by-N real double matrix or an
%                    M-by-N-by-C array of C channels, in pixel-value units. Its values at the region pixels are
%                    where the solve starts from (e.g. REGION_CENTRE). F is
%                    not changed.
%     REGION_IDX     the pixels to fill in: linear indices from 1 to M*N
%                    in column-major order (what FIND returns for an
%                    M-by-N mask, or sub2ind([M N], row, col)), int32 or
%                    whole doubles, of any shape; may be empty. Not
%                    changed.
%     DATA_IDX       the observed pixels, in the same form; usually all the
%                    others, e.g. find(~mask) for a logical region MASK.
%     DATA_RADIUS    0 holds the observed pixels fixed. Otherwise the
%                    radius of their ball in the Euclidean norm of the
%                    observed pixels taken as one vector, in pixel-value
%                    units: for Gaussian noise of standard deviation SIGMA
%                    about 0.95*SIGMA*sqrt(numel(DATA_IDX)).
%     REGION_RADIUS  radius of the region's ball, in the Euclidean norm of
%                    the region pixels taken as one vector, in pixel-value
%                    units. Make it large enough to hold the truth, e.g.
%                    sqrt(numel(REGION_IDX)) * max(c, 1 - c) for images in
%                    0..1 and REGION_CENTRE c: then it only keeps the
%                    filled-in values in range.
%     REGION_CENTRE  the value at the centre of the region's ball, in
%                    pixel-value units, e.g. mean(F(DATA_IDX)); for C
%                    channels one value for all or a vector of C, one per
%                    channel.
%     TOL            the solve stops once GAP is below TOL; units of total
%                    variation. The smoothing keeps GAP above a floor of at
%                    most (M-1)*(N-1)*EPS/4, so TOL = numel(F)*EPS/4 is
%                    always above it; a TOL below the floor runs to MAX_ITER.
%                    Large holes fill slowly, long after GAP nears the
%                    floor. With DATA_RADIUS 0 the floor is at most that of
%                    F (the sum over its total-variation terms of
%                    m - m^2/max(m, EPS), m the term's length) plus
%                    3*numel(REGION_IDX)*EPS/4: a closer TOL (PIXTV_DEMO).
%                    Otherwise use TOL = 0 and a few hundred iterations.
%     L              inverse step length: 8/EPS, the Lipschitz constant of
%                    the smoothed total variation's gradient.
%     EPS            smoothing threshold in pixel-value units, e.g. 0.01 for
%                    images in 0..1 (see CALMPIX).
%     MAX_ITER       cap on the number of iterations, truncated toward zero;
%                    0 or less (and NaN or Inf) runs none: U = F. So does
%                    any value from 2^31 up (beyond a 32-bit count: 2^31,
%                    1e10, uint64(2^32+3)), without a warning; the largest
%                    cap is 2^31-1.
%   Scalar inputs may be double, single, integer or logical. Their values
%   are not checked: NaN or Inf in F, a radius, REGION_CENTRE, L or EPS
%   gives NaN in U or a solve that runs to MAX_ITER; a negative radius
%   gives a negative GAP and a meaningless U; L or EPS of 0 or less gives a
%   meaningless U; a NaN TOL runs the solve to MAX_ITER. The iteration uses
%   the linear weights (the SCHEDULE of CALMPIX other than 1).
%
%   A pixel listed in both lists is, with DATA_RADIUS 0, filled in like
%   every region pixel (its value in F still enters the lower bound in
%   GAP); otherwise it takes the data ball's values, while it still counts
%   in the region ball's norm. GAP is then no bound. An empty REGION_IDX
%   with DATA_RADIUS 0 leaves U = F: the solve ends at once if GAP < TOL,
%   else at MAX_ITER.
%
%   Outputs:
%     U           the restored image, of F's size, in F's units. With
%                 DATA_RADIUS == 0, U equals F bit for bit outside REGION_IDX.
%     ITERATIONS  the number of completed iterations (a double).
%     GAP         the last duality gap: the total variation of the last
%                 evaluated iterate minus a lower bound of the least one
%                 (a bound when each pixel is in exactly one list). When
%                 MAX_ITER ends the solve, it belongs to the iterate before
%                 the last update.
%
%   Stopping: the solve ends when GAP falls below TOL, when MAX_ITER
%   iterations are done, or when the user presses Ctrl-C. After Ctrl-C the
%   solve returns its current iterate normally: the statement completes
%   and U, ITERATIONS and GAP are assigned; a further Ctrl-C interrupts as
%   usual. The arithmetic follows a fixed order, so results are
%   reproducible bit for bit.
%
%   Ctrl-C in a loop of solves ends only the solve that is running: the
%   call returns normally and the loop goes on with the next one. To stop
%   the loop, test the outputs: a solve ended by Ctrl-C returns with
%   ITERATIONS < MAX_ITER and GAP >= TOL (one that converged has GAP < TOL,
%   one that the cap ended ITERATIONS = MAX_ITER; for a whole MAX_ITER from
%   1 to 2^31-1), so
%       if it < max_iter && gap >= tol, break; end
%   after each call ends the loop, as in the example below.
%
%   Errors (nothing is assigned and the inputs are unchanged):
%     fillpix:badInput        F is not a real double 2-D or 3-D array; a
%                             scalar input is empty, complex, sparse, text,
%                             cell or struct; REGION_CENTRE has neither 1
%                             nor C elements, or more than one element that
%                             is not real double.
%     fillpix:badIndex        an index list is not int32 or real double, or
%                             an entry is not a whole number from 1 to
%                             M*N; the message names the first one.
%                             An empty F has no pixels: then no list may
%                             hold an entry.
%     fillpix:uncoveredPixel  DATA_RADIUS is not 0 and a pixel is in neither
%                             list; the message names the first one.
%     fillpix:tooLarge        F or a list has more than 2^31-1 elements
%                             (told by the size alone: a range such as
%                             1:3e9 is refused before Octave makes it).
%     fillpix:outOfMemory     the outputs or the work storage could not be
%                             had; whether the outputs can be is asked
%                             before they are made. Memory that runs out
%                             inside Octave itself (making the elements of
%                             a range, or just after that question) gives
%                             Octave's error instead, with an empty
%                             identifier: "fillpix: failed to allocate N
%                             bytes of memory".
%   Called with other than ten inputs, FILLPIX prints "Should contain 10
%   input parameters but has N" and returns no outputs.
%
%   Example:
%     g = [0.2 * ones(64, 32), 0.8 * ones(64, 32)];   % a vertical edge
%     mask = false(size(g)); mask(30:34, :) = true;   % a horizontal scratch
%     region = find(mask); data = find(~mask);
%     c = mean(g(data)); f = g; f(mask) = c; epsilon = 0.01;
%     [u, it, gap] = fillpix(f, region, data, 0, ...
%                            sqrt(numel(region)) * max(c, 1 - c), c, ...
%                            numel(f) * epsilon / 4, 8 / epsilon, epsilon, 2000);
%     fprintf('%d iterations, gap %.3g, rms error in the scratch %.3f -> %.4f\n', ...
%             it, gap, sqrt(mean((f(mask) - g(mask)).^2)), sqrt(mean((u(mask) - g(mask)).^2)));
%     % A batch of solves that Ctrl-C stops: the scratch at other rows.
%     tol = numel(f) * epsilon / 4; max_iter = 2000;
%     for top = [10 20 40 50]
%       mask = false(size(g)); mask(top:top + 4, :) = true;
%       region = find(mask); data = find(~mask); f = g; f(mask) = c;
%       [u, it, gap] = fillpix(f, region, data, 0, sqrt(numel(region)) * max(c, 1 - c), ...
%                              c, tol, 8 / epsilon, epsilon, max_iter);
%       if it < max_iter && gap >= tol, break; end   % stopped by Ctrl-C
%     end
%
%   See also CALMPIX, FILLPIX3, BALLSTEP, PIXTV_DEMO, PIXTV_BUILD, FIND, SUB2IND.

%!shared f, region, data
%! f = mod(reshape(0:299, 15, 20) * 37, 101) / 100;
%! region = int32(sub2ind(size(f), [5 6 7 8], [9 9 10 10]));
%! data = setdiff(1:numel(f), double(region));
%!test
%! % Fixed data: only the region changes.
%! [u, it, gap] = fillpix(f, region, data, 0, 2, 0.5, 1e-6, 8 / 0.05, 0.05, 300);
%! outside = setdiff(1:numel(f), double(region));
%! assert(isequal(u(outside), f(outside)));
%! assert(it > 0 && gap >= 0);
%!test
%! % Data in a ball: the observed pixels stay within data_radius of f.
%! u = fillpix(f, region, data, 0.5, 2, 0.5, 1e-6, 8 / 0.05, 0.05, 300);
%! assert(norm(u(data) - f(data)) <= 0.5 + 1e-9);
%!test
%! % No iteration beyond a 32-bit count.
%! for max_iter = {2^31, 1e10, uint64(2^32 + 3)}
%!   [u, it, gap] = fillpix(f, region, data, 0, 2, 0.5, 1e-6, 8, 0.05, max_iter{1});
%!   assert(isequal(u, f) && it == 0 && gap == 0);
%! end
%!test
%! % A pixel in both lists: with fixed data it is filled in as if it were
%! % only a region pixel; in a ball it keeps to the data ball.
%! both = [data, double(region(1))];
%! u = fillpix(f, region, both, 0, 2, 0.5, -Inf, 8 / 0.05, 0.05, 30);
%! assert(isequal(u, fillpix(f, region, data, 0, 2, 0.5, -Inf, 8 / 0.05, 0.05, 30)));
%! assert(u(region(1)) != f(region(1)));
%! u = fillpix(f, region, both, 0.5, 2, 0.5, 0, 8 / 0.05, 0.05, 300);
%! assert(norm(u(both) - f(both)) <= 0.5 + 1e-9);
%!test
%! % No region pixel, fixed data: U = F, and a TOL above GAP ends at once.
%! [u, it, gap] = fillpix(f, zeros(1, 0, "int32"), 1:numel(f), 0, 2, 0.5, 1, 8, 0.05, 50);
%! assert(isequal(u, f) && it == 0);
%! [u, it] = fillpix(f, zeros(1, 0, "int32"), 1:numel(f), 0, 2, 0.5, -Inf, 8, 0.05, 50);
%! assert(isequal(u, f) && it == 50);
%!test
%! % Colour: the lists name pixels, each in every channel; one centre
%! % value stands for that value in every channel.
%! rgb = cat(3, f, 1 - f, f / 2);
%! [u, it] = fillpix(rgb, region, data, 0, 2, [0.5 0.5 0.5], 1e-6, 8 / 0.05, 0.05, 300);
%! assert(size(u), size(rgb));
%! for c = 1:3
%!   fc = rgb(:, :, c); uc = u(:, :, c);
%!   assert(isequal(uc(data), fc(data)) && ! isequal(uc(region), fc(region)));
%! end
%! assert(isequal(u, fillpix(rgb, region, data, 0, 2, 0.5, 1e-6, 8 / 0.05, 0.05, 300)));
%!error id=fillpix:badInput fillpix(cat(3, f, f), region, data, 0, 2, [1 2 3], 1e-6, 8, 0.05, 10)
%!error id=fillpix:badIndex fillpix([], 1, [], 0, 1, 1, 1, 1, 1, 1)
%!error id=fillpix:uncoveredPixel fillpix(f, region, data(2:end), 0.5, 2, 0.5, 1e-6, 8, 0.05, 10)
%!error id=fillpix:badIndex fillpix(f, [0 1], data, 0, 2, 0.5, 1e-6, 8, 0.05, 10)
