%CALMPIX Constrained total-variation denoising of a grey-level or colour image.
%   U = CALMPIX(F, ALPHA, TOL, L, EPS, MAX_ITER, SCHEDULE) returns the image
%   U of least total variation among all images within Euclidean distance
%   ALPHA of the observed image F: norm(U(:) - F(:)) <= ALPHA.
%   [U, ITERATIONS, GAP] = CALMPIX(...) also returns the number of completed
%   iterations and the last duality gap.
%
%   The total variation of an M-by-N image U is the sum, over the pixels
%   (k, j) with k < M and j < N, of
%       sqrt((U(k+1,j) - U(k,j))^2 + (U(k,j+1) - U(k,j))^2).
%   The solver is an accelerated first-order scheme on a smoothed total
%   variation: differences shorter than EPS are taken quadratically.
%   The last row and the last column are never the base of a term, so they
%   keep more of the noise (on a flat image with noise of SIGMA = 0.08,
%   about four times the error of the interior) and a single row or
%   column is returned as it is. CALMPIX3 takes every pixel as the base of
%   a term: on an image it is CALMPIX without that edge effect.
%
%   Colour and other multichannel images: an M-by-N-by-C F holds C channels
%   of one image (C = 3 for RGB). Each term of the total variation then
%   takes the differences of all channels at its pixel under one root,
%       sqrt(sum over c of (U(k+1,j,c) - U(k,j,c))^2 + (U(k,j+1,c) - U(k,j,c))^2),
%   so that an edge costs one term however many channels it crosses, and
%   the channels keep their edges in one place. Calling CALMPIX once per
%   channel instead lets each channel place its edges on its own: between
%   two colours of similar brightness one channel keeps the edge and
%   another smooths it away, which shows as colour fringes along edges;
%   coupled, they do not appear, and the error is lower. The parameter
%   guide is unchanged, with numel(F) = M*N*C: ALPHA is the radius in the
%   norm of all M*N*C entries, so 0.95*SIGMA*sqrt(numel(F)) still holds;
%   L = 8/EPS; TOL = numel(F)*EPS/4. For RGB in 0..1 and noise of SIGMA:
%       u = calmpix(rgb, 0.95*sigma*sqrt(numel(rgb)), numel(rgb)*0.01/4, ...
%                   8/0.01, 0.01, 500, 1);
%   CALMPIX3 takes a third dimension as space instead: a volume.
%
%   Inputs, all seven required, in this order:
%     F         the observed image, an M-by-N real double matrix (a row or
%               a column is allowed), or an M-by-N-by-C array of C channels,
%               in pixel-value units: 0..1, 0..255 or whatever the image
%               uses. F is not changed.
%     ALPHA     radius of the ball around F, in the Euclidean norm of the
%               whole image (all channels) taken as one vector, in
%               pixel-value units. For Gaussian noise of standard deviation
%               SIGMA, about 0.95*SIGMA*sqrt(numel(F)) (the discrepancy
%               principle, see PIXTV_DEMO).
%     TOL       the solve stops once GAP is below TOL. Units of total
%               variation (pixel-value differences summed over the image).
%               The smoothing keeps GAP above a floor of at most
%               (M-1)*(N-1)*EPS/4, so TOL = numel(F)*EPS/4 is always
%               reachable; a TOL below the floor runs to MAX_ITER.
%     L         inverse step length, at least the Lipschitz constant of the
%               smoothed total variation's gradient: 8/EPS. A larger L takes
%               shorter steps; a smaller one may fail to converge.
%     EPS       smoothing threshold, in pixel-value units: about the size of
%               the smallest step between neighbours that should count as
%               an edge, e.g. 0.01 for images in 0..1. A smaller EPS is closer
%               to the exact total variation but needs a larger L and more
%               iterations.
%     MAX_ITER  cap on the number of iterations, truncated toward zero. A
%               value of 0 or less (and NaN or Inf) runs no iteration:
%               U = F, ITERATIONS = 0, GAP = 0. So does any value from
%               2^31 up (beyond a 32-bit count: 2^31, 1e10,
%               uint64(2^32+3)), without a warning; the largest cap is
%               2^31-1.
%     SCHEDULE  weights of the accelerated scheme: 1 selects the quadratic
%               weights (usually fewer iterations), any other value the
%               linear ones. Truncated toward zero, so 1.5 counts as 1.
%   Scalar inputs may be double, single, integer or logical. Their values
%   are not checked: NaN or Inf in F, ALPHA, L or EPS (or an EPS so small
%   that 8/EPS is Inf) gives NaN in U or a solve that runs to MAX_ITER; a
%   negative ALPHA returns U = F at once with a negative GAP; L or EPS of 0
%   or less gives a meaningless U; a NaN TOL runs the solve to MAX_ITER.
%
%   Outputs:
%     U           the restored image, of F's size, in F's units.
%     ITERATIONS  the number of completed iterations (a double).
%     GAP         the last duality gap: the total variation of the last
%                 evaluated iterate minus a lower bound of the least total
%                 variation in the ball. When MAX_ITER ends the solve, it
%                 belongs to the iterate before the last update.
%
%   A ball that holds a constant image: when ALPHA >= norm(F(:) - C), with
%   C = sum(F(:)) / numel(F) (the sum taken in index order), the constant
%   image C has no variation and lies in the ball, so it is a solution:
%   the solve returns U = C in every pixel, ITERATIONS = 0 and GAP = 0 at
%   once, without iterating (either schedule, MAX_ITER of 1 or more; with
%   MAX_ITER 0 or less U = F as above). This happens when ALPHA
%   over-estimates the noise of a nearly flat image or of a small crop, and
%   for a single pixel whenever ALPHA >= 0; never when F or ALPHA holds a
%   NaN, nor for an empty F. C may differ from mean(F(:)) in the last bits
%   (and, for a constant F whose sum is not exact, from F).
%
%   Stopping: the solve ends when GAP falls below TOL, when MAX_ITER
%   iterations are done, or when the user presses Ctrl-C. After Ctrl-C the
%   solve returns its current iterate normally: the statement completes
%   and U, ITERATIONS and GAP are assigned (ITERATIONS says how far it
%   got); a further Ctrl-C interrupts as usual. The arithmetic follows a
%   fixed order, so results are reproducible bit for bit.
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
%     calmpix:badInput     F is not a real double 2-D or 3-D array (single,
%                          integer, complex, sparse, logical, text, cell,
%                          struct or of more than three dimensions), or a
%                          scalar input is empty, complex, sparse, text,
%                          cell or struct.
%     calmpix:tooLarge     F has more than 2^31-1 rows, columns, channels or
%                          elements
%                          (told by the size alone: a range such as 1:3e9
%                          is refused before Octave makes it).
%     calmpix:outOfMemory  the outputs or the work storage (a few images
%                          the size of F) could not be had; whether the
%                          outputs can be is asked before they are made.
%                          Memory that runs out inside Octave itself
%                          (making the elements of a range, or just after
%                          that question) gives Octave's error instead,
%                          with an empty identifier: "calmpix: failed to
%                          allocate N bytes of memory".
%   Called with other than seven inputs, CALMPIX prints "Should contain 7
%   input parameters but has N" and returns no outputs.
%
%   Example:
%     g = kron([0.2 0.8; 0.8 0.2], ones(32));   % 64-by-64 test image
%     f = g + 0.1 * randn(size(g));             % noise, sigma = 0.1
%     epsilon = 0.01;
%     [u, it, gap] = calmpix(f, 0.95 * 0.1 * sqrt(numel(f)), ...
%                            numel(f) * epsilon / 4, 8 / epsilon, epsilon, 500, 1);
%     fprintf('%d iterations, gap %.3g, rms error %.3f before, %.3f after\n', ...
%             it, gap, sqrt(mean((f(:) - g(:)).^2)), sqrt(mean((u(:) - g(:)).^2)));
%     % A batch of solves that Ctrl-C stops:
%     tol = numel(f) * epsilon / 4; max_iter = 500;
%     for k = 1:4
%       fk = g + 0.1 * randn(size(g));
%       [u, it, gap] = calmpix(fk, 0.95 * 0.1 * sqrt(numel(fk)), tol, ...
%                              8 / epsilon, epsilon, max_iter, 1);
%       if it < max_iter && gap >= tol, break; end   % stopped by Ctrl-C
%     end
%
%   See also FILLPIX, CALMPIX3, BALLSTEP, PIXTV_DEMO, PIXTV_BUILD.

%!shared f
%! f = mod(reshape(0:299, 15, 20) * 37, 101) / 100;
%!test
%! [u, it, gap] = calmpix(f, 1, 1e-6, 8 / 0.05, 0.05, 200, 1);
%! assert(size(u), size(f));
%! assert(norm(u(:) - f(:)) <= 1 + 1e-12);
%! assert(it > 0 && it <= 200 && gap >= 0);
%!test
%! % No iteration: the observed image comes back unchanged.
%! [u, it, gap] = calmpix(f, 1, 1e-6, 8, 0.05, 0, 1);
%! assert(isequal(u, f) && it == 0 && gap == 0);
%! % Nor beyond a 32-bit count.
%! for max_iter = {2^31, 1e10, uint64(2^32 + 3)}
%!   [u, it, gap] = calmpix(f, 1, 1e-6, 8, 0.05, max_iter{1}, 1);
%!   assert(isequal(u, f) && it == 0 && gap == 0);
%! end
%!test
%! % A constant image has no variation to remove.
%! [u, it] = calmpix(ones(8, 9), 1, 1e-6, 8 / 0.05, 0.05, 100, 2);
%! assert(isequal(u, ones(8, 9)) && it == 0);
%!test
%! % A ball that holds the mean image returns it at once, with both schedules.
%! r = norm(f(:) - sum(f(:)) / numel(f));
%! for schedule = [1, 2]
%!   [u, it, gap] = calmpix(f, 2 * r, 1e-6, 8 / 0.05, 0.05, 200, schedule);
%!   assert(all(u(:) == u(1)) && abs(u(1) - mean(f(:))) < 1e-12 && it == 0 && gap == 0);
%! end
%!test
%! % Colour: U has F's size; a ball that holds the image of each channel's
%! % mean gives that image at once.
%! rgb = cat(3, f, 1 - f, f / 2);
%! [u, it] = calmpix(rgb, 1, 1e-6, 8 / 0.05, 0.05, 200, 1);
%! assert(size(u), size(rgb));
%! assert(norm(u(:) - rgb(:)) <= 1 + 1e-12 && it > 0);
%! c = cat(3, ones(8, 9), 2 * ones(8, 9), 3 * ones(8, 9));
%! [u, it] = calmpix(c, 1, 1e-6, 8 / 0.05, 0.05, 100, 1);
%! assert(isequal(u, c) && it == 0);
%!error id=calmpix:badInput calmpix(single(f), 1, 1e-6, 8, 0.05, 10, 1)
%!error id=calmpix:badInput calmpix(ones(2, 2, 3, 2), 1, 1e-6, 8, 0.05, 10, 1)
%!error id=calmpix:badInput calmpix(f, [], 1e-6, 8, 0.05, 10, 1)
