function errors = vx_error_lines(out)
  % The error and fatal lines of what a call printed, in a cell (empty when there are none).
  lines = vx_console_lines(out);
  errors = lines(~cellfun(@isempty, regexp(lines, '^\+VEMOEXC-[EF], ')));
  if isempty(errors)
    errors = {};
  end
end
