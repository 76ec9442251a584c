% The modules in the worker processes of the parallel package's parcellfun:
% a stack of frames restored on two workers gives the bits of serial calls.
%
%   octave-cli test_parallel.m
1;
if isempty(pkg("list", "parallel"))
  printf("skipped: the parallel package is not installed (Debian: octave-parallel)\n");
  exit(0);
end
pkg load parallel
frames = cell(1, 6);
for k = 1:numel(frames)
  % Exact pseudo-noise of its own per frame (randn differs between versions).
  r = mod(reshape((0:47 * 40 - 1) + 977 * k, 47, 40) .^ 2 * 7919, 1009) / 1009 - 0.5;
  frames{k} = kron([0.2 0.8; 0.8 0.2], ones(24, 20))(1:47, :) + 0.05 * k * r;
end
restore = @(f) calmpix(f, 0.95 * pixtv_sigma(f) * sqrt(numel(f)), numel(f) * 0.01 / 4, ...
                       800, 0.01, 2000, 1);
choose = @(f) pixtv_alpha(f);
serial = cellfun(restore, frames, "UniformOutput", false);
serial_alpha = cellfun(choose, frames);
parallel = parcellfun(2, restore, frames, "UniformOutput", false, "VerboseLevel", 0);
parallel_alpha = parcellfun(2, choose, frames, "VerboseLevel", 0);
for k = 1:numel(frames)
  check(same_bits(parallel{k}, serial{k}), "frame %d: parcellfun gives other bits", k);
end
check(same_bits(parallel_alpha, serial_alpha), "pixtv_alpha under parcellfun gives other bits");
printf("parcellfun on two workers: all Octave checks passed\n");
