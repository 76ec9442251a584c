% Run by sigint_loop.sh, which sends one SIGINT after each SOLVING line:
% loops of solves written as the help files show, each solve one that would
% not end on its own, stop at the solve that Ctrl-C ended.
1;
f = mod(reshape(0:1919, 48, 40) * 37, 101) / 100;
region = int32(find(mod(0:1919, 7) == 0));
data = int32(setdiff(1:1920, region));
tol = -Inf;              % no gap is below it
max_iter = 2147483647;   % no cap to speak of
calmpix(f, 1.5, tol, 8, 0.05, 1, 1);                 % load the modules
fillpix(f, region, data, 0, 10, 0.5, tol, 8, 0.05, 1);

for k = 1:3
  printf("SOLVING calmpix %d\n", k); fflush(stdout);
  [u, it, gap] = calmpix(f, 1.5, tol, 8, 0.05, max_iter, 1);
  if it < max_iter && gap >= tol, break; end   % stopped by Ctrl-C
end
printf("STOPPED calmpix at %d\n", k); fflush(stdout);

for k = 1:3
  printf("SOLVING fillpix %d\n", k); fflush(stdout);
  [u, it, gap] = fillpix(f, region, data, 0, 10, 0.5, tol, 8, 0.05, max_iter);
  if it < max_iter && gap >= tol, break; end   % stopped by Ctrl-C
end
printf("STOPPED fillpix at %d\n", k); fflush(stdout);
