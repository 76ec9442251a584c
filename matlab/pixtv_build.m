function files = pixtv_build(outdir)
%PIXTV_BUILD Build the calmpix, fillpix and ballstep modules with MEX.
%   PIXTV_BUILD builds the three modules from the C++ sources of this
%   source tree with the host's own MEX command (in Octave, mkoctfile
%   --mex) and puts them into the folder of this file, beside their help
%   text. Add that folder to the path (addpath) to use them.
%   PIXTV_BUILD(OUTDIR) puts the modules into OUTDIR instead (created if
%   missing) and copies the help files beside them.
%   FILES = PIXTV_BUILD(...) returns the full names of the modules made.
%
%   No CMake is needed: only a C++17 compiler that the MEX command is set
%   up for (GCC or Clang). The numerical code is compiled with -O2,
%   -std=c++17 and -ffp-contract=off and never with a fast-math option, so
%   the modules give the same bits as every other build. In Octave the
%   build refuses CXXFLAGS that hold -ffast-math or -Ofast.
%
%   Each module is one MEX call: the numerical core (core/), the TV solvers
%   (tv/, not needed by ballstep), the MEX glue of host/ and the host's
%   interrupt hook, which lets Ctrl-C end a solve with its results assigned
%   (host/interrupt_octave.cpp in Octave; host/interrupt_matlab.cpp with
%   -lut in MATLAB).
%
%   Example:
%     pixtv_build(fullfile(tempdir, 'pixtv'));
%     addpath(fullfile(tempdir, 'pixtv'));
%
%   Errors: pixtv:build:badFlags (a fast-math flag in Octave's CXXFLAGS),
%   pixtv:build:noSources (the source tree is incomplete), and the MEX
%   command's own error when a compile fails.
%
%   See also CALMPIX, FILLPIX, BALLSTEP, PIXTV_DEMO, MEX.

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
if nargin < 1 || isempty(outdir)
    outdir = here;
end
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

core = sources_in(root, 'core');
tv = sources_in(root, 'tv');
glue = glue_sources(root);
if in_octave
    check_octave_flags();
    hook = {fullfile(root, 'host', 'interrupt_octave.cpp')};
else
    hook = {fullfile(root, 'host', 'interrupt_matlab.cpp')};
end
if ~exist(outdir, 'dir')
    mkdir(outdir);
end

% name, needs the TV solvers
modules = {'calmpix', true; 'fillpix', true; 'ballstep', false};
files = {};
for k = 1:size(modules, 1)
    name = modules{k, 1};
    gateway = fullfile(root, 'gateways', [name '.cpp']);
    if ~exist(gateway, 'file')
        warning('pixtv:build:noGateway', 'pixtv_build: %s is missing; %s not built', ...
                gateway, name);
        continue;
    end
    srcs = core;
    if modules{k, 2}
        srcs = [srcs, tv];
    end
    srcs = [srcs, glue, hook, {gateway}];
    % A module still loaded from an earlier build would not be replaced.
    clear(name);
    fprintf('pixtv_build: building %s\n', name);
    if in_octave
        target = fullfile(outdir, [name '.mex']);
        mex('-std=c++17', '-O2', '-ffp-contract=off', ['-I' root], srcs{:}, '-o', target);
    else
        mex('CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off', ...
            'CXXOPTIMFLAGS=-O2 -DNDEBUG', ['-I' root], srcs{:}, '-lut', ...
            '-outdir', outdir, '-output', name);
        target = fullfile(outdir, [name '.' mexext()]);
    end
    help_file = fullfile(here, [name '.m']);
    if exist(help_file, 'file') && ~strcmp(fullpath(outdir), fullpath(here))
        copyfile(help_file, outdir);
    end
    files{end + 1} = target; %#ok<AGROW>
end
fprintf('pixtv_build: %d modules in %s\n', numel(files), outdir);
if nargout == 0
    clear files;
end
end

function srcs = sources_in(root, folder)
% Every C++ source of one library folder, in name order.
listing = dir(fullfile(root, folder, '*.cpp'));
if isempty(listing)
    error('pixtv:build:noSources', 'pixtv_build: no C++ sources in %s', ...
          fullfile(root, folder));
end
names = sort({listing.name});
srcs = cellfun(@(n) fullfile(root, folder, n), names, 'UniformOutput', false);
end

function srcs = glue_sources(root)
% The MEX glue that every module links, as host/CMakeLists.txt lists it.
list_file = fullfile(root, 'host', 'CMakeLists.txt');
text = fileread(list_file);
tokens = regexp(text, 'set\(PIXTV_MEXGLUE_SOURCES([^)]*)\)', 'tokens', 'once');
if isempty(tokens)
    error('pixtv:build:noSources', 'pixtv_build: no PIXTV_MEXGLUE_SOURCES in %s', list_file);
end
names = regexp(strtrim(tokens{1}), '\s+', 'split');
srcs = cellfun(@(n) fullfile(root, 'host', n), names, 'UniformOutput', false);
end

function check_octave_flags()
% mkoctfile takes CXXFLAGS from the environment when it is set there.
flags = [getenv('CXXFLAGS') ' ' mkoctfile('-p', 'CXXFLAGS')];
if ~isempty(regexp(flags, 'fast-math|-Ofast', 'once'))
    error('pixtv:build:badFlags', ...
          'pixtv_build: CXXFLAGS hold a fast-math option (%s); the solvers need exact IEEE rounding', ...
          strtrim(flags));
end
end

function p = fullpath(folder)
% A folder's name made absolute and without a trailing separator, for
% comparing two names of one folder.
old = pwd();
cd(folder);
p = pwd();
cd(old);
end
