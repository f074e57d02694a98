function [r, out] = expect_success(f, what)
  % Runs f, which must return without error and print no error line; gives its value and what it
  % printed.
  [out, msg, r] = vx_console(f);
  expect_equal({msg, vx_error_lines(out)}, {'', {}}, what);
end
