% The instrument (KRTinstrument) and its two kinds (KRTchopper_instrument, KRTdiffraction_instrument)
% through MATLAB: defaults, create, display and check, the check's two kind tests, and a NeXus file
% written and read back.
I = KRTinstrument();
C = KRTchopper_instrument();
D = KRTdiffraction_instrument();
I0 = I;
F = @(t) ['+VEMOEXC-F, ' t];
expect_equal({I.inst_type, I.name, class(I.source), class(I.moderator), class(I.ci), class(I.di), I.apertures, ...
              I.attenuators, class(I.spectra), class(I.detector), I.base.valid}, ...
             {int32(-1), 'name', 'KRTsource', 'KRTmoderator', 'KRTchopper_instrument', 'KRTdiffraction_instrument', ...
              [], [], 'KRTspectra', 'KRTdetector', false}, 'default instrument');
expect_equal({class(C.monochromator), C.monochromator.name, C.monochromator.energy, C.base.valid, D.base.valid}, ...
             {'KRTfermi_chopper', 'name', 0, false, false}, 'default kinds');

% The kinds, each made valid by its own create.
mono = libvemoexc('KRTfermi_chopper', 'create', KRTfermi_chopper(), vx_with(KRTfermi_chopper(), 'energy', 45));
[out, msg, c] = vx_console(@() libvemoexc('KRTchopper_instrument', 'create', C, vx_with(C, 'monochromator', mono)));
expect_equal({out, msg, class(c), c.base.valid, c.monochromator.energy}, {'', '', 'KRTchopper_instrument', true, 45}, ...
             'create a chopper instrument');
[out, msg, d] = vx_console(@() libvemoexc('KRTdiffraction_instrument', 'create', D, D));
expect_equal({out, msg, class(d), d.base.valid}, {'', '', 'KRTdiffraction_instrument', true}, ...
             'create a diffraction instrument');
expect_equal({libvemoexc('KRTchopper_instrument', 'check', c), libvemoexc('KRTdiffraction_instrument', 'check', d)}, ...
             {int32(0), int32(0)}, 'the kinds check as 0');

% An instrument with two apertures over a consistent table of spectra 2 and 3.
s = libvemoexc('KRTspectra', 'create', KRTspectra(), ...
               vx_with(KRTspectra(), 'spec_lookup', int32([0 1 2]), 'spec_no', int32([2 3]), 'ndet', int32([1 2]), ...
                       'det_index', int32([1 2]), 'det_no', int32([1 2 3])));
apertures = extend(KRTaperture(), 2);
apertures(1) = libvemoexc('KRTaperture', 'create', KRTaperture(), vx_with(KRTaperture(), 'name', 'slit one', 'width', 0.04));
apertures(2) = libvemoexc('KRTaperture', 'create', KRTaperture(), vx_with(KRTaperture(), 'name', 'slit two', 'radius', 0.01));
v = vx_with(I, 'inst_type', int32(1), 'name', 'KESTREL', 'ci', c, 'spectra', s, 'apertures', apertures);
v0 = v;
[out, msg, made] = vx_console(@() libvemoexc('KRTinstrument', 'create', I, v));
expect_equal({out, msg, class(made), made.base.valid, made.inst_type, made.name}, {'', '', 'KRTinstrument', true, int32(1), 'KESTREL'}, ...
             'create an instrument');
expect_equal({made.ci, made.spectra, made.apertures}, {c, s, apertures}, 'created parts');
expect_equal(libvemoexc('KRTinstrument', 'check', made), int32(0), 'inst_type 1 with a consistent spectra checks as 0');
expect_equal({v, I}, {v0, I0}, 'argument and template unchanged');

% Display: plain fields by value, nested objects and lists by their class.
expect_equal(evalc('libvemoexc(''KRTinstrument'', ''display'', made);'), ...
             sprintf([' KRTinstrument\n- base = KRTbase\n- inst_type =        1\n- name = ''KESTREL''\n' ...
                      '- source = KRTsource\n- moderator = KRTmoderator\n- ci = KRTchopper_instrument\n' ...
                      '- di = KRTdiffraction_instrument\n- apertures = aperture\n- spectra = KRTspectra\n' ...
                      '- detector = KRTdetector\n']), 'display of an instrument');
expect_equal(evalc('libvemoexc(''KRTchopper_instrument'', ''display'', c);'), ...
             sprintf(' KRTchopper_instrument\n- base = KRTbase\n- monochromator = KRTfermi_chopper\n'), ...
             'display of a chopper instrument');
expect_equal(evalc('libvemoexc(''KRTdiffraction_instrument'', ''display'', d);'), ...
             sprintf(' KRTdiffraction_instrument\n- base = KRTbase\n'), 'display of a diffraction instrument');

% The check's two kind tests, through check and through create: {change, messages}.
m_one = F('KRTinstrument failure only one type of instrument must be associated (KRFcheck_instrument)');
m_type = F('KRTinstrument+inst_type does not agree with initialised instruemnt object (KRFcheck_instrument)');
cases = {
  'ci and di valid',             {'di', d},                               {m_one}
  'ci and di valid, inst_type 0', {'di', d, 'inst_type', int32(0)},       {m_one}
  'ci valid, inst_type -1',      {'inst_type', int32(-1)},                {m_type}
  'di valid, inst_type 1',       {'ci', C, 'di', d},                      {m_type}
  'neither valid, inst_type 0',  {'ci', C, 'inst_type', int32(0)},        {m_one, m_type}
};
for k = 1:rows(cases)
  [what, fields, messages] = cases{k, :};
  w = vx_with(made, fields{:});
  w0 = w;
  expect_failure(@() libvemoexc('KRTinstrument', 'check', w), 'KRTinstrument_check', messages);
  w.base.valid = false;
  [out, msg, back] = vx_console(@() libvemoexc('KRTinstrument', 'create', I, w));
  expect_equal({msg, out}, {'LIBVEMOEXC: error returned from function "KRTinstrument_create"', sprintf('%s\n', messages{:})}, ...
               ['create, ' what]);
  w.base.valid = true;
  expect_equal(w, w0, ['argument unchanged, ' what]);
end
expect_equal(libvemoexc('KRTinstrument', 'check', vx_with(made, 'ci', C, 'di', d, 'inst_type', int32(0))), int32(0), ...
             'a diffraction instrument checks as 0');

% Written to a new NeXus file and read back equal; the two apertures are groups of their own and
% the attenuators, an empty list, are not written.
file = fullfile(tempdir(), sprintf('vx_instrument_%d.nxs', getpid()));
made.base.entry_name = 'run_instrument';
stores = {'KRTinstrument', made, '', made; 'KRTchopper_instrument', c, '', c; 'KRTdiffraction_instrument', d, 'kind', d};
% The default detector's absent arrays are skipped, each with its information line.
if exist(file, 'file'), delete(file); end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
for k = 1:rows(stores)
  [cls, obj, entry, back] = stores{k, :};
  [out, msg, w] = vx_console(@() libvemoexc(cls, 'write', obj, f, entry));
  lines = strsplit(out(1:end - 1), "\n");
  skipped = isempty(out) || all(!cellfun(@isempty, regexp(lines, '^\+VEMOEXC-I, Filewrite: Field \w+ is NULL; ignoring$')));
  expect_equal({skipped, msg, w}, {true, '', back}, sprintf('write of %s to "%s"', cls, entry));
end
libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls -r "%s"', file));
if st == 0
  groups = regexp(listing, '^(\S+)\s+Group', 'tokens', 'lineanchors');
  groups = [groups{:}];
  for g = {'/instrument/apertures_00001', '/instrument/apertures_00002', '/instrument/ci/monochromator', '/instrument/spectra'}
    expect_equal(any(strcmp(groups, g{1})), true, ['group ' g{1} ' in the file']);
  end
  expect_equal(any(strncmp(groups, '/instrument/attenuators', 23)), false, 'no attenuator group');
  expect_equal(any(strcmp(groups, '/instrument/apertures_00003')), false, 'two apertures, two groups');
end
if system('which h5dump >/dev/null 2>&1') == 0
  for g = {{'/instrument', 'NXKRTinstrument'}, {'/instrument/apertures_00001', 'NXKRTaperture'}, ...
           {'/instrument/apertures_00002', 'NXKRTaperture'}, {'/kind', 'NXKRTdiffraction_instrument'}}
    [st, attrs] = system(sprintf('h5dump -a %s/NX_class "%s"', g{1}{1}, file));
    expect_equal(isempty(strfind(attrs, ['"' g{1}{2} '"'])), false, ['NeXus class of ' g{1}{1}]);
  end
end
f = vx_store_read(stores, file);
libvemoexc('KRTfileio', 'close', f);
delete(file);

% Refused arguments.
expect_failure(@() libvemoexc('KRTinstrument', 'read', I, KRTfileio()), 'KRTinstrument_read', ...
               {'+VEMOEXC-E, operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'});
expect_equal(I, I0, 'template unchanged');
disp('test_instrument: all checks passed');
