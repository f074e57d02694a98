% Geometries of detector assemblies (KRTgeometry) through MATLAB: create, display, check, NeXus write
% and read back (the shape table as groups shape_00001, ...), a one-element geometry (its one matrix
% 3x3x1) created twice, and the refusals of bad parts and arguments.
G = KRTgeometry();
G0 = G;
T = KRTtranslation();
O = KRTorientation();
S = KRTshape();
E = @(t) ['+VEMOEXC-E, ' t];
ET = E('translation+vector is wrong shape must be 3*n array (KRFcheck_translation)');
EO = E('Rotation matrix is wrong shape must be 3*3*n array - failure in KRFcheck_orientation');
expect_equal({G.elmt_to_shape, G.elmt_to_index, G.shape, G.base.valid, G.translation.base.valid}, ...
             {[], [], [], false, false}, 'default geometry');

% Parts: positions, turns and shape entries made by their own classes.
t2 = libvemoexc('KRTtranslation', 'create', T, vx_with(T, 'vector', [1 0; 0 2; 0 0]));
o2 = libvemoexc('KRTorientation', 'create', O, vx_with(O, 'rotmat', cat(3, eye(3), [0 0 -1; 0 1 0; 1 0 0])));
t1 = libvemoexc('KRTtranslation', 'create', T, vx_with(T, 'vector', [0; 0; 2.5]));
o1 = libvemoexc('KRTorientation', 'create', O, vx_with(O, 'rotmat', eye(3)));
box = libvemoexc('KRTshape', 'create', S, vx_with(S, 'shape_type', int32(1), 'dimensions', [0.1; 0.2; 0.01]));
ball = libvemoexc('KRTshape', 'create', S, vx_with(S, 'shape_type', int32(3), 'dimensions', 0.5));
tube = libvemoexc('KRTshape', 'create', S, vx_with(S, 'shape_type', int32(2), 'dimensions', [0.0125; 1]));
two = extend(S, 2);
two(1) = box;
two(2) = ball;
unset = extend(S, 2);
unset(1) = tube;  % entry 2 is not valid: the check passes it over

% Valid geometries: {translation, orientation, elmt_to_shape, elmt_to_index, shape table}.
valid = {
  t2, o2, int32([2 1]), int32([1 1]), two
  t1, o1, int32(1),     int32(1),     tube
  t1, o1, int32(1),     int32(1),     unset
};
made = cell(rows(valid), 1);
for k = 1:rows(valid)
  [t, o, to_shape, to_index, table] = valid{k, :};
  in = vx_with(G, 'translation', t, 'orientation', o, 'elmt_to_shape', to_shape, 'elmt_to_index', to_index, ...
               'shape', table);
  in0 = in;
  what = sprintf('create, case %d', k);
  % created twice: what comes back goes in again (a one-element geometry keeps its 3x3x1 matrix)
  for round = 1:2
    [out, msg, g] = vx_console(@() libvemoexc('KRTgeometry', 'create', G, in));
    expect_equal({out, msg, class(g), g.base.valid}, {'', '', 'KRTgeometry', true}, ...
                 sprintf('%s, round %d', what, round));
    expect_equal({g.translation, g.orientation, g.elmt_to_shape, g.elmt_to_index, g.shape}, ...
                 {t, o, to_shape, to_index, table}, sprintf('%s, round %d: parts', what, round));
    expect_equal(libvemoexc('KRTgeometry', 'check', g), int32(0), sprintf('%s, round %d: check', what, round));
    in = g;
  end
  expect_equal({in0, G}, {vx_with(G, 'translation', t, 'orientation', o, 'elmt_to_shape', to_shape, ...
                                  'elmt_to_index', to_index, 'shape', table), G0}, [what ': arguments unchanged']);
  made{k} = g;
end
expect_equal(size(made{2}.orientation.rotmat), [3 3], 'one matrix reaches MATLAB as 3x3');

% Display.
out = evalc('libvemoexc(''KRTgeometry'', ''display'', made{1});');
expect_equal(out, sprintf([' KRTgeometry\n- base = KRTbase\n- translation = KRTtranslation\n' ...
                           '- orientation = KRTorientation\n- elmt_to_shape[2]\n- elmt_to_index[2]\n' ...
                           '- shape = shape\n']), 'display');

% Checks that fail: {geometry, console lines}; create fails the same way.
flat = vx_with(box, 'dimensions', [0.1; 0.2]);  % valid flag kept, two rows
invalid = {
  G,                                                   {ET, EO, EO}
  vx_with(made{1}, 'translation', vx_with(t2, 'vector', ones(2, 2))), {ET}
  vx_with(made{2}, 'shape', flat),                     {E('Invalid box parameters - failed in KRFcheck_box')}
};
for k = 1:rows(invalid)
  [in, lines] = invalid{k, :};
  expect_failure(@() libvemoexc('KRTgeometry', 'check', in), 'KRTgeometry_check', lines);
  expect_failure(@() libvemoexc('KRTgeometry', 'create', G, in), 'KRTgeometry_create', lines);
end

% NeXus: written under the default name and under its own, read back equal; the shape table is
% stored as one group per entry.
file = fullfile(tempdir(), sprintf('vx_geometry_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
bank = made{1};
bank.base.entry_name = 'bank';
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
[out, msg] = vx_console(@() libvemoexc('KRTgeometry', 'write', made{1}, f, ''));
expect_equal({out, msg}, {'', ''}, 'write under the default name');
libvemoexc('KRTgeometry', 'write', bank, f, 'bank');
libvemoexc('KRTgeometry', 'write', made{2}, f, 'single');
f = libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls -r "%s"', file));
if st == 0
  groups = regexp(listing, '^(\S+)\s+Group', 'tokens', 'lineanchors');
  groups = [groups{:}];
  for g = {'/geometry', '/geometry/shape_00001', '/geometry/shape_00002', '/bank/shape_00001', '/single/shape_00001'}
    expect_equal(any(strcmp(groups, g{1})), true, ['group ' g{1} ' in the file']);
  end
  expect_equal(any(strcmp(groups, '/single/shape_00002')), false, 'one entry, one group');
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
expect_equal(libvemoexc('KRTgeometry', 'read', G, f, 'geometry'), made{1}, 'read back under the default name');
expect_equal(libvemoexc('KRTgeometry', 'read', G, f, 'bank'), bank, 'read back under its own name');
single = libvemoexc('KRTgeometry', 'read', G, f, 'single');
expect_equal(single, made{2}, 'one-element geometry read back');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);
expect_equal(libvemoexc('KRTgeometry', 'check', libvemoexc('KRTgeometry', 'create', G, single)), int32(0), ...
             'one-element geometry read back creates again');

% Refused arguments.
expect_failure(@() libvemoexc('KRTgeometry', 'read', G, KRTfileio()), 'KRTgeometry_read', ...
               {E(['operation read needs 3 argument(s) after the class and operation names, 2 given ' ...
                   '(KRBcheckArguments)'])});
expect_failure(@() libvemoexc('KRTgeometry', 'display', extend(G, 0)), 'KRTgeometry_display', ...
               {E('0 size array (KRBdisplay)')});
expect_failure(@() libvemoexc('KRTgeometry', 'create', G, 5), 'KRTgeometry_create', ...
               {E(['argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class double ' ...
                   '(KRTgeometry_create)'])});
expect_equal(G, G0, 'template unchanged');
disp('test_geometry: all checks passed');
