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
