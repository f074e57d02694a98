function r = vx_ifelse(c, a, b)
  % a when c holds, else b: a choice inside an expression, as a label needs.
  if c
    r = a;
  else
    r = b;
  end
end
