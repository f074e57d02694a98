% Spectra tables (KRTspectra) through MATLAB: create, display and check, the check's three tests,
% and a NeXus file written and read back.
t = KRTspectra();
t0 = t;
expect_equal({t.spec_lookup, t.spec_no, t.ndet, t.det_index, t.det_no, t.base.valid}, {[], [], [], [], [], false}, ...
             'default spectra');

% The table of spectra 2 and 3 of six detectors feeding spectra 1, 2, 3, 3, none and 4.
v = t;
v.spec_lookup = int32([0 1 2]);
v.spec_no = int32([2 3]);
v.ndet = int32([1 2]);
v.det_index = int32([1 2]);
v.det_no = int32([1 2 3]);
[out, msg, s] = vx_console(@() libvemoexc('KRTspectra', 'create', t, v));
expect_equal({out, msg, class(s), s.base.valid}, {'', '', 'KRTspectra', true}, 'create');
expect_equal({s.spec_lookup, s.spec_no, s.ndet, s.det_index, s.det_no}, ...
             {v.spec_lookup, v.spec_no, v.ndet, v.det_index, v.det_no}, 'created arrays');
expect_equal(libvemoexc('KRTspectra', 'check', s), int32(0), 'the table of list 2, 3 checks as 0');
expect_equal(t, t0, 'template unchanged');

% Display, of a table and of an empty one.
expect_equal(evalc('libvemoexc(''KRTspectra'', ''display'', s);'), ...
             sprintf([' KRTspectra\n- base = KRTbase\n- spec_lookup[3]\n- spec_no[2]\n- ndet[2]\n' ...
                      '- det_index[2]\n- det_no[3]\n']), 'display');
expect_equal(evalc('libvemoexc(''KRTspectra'', ''display'', t);'), ...
             sprintf([' KRTspectra\n- base = KRTbase\n- spec_lookup = <undefined>\n- spec_no = <undefined>\n' ...
                      '- ndet = <undefined>\n- det_index = <undefined>\n- det_no = <undefined>\n']), 'display of an empty one');

% The check: {field, value, messages}; every test runs.
m_lookup = '+VEMOEXC-E, spec_lookup table invalid (KRFcheck_spectra)';
m_lengths = '+VEMOEXC-E, spec_no, ndet and det_index array lengths incompatible  (KRFcheck_spectra)';
m_rows = '+VEMOEXC-E, spec_no, ndet and det_no array lengths incompatible  (KRFcheck_spectra)';
expect_failure(@() libvemoexc('KRTspectra', 'check', t), 'KRTspectra_check', {m_lookup});
cases = {
  'spec_lookup', int32([0 1]),       {m_lookup}
  'spec_no',     int32([1 2 3]),     {m_lengths}
  'det_index',   int32(1),           {m_lengths}
  'det_no',      int32([1 2]),       {m_rows}
  'ndet',        int32([1 2 3]),     {m_lengths, m_rows}
};
for k = 1:rows(cases)
  [name, value, messages] = cases{k, :};
  w = s;
  w.(name) = value;
  expect_failure(@() libvemoexc('KRTspectra', 'check', w), 'KRTspectra_check', messages);
  expect_failure(@() libvemoexc('KRTspectra', 'create', t, w), 'KRTspectra_create', messages);
end
% An array: every object is checked; create stops at the first that fails.
a = extend(t, 2);
a(1) = v;
a(2) = v;
a(2).det_no = int32([1 2]);
expect_failure(@() libvemoexc('KRTspectra', 'check', a), 'KRTspectra_check', {m_rows});
a(2) = v;
c = libvemoexc('KRTspectra', 'create', extend(t, 2), a);
expect_equal({size(c), c(1), c(2)}, {[1 2], s, s}, 'two created');
expect_failure(@() libvemoexc('KRTspectra', 'check', extend(t, 0)), 'KRTspectra_check', ...
               {'+VEMOEXC-E, 0 size array (KRBcheck)'});

% Written to a NeXus file and read back equal, under a given entry name and under the default one.
file = fullfile(tempdir(), sprintf('vx_spectra_%d.nxs', getpid()));
s.base.entry_name = 'run_spectra';
stores = {'KRTspectra', s, 'mine', s; 'KRTspectra', s, '', s};
vx_store_write(stores, file, {'mine', 'spectra'});
f = vx_store_read(stores, file);
libvemoexc('KRTfileio', 'close', f);
delete(file);
expect_failure(@() libvemoexc('KRTspectra', 'read', t, KRTfileio()), 'KRTspectra_read', ...
               {'+VEMOEXC-E, operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'});
disp('test_spectra: all checks passed');
