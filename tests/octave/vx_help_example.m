function lines = vx_help_example(cls)
  % The lines of the example file in the help of the class, as a user copies them: those under the
  % caption "Example, ...:", indented deeper than it, without that indentation.
  text = strsplit(evalc(['help ' cls]), "\n");
  depth = @(line) numel(line) - numel(regexprep(line, '^ +', ''));
  at = find(strncmp(strtrim(text), 'Example,', 8), 1);
  if isempty(at)
    error('vx_help_example: no example in help %s', cls);
  end
  caption = depth(text{at});
  while isempty(regexp(text{at}, ':\s*$', 'once'))
    at = at + 1;
  end
  lines = {};
  for k = at + 1:numel(text)
    if isempty(strtrim(text{k})) || depth(text{k}) <= caption
      break;
    end
    lines{end + 1} = text{k};
  end
  inner = min(cellfun(depth, lines));
  lines = cellfun(@(line) line(inner + 1:end), lines, 'UniformOutput', false);
end
