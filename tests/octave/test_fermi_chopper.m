% Fermi choppers (KRTfermi_chopper) through MATLAB: create, display, check, NeXus write and read back;
% transmission and variance in both senses at the chopper's own energy (one number) and over an
% energy array: a row or a column of n energies gives a 1-by-n row, [] gives 1-by-0, a matrix or an
% array of more dimensions is refused; refused parameters and arguments end in the MATLAB error.
C = KRTfermi_chopper();
C0 = C;
E = @(t) ['+VEMOEXC-E, ' t];
expect_equal({C.name, C.distance, C.frequency, C.period, C.radius, C.curvature, C.slit_width, C.slit_spacing, ...
              C.blade_width, C.width, C.height, C.energy, C.base.valid}, ...
             {'name', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false}, 'default chopper');

% 600 Hz, radius 0.05 m, slits 0.002 m, blades 0.0005 m, curved so that gamma is 1 at 50 meV.
speed = @(e) sqrt(e / 5.227037095243508e-6);
R = 0.05; p = 0.002; d = 0.0005; f = 600;
rho = 1 / (4 * pi * f / speed(50) + 0.4);
in = vx_with(C, 'name', 'mono', 'distance', 10, 'frequency', f, 'period', 1 / f, 'radius', R, 'curvature', rho, ...
             'slit_width', p, 'slit_spacing', 0.0025, 'blade_width', d, 'width', 0.05, 'height', 0.06, 'energy', 50);
[out, msg, c] = vx_console(@() libvemoexc('KRTfermi_chopper', 'create', C, in));
expect_equal({out, msg, class(c), c.base.valid}, {'', '', 'KRTfermi_chopper', true}, 'create');
expect_equal(vx_with(c, 'base', in.base), in, 'created with the given fields');
expect_equal(libvemoexc('KRTfermi_chopper', 'check', c), int32(0), 'check');
expect_equal(libvemoexc('KRTfermi_chopper', 'check', C), int32(0), 'check of the default chopper');
out = evalc('libvemoexc(''KRTfermi_chopper'', ''display'', c);');
expect_equal(out, sprintf([' KRTfermi_chopper\n- base = KRTbase\n- name = ''mono''\n- distance =  10.0\n' ...
                           '- frequency =  600.\n- period = 0.167E-02\n- radius = 0.500E-01\n' ...
                           '- curvature = 0.352\n- slit_width = 0.200E-02\n- slit_spacing = 0.250E-02\n' ...
                           '- blade_width = 0.500E-03\n- width = 0.500E-01\n- height = 0.600E-01\n' ...
                           '- energy =  50.0\n']), 'display');

% NeXus: under the default name and under its own, read back equal.
file = fullfile(tempdir(), sprintf('vx_fermi_chopper_%d.nxs', getpid()));
stores = {'KRTfermi_chopper', c, '', c; 'KRTfermi_chopper', c, 'mono', c};
vx_store_write(stores, file, {'fermi_chopper', 'mono'});
stores{1, 3} = 'fermi_chopper';
f_in = vx_store_read(stores, file);
expect_equal(libvemoexc('KRTfermi_chopper', 'read', C, f_in, ''), c, 'a blank name reads the default entry');
libvemoexc('KRTfileio', 'close', f_in);
delete(file);

% The closed forms, for the plain (s = 1) and the odd (s = -1) sense.
gam = @(ch, s, e) 2 * ch.radius^2 / ch.slit_width * abs(1 / ch.curvature - s * 4 * pi * abs(ch.frequency) ./ speed(e));
T0 = p / (4 * pi * R) * p / (p + d);
V0 = (p / (4 * pi * R))^2 / 6;
regimes = @(g, low, mid) (g < 1) .* low(g) + (g >= 1 & g < 4) .* mid(sqrt(g));
T = @(ch, s, e) regimes(gam(ch, s, e), @(g) T0 * (1 - g.^2 / 6), @(t) T0 * t .* (t - 2).^2 .* (t + 4) / 6);
V = @(ch, s, e) regimes(gam(ch, s, e), @(g) V0 * (1 - g.^4 / 10) ./ (1 - g.^2 / 6), ...
                      @(t) 0.6 * V0 * t .* (t - 2).^2 .* (t + 8) ./ (t + 4));
energies = [30 35 50 100 400 1e-9];  % the last beyond gamma 4 (0 meV itself makes the forms NaN)
% {operation, closed form, sense, scale, value at gamma 1 (the chopper's own energy)}
ops = {
  'transmission',     T,  1, T0, 5 / 6 * T0
  'transmission_odd', T, -1, T0, 0
  'variance',         V,  1, V0, 1.08 * V0
  'variance_odd',     V, -1, V0, 0
};
for k = 1:rows(ops)
  [op, form, s, scale, at_own] = ops{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTfermi_chopper', op, c));
  expect_equal({out, msg, size(r), class(r)}, {'', '', [1 1], 'double'}, [op ' of the chopper alone']);
  expect_near(r / scale, at_own / scale, [op ' at the own energy']);
  r = libvemoexc('KRTfermi_chopper', op, c, [energies 0]);
  expect_equal(size(r), [1 7], [op ' over a row']);
  expect_near(r / scale, [form(c, s, energies) 0] / scale, [op ' over a row']);
  r = libvemoexc('KRTfermi_chopper', op, c, [30; 35; 50; 100]);
  expect_equal(size(r), [1 4], [op ' over a column']);
  expect_near(r / scale, form(c, s, [30 35 50 100]) / scale, [op ' over a column: every energy']);
  expect_equal(libvemoexc('KRTfermi_chopper', op, c, energies'), libvemoexc('KRTfermi_chopper', op, c, energies), ...
               [op ' over a column as over a row']);
  expect_equal(libvemoexc('KRTfermi_chopper', op, c, 50), libvemoexc('KRTfermi_chopper', op, c), ...
               [op ' at one energy']);
  expect_equal(size(libvemoexc('KRTfermi_chopper', op, c, [])), [1 0], [op ' over []']);
  expect_equal(size(libvemoexc('KRTfermi_chopper', op, c, zeros(1, 0))), [1 0], [op ' over 1-by-0']);
  expect_equal(libvemoexc('KRTfermi_chopper', op, vx_with(c, 'frequency', -f), energies), ...
               libvemoexc('KRTfermi_chopper', op, c, energies), [op ': the sign of the frequency']);

  % Refused parameters (a radius of 0 and widths adding up to 0 among them) and arguments.
  name = ['KRTfermi_chopper_' op];
  refused = {E('check failed on fermi_chopper')};
  for bad = {C, vx_with(c, 'radius', 0), vx_with(c, 'slit_width', -d), vx_with(c, 'frequency', 0)}
    expect_failure(@() libvemoexc('KRTfermi_chopper', op, bad{1}), name, refused);
    expect_failure(@() libvemoexc('KRTfermi_chopper', op, bad{1}, energies), name, refused);
  end
  for shaped = {{[30 35; 50 100], '2x2'}, {reshape(energies, 3, 2), '3x2'}, {ones(1, 1, 3) * 50, '1x1x3'}}
    expect_failure(@() libvemoexc('KRTfermi_chopper', op, c, shaped{1}{1}), name, ...
                   {E(['argument 2 (energies) must hold a row or a column, it is of size ' shaped{1}{2} ' (' name ')'])});
  end
  expect_failure(@() libvemoexc('KRTfermi_chopper', op, c, int32([30 50])), name, ...
                 {E(['argument 2 (energies) must hold a real array, it is of class int32 (' name ')'])});
  expect_failure(@() libvemoexc('KRTfermi_chopper', op, c, '50'), name, ...
                 {E(['argument 2 (energies) must hold a real array, it is of class char (' name ')'])});
  expect_failure(@() libvemoexc('KRTfermi_chopper', op), name, ...
                 {E(['operation ' op ' needs 1 argument(s) after the class and operation names, 0 given ' ...
                     '(KRBcheckArguments)'])});
  expect_failure(@() libvemoexc('KRTfermi_chopper', op, 50), name, ...
                 {E(['argument 1 (chopper) must hold an object of class KRTfermi_chopper, it is of class double (' ...
                     name ')'])});
end
expect_equal(C, C0, 'template unchanged');
disp('test_fermi_chopper: all checks passed');
