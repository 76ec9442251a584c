% The help text of each module: `help NAME` finds it beside the module and
% shows its summary line, its %!test blocks pass under `test NAME`, and its
% example runs as written.
%
%   octave-cli --path <module dir> test_help.m
1;

function check(condition, varargin)
  if (! condition)
    error("check failed: %s", sprintf(varargin{:}));
  end
end

% The example: the lines after "Example:" up to the next empty help line.
function code = example_of(text)
  lines = strsplit(text, "\n", "CollapseDelimiters", false);
  start = find(! cellfun(@isempty, regexp(lines, '^\s*Example:\s*$')), 1);
  check(! isempty(start), "no Example: section");
  stop = start + find(cellfun(@(s) all(isspace(s)), lines(start + 1:end)), 1);
  code = strjoin(strtrim(lines(start + 1:stop - 1)), "\n");
end

% Runs in a function workspace of its own, as a user's session would.
function run_example(code)
  eval(code);
end

summaries = {
  "calmpix",  "CALMPIX Constrained total-variation denoising of a grey-level or colour image."
  "fillpix",  "FILLPIX Total-variation inpainting of a region of a grey-level or colour image."
  "ballstep", "BALLSTEP Trust-region step of a diagonal quadratic."
  "calmpix3", "CALMPIX3 Constrained total-variation denoising of a volume."
  "fillpix3", "FILLPIX3 Total-variation inpainting of a region of a volume."
  "pixtv_sigma", "PIXTV_SIGMA The noise level of an image, a volume, or each page of one."
  "pixtv_alpha", "PIXTV_ALPHA The ALPHA of CALMPIX chosen from the data."
};
for k = 1:rows(summaries)
  name = summaries{k, 1};
  check(strcmp(which(name)(end-3:end), ".mex"), "%s is not the module: %s", name, which(name));
  text = evalc(sprintf("help %s", name));
  check(! isempty(strfind(text, summaries{k, 2})), "help %s lacks its summary line", name);
  for id = {"badInput", "tooLarge", "outOfMemory"}
    check(! isempty(strfind(text, [name ":" id{1}])), "help %s does not name %s", name, id{1});
  end
  [passed, total] = test(name, "quiet");
  check(total > 0 && passed == total, "test %s: %d of %d passed", name, passed, total);
  printf("---- example of %s ----\n", name);
  run_example(example_of(text));
end
printf("help files: all checks passed\n");
