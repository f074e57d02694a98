% Options and base parts through MATLAB and a NeXus file: create, display, check, write, close,
% reopen, read, for single objects and a 1-by-3 array of options.
file = fullfile(tempdir(), sprintf('vx_options_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end

o = KRToptions();
o.bgrd = true;
o.base.entry_name = 'background on';
c = libvemoexc('KRToptions', 'create', o);
expect_equal(c.base.valid, true, 'created options are valid');
expect_equal(c.bgrd, true, 'switch kept');

out = evalc('libvemoexc(''KRToptions'', ''display'', c);');
expect_equal(out, sprintf([' KRToptions\n- base = KRTbase\n- bgrd = true\n- m_axis = false\n- m_rebin = false\n' ...
                           '- d_int = false\n- d_axis = false\n- d_rebin = false\n- ei = false\n']), 'display of options');
expect_equal(libvemoexc('KRToptions', 'check', c), int32(0), 'check flag');

b = KRTbase();
b.entry_name = 'a base';
bc = libvemoexc('KRTbase', 'create', b);
expect_equal(bc.valid, false, 'create of a base keeps its valid flag');
out = evalc('libvemoexc(''KRTbase'', ''display'', bc);');
expect_equal(out, sprintf(' KRTbase\n- entry_name = ''a base''\n- initialised = 15738456\n- valid = false\n'), ...
             'display of a base');

a = extend(KRToptions(), 3);
e = a(2); e.d_int = true; a(2) = e;
e = a(3); e.ei = true; e.base.entry_name = 'third'; a(3) = e;
ca = libvemoexc('KRToptions', 'create', a);
expect_equal(size(ca), [1 3], 'size of the created array');
expect_equal([ca.d_int; ca.ei], logical([0 1 0; 0 0 1]), 'switches of the array');

f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
expect_equal(f.file_name, file, 'file name');
expect_equal(f.mode, int32(4), 'mode');
libvemoexc('KRToptions', 'write', c, f, 'single');
libvemoexc('KRTbase', 'write', bc, f, 'base_entry');
for k = 1:3
  libvemoexc('KRToptions', 'write', ca(k), f, sprintf('element%d', k));
end
% An object that is not valid is written to the file, but MATLAB gets the default object back.
inv = KRToptions();
inv.bgrd = true;
w = libvemoexc('KRToptions', 'write', inv, f, 'not_valid');
expect_equal(w.bgrd, false, 'an invalid object comes back as the default object');
f = libvemoexc('KRTfileio', 'close', f);
expect_equal(any(f.file_id), false, 'handle cleared by close');

f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
r = libvemoexc('KRToptions', 'read', KRToptions(), f, 'single');
expect_equal(r.bgrd, true, 'switch read back');
expect_equal(r.base.entry_name, 'background on', 'entry name read back');
expect_equal(r.base.valid, true, 'valid flag read back');
rb = libvemoexc('KRTbase', 'read', KRTbase(), f, 'base_entry');
expect_equal(rb.entry_name, 'a base', 'base read back');
ra = extend(KRToptions(), 3);
for k = 1:3
  ra(k) = libvemoexc('KRToptions', 'read', KRToptions(), f, sprintf('element%d', k));
end
expect_equal([ra.d_int; ra.ei], [ca.d_int; ca.ei], 'array read back');
expect_equal(ra(3).base.entry_name, 'third', 'entry name of element 3');
rinv = libvemoexc('KRToptions', 'read', KRToptions(), f, 'not_valid');
expect_equal(rinv.bgrd, false, 'an invalid stored object reads back as the default object');
[st, listing] = system(sprintf('h5dump -d /not_valid/bgrd "%s"', file));
if st == 0
  expect_equal(isempty(regexp(listing, 'DATA \{\s*\(0\): 1', 'once')), false, 'the invalid object was stored');
end

out = evalc('try, libvemoexc(''KRToptions'', ''read'', KRToptions(), f, ''absent''); catch err, msg = err.message; end');
expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRToptions_read"', 'reading a missing entry');
f = libvemoexc('KRTfileio', 'close', f);
expect_error(@() libvemoexc('KRToptions', 'read', KRToptions(), f, 'single'), ...
             'LIBVEMOEXC: error returned from function "KRToptions_read"');

% Standard HDF5 tools see the groups and NeXus classes.
[st, listing] = system(sprintf('h5ls -r "%s"', file));
if st == 0
  expect_equal(isempty(strfind(listing, '/single/base')), false, 'base group in the file');
  expect_equal(isempty(strfind(listing, '/element3/ei')), false, 'switch item in the file');
  [st, attrs] = system(sprintf('h5dump -a /single/NX_class "%s"', file));
  expect_equal(isempty(strfind(attrs, 'NXKRToptions')), false, 'NeXus class of an options group');
end
delete(file);
disp('test_options_file: all checks passed');
