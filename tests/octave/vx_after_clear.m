function vx_after_clear(tag, how)
  % After the clear: the search path of vx_before_clear is there; the file object kept over the clear
  % names no file, so a write through it fails, and the file opened after the clear holds only what
  % was written through its own object.
  folder = fullfile(tempdir(), sprintf('vx_kept_%s_%d', tag, getpid()));
  out = evalc(sprintf('libvemoexc(''KRTpath'', ''showpath'', ''kept_%s'');', tag));
  expect_equal(out, sprintf('kept_%s:::\n    %s\n \n', tag, folder), ['the search path kept over ' how]);
  load(fullfile(folder, 'kept.bin'), 'kept');
  f = KRTfileio();
  f.file_name = kept.file_name;
  f.mode = kept.mode;
  f.file_id = kept.file_id;
  after = fullfile(folder, 'after.nxs');
  g = libvemoexc('KRTfileio', 'open', KRTfileio(), after, 4);
  o = libvemoexc('KRToptions', 'create', KRToptions());
  expect_failure(@() libvemoexc('KRToptions', 'write', o, f, 'kept'), 'KRToptions_write', ...
                 {['+VEMOEXC-E, argument 2 (file) must hold an object of class KRTfileio holding an open file, ' ...
                   'its file is not open (KRToptions_write)']});
  libvemoexc('KRToptions', 'write', o, g, 'own');
  libvemoexc('KRTfileio', 'close', g);
  g = libvemoexc('KRTfileio', 'open', KRTfileio(), after, 1);
  libvemoexc('KRToptions', 'read', KRToptions(), g, 'own');
  [~, msg] = vx_console(@() libvemoexc('KRToptions', 'read', KRToptions(), g, 'kept'));
  expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRToptions_read"', ...
               ['the file opened after ' how ' holds no entry written through the kept copy']);
  libvemoexc('KRTfileio', 'close', g);
  confirm_recursive_rmdir(false);
  rmdir(folder, 's');
end
