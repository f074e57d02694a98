function expect_equal(actual, expected, what)
  % Checks that two values are equal, naming the check when they are not.
  if ~isequal(actual, expected)
    error('expect_equal: %s differs:\n  got      %s\n  expected %s', what, disp_text(actual), disp_text(expected));
  end
end

function t = disp_text(v)
  % The elements of a cell one by one: Octave shows an object inside a cell by its own display, which
  % shows only the first row of a list of texts, with a warning; the classes' disp shows all.
  if ischar(v) && rows(v) <= 1
    t = ['"' v '"'];
  elseif iscell(v)
    texts = cellfun(@disp_text, v, 'UniformOutput', false);
    t = sprintf('%dx%d cell {%s}', rows(v), columns(v), strjoin(texts(:)', ', '));
  else
    t = strtrim(evalc('disp(v)'));
  end
end
