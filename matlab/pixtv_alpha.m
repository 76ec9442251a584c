%PIXTV_ALPHA The ALPHA of CALMPIX chosen from the data.
%   ALPHA = PIXTV_ALPHA(F) chooses the radius ALPHA for CALMPIX(F, ALPHA,
%   ...) that minimises Stein's unbiased risk estimate of the mean squared
%   error of the restoration, for additive white Gaussian noise whose
%   standard deviation PIXTV_SIGMA(F) estimates.
%   ALPHA = PIXTV_ALPHA(F, SIGMA, TOL, L, EPS, MAX_ITER, SCHEDULE) uses the
%   given SIGMA and the parameters of the solves, as CALMPIX takes them:
%   the ALPHA returned is the best for CALMPIX with these same values. Any
%   input after F may be left out or given as []: SIGMA is then estimated,
%   EPS is 0.01, L 8/EPS, TOL numel(F)*EPS/4, MAX_ITER 2000 and SCHEDULE 1
%   (the quadratic weights), the values CALMPIX's help recommends for
%   images in 0..1.
%   [ALPHA, U] = PIXTV_ALPHA(...) also returns the restoration at ALPHA:
%   the same bits as CALMPIX(F, ALPHA, TOL, L, EPS, MAX_ITER, SCHEDULE),
%   without solving it again.
%
%   The README's rule ALPHA = 0.95*SIGMA*sqrt(numel(F)) suits smooth
%   images; textured ones want a factor of 0.6 to 0.8. The choice follows
%   the image: on scikit-image's grey test images with noise of SIGMA 0.05
%   to 0.2 it is within a few hundredths of a dB of the best ALPHA of a
%   fine grid, in the time of about 12 solves (docs/benchmarks.md of the
%   sources).
%
%   How: for each candidate ALPHA = c*SIGMA*sqrt(numel(F)) the risk of the
%   restoration U is estimated as
%       norm(F(:) - U(:))^2 - numel(F)*SIGMA^2 + 2*SIGMA^2*div U,
%   the divergence by the Monte-Carlo rule: one more solve from F + E*B,
%   B seeded standard normal numbers and E = 1e-3*SIGMA, gives
%   div U ~ B(:)'*(U(F + E*B) - U(F))(:)/E. That solve runs exactly as many
%   iterations as the one from F. The factor c is searched by golden
%   section over 0.55..1.05 with six estimates (twelve solves); the lowest
%   estimate's ALPHA is chosen. The normal numbers come from a generator of
%   pixtv's own and every step follows a fixed order: the result is the
%   same bits on every platform, and equals that of the Python package's
%   pixtv.choose_alpha.
%
%   Ctrl-C ends the search early: the best ALPHA among the estimates
%   completed is returned (the first candidate, with its solve as far as
%   it got, when none was), and a further Ctrl-C interrupts as usual.
%
%   Errors (nothing is assigned and the inputs are unchanged):
%     pixtv_alpha:badInput         F is not a real double matrix or is
%                                  empty; SIGMA is not a finite number
%                                  > 0; a scalar input is not a real
%                                  numeric scalar.
%     pixtv_alpha:tooSmall         SIGMA is left out and F is too small to
%                                  estimate it from (a square image needs
%                                  27-by-27 pixels); give SIGMA.
%     pixtv_alpha:noNoise          SIGMA is left out and its estimate is 0
%                                  (a constant F) or NaN.
%     pixtv_alpha:tooLarge         more than 2^31-1 rows, columns or
%                                  elements.
%     pixtv_alpha:outOfMemory      the output or the work storage (about
%                                  six images the size of F) could not be
%                                  had.
%     pixtv_alpha:notEnoughInputs, pixtv_alpha:tooManyInputs,
%     pixtv_alpha:tooManyOutputs   called with no input, more than seven,
%                                  or more than two outputs.
%
%   The module keeps no state between calls: it is safe to call from the
%   workers of MATLAB's parfor and of Octave's parcellfun (package
%   parallel), one image per call.
%
%   Example:
%     g = kron([0.2 0.8; 0.8 0.2], ones(64));
%     f = g + 0.1 * randn(size(g));
%     [alpha, u] = pixtv_alpha(f);                % sigma estimated
%     alpha / (pixtv_sigma(f) * sqrt(numel(f)))   % the factor chosen
%     u2 = calmpix(f, alpha, numel(f) * 0.01 / 4, 800, 0.01, 2000, 1);
%     isequal(u, u2)                              % true
%
%   See also PIXTV_SIGMA, CALMPIX, PIXTV_DEMO.

%!shared f
%! f = kron([0.2 0.8; 0.8 0.2], ones(20)) + 0.1 * (mod(reshape(0:1599, 40, 40) .^ 2 * 7919, 1009) / 1009 - 0.5);
%!test
%! % The factor lies in the bracket searched, and u is calmpix at alpha.
%! sigma = pixtv_sigma(f);
%! [alpha, u] = pixtv_alpha(f, sigma);
%! c = alpha / (sigma * sqrt(numel(f)));
%! assert(c >= 0.55 && c <= 1.05);
%! assert(isequal(u, calmpix(f, alpha, numel(f) * 0.01 / 4, 800, 0.01, 2000, 1)));
%! assert(isequal(pixtv_alpha(f), alpha));
%!error <pixtv_alpha: input sigma must be a finite number > 0> pixtv_alpha(f, 0)
%!error <pixtv_alpha: the noise estimate of f is 0> pixtv_alpha(ones(30))
