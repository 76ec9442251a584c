% pixtv_sigma and pixtv_alpha in Octave: the recorded bits that the embedded
% host's build gives too (tests/modules/test_choice_modules.cpp), alpha's
% restoration equal to calmpix at alpha, and every refusal with its
% identifier.
%
%   octave-cli test_choice.m
1;

% The image both records are made from: exact in every build.
g = kron([0.2 0.8; 0.8 0.2], ones(20)) + 0.1 * (mod(reshape(0:1599, 40, 40) .^ 2 * 7919, 1009) / 1009 - 0.5);

sigma = pixtv_sigma(g);
check(strcmp(num2hex(sigma), "3f9cac231849eac9"), "pixtv_sigma(g) = %s", num2hex(sigma));
[alpha, u] = pixtv_alpha(g);
check(strcmp(num2hex(alpha), "3ff0b379535caeb8"), "pixtv_alpha(g) = %s", num2hex(alpha));
check(same_bits(u, calmpix(g, alpha, numel(g) * 0.01 / 4, 800, 0.01, 2000, 1)), ...
      "the restoration is not calmpix at alpha");
check(same_bits(pixtv_alpha(g, sigma), alpha), "pixtv_alpha(g, pixtv_sigma(g)) differs");
by_page = pixtv_sigma(cat(3, g, 2 * g), true);
check(same_bits(by_page, [sigma, 2 * sigma]), "by page: %s", mat2str(by_page));

check_raises(@pixtv_sigma, {}, "pixtv_sigma:notEnoughInputs", ...
             "pixtv_sigma: needs the image f: sigma = pixtv_sigma(f)");
check_raises(@pixtv_sigma, {g, 1, 2}, "pixtv_sigma:tooManyInputs", ...
             "pixtv_sigma: takes at most 2 inputs, f and per_page, but 3 were given");
check_raises(@pixtv_sigma, {zeros(26)}, "pixtv_sigma:tooSmall", ...
             ["pixtv_sigma: input f is 26x26x1, too small to estimate the noise from: it " ...
              "gives 49 patches of 6x6 pixels on a grid of step 3, and the estimate needs at " ...
              "least 50, which a square image has from 27x27 pixels (a volume pools the " ...
              "patches of its pages)"]);
check_raises(@pixtv_sigma, {int8(g)}, "pixtv_sigma:badInput", ...
             "pixtv_sigma: input f must be a real double matrix or 3-D array, but an int8 array was given");
check_raises(@pixtv_alpha, {g, -1}, "pixtv_alpha:badInput", ...
             "pixtv_alpha: input sigma must be a finite number > 0, but -1 was given");
check_raises(@pixtv_alpha, {ones(30)}, "pixtv_alpha:noNoise", ...
             "pixtv_alpha: the noise estimate of f is 0, so there is no noise to remove; give sigma");
check_raises(@pixtv_alpha, {g, 1, 2, 3, 4, 5, 6, 7}, "pixtv_alpha:tooManyInputs", ...
             ["pixtv_alpha: takes at most 7 inputs, f, sigma, tol, L, eps, max_iter and " ...
              "schedule, but 8 were given"]);
try
  [a, b] = pixtv_sigma(g);
  check(false, "two outputs of pixtv_sigma were given");
catch err
  check(strcmp(err.identifier, "pixtv_sigma:tooManyOutputs"), "%s", err.identifier);
end
try
  [a, b, c] = pixtv_alpha(g);
  check(false, "three outputs of pixtv_alpha were given");
catch err
  check(strcmp(err.identifier, "pixtv_alpha:tooManyOutputs"), "%s", err.identifier);
end
printf("pixtv_sigma, pixtv_alpha: all Octave checks passed\n");
