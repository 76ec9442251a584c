function compare_modules(reference_dir, other_dir)
% Runs module_calls with the modules of reference_dir and then with those
% of other_dir, and fails unless both give the same bits.
modules = {'calmpix', 'fillpix', 'ballstep', 'calmpix3', 'fillpix3', 'pixtv_sigma', ...
           'pixtv_alpha'};
[reference, names] = calls_from(reference_dir, modules);
other = calls_from(other_dir, modules);
for k = 1:numel(reference)
  a = reference{k};
  b = other{k};
  if ! (isequal(size(a), size(b)) && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64')))
    error('%s: the modules of %s and %s give other bits', names{k}, reference_dir, other_dir);
  end
end
printf('same bits in %d outputs from %s and %s\n', numel(reference), reference_dir, other_dir);
end

function [outputs, names] = calls_from(folder, modules)
% The modules of one folder: the folder goes first on the path and the
% modules loaded so far are dropped, so that the calls reach these files.
clear(modules{:});
addpath(folder);
for k = 1:numel(modules)
  found = which(modules{k});
  if ! strncmp(found, folder, numel(folder))
    error('%s resolves to %s, not to a module in %s', modules{k}, found, folder);
  end
end
[outputs, names] = module_calls();
rmpath(folder);
clear(modules{:});
end
