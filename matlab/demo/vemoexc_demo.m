% A first session with libvemoexc in GNU Octave: load the library and its classes and make calls.
addpath(getenv('VX_MEX_DIR'));
addpath(getenv('VX_CLASS_DIR'));
printf('libvemoexc loaded from %s\n', which('libvemoexc'));

calls = {
  'too few arguments', '''KRTdataset_1d''', {'KRTdataset_1d'}
  'no such operation', '''KRTspectrum'', ''plus''', {'KRTspectrum', 'plus'}
  'names match without regard to case', '''krtdataset_1d'', ''PLUS''', {'krtdataset_1d', 'PLUS'}
  'cell arguments expanded', '''KRTdataset_1d'', ''plus_varargin'', {1, 2}', {'KRTdataset_1d', 'plus_varargin', {1, 2}}
};
for k = 1:size(calls, 1)
  args = calls{k, 3};
  printf('\n>> libvemoexc(%s)  -- %s\n', calls{k, 2}, calls{k, 1});
  try
    libvemoexc(args{:});
    printf('   returned normally\n');
  catch err
    printf('   MATLAB error: %s\n', err.message);
  end
end

printf('\n>> o = KRToptions()  -- a MATLAB-side class written from the library''s field list\n');
o = KRToptions();
disp(o);
printf('   base part: entry_name "%s", initialised %d, valid %d\n', o.base.entry_name, o.base.initialised, o.base.valid);
a = extend(o, 3);
printf('>> a = extend(o, 3) gives a %dx%d array of %s\n', size(a, 1), size(a, 2), class(a));

% Objects through the library: create a 1-by-3 array of options, store it in a NeXus file, read it back.
printf('\n>> a = libvemoexc(''KRToptions'', ''create'', a)  -- created objects are marked valid\n');
b = a(2); b.d_int = true; a(2) = b;
a = libvemoexc('KRToptions', 'create', a);
valid = false(1, 3);
for k = 1:3
  valid(k) = a(k).base.valid;
end
printf('   valid flags: %s, d_int switches: %s\n', mat2str(valid), mat2str([a.d_int]));
printf('\n>> libvemoexc(''KRToptions'', ''display'', a(2))\n');
libvemoexc('KRToptions', 'display', a(2));

file = fullfile(tempdir(), 'vemoexc_demo.nxs');
if exist(file, 'file'), delete(file); end
printf('\n>> f = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), file, 4)  -- a new NeXus file\n');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
for k = 1:3
  libvemoexc('KRToptions', 'write', a(k), f, sprintf('options_%d', k));
end
f = libvemoexc('KRTfileio', 'close', f);
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
r = libvemoexc('KRToptions', 'read', KRToptions(), f, 'options_2');
f = libvemoexc('KRTfileio', 'close', f);
printf('   read back options_2 from %s: d_int = %d, valid = %d\n', file, r.d_int, r.base.valid);
printf('\n>> a failed read names the operation:\n');
try
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
  libvemoexc('KRToptions', 'read', KRToptions(), f, 'no_such_entry');
catch err
  printf('   MATLAB error: %s\n', err.message);
end
libvemoexc('KRTfileio', 'close', f);
delete(file);
