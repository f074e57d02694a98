function d = vx_datum_arrays(signals, errors, valid)
  % KRTdatum_array objects from cell arrays of signals and errors; valid (default all true) sets each
  % object's flag directly, so objects that create would refuse can be made too.
  n = numel(signals);
  if nargin < 3, valid = true(1, n); end
  d = extend(KRTdatum_array(), n);
  for k = 1:n
    e = d(k);
    e.signal = signals{k};
    e.error = errors{k};
    e.base.valid = valid(k);
    d(k) = e;
  end
  if numel(d) == 1
    d = e;  % a plain object, as extend gives for one element
  end
end
