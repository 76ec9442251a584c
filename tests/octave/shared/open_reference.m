% [fid, count] = open_reference(file): opens a file of the embedded host's
% results and reads its number of cases.
function [fid, count] = open_reference(file)
  fid = fopen(file, "r");
  check(fid >= 0, "cannot open %s", file);
  count = fread(fid, 1, "double");
end
