function lines = vx_console_lines(out)
  % The lines of what a call printed (vx_console's first output), without the last newline.
  lines = strsplit(regexprep(out, '\n$', ''), "\n");
end
