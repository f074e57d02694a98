% A first session with libvemoexc in GNU Octave: load the library and its classes and make calls.
mexdir = getenv('VX_MEX_DIR');
classdir = getenv('VX_CLASS_DIR');
addpath(mexdir);
addpath(classdir);
printf('libvemoexc loaded from %s\n', which('libvemoexc'));

show_call('libvemoexc(''KRTdataset_1d'')  -- too few arguments', 'KRTdataset_1d');
show_call('libvemoexc(''KRTspectrum'', ''plus'')  -- no such operation', 'KRTspectrum', 'plus');
show_call('libvemoexc(''krtdataset_1d'', ''PLUS'')  -- names match without regard to case', 'krtdataset_1d', 'PLUS');
show_call('libvemoexc(''KRTdataset_1d'', ''plus_varargin'', {1, 2})  -- cell arguments expanded', ...
          'KRTdataset_1d', 'plus_varargin', {1, 2});

printf('\n>> o = KRToptions()  -- a MATLAB-side class written from the library''s field list\n');
o = KRToptions();
disp(o);
printf('   base part: entry_name "%s", initialised %d, valid %d\n', o.base.entry_name, o.base.initialised, o.base.valid);
a = extend(o, 3);
printf('>> a = extend(o, 3) gives a %dx%d array of %s\n', size(a, 1), size(a, 2), class(a));

function show_call(description, varargin)
  printf('\n>> %s\n', description);
  try
    libvemoexc(varargin{:});
    printf('   returned normally\n');
  catch err
    printf('   MATLAB error: %s\n', err.message);
  end
end
