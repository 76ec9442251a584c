% pixtv_build, the build function for users without CMake: it builds the
% modules into a scratch folder with Octave's mex, puts the help
% files beside them, and the modules give the same bits as the CMake build.
% It refuses every option of the tree's list of options that change the
% rounding, and takes flags close to them.
%
%   octave-cli test_build_function.m <matlab dir> <CMake module dir> <scratch dir> <list>
%
% <list>: the tree's cmake/refused_rounding_options.txt.
1;
args = argv();
[matlab_dir, cmake_dir, scratch, list_file] = args{1:4};
addpath(matlab_dir);
addpath(fileparts(mfilename("fullpath")));   % compare_modules, module_calls
if exist(scratch, "dir")
  confirm_recursive_rmdir(false);
  rmdir(scratch, "s");
end

% Flags close to refused ones, which must pass.
setenv("CXXFLAGS", "-O2 -fno-fast-math -ffp-contract=off -g");
files = pixtv_build(scratch);
unsetenv("CXXFLAGS");
modules = {"calmpix", "fillpix", "ballstep", "calmpix3", "fillpix3", "pixtv_sigma", ...
           "pixtv_alpha"};
for k = 1:numel(modules)
  assert(strcmp(files{k}, fullfile(scratch, [modules{k} ".mex"])), "made %s", files{k});
  assert(exist(files{k}, "file") > 0, "%s is missing", files{k});
  assert(exist(fullfile(scratch, [modules{k} ".m"]), "file") == 2, "no help beside %s", modules{k});
end
compare_modules(cmake_dir, scratch);

% Every option that changes the rounding is refused, from the environment,
% before anything is built.
lines = strtrim(strsplit(fileread(list_file), "\n"));
rounding = lines(! cellfun(@isempty, lines) & ! strncmp(lines, "#", 1));
assert(numel(rounding) > 0, "no option in %s", list_file);
for k = 1:numel(rounding)
  setenv("CXXFLAGS", ["-O2 " rounding{k} " -g"]);
  try
    pixtv_build(fullfile(scratch, "refused"));
    error("CXXFLAGS with %s were accepted", rounding{k});
  catch err
    assert(strcmp(err.identifier, "pixtv:build:badFlags"), "%s: raised %s (%s)", ...
           rounding{k}, err.identifier, err.message);
    assert(! isempty(strfind(err.message, rounding{k})), "the message names no %s", rounding{k});
  end
  assert(! exist(fullfile(scratch, "refused", "calmpix.mex"), "file"));
end
unsetenv("CXXFLAGS");
printf("pixtv_build: all checks passed (%d options refused)\n", numel(rounding));
