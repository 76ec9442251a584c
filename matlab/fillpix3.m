%FILLPIX3 Total-variation inpainting of a region of a volume.
%   U = FILLPIX3(F, REGION_IDX, DATA_IDX, DATA_RADIUS, REGION_RADIUS,
%                REGION_CENTRE, TOL, L, EPS, MAX_ITER)
%   fills in the voxels of F listed in REGION_IDX with the volume U of least
%   total variation whose region voxels, taken together as one vector, lie
%   within Euclidean distance REGION_RADIUS of the constant REGION_CENTRE.
%   The voxels listed in DATA_IDX are the observed ones:
%     DATA_RADIUS == 0  they keep their values in F (and so does every
%                       voxel listed in neither list);
%     otherwise         they may move too, as one vector within Euclidean
%                       distance DATA_RADIUS of their values in F, which
%                       also removes noise from them. Every voxel must then
%                       be listed in REGION_IDX or DATA_IDX.
%   U = FILLPIX3(..., SPACING) takes the size of a voxel along rows,
%   columns and slices, SPACING = [H_R H_C H_S] (default [1 1 1]).
%   [U, ITERATIONS, GAP] = FILLPIX3(...) also returns the number of
%   completed iterations and the last duality gap.
%
%   The total variation is that of CALMPIX3: the sum over every voxel of
%   the length of its forward differences, each divided by the spacing
%   along its axis, where a difference across the far edge is left out, so
%   that the edge voxels are smoothed too (FILLPIX never takes the last row
%   and column of an image as the base of a term). Missing slices (scans
%   taken with thick slices, every second slice lost) are filled from the
%   slices around them. The solvers are those of FILLPIX, step for step.
%
%   Inputs, the first ten required, in this order:
%     F              the observed volume, an M-by-N-by-P real double array
%                    (a matrix is a volume of one slice), in voxel-value
%                    units. Its values at the region voxels are where the
%                    solve starts from (e.g. REGION_CENTRE). F is not
%                    changed.
%     REGION_IDX     the voxels to fill in: linear indices from 1 to
%                    numel(F) in column-major order (what FIND returns, or
%                    sub2ind(size(F), row, col, slice)), int32 or whole
%                    doubles, of any shape; may be empty. Not changed.
%     DATA_IDX       the observed voxels, in the same form; usually all the
%                    others, e.g. find(~mask) for a logical region MASK.
%     DATA_RADIUS    0 holds the observed voxels fixed. Otherwise the
%                    radius of their ball in the Euclidean norm of the
%                    observed voxels taken as one vector: for Gaussian
%                    noise of standard deviation SIGMA about
%                    0.95*SIGMA*sqrt(numel(DATA_IDX)).
%     REGION_RADIUS  radius of the region's ball, large enough to hold the
%                    truth, e.g. sqrt(numel(REGION_IDX)) * max(c, 1 - c)
%                    for volumes in 0..1 and REGION_CENTRE c: then it only
%                    keeps the filled-in values in range.
%     REGION_CENTRE  the value at the centre of the region's ball, e.g.
%                    mean(F(DATA_IDX)).
%     TOL            the solve stops once GAP is below TOL; units of total
%                    variation. The smoothing keeps GAP above a floor of at
%                    most EPS/4 per term, one term per voxel, so
%                    TOL = numel(F)*EPS/4 is always above it. With
%                    DATA_RADIUS 0 the floor is at most that of F (the sum
%                    over its terms of m - m^2/max(m, EPS), m the term's
%                    length) plus (1 + ndims(F))*numel(REGION_IDX)*EPS/4,
%                    since a region voxel is in its own term and in one
%                    more per axis: a closer TOL (PIXTV_DEMO). Otherwise use
%                    TOL = 0 and a few hundred iterations. Large holes fill
%                    slowly, long after GAP nears the floor.
%     L              inverse step length: 4*sum(1 ./ SPACING.^2)/EPS, the
%                    Lipschitz constant of the smoothed total variation's
%                    gradient; 12/EPS for a unit spacing, 8/EPS for a 2-D F
%                    (see CALMPIX3).
%     EPS            smoothing threshold in voxel-value units per unit of
%                    length, e.g. 0.01 for volumes in 0..1 of unit spacing.
%     MAX_ITER       cap on the number of iterations, truncated toward zero;
%                    0 or less (and NaN, Inf or any value from 2^31 up)
%                    runs none: U = F. The largest cap is 2^31-1.
%     SPACING        the voxel's size along rows, columns and slices: a real
%                    double vector of three positive finite numbers,
%                    [H_R H_C H_S]; for a 2-D F also [H_R H_C]. Default
%                    [1 1 1].
%   Scalar inputs may be double, single, integer or logical. Their values
%   are not checked: NaN or Inf in F, a radius, REGION_CENTRE, L or EPS
%   gives NaN in U or a solve that runs to MAX_ITER; a negative radius
%   gives a negative GAP and a meaningless U; L or EPS of 0 or less gives a
%   meaningless U; a NaN TOL runs the solve to MAX_ITER. The iteration uses
%   the linear weights (the SCHEDULE of CALMPIX3 other than 1).
%
%   A voxel listed in both lists is treated as by FILLPIX: with
%   DATA_RADIUS 0 it is filled in like every region voxel; otherwise it
%   takes the data ball's values. GAP is then no bound. An empty
%   REGION_IDX with DATA_RADIUS 0 leaves U = F.
%
%   Outputs:
%     U           the restored volume, of the size of F, in F's units.
%                 With DATA_RADIUS == 0, U equals F bit for bit outside
%                 REGION_IDX.
%     ITERATIONS  the number of completed iterations (a double).
%     GAP         the last duality gap: the total variation of the last
%                 evaluated iterate minus a lower bound of the least one
%                 (a bound when each voxel is in exactly one list). When
%                 MAX_ITER ends the solve, it belongs to the iterate before
%                 the last update.
%
%   Stopping: the solve ends when GAP falls below TOL, when MAX_ITER
%   iterations are done, or when the user presses Ctrl-C. After Ctrl-C the
%   solve returns its current iterate normally: the statement completes
%   and U, ITERATIONS and GAP are assigned; a further Ctrl-C interrupts as
%   usual. In a loop of solves, a solve ended by Ctrl-C returns with
%   ITERATIONS < MAX_ITER and GAP >= TOL, so
%       if it < max_iter && gap >= tol, break; end
%   after each call ends the loop (see FILLPIX). The arithmetic follows a
%   fixed order, so results are reproducible bit for bit.
%
%   Errors (nothing is assigned and the inputs are unchanged):
%     fillpix3:badInput        other than ten or eleven inputs (the message
%                              shows the call); F is not a real double 2-D
%                              or 3-D array; a scalar input is empty,
%                              complex, sparse, text, cell or struct;
%                              SPACING is not a real double vector of three
%                              (for a 2-D F two or three) positive finite
%                              numbers.
%     fillpix3:badOutput       more than three outputs are asked for.
%     fillpix3:badIndex        an index list is not int32 or real double, or
%                              an entry is not a whole number from 1 to
%                              numel(F); the message names the first one.
%     fillpix3:uncoveredPixel  DATA_RADIUS is not 0 and a voxel is in
%                              neither list; the message names the first.
%     fillpix3:tooLarge        F or a list has more than 2^31-1 elements, or
%                              F more than 2^31-1 rows, columns or slices.
%     fillpix3:outOfMemory     the outputs or the work storage could not be
%                              had; whether the outputs can be is asked
%                              before they are made.
%
%   Example:
%     [x, y, z] = ndgrid(linspace(-1, 1, 40));
%     g = 0.2 + 0.6 * (x.^2 + y.^2 + z.^2 < 0.5);   % a ball in 40^3 voxels
%     mask = false(size(g)); mask(:, :, 2:2:end) = true;   % every second slice lost
%     region = find(mask); data = find(~mask);
%     c = mean(g(data)); f = g; f(mask) = c; epsilon = 0.01;
%     [u, it, gap] = fillpix3(f, region, data, 0, ...
%                             sqrt(numel(region)) * max(c, 1 - c), c, ...
%                             numel(f) * epsilon / 4, 12 / epsilon, epsilon, 2000);
%     fprintf('%d iterations, gap %.3g, rms error in the lost slices %.3f -> %.4f\n', ...
%             it, gap, sqrt(mean((f(mask) - g(mask)).^2)), sqrt(mean((u(mask) - g(mask)).^2)));
%
%   See also FILLPIX, CALMPIX3, PIXTV_DEMO, PIXTV_BUILD, FIND, SUB2IND.

%!shared f, region, data
%! f = reshape(mod((0:299) * 37, 101) / 100, 5, 6, 10);
%! region = int32(sub2ind(size(f), [2 3 3 4], [3 3 4 4], [5 5 6 6]));
%! data = setdiff(1:numel(f), double(region));
%!test
%! % Fixed data: only the region changes.
%! [u, it, gap] = fillpix3(f, region, data, 0, 2, 0.5, 1e-6, 12 / 0.05, 0.05, 300);
%! assert(size(u), size(f));
%! assert(isequal(u(data), f(data)));
%! assert(it > 0 && gap >= 0);
%!test
%! % Data in a ball: the observed voxels stay within data_radius of f.
%! u = fillpix3(f, region, data, 0.5, 2, 0.5, 1e-6, 12 / 0.05, 0.05, 300, [1 1 2]);
%! assert(norm(u(data) - f(data)) <= 0.5 + 1e-9);
%!error id=fillpix3:badIndex fillpix3(f, [0 1], data, 0, 2, 0.5, 1e-6, 12, 0.05, 10)
%!error id=fillpix3:uncoveredPixel fillpix3(f, region, data(2:end), 0.5, 2, 0.5, 1e-6, 12, 0.05, 10)
%!error id=fillpix3:badInput fillpix3(f, region, data, 0, 2, 0.5, 1e-6, 12, 0.05)
%!error id=fillpix3:badInput fillpix3(f, region, data, 0, 2, 0.5, 1e-6, 12, 0.05, 10, [1 -1 1])
