function vx_left_open(file, entry)
  % Opens a new NeXus file, writes options with ei set under the entry, and loses the file's object:
  % a second create of the name then fails, the file being open still.
  o = KRToptions();
  o.ei = true;
  o = libvemoexc('KRToptions', 'create', o);
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
  libvemoexc('KRToptions', 'write', o, f, entry);
  expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4), 'KRTfileio_open', ...
                 {['ERROR: cannot open file: ' file], ['+VEMOEXC-E, Error in KRFfile_open of ' file]});
end
