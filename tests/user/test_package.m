% The Octave package: `pkg install` builds it into a scratch prefix (with
% package lists of its own, so nothing outside the scratch folder changes),
% `pkg load` puts it on the path, `help` finds the help text beside each
% module, the installed package carries the tree's version (from its
% DESCRIPTION) and license (its COPYING, the tree's LICENSE), and the
% modules give the same bits as the CMake build.
%
%   octave-cli test_package.m <pixtv-VERSION.tar.gz> <CMake module dir> <scratch dir> \
%              <version> <LICENSE>
1;
args = argv();
[tarball, cmake_dir, scratch, version, license] = args{1:5};
addpath(fileparts(mfilename("fullpath")));   % compare_modules, module_calls
if exist(scratch, "dir")
  confirm_recursive_rmdir(false);
  rmdir(scratch, "s");
end
mkdir(scratch);
pkg("prefix", fullfile(scratch, "share"), fullfile(scratch, "arch"));
pkg("local_list", fullfile(scratch, "local_packages"));
pkg("global_list", fullfile(scratch, "global_packages"));

pkg("install", "-local", "-nodeps", tarball);
installed = pkg("list");
assert(numel(installed) == 1 && strcmp(installed{1}.name, "pixtv"), "pkg list after install");
assert(strncmp(installed{1}.dir, scratch, numel(scratch)), "installed into %s", installed{1}.dir);
assert(strcmp(installed{1}.version, version), "the package's version is %s, the tree's %s", ...
       installed{1}.version, version);
assert(strcmp(fileread(fullfile(installed{1}.dir, "packinfo", "COPYING")), fileread(license)), ...
       "the package's COPYING is not the tree's LICENSE");

pkg("load", "pixtv");
modules = {"calmpix", "fillpix", "ballstep", "calmpix3", "fillpix3", "pixtv_sigma", ...
           "pixtv_alpha"};
for k = 1:numel(modules)
  name = modules{k};
  found = which(name);
  assert(strncmp(found, installed{1}.dir, numel(installed{1}.dir)) && strcmp(found(end-3:end), ".mex"), ...
         "%s resolves to %s", name, found);
  % The summary line is the first line of the installed help file.
  fid = fopen(fullfile(fileparts(found), [name ".m"]));
  summary = fgetl(fid)(2:end);
  fclose(fid);
  text = evalc(sprintf("help %s", name));
  assert(strncmp(summary, upper(name), numel(name)) && ! isempty(strfind(text, summary)), ...
         "help %s does not show [%s]", name, summary);
end
assert(! isempty(which("pixtv_demo")), "pixtv_demo is not in the package");
package_dir = fileparts(which("calmpix"));
pkg("unload", "pixtv");

compare_modules(cmake_dir, package_dir);
printf("Octave package: all checks passed\n");
