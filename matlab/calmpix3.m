%CALMPIX3 Constrained total-variation denoising of a volume.
%   U = CALMPIX3(F, ALPHA, TOL, L, EPS, MAX_ITER, SCHEDULE) returns the
%   volume U of least total variation among all volumes within Euclidean
%   distance ALPHA of the observed volume F: norm(U(:) - F(:)) <= ALPHA.
%   U = CALMPIX3(..., SPACING) takes the size of a voxel along rows,
%   columns and slices, SPACING = [H_R H_C H_S] (default [1 1 1]).
%   [U, ITERATIONS, GAP] = CALMPIX3(...) also returns the number of
%   completed iterations and the last duality gap.
%
%   The total variation of an M-by-N-by-P volume U is the sum, over every
%   voxel (k, j, l), of the length of its forward differences per unit of
%   length,
%       sqrt(((U(k+1,j,l) - U(k,j,l))/H_R)^2 + ((U(k,j+1,l) - U(k,j,l))/H_C)^2
%            + ((U(k,j,l+1) - U(k,j,l))/H_S)^2),
%   where a difference across the far edge (k = M, j = N or l = P) is left
%   out. So every voxel is smoothed, those on the edges too; CALMPIX never
%   takes its last row and column as the base of a term. CALMPIX3 on a 2-D
%   image (a volume of one slice) is therefore CALMPIX without that edge
%   effect, and it smooths a 1-by-N signal too, which CALMPIX leaves as it
%   is. The solver is that of CALMPIX, step for step: an accelerated
%   first-order scheme on a smoothed total variation, where differences
%   shorter than EPS are taken quadratically.
%
%   Inputs, the first seven required, in this order:
%     F         the observed volume, an M-by-N-by-P real double array; a
%               matrix is a volume of one slice. In voxel-value units.
%               F is not changed.
%     ALPHA     radius of the ball around F, in the Euclidean norm of the
%               whole volume taken as one vector, in voxel-value units. For
%               Gaussian noise of standard deviation SIGMA, about
%               0.95*SIGMA*sqrt(numel(F)), as for CALMPIX. When the ball
%               holds the mean of F (ALPHA at least norm(F(:) - mean(F(:)))),
%               that constant is the solution: U is the mean everywhere, at
%               once, with ITERATIONS = 0 and GAP = 0.
%     TOL       the solve stops once GAP is below TOL. Units of total
%               variation (voxel-value differences per unit of length,
%               summed over the volume). The smoothing keeps GAP above a
%               floor of at most EPS/4 per term, one term per voxel, so
%               TOL = numel(F)*EPS/4 is always reachable; a TOL below the
%               floor runs to MAX_ITER.
%     L         inverse step length, at least the Lipschitz constant of the
%               smoothed total variation's gradient:
%               4*sum(1 ./ SPACING.^2)/EPS, 12/EPS for a unit spacing. A 2-D
%               F has no terms across slices: 4*(1/H_R^2 + 1/H_C^2)/EPS,
%               8/EPS for a unit spacing, as for CALMPIX. A larger L takes
%               shorter steps; a smaller one may fail to converge.
%     EPS       smoothing threshold, in voxel-value units per unit of
%               length: about the size of the smallest difference per
%               unit of length between neighbours that should count as an
%               edge, e.g. 0.01 for volumes in 0..1 of unit spacing.
%     MAX_ITER  cap on the number of iterations, truncated toward zero. A
%               value of 0 or less (and NaN or Inf, or any value from 2^31
%               up) runs no iteration: U = F (unless the ball holds the
%               mean, see ALPHA), ITERATIONS = 0, GAP = 0. The largest cap
%               is 2^31-1.
%     SCHEDULE  weights of the accelerated scheme: 1 selects the quadratic
%               weights (usually fewer iterations), any other value the
%               linear ones. Truncated toward zero, so 1.5 counts as 1.
%     SPACING   the voxel's size along rows, columns and slices, in any
%               unit of length (e.g. mm): a real double vector of three
%               positive finite numbers, [H_R H_C H_S]; for a 2-D F also
%               [H_R H_C]. Default [1 1 1]. Thick slices (H_S above H_R
%               and H_C) tie the slices less to each other than the voxels
%               within a slice.
%   Scalar inputs may be double, single, integer or logical. Their values
%   are not checked: NaN or Inf in F, ALPHA, L or EPS (or an EPS so small
%   that L is Inf) gives NaN in U or a solve that runs to MAX_ITER; a
%   negative ALPHA returns U = F at once with a negative GAP; L or EPS of 0
%   or less gives a meaningless U; a NaN TOL runs the solve to MAX_ITER.
%
%   Outputs:
%     U           the restored volume, of the size of F, in F's units.
%     ITERATIONS  the number of completed iterations (a double).
%     GAP         the last duality gap: the total variation of the last
%                 evaluated iterate minus a lower bound of the least total
%                 variation in the ball. When MAX_ITER ends the solve, it
%                 belongs to the iterate before the last update.
%
%   Stopping: the solve ends when GAP falls below TOL, when MAX_ITER
%   iterations are done, or when the user presses Ctrl-C. After Ctrl-C the
%   solve returns its current iterate normally: the statement completes
%   and U, ITERATIONS and GAP are assigned; a further Ctrl-C interrupts as
%   usual. In a loop of solves, a solve ended by Ctrl-C returns with
%   ITERATIONS < MAX_ITER and GAP >= TOL, so
%       if it < max_iter && gap >= tol, break; end
%   after each call ends the loop (see CALMPIX). The arithmetic follows a
%   fixed order, so results are reproducible bit for bit.
%
%   Errors (nothing is assigned and the inputs are unchanged):
%     calmpix3:badInput     other than seven or eight inputs (the message
%                           shows the call); F is not a real double 2-D or
%                           3-D array (single, integer, complex, sparse,
%                           logical, text, cell, struct, or of 4 or more
%                           dimensions); a scalar input is empty, complex,
%                           sparse, text, cell or struct; SPACING is not a
%                           real double vector of three (for a 2-D F two
%                           or three) positive finite numbers.
%     calmpix3:badOutput    more than three outputs are asked for.
%     calmpix3:tooLarge     F has more than 2^31-1 rows, columns, slices or
%                           elements.
%     calmpix3:outOfMemory  the outputs or the work storage (a few volumes
%                           the size of F) could not be had; whether the
%                           outputs can be is asked before they are made.
%
%   Example:
%     [x, y, z] = ndgrid(linspace(-1, 1, 40));
%     g = 0.2 + 0.6 * (x.^2 + y.^2 + z.^2 < 0.5);   % a ball in 40^3 voxels
%     f = g + 0.1 * randn(size(g));                 % noise, sigma = 0.1
%     spacing = [1 1 2];                            % slices twice as far apart
%     epsilon = 0.01;
%     [u, it, gap] = calmpix3(f, 0.95 * 0.1 * sqrt(numel(f)), numel(f) * epsilon / 4, ...
%                             4 * sum(1 ./ spacing.^2) / epsilon, epsilon, 500, 1, spacing);
%     fprintf('%d iterations, gap %.3g, rms error %.3f before, %.3f after\n', ...
%             it, gap, sqrt(mean((f(:) - g(:)).^2)), sqrt(mean((u(:) - g(:)).^2)));
%
%   See also CALMPIX, FILLPIX3, PIXTV_DEMO, PIXTV_BUILD.

%!shared f
%! f = reshape(mod((0:299) * 37, 101) / 100, 5, 6, 10);
%!test
%! [u, it, gap] = calmpix3(f, 1, 1e-6, 12 / 0.05, 0.05, 200, 1);
%! assert(size(u), size(f));
%! assert(norm(u(:) - f(:)) <= 1 + 1e-12);
%! assert(it > 0 && it <= 200 && gap >= 0);
%!test
%! % The spacing as given, and the default one.
%! [u, it] = calmpix3(f, 1, 1e-6, 12 / 0.05, 0.05, 200, 1, [1 1 1]);
%! assert(isequal(u, calmpix3(f, 1, 1e-6, 12 / 0.05, 0.05, 200, 1)));
%! v = calmpix3(f, 1, 1e-6, 12 / 0.05, 0.05, 200, 1, [1; 1; 3]);
%! assert(size(v), size(f));
%! assert(! isequal(u, v));
%!test
%! % A 1-by-N signal is smoothed; no iteration gives f back.
%! s = mod((1:50) * 7, 11) / 10;
%! assert(norm(calmpix3(s, 0.5, 1e-6, 4 / 0.05, 0.05, 300, 1) - s) > 0.4);
%! [u, it, gap] = calmpix3(f, 1, 1e-6, 12, 0.05, 0, 1);
%! assert(isequal(u, f) && it == 0 && gap == 0);
%!error id=calmpix3:badInput calmpix3(f, 1, 1e-6, 12, 0.05, 10)
%!error id=calmpix3:badInput calmpix3(ones(2, 2, 2, 2), 1, 1e-6, 12, 0.05, 10, 1)
%!error id=calmpix3:badInput calmpix3(f, 1, 1e-6, 12, 0.05, 10, 1, [1 1 0])
%!error id=calmpix3:badInput calmpix3(f, 1, 1e-6, 12, 0.05, 10, 1, [1 1])
%!error id=calmpix3:badOutput [a, b, c, d] = calmpix3(f, 1, 1e-6, 12, 0.05, 10, 1)
