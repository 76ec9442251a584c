% Run by sigint_volumes.sh, which sends SIGINT after each SOLVING line: it
% ends a calmpix3 solve, then a fillpix3 solve, that would never end on
% their own; each returns its outputs and the script goes on.
1;
f = reshape(mod((0:21503) * 37, 101) / 100, 32, 28, 24);
region = find(mod(floor((0:numel(f) - 1)' / (32 * 28)), 2) == 1);   % every second slice
data = setdiff((1:numel(f))', region);
cap = 2147483647;
calls = {
  "calmpix3", @(max_iter) calmpix3(f, 1.5, -Inf, 24, 0.05, max_iter, 1, [1 1 2])
  "fillpix3", @(max_iter) fillpix3(f, region, data, 0, 40, 0.5, -Inf, 12, 0.05, max_iter)
};
for k = 1:rows(calls)
  [name, solve] = calls{k, :};
  solve(1);  % load the module before the marker
  printf("SOLVING %s\n", name); fflush(stdout);
  [u, it, gap] = solve(cap);
  printf("RETURNED %s iterations=%d gap=%g\n", name, it, gap); fflush(stdout);
  assert(it >= 0 && it < cap);
  assert(isequal(size(u), size(f)) && all(isfinite(u(:))) && isfinite(gap));
  % The iterate is that of a solve capped at the count it reports.
  [u_capped, it_capped] = solve(it);
  assert(isequal(typecast(u(:), "uint64"), typecast(u_capped(:), "uint64")) && it_capped == it);
  % The next solve runs normally.
  [~, it_next] = solve(20);
  assert(it_next == 20);
end
printf("CHECKED\n"); fflush(stdout);
