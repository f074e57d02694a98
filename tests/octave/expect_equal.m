function expect_equal(actual, expected, what)
  % Checks that two values are equal, naming the check when they are not.
  if ~isequal(actual, expected)
    error('expect_equal: %s differs:\n  got      %s\n  expected %s', what, disp_text(actual), disp_text(expected));
  end
end

function t = disp_text(v)
  if ischar(v)
    t = ['"' v '"'];
  else
    t = strtrim(evalc('disp(v)'));
  end
end
