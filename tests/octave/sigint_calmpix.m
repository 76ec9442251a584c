% Run by sigint_calmpix.sh, which sends SIGINT after each marker line:
% the first ends a solve that would never end on its own, the second must
% interrupt Octave as usual.
1;
f = mod(reshape(0:1919, 48, 40) * 37, 101) / 100;
calmpix(f, 1.5, 1e-9, 8, 0.05, 1, 1);  % load the module before the marker
cap = 2147483647;

printf("SOLVING\n"); fflush(stdout);
[u, it, gap] = calmpix(f, 1.5, -Inf, 8, 0.05, cap, 1);
printf("RETURNED iterations=%d gap=%g\n", it, gap); fflush(stdout);

assert(it >= 0 && it < cap);
assert(isequal(size(u), size(f)) && all(isfinite(u(:))) && isfinite(gap));
% The iterate is that of a solve capped at the count it reports.
u_capped = calmpix(f, 1.5, -Inf, 8, 0.05, it, 1);
assert(isequal(typecast(u(:), "uint64"), typecast(u_capped(:), "uint64")));
% The next solve runs normally.
[~, it_next] = calmpix(f, 1.5, -Inf, 8, 0.05, 30, 1);
assert(it_next == 30);
printf("CHECKED\n"); fflush(stdout);

unwind_protect
  printf("LOOPING\n"); fflush(stdout);
  while true
    x = 1;
  end
unwind_protect_cleanup
  printf("CLEANUP\n"); fflush(stdout);
end_unwind_protect
printf("NOT REACHED\n");
