function vx_store_write(stores, file, groups)
  % Writes each row {class, object, entry name, expected} of stores into a new NeXus file (open mode
  % 4), checking that every write prints nothing and gives back the expected object; then, where h5ls
  % is present, that the file holds exactly the given top-level groups.
  if exist(file, 'file'), delete(file); end
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
  for k = 1:rows(stores)
    [cls, obj, entry, back] = stores{k, :};
    [out, msg, w] = vx_console(@() libvemoexc(cls, 'write', obj, f, entry));
    expect_equal({out, msg, w}, {'', '', back}, sprintf('write of %s to "%s"', cls, entry));
  end
  libvemoexc('KRTfileio', 'close', f);
  [st, listing] = system(sprintf('h5ls "%s"', file));
  if st == 0
    expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), groups, 'groups in the file');
  end
end
