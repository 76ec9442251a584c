% check_input_count(name, wanted, counts): a call of module `name` with
% each number of inputs in `counts` prints its input-count message on
% Octave's console; the call returns no outputs, so asking for one is
% Octave's own error.
function check_input_count(name, wanted, counts)
  fn = str2func(name);
  for nrhs = counts
    inputs = num2cell(ones(1, nrhs));
    text = evalc("fn(inputs{:});");
    expected = sprintf("Should contain %d input parameters but has %d\n", wanted, nrhs);
    check(strcmp(text, expected), "%s with %d inputs printed [%s]", name, nrhs, text);
  end
  try
    evalc("out = fn(1, 2);");
    check(false, "an output of a wrong-count call of %s was defined", name);
  catch err
    check(! strncmp(err.identifier, [name ":"], numel(name) + 1) ...
          && ! strncmp(err.message, "check failed", 12), "unexpected %s [%s]", ...
          err.identifier, err.message);
  end
end
