function d = vx_datums(vals, errs)
  % KRTdatum objects holding the values and errors pair by pair (a plain object for one pair).
  d = extend(KRTdatum(), numel(vals));
  for k = 1:numel(vals)
    e = d(k);
    e.val = vals(k);
    e.err = errs(k);
    d(k) = e;
  end
  if numel(d) == 1
    d = e;  % a plain object, as extend gives for one element
  end
end
