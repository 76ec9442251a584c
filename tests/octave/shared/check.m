% check(condition, format, ...): raises an error with the formatted text
% unless condition holds.
function check(condition, varargin)
  if (! condition)
    error("check failed: %s", sprintf(varargin{:}));
  end
end
