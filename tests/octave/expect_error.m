function expect_error(f, expected)
  % Runs f and checks that it raises exactly the expected message.
  try
    f();
  catch err
    if ~strcmp(err.message, expected)
      error('expect_error: got "%s", expected "%s"', err.message, expected);
    end
    return;
  end
  error('expect_error: no error raised, expected "%s"', expected);
end
