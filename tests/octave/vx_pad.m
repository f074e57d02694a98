function m = vx_pad(t)
  % A label as MATLAB receives it: every line blank-padded to 256 columns.
  m = [t, repmat(' ', rows(t), 256 - columns(t))];
end
