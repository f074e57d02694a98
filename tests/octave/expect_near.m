function expect_near(actual, expected, what, tol)
  % Checks numbers to a relative tolerance (default 1e-12); NaN and infinities must match exactly.
  if nargin < 4, tol = 1e-12; end
  if ~isequal(size(actual), size(expected))
    error('expect_near: %s has size %s, expected %s', what, mat2str(size(actual)), mat2str(size(expected)));
  end
  fin = isfinite(expected);
  same_special = isequaln(actual(~fin), expected(~fin));
  close = all(abs(actual(fin) - expected(fin)) <= tol * max(1, abs(expected(fin))));
  if ~same_special || ~close
    error('expect_near: %s differs:\n  got      %s\n  expected %s', what, mat2str(actual, 17), mat2str(expected, 17));
  end
end
