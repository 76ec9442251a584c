%PIXTV_SIGMA The noise level of an image, a volume, or each page of one.
%   SIGMA = PIXTV_SIGMA(F) estimates the standard deviation of additive
%   white Gaussian noise in F, an M-by-N image or an M-by-N-by-P volume
%   (one estimate for all of it), robustly to edges and texture: the SIGMA
%   to give PIXTV_ALPHA, or the rule ALPHA = 0.95*SIGMA*sqrt(numel(F)), for
%   CALMPIX.
%   SIGMA = PIXTV_SIGMA(F, PER_PAGE) with PER_PAGE true (nonzero) gives a
%   1-by-P row, one estimate per page F(:, :, p): the channels of a colour
%   image, say. PER_PAGE false is the same as leaving it out.
%
%   F is a real double matrix or 3-D array in pixel-value units; SIGMA is
%   in the same units (0 for a constant image). F is not changed.
%
%   How: patches of 6-by-6 pixels on a grid of step 3 (in every page of a
%   volume) are ranked by their gradient energy. The noise variance is
%   read off the eigenvalues of the covariance of the flattest patches,
%   their means removed: those in the band of pure noise. Which patches
%   are flat enough is decided again with that variance (those whose
%   energy lies below the 0.995 quantile of pure noise's), until the
%   choice repeats. Texture carries more gradient energy than noise alone
%   and falls out; what is left of it lies above the band. On
%   scikit-image's grey test images with noise of SIGMA 0.05 to 0.2 the
%   mean error is a few per cent (docs/benchmarks.md of the sources). The
%   cost is about one pass over F and the covariances of a few hundred to
%   a few thousand patches. The arithmetic follows a fixed order: the
%   result is the same bits on every platform, and equals that of the
%   Python package's pixtv.estimate_sigma.
%
%   Patches holding a NaN or an Inf are left out; when fewer than 50
%   patches are left, SIGMA is NaN.
%
%   Errors (nothing is assigned):
%     pixtv_sigma:badInput         F is not a real double matrix or 3-D
%                                  array, or PER_PAGE is not a real
%                                  numeric scalar.
%     pixtv_sigma:tooSmall         F (each page, with PER_PAGE) gives fewer
%                                  than 50 patches: a square image needs
%                                  at least 27-by-27 pixels; a volume pools
%                                  the patches of its pages.
%     pixtv_sigma:tooLarge         more than 2^31-1 rows, columns, pages or
%                                  pixels per page.
%     pixtv_sigma:outOfMemory      the work storage (about half of F's
%                                  size) could not be had.
%     pixtv_sigma:notEnoughInputs, pixtv_sigma:tooManyInputs,
%     pixtv_sigma:tooManyOutputs   called with no input, more than two, or
%                                  more than one output.
%
%   The module keeps no state between calls: it is safe to call from the
%   workers of MATLAB's parfor and of Octave's parcellfun (package
%   parallel).
%
%   Example:
%     g = kron([0.2 0.8; 0.8 0.2], ones(64));
%     f = g + 0.1 * randn(size(g));
%     sigma = pixtv_sigma(f)                      % about 0.1
%     rgb = cat(3, f, f / 2, 2 * f);
%     pixtv_sigma(rgb, true)                      % about [0.1 0.05 0.2]
%
%   See also PIXTV_ALPHA, CALMPIX, PIXTV_DEMO.

%!shared f
%! f = kron([0.2 0.8; 0.8 0.2], ones(20)) + 0.1 * (mod(reshape(0:1599, 40, 40) .^ 2 * 7919, 1009) / 1009 - 0.5);
%!test
%! % Uniform pseudo-noise of width 0.1: standard deviation 0.1/sqrt(12).
%! sigma = pixtv_sigma(f);
%! assert(abs(sigma / (0.1 / sqrt(12)) - 1) < 0.1);
%!test
%! % One per page, and the pages of a volume pooled.
%! s = pixtv_sigma(cat(3, f, 2 * f), true);
%! assert(size(s), [1 2]);
%! assert(s(2), 2 * s(1));
%! assert(isscalar(pixtv_sigma(cat(3, f, f))));
%!test
%! assert(pixtv_sigma(ones(30)), 0);
%!error <pixtv_sigma: input f is 26x26x1, too small> pixtv_sigma(zeros(26))
