% check_raises(fn, args, id, message): fn(args{:}) raises the error with
% identifier `id` and exactly `message`.
function check_raises(fn, args, id, message)
  try
    fn(args{:});
    check(false, "%s raised nothing, expected %s", func2str(fn), id);
  catch err
    check(strcmp(err.identifier, id) && strcmp(err.message, message), ...
          "%s: %s [%s], expected %s [%s]", func2str(fn), err.identifier, err.message, id, message);
  end
end
