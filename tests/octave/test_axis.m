% Axes (KRTaxis) through MATLAB: axes from unit codes and captions, display and check, plot labels.
t = KRTaxis();
t0 = t;
expect_equal({t.units, t.code, t.caption, t.base.valid}, {'', '', [], false}, 'default axis');

% Every unit code: {code, caption, units}; blank units and the blank caption come back as one blank.
codes = {
  '$t',    'time-of-flight',              'Microsecond'
  '$v',    'neutron speed',               'm/s'
  '$tau',  'neutron inverse speed',       's/m'
  '$lam',  'wavelength',                  'Angstrom'
  '$k',    'wavevector',                  'Angstrom^-1'
  '$e',    'Energy',                      'meV'
  '$d',    'd-spacing',                   'Angstrom'
  '$v2',   'final neutron speed',         'm/s'
  '$tau2', 'final neutron inverse speed', 's/m'
  '$lam2', 'final wavelength',            'Angstrom'
  '$k2',   'final wavevector',            'Angstrom^-1'
  '$e2',   'final energy',                'meV'
  '$v1',   'final neutron speed',         'm/s'
  '$tau1', 'final neutron inverse speed', 's/m'
  '$lam1', 'final wavelength',            'Angstrom'
  '$k1',   'final wavevector',            'Angstrom^-1'
  '$e1',   'incident energy',             'meV'
  '$w',    'energy transfer',             'meV'
  '$wn',   'energy transfer',             'cm^-1'
  '$thz',  'energy transfer',             'THz'
  '$q',    'momentum transfer',           'Angstrom^-1'
  '$q+',   'momentum transfer',           'Angstrom^-1'
  '$q-',   'momentum transfer',           'Angstrom^-1'
  '$sq',   'square of momentum transfer', 'Angstrom^2'
  '$sq+',  'square of momentum transfer', 'Angstrom^2'
  '$sq-',  'square of momentum transfer', 'Angstrom^2'
  '$spno', 'Spectrum Number',             ' '
  '$wkno', 'Workspace Number',            ' '
  '$cts',  'Counts',                      ' '
  '$',     ' ',                           ' '
};
for k = 1:rows(codes)
  [code, caption, units] = codes{k, :};
  [out, msg, x] = vx_console(@() libvemoexc('KRTaxis', 'create_code', t, code));
  expect_equal({out, msg, class(x)}, {'', '', 'KRTaxis'}, ['create_code ' code]);
  expect_equal({x.caption, x.units, x.code, x.base.valid}, {caption, units, code, true}, ['axis of ' code]);
end
expect_equal(t, t0, 'template unchanged');
% Codes are compared with regard to case and leading blanks; trailing blanks do not count.
x = libvemoexc('KRTaxis', 'create_code', t, '$e   ');
expect_equal({x.caption, x.code}, {'Energy', '$e'}, 'trailing blanks of a code');
for code = {'$E', '', '  $e', 'e', '$tau3'}
  expect_failure(@() libvemoexc('KRTaxis', 'create_code', t, code{1}), 'KRTaxis_create_code', ...
                 {'+VEMOEXC-F, Invalid units code supplied(KRFcreate_code_axis)'});
end

% Axes from captions: a cell gives one line per cell, a character matrix one per row.
x = libvemoexc('KRTaxis', 'create_caption', t, {'line one', 'line 2'});
expect_equal({x.caption, x.units, x.code, x.base.valid}, {['line one'; 'line 2  '], ' ', '$', true}, 'create_caption');
x = libvemoexc('KRTaxis', 'create_caption', t, ['ab'; 'cd']);
expect_equal(x.caption, ['ab'; 'cd'], 'caption from a character matrix');
x = libvemoexc('KRTaxis', 'create_caption_units', t, 'Counts', 'counts');
expect_equal({x.caption, x.units, x.code}, {'Counts', 'counts', '$'}, 'create_caption_units');
x = libvemoexc('KRTaxis', 'create_caption_units_code', t, {'a', 'bb'}, 'meV', '$e');
expect_equal({x.caption, x.units, x.code, x.base.valid}, {['a '; 'bb'], 'meV', '$e', true}, 'create_caption_units_code');
[out, msg, x] = vx_console(@() libvemoexc('KRTaxis', 'create_caption', t, 5));
expect_equal({out, msg}, {sprintf('+VEMOEXC-I, matlabwrite: Field caption is NULL; ignoring\n'), ''}, ...
             'an axis without caption lines is sent without them');
expect_equal({x.caption, x.base.valid}, {[], true}, 'a caption that is not text gives no lines');

refusals = {
  'create_code',               {t, 5},                  'argument 2 (code) must hold a text, it is of class double (KRTaxis_create_code)'
  'create_caption_units',      {t, 'a', 3},             'argument 3 (units) must hold a text, it is of class double (KRTaxis_create_caption_units)'
  'create_caption_units_code', {t, 'a', 'b', {'$e'}},   'argument 4 (code) must hold a text, it is of class cell (KRTaxis_create_caption_units_code)'
  'create_code',               {'x', '$e'},             'argument 1 (template) must hold an object of class KRTaxis, it is of class char (KRTaxis_create_code)'
  'create_caption',            {3, 'a'},                'argument 1 (template) must hold an object of class KRTaxis, it is of class double (KRTaxis_create_caption)'
  'create_code',               {t},                     'operation create_code needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
  'create_caption_units',      {t, 'a'},                'operation create_caption_units needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'
  'create_caption_units_code', {t, 'a', 'b'},           'operation create_caption_units_code needs 4 argument(s) after the class and operation names, 3 given (KRBcheckArguments)'
};
for k = 1:rows(refusals)
  [op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc('KRTaxis', op, args{:}), ['KRTaxis_' op], {['+VEMOEXC-E, ' text]});
end

% Display, check and the standard create.
X = libvemoexc('KRTaxis', 'create_code', t, '$t');
out = evalc('libvemoexc(''KRTaxis'', ''display'', X);');
expect_equal(out, sprintf([' KRTaxis\n- base = KRTbase\n- caption[1]\n  time-of-flight\n' ...
                           '- units = ''Microsecond''\n- code = ''$t''\n']), 'display of an axis');
expect_equal(libvemoexc('KRTaxis', 'check', X), int32(0), 'check flag');
c = libvemoexc('KRTaxis', 'create', KRTaxis(), X);
expect_equal(c, X, 'create takes the fields of argument 2 and marks valid');

% Labels of one- and two-dimensional data.
S = libvemoexc('KRTaxis', 'create_caption_units', t, 'Counts', 'counts');
S_blank = libvemoexc('KRTaxis', 'create_caption', t, 'Counts');
E = libvemoexc('KRTaxis', 'create_code', t, '$e');
N = libvemoexc('KRTaxis', 'create_code', t, '$spno');
axes0 = {X, S, S_blank, E, N};
tof = 'time-of-flight (Microsecond)';
labels_1d = {
  S,       true,  'Counts (counts / Microsecond)'
  S,       false, 'Counts (counts)'
  S_blank, true,  'Counts  / Microsecond'
  S_blank, false, 'Counts'
};
for k = 1:rows(labels_1d)
  [sig, dx, expected] = labels_1d{k, :};
  [out, msg, lx] = vx_console(@() libvemoexc('KRTaxis', 'make_label_1d', X, sig, dx));
  [lx, ls] = libvemoexc('KRTaxis', 'make_label_1d', X, sig, dx);
  expect_equal({out, msg, lx, ls}, {'', '', vx_pad(tof), vx_pad(expected)}, sprintf('1-d labels, case %d', k));
end
labels_2d = {
  E, true,  true,  'Energy (meV)',    'Counts (counts / Microsecond / meV)'
  E, false, true,  'Energy (meV)',    'Counts (counts / meV)'
  E, false, false, 'Energy (meV)',    'Counts (counts)'
  N, true,  false, 'Spectrum Number', 'Counts (counts / Microsecond)'
};
for k = 1:rows(labels_2d)
  [y, dx, dy, ey, es] = labels_2d{k, :};
  [lx, ly, ls] = libvemoexc('KRTaxis', 'make_label_2d', X, y, S, dx, dy);
  expect_equal({lx, ly, ls}, {vx_pad(tof), vx_pad(ey), vx_pad(es)}, sprintf('2-d labels, case %d', k));
end
% Fewer outputs asked: only those labels are sent.
expect_equal(libvemoexc('KRTaxis', 'make_label_1d', X, S, true), vx_pad(tof), 'one output of make_label_1d');
[lx, ly] = libvemoexc('KRTaxis', 'make_label_2d', X, E, S, true, true);
expect_equal({lx, ly}, {vx_pad(tof), vx_pad('Energy (meV)')}, 'two outputs of make_label_2d');
% Only the last caption line takes the units; every line is 256 columns wide.
S2 = libvemoexc('KRTaxis', 'create_caption_units', t, {'Neutron', 'Counts'}, 'counts');
[lx, ls] = libvemoexc('KRTaxis', 'make_label_1d', X, S2, true);
expect_equal(ls, vx_pad(['Neutron                      '; 'Counts (counts / Microsecond)']), 'two-line signal label');
E2 = libvemoexc('KRTaxis', 'create_caption_units', t, ['first '; 'second'], 'meV');
[lx, ly, ls] = libvemoexc('KRTaxis', 'make_label_2d', X, E2, S, false, true);
expect_equal({ly, ls}, {vx_pad(['first       '; 'second (meV)']), vx_pad('Counts (counts / meV)')}, 'two-line y label');
% An axis without caption acts as one blank caption line.
bare = KRTaxis();
bare.units = 'meV';
[lx, ls] = libvemoexc('KRTaxis', 'make_label_1d', bare, S, true);
expect_equal({lx, ls}, {vx_pad(' (meV)'), vx_pad('Counts (counts / meV)')}, 'x axis without caption');
[lx, ls] = libvemoexc('KRTaxis', 'make_label_1d', KRTaxis(), S, true);
expect_equal({lx, ls}, {vx_pad(' '), vx_pad('Counts (counts /)')}, 'default x axis');
expect_equal({X, S, S_blank, E, N}, axes0, 'axes unchanged by the label operations');

label_refusals = {
  'make_label_1d', {X, S, 1},                     'argument 3 (x distribution) must hold a logical value, it is of class double (KRTaxis_make_label_1d)'
  'make_label_1d', {X, S, [true true]},           'argument 3 (x distribution) must hold a logical value, it holds 2 (KRTaxis_make_label_1d)'
  'make_label_2d', {X, E, S, true, 'a'},          'argument 5 (y distribution) must hold a logical value, it is of class char (KRTaxis_make_label_2d)'
  'make_label_1d', {X, 5, true},                  'argument 2 (signal axis) must hold an object of class KRTaxis, it is of class double (KRTaxis_make_label_1d)'
  'make_label_1d', {X, extend(KRTaxis(), 0), true}, 'argument 2 (signal axis) must hold an object of class KRTaxis, it holds 0 (KRTaxis_make_label_1d)'
  'make_label_1d', {X, S},                        'operation make_label_1d needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'
  'make_label_2d', {X, E, S, true},               'operation make_label_2d needs 5 argument(s) after the class and operation names, 4 given (KRBcheckArguments)'
};
for k = 1:rows(label_refusals)
  [op, args, text] = label_refusals{k, :};
  expect_failure(@() libvemoexc('KRTaxis', op, args{:}), ['KRTaxis_' op], {['+VEMOEXC-E, ' text]});
end
expect_equal(libvemoexc('KRTaxis', 'make_label_1d', X, S, false), vx_pad(tof), 'usable after failures');

% Texts longer than their field are cut to it: a code to its first 5 characters, units to 256.
x = libvemoexc('KRTaxis', 'create_caption_units', t, 'Counts', repmat('u', 1, 300));
expect_equal(x.units, repmat('u', 1, 256), 'units cut at 256 characters');
[out, msg, x] = vx_console(@() libvemoexc('KRTaxis', 'create_code', t, '$tau1xyz'));
expect_equal({out, msg}, {'', ''}, 'a long code is cut, not refused');
expect_equal({x.caption, x.code}, {'final neutron inverse speed', '$tau1'}, 'axis of a code cut to 5 characters');
disp('test_axis: all checks passed');
