function ds = vx_source_of(items)
  % A data source of the rows {path, datatype} of the cell array.
  ds = KRTdata_source();
  for k = 1:rows(items)
    ds = libvemoexc('KRTdata_source', 'additem', ds, items{k, :});
  end
end
