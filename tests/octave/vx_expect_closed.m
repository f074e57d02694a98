function vx_expect_closed(file, entry, how)
  % The entry written by vx_left_open is in the file, and the name is created anew.
  g = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
  back = libvemoexc('KRToptions', 'read', KRToptions(), g, entry);
  libvemoexc('KRTfileio', 'close', g);
  expect_equal(back.ei, true, ['what was written is in the file after ' how]);
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
  expect_equal(f.mode, int32(4), ['the name is created anew after ' how]);
  libvemoexc('KRTfileio', 'close', f);
end
