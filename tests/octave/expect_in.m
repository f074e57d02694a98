function expect_in(text, part, what)
  % Checks that the text holds the part.
  if isempty(strfind(text, part))
    error('expect_in: %s lacks "%s":\n%s', what, part, text);
  end
end
