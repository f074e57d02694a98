function [out, msg, result] = vx_console(f)
  % Runs f and returns what it printed and its error message ('' when none); with a third output,
  % also the value f returned.
  msg = '';
  result = [];
  if nargout > 2
    out = evalc('try, result = f(); catch err, msg = err.message; end');
  else
    out = evalc('try, f(); catch err, msg = err.message; end');
  end
end
