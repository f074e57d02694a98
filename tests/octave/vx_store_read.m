function f = vx_store_read(stores, file)
  % Opens the file written by vx_store_write for reading and reads every row of stores back into a
  % new object of its class, checking that nothing is printed and the expected object comes back.
  % Returns the open file object for further reads; the caller closes it.
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
  for k = 1:rows(stores)
    [cls, obj, entry, back] = stores{k, :};
    [out, msg, r] = vx_console(@() libvemoexc(cls, 'read', feval(cls), f, entry));
    expect_equal({out, msg, r}, {'', '', back}, sprintf('read of %s from "%s"', cls, entry));
  end
end
