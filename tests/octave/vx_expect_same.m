function vx_expect_same(got, want, what)
  % Checks that two objects are equal property by property, nested objects too, naming the first
  % property that differs. MATLAB holds no absent array: an absent one comes back as an empty array,
  % of objects or numbers.
  if isempty(want) && isempty(got)
    return;
  elseif isobject(want)
    expect_equal(class(got), class(want), [what ': class']);
    expect_equal(size(got), size(want), [what ': size']);
    p = properties(want);
    for i = 1:numel(want)
      for k = 1:numel(p)
        vx_expect_same(got(i).(p{k}), want(i).(p{k}), sprintf('%s.%s', what, p{k}));
      end
    end
  elseif ~isequaln(got, want)
    expect_equal(got, want, what);
  end
end
