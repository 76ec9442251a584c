% Run by out_of_memory.sh: once without a limit, to print the address space
% in use (VM kB) once the inputs are made, and once under a limit a little
% above it ("limited" as the argument), where no module can have its
% outputs: each raises <module>:outOfMemory, and Octave goes on.
1;
f = zeros(2048);   % 32 MiB
v = zeros(256, 128, 128);   % as much, as a volume
region = int32([5 6 7]);
calmpix(1, 1, 1, 1, 1, 0, 1);   % load the modules
fillpix(1, [], 1, 0, 1, 1, 1, 1, 1, 0);
ballstep(1, 1, 1);
calmpix3(1, 1, 1, 1, 1, 0, 1);
fillpix3(1, [], 1, 0, 1, 1, 1, 1, 1, 0);
status = fileread("/proc/self/status");
printf("VM %s\n", regexp(status, 'VmSize:\s*(\d+)', "tokens"){1}{1});
args = argv();
if (isempty(args) || ! strcmp(args{end}, "limited"))
  return;
end

function expect_out_of_memory(name, doubles, call)
  try
    call();
    error("check failed: %s raised nothing", name);
  catch err
    message = sprintf("%s: not enough memory for the outputs: they take %d doubles (32 MiB)", ...
                      name, doubles);
    if (! strcmp(err.identifier, [name ":outOfMemory"]) || ! strcmp(err.message, message))
      error("check failed: %s raised %s [%s]", name, err.identifier, err.message);
    end
  end
end

n = numel(f);
expect_out_of_memory("calmpix", n + 2, @() calmpix(f, 1, 1e-9, 8, 0.05, 2, 1));
expect_out_of_memory("fillpix", n + 2, @() fillpix(f, region, [], 0, 1, 0, 1e-9, 8, 0.05, 2));
expect_out_of_memory("ballstep", n, @() ballstep(f, f, 1));
expect_out_of_memory("calmpix3", n + 2, @() calmpix3(v, 1, 1e-9, 12, 0.05, 2, 1));
expect_out_of_memory("fillpix3", n + 2, @() fillpix3(v, region, [], 0, 1, 0, 1e-9, 12, 0.05, 2));
% Small calls still work.
[u, it] = calmpix(magic(4) / 16, 1, 1e-9, 8, 0.05, 3, 1);
assert(it == 3 && isequal(size(u), [4 4]));
printf("out of memory: all Octave checks passed\n");
