function expect_failure(f, operation, lines)
  % Checks that f fails with the entry point's error for the operation after printing exactly the
  % given console lines (a cell array of texts, in order).
  [out, msg] = vx_console(f);
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' operation '"'], ['error of ' operation]);
  expect_equal(out, sprintf('%s\n', lines{:}), ['console text of ' operation]);
end
