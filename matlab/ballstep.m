%BALLSTEP Trust-region step of a diagonal quadratic.
%   X = BALLSTEP(G, LAM, DELTA) minimises
%       0.5 * X' * diag(LAM) * X - G' * X   subject to   norm(X)^2 <= DELTA,
%   the trust-region subproblem of a quadratic with a diagonal Hessian.
%   The solution is X = G ./ (LAM + MU) with a multiplier
%   MU >= max(0, -min(LAM)): MU = 0 when every LAM is positive and G./LAM lies
%   strictly inside the ball; otherwise MU solves norm(X)^2 = DELTA, found
%   by 30 safeguarded Newton steps. MU is not returned.
%
%   Inputs, all three required, in this order:
%     G      the linear term: a real double matrix of any size (usually a
%            vector) with n = numel(G) elements. Not changed.
%     LAM    the diagonal of the Hessian: a real double array with at least
%            n elements, of which the first n in storage order are used,
%            whatever its shape. May be negative (an indefinite quadratic).
%            A long LAM that Octave stores as a range (1:3e9) is made only
%            as far as it is read.
%     DELTA  the bound on the squared Euclidean norm of X: the square of the
%            trust-region radius, in the units of X squared. A scalar; of a
%            matrix the first element is used.
%
%   Output:
%     X      the minimiser, the size of G. An empty G gives an empty X.
%
%   The solve always runs the same fixed number of steps and has no
%   tolerance. It takes about 50 ms per million elements of G when the
%   bound is active (the Newton steps run), about half that when G./LAM
%   lies inside the ball; 5e7 elements take some 2.5 s. Ctrl-C does not
%   end it: Octave acts on it once BALLSTEP returns.
%
%   When the Newton steps end with a doubtful X, BALLSTEP prints
%   "Inaccurate TRP solution. Proceed with care." (once per call) and
%   returns X as it is: check the result before use. X is doubtful when
%     - norm(X)^2 falls short of DELTA by more than 1e-7 (the steps did
%       not reach the bound);
%     - norm(X)^2 exceeds DELTA by more than 1e-7*DELTA: X lies outside
%       the ball, as when the fixed steps stop short of the root (a small
%       DELTA, DELTA = 0 with a nonzero G) and always for a negative DELTA;
%     - X holds a NaN or an infinity although G, LAM and DELTA are all
%       finite (a G of zeros with min(LAM) <= 0, or steps that ran into a
%       zero denominator).
%   The values are not checked: NaN in G, LAM or DELTA, or Inf in G, gives
%   NaN in X without the message, and a negative DELTA (a ball with no
%   point) gives X = 0, with the message.
%
%   Errors (nothing is assigned):
%     ballstep:badInput     G is not a real double matrix, LAM is not real
%                           double or has fewer than numel(G) elements, or
%                           DELTA is empty, complex, sparse, text, cell or
%                           struct.
%     ballstep:tooLarge     G has more than 2^31-1 rows, columns or elements
%                           (told by the size alone: a range such as 1:3e9
%                           is refused before Octave makes it).
%     ballstep:outOfMemory  the output or the work vector (numel(G)
%                           doubles) could not be had; whether the output
%                           can be is asked before it is made. Memory that
%                           runs out inside Octave itself (making the
%                           elements of a range, or just after that
%                           question) gives Octave's error instead, with an
%                           empty identifier: "ballstep: failed to
%                           allocate N bytes of memory".
%   Called with other than three inputs, BALLSTEP prints "Should contain 3
%   input parameters but has N" and returns no output.
%
%   Example:
%     g = [3; 4]; lam = [1; 1];
%     x = ballstep(g, lam, 1)        % the bound is active: x = [0.6; 0.8]
%     x = ballstep(g, lam, 100)      % inside the ball: x = g ./ lam
%     x = ballstep([1; 1], [-1; 2], 1);   % indefinite: norm(x) = 1
%     fprintf('norm(x)^2 = %.12f\n', norm(x)^2);
%
%   See also CALMPIX, FILLPIX, PIXTV_BUILD.

%!test
%! assert(ballstep([3; 4], [1; 1], 1), [0.6; 0.8], 1e-12);
%!test
%! assert(ballstep([0.3 0.6], [1 2], 1), [0.3 0.3], 0);
%!test
%! x = ballstep([1; 1], [-1; 2], 1);
%! assert(norm(x)^2, 1, 1e-9);
%!test
%! % lam is read by its first numel(g) elements, whatever its shape.
%! assert(ballstep([3; 4], [1 1 7], 1), ballstep([3; 4], [1; 1], 1));
%!test
%! % A result outside the ball is returned with the message.
%! text = evalc("x = ballstep([3; 4], [1; 1], 1e-10);");
%! assert(text, "Inaccurate TRP solution. Proceed with care. \n");
%! assert(norm(x)^2 > 1e-10);
%!error id=ballstep:badInput ballstep([1; 2], 1, 1)
