function files = pixtv_build(outdir)
%PIXTV_BUILD Build the pixtv modules with MEX.
%   PIXTV_BUILD builds the modules calmpix, fillpix, calmpix3, fillpix3,
%   ballstep, pixtv_sigma and pixtv_alpha from the C++ sources of this
%   source tree with the host's own MEX command (in Octave, mkoctfile
%   --mex) and puts them into the folder of this file, beside their help
%   text. Add that folder to the path (addpath) to use them.
%   PIXTV_BUILD(OUTDIR) puts the modules into OUTDIR instead (created if
%   missing) and copies the help files beside them.
%   FILES = PIXTV_BUILD(...) returns the full names of the modules made.
%
%   No CMake is needed: only a C++17 compiler that the MEX command is set
%   up for: GCC or Clang (also MinGW-w64 and Xcode's Clang), or in MATLAB
%   on Windows Microsoft Visual C++. The numerical code is compiled with
%   -O2 -std=c++17 -ffp-contract=off (MSVC: /O2 /std:c++17 /fp:precise)
%   and never with an option that changes the rounding, so the modules
%   give the same bits as every other build. The build refuses compiler
%   flags that hold one of the options of cmake/refused_rounding_options.txt
%   (-ffast-math, -Ofast, -ffp-contract=fast and the others listed there)
%   as a whole flag (in Octave: CXXFLAGS of the environment and of
%   mkoctfile; in MATLAB: the selected compiler's flags). In MATLAB the
%   gateways are built for the R2017b MEX API (mex -R2017b).
%
%   Each module is one MEX call: the numerical core (core/), the TV solvers
%   (tv/, not needed by ballstep), the MEX glue of mex/ and the host's
%   interrupt hook, which lets Ctrl-C end a solve with its results assigned
%   (mex/interrupt_octave.cpp in Octave; mex/interrupt_matlab.cpp with
%   -lut in MATLAB).
%
%   Example:
%     pixtv_build(fullfile(tempdir, 'pixtv'));
%     addpath(fullfile(tempdir, 'pixtv'));
%
%   Errors: pixtv:build:badFlags (a flag that changes the rounding),
%   pixtv:build:noCompiler (MATLAB has no C++ compiler selected: run
%   mex -setup C++), pixtv:build:unknownCompiler (one that this function
%   has no flags for), pixtv:build:noSources (the source tree is
%   incomplete), and the MEX command's own error when a compile fails.
%
%   See also CALMPIX, FILLPIX, CALMPIX3, FILLPIX3, BALLSTEP, PIXTV_DEMO, MEX.

here = fileparts(mfilename('fullpath'));
root = fileparts(here);
if nargin < 1 || isempty(outdir)
    outdir = here;
end
in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;

core = sources_in(root, 'core');
tv = sources_in(root, 'tv');
glue = glue_sources(root);
rounding = rounding_options(root);
if in_octave
    % mkoctfile takes CXXFLAGS from the environment when it is set there.
    refuse_rounding_flags('CXXFLAGS', [getenv('CXXFLAGS') ' ' mkoctfile('-p', 'CXXFLAGS')], ...
                          rounding);
    hook = {fullfile(root, 'mex', 'interrupt_octave.cpp')};
else
    flag_args = matlab_flag_args(rounding);
    hook = {fullfile(root, 'mex', 'interrupt_matlab.cpp')};
end
if ~exist(outdir, 'dir')
    mkdir(outdir);
end

% name, needs the TV solvers
modules = {'calmpix', true; 'fillpix', true; 'ballstep', false; 'calmpix3', true; ...
           'fillpix3', true; 'pixtv_sigma', false; 'pixtv_alpha', true};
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
        % -lut: MATLAB's utility library, with the interrupt query
        % (libut.so, libut.dylib, libut.lib).
        mex(api_release_flag(), flag_args{:}, ['-I' root], srcs{:}, '-lut', ...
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
% The MEX glue that every module links, as mex/CMakeLists.txt lists it.
list_file = fullfile(root, 'mex', 'CMakeLists.txt');
text = fileread(list_file);
tokens = regexp(text, 'set\(PIXTV_MEXGLUE_SOURCES([^)]*)\)', 'tokens', 'once');
if isempty(tokens)
    error('pixtv:build:noSources', 'pixtv_build: no PIXTV_MEXGLUE_SOURCES in %s', list_file);
end
names = regexp(strtrim(tokens{1}), '\s+', 'split');
srcs = cellfun(@(n) fullfile(root, 'mex', n), names, 'UniformOutput', false);
end

function flag = api_release_flag()
% The MEX API the gateways are written for: MATLAB R2017b's C API
% (separate complex storage, mwSize of size_t). CMake names the same
% release (PIXTV_MEX_API_RELEASE, cmake/pixtv_modules.cmake).
flag = '-R2017b';
end

function args = matlab_flag_args(rounding)
% The compile flags for MATLAB's mex in the form the selected compiler's
% configuration reads: COMPFLAGS and OPTIMFLAGS for Microsoft Visual C++,
% CXXFLAGS and CXXOPTIMFLAGS for GCC, MinGW-w64 and Clang.
cc = mex.getCompilerConfigurations('C++', 'Selected');
if isempty(cc)
    error('pixtv:build:noCompiler', ...
          'pixtv_build: no C++ compiler is selected for MEX; run mex -setup C++ first');
end
cc = cc(1);
maker = lower(cc.Manufacturer);
short = lower(cc.ShortName);
if has(maker, 'microsoft') || strncmp(short, 'msvc', 4)
    family = 'msvc';
elseif has(maker, 'gnu') || has(short, 'mingw') || has(short, 'g++') || ...
       has(maker, 'apple') || has(short, 'clang')
    family = 'gnu';
else
    error('pixtv:build:unknownCompiler', ...
          ['pixtv_build: the selected C++ compiler %s (%s) is not one this function ' ...
           'knows the flags of; select Microsoft Visual C++, GCC, MinGW-w64 or Clang ' ...
           'with mex -setup C++'], cc.Name, cc.Manufacturer);
end
details = cc.Details;
refuse_rounding_flags(sprintf('the flags of %s', cc.Name), ...
                      [details.CompilerFlags ' ' details.OptimizationFlags], rounding);
switch family
    case 'msvc'
        % /fp:precise keeps every operation's rounding; from Visual Studio
        % 2022 it no longer fuses a*b + c.
        args = {'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise', 'OPTIMFLAGS=/O2 /DNDEBUG'};
    otherwise
        args = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off', ...
                'CXXOPTIMFLAGS=-O2 -DNDEBUG'};
end
end

function yes = has(text, part)
yes = ~isempty(strfind(text, part));
end

function options = rounding_options(root)
% Options that let the compiler reorder, approximate or drop IEEE rules:
% the lines of cmake/refused_rounding_options.txt, the list every build of
% the tree reads, but for empty ones and those that start with #.
list_file = fullfile(root, 'cmake', 'refused_rounding_options.txt');
if ~exist(list_file, 'file')
    error('pixtv:build:noSources', 'pixtv_build: no list of refused options %s', list_file);
end
lines = strtrim(regexp(fileread(list_file), '\n', 'split'));
options = lines(~cellfun(@isempty, lines) & ~strncmp(lines, '#', 1));
if isempty(options)
    error('pixtv:build:noSources', 'pixtv_build: %s names no option', list_file);
end
end

function refuse_rounding_flags(where, flags, rounding)
% A flag equal to one of the options that change the rounding.
words = regexp(strtrim(flags), '\s+', 'split');
bad = words(ismember(words, rounding));
if ~isempty(bad)
    error('pixtv:build:badFlags', ...
          'pixtv_build: %s hold %s, which changes the rounding; the solvers need exact IEEE arithmetic (flags: %s)', ...
          where, bad{1}, strtrim(flags));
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
