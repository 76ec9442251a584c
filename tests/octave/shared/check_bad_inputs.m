% check_bad_inputs(name, good, bad, nout): module `name` called with `nout`
% outputs on the inputs `good`, one of them replaced as a row of `bad` says
% (input number, value, reason, message), raises "<name>:<reason>" with
% that message, defines no output and changes neither the bad input nor the
% good ones; and Octave goes on.
function check_bad_inputs(name, good, bad, nout)
  fn = str2func(name);
  good_copy = cellfun(@(v) v + 0, good, "UniformOutput", false);  % storage of its own
  for k = 1:rows(bad)
    inputs = good;
    inputs{bad{k, 1}} = bad{k, 2};
    given = inputs{bad{k, 1}};
    clear out;
    try
      [out{1:nout}] = fn(inputs{:});
      check(false, "%s bad case %d raised nothing", name, k);
    catch err
      check(strcmp(err.identifier, [name ":" bad{k, 3}]), "%s bad case %d: identifier %s", ...
            name, k, err.identifier);
      check(strcmp(err.message, bad{k, 4}), "%s bad case %d: message [%s]", name, k, err.message);
    end
    check(! exist("out", "var"), "%s bad case %d defined outputs", name, k);
    check(isequaln(inputs{bad{k, 1}}, given), "%s bad case %d changed its input", name, k);
    for j = 1:numel(good)
      check(same_bits(good{j}, good_copy{j}), "%s bad case %d changed good input %d", name, k, j);
    end
  end
end
