function [r, out] = expect_success(f, what)
  % Runs f, which must return without error and print no error line; gives its value and what it
  % printed.
  [out, msg, r] = vx_console(f);
  lines = vx_console_lines(out);
  errors = lines(~cellfun(@isempty, regexp(lines, '^\+VEMOEXC-[EF], ')));
  if isempty(errors)
    errors = {};
  end
  expect_equal({msg, errors}, {'', {}}, what);
end
