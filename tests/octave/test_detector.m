% Detectors (KRTdetector) through MATLAB: create, display, check, NeXus write and read back, a
% one-element detector created twice, and the refusals of the standard operations.
D = KRTdetector();
E = @(t) ['+VEMOEXC-E, ' t];
expect_equal({D.ref_count, D.checksum, D.L2, D.base.valid, class(D.geometry), class(D.det_he3), class(D.det_solid)}, ...
             {int32(1), [], [], false, 'KRTgeometry', 'KRTdet_he3', 'KRTdet_solid'}, 'default detector');
expect_equal(libvemoexc('KRTdetector', 'check', D), int32(0), 'check of a default detector');

% The parts, each made valid by its own create: a point geometry of n elements and a solid table.
function g = point_geometry(n)
  tr = libvemoexc('KRTtranslation', 'create', KRTtranslation(), vx_with(KRTtranslation(), 'vector', reshape(1:3 * n, 3, n)));
  rot = libvemoexc('KRTorientation', 'create', KRTorientation(), vx_with(KRTorientation(), 'rotmat', repmat(eye(3), [1 1 n])));
  sh = libvemoexc('KRTshape', 'create', KRTshape(), vx_with(KRTshape(), 'shape_type', int32(0), 'dimensions', zeros(1, n)));
  g = libvemoexc('KRTgeometry', 'create', KRTgeometry(), vx_with(KRTgeometry(), 'translation', tr, 'orientation', rot, ...
                 'elmt_to_shape', int32(ones(1, n)), 'elmt_to_index', int32(1:n), 'shape', sh));
end
S = libvemoexc('KRTdet_solid', 'create', KRTdet_solid(), vx_with(KRTdet_solid(), 'checksum', int32([1 2]), 'macro_xs', [0.5 0.25]));
H = libvemoexc('KRTdet_he3', 'create', KRTdet_he3(), vx_with(KRTdet_he3(), 'checksum', int32(1), 'gas_pressure', 10, 'wall_thickness', 0.5));

% {fields}: two solid detectors; one helium-3 tube (a one-element detector: its orientation is 3x3 in
% MATLAB); two detectors whose arrays differ in length (stored as they are).
cases = {
  {'checksum', int32([1 2]), 'det_no', int32([11 12]), 'geometry', point_geometry(2), 'delay_time', [0.5 1], ...
   'dead_time', [1e-3 2e-3], 'theta', [30 60], 'L2', [2.5 3], 'phi', [0 90], 'group_index', int32([1 2]), ...
   'det_type', int32([1 1]), 'det_solid', S, 'type_index', int32([1 2]), 'omega', [0.01 0.02]}
  {'checksum', int32(7), 'det_no', int32(1001), 'geometry', point_geometry(1), 'delay_time', 0.25, 'dead_time', 0, ...
   'theta', 135, 'L2', 4, 'phi', -45, 'group_index', int32(1), 'det_type', int32(2), 'det_he3', H, ...
   'type_index', int32(1), 'omega', 1}
  {'checksum', int32([1 2 3]), 'det_no', int32(5), 'L2', [1 2], 'det_he3', H}
};
made = cell(rows(cases), 1);
for k = 1:rows(cases)
  fields = cases{k};
  in = vx_with(D, fields{:});
  in0 = in;
  what = sprintf('create, case %d', k);
  [out, msg, c] = vx_console(@() libvemoexc('KRTdetector', 'create', D, in));
  expect_equal({msg, class(c), c.base.valid, c.ref_count}, {'', 'KRTdetector', true, int32(1)}, what);
  for f = 1:2:numel(fields)
    expect_equal(c.(fields{f}), fields{f + 1}, [what ': ' fields{f}]);
  end
  expect_equal(in, in0, [what ': argument unchanged']);
  expect_equal(libvemoexc('KRTdetector', 'check', c), int32(0), [what ': check']);
  % Created again from what came back: the same detector.
  [out, msg, again] = vx_console(@() libvemoexc('KRTdetector', 'create', D, c));
  expect_equal({msg, again}, {'', c}, [what ': created twice']);
  made{k} = c;
end
one = made{2};
expect_equal(size(one.geometry.orientation.rotmat), [3 3], 'a one-element detector holds a 3x3 orientation');

% Display: arrays by their lengths, nested objects by their class.
out = evalc('libvemoexc(''KRTdetector'', ''display'', made{1});');
expect_equal(out, sprintf([' KRTdetector\n- base = KRTbase\n- checksum[2]\n- det_no[2]\n- ref_count =        1\n' ...
                           '- geometry = KRTgeometry\n- delay_time[2]\n- dead_time[2]\n- theta[2]\n- L2[2]\n' ...
                           '- phi[2]\n- group_index[2]\n- det_type[2]\n- det_he3 = KRTdet_he3\n' ...
                           '- det_solid = KRTdet_solid\n- type_index[2]\n- omega[2]\n']), 'display');
out = evalc('libvemoexc(''KRTdetector'', ''display'', extend(D, 6));');
expect_equal(strtok(out, sprintf('\n')), '+VEMOEXC-I, Array size > 5; only displaying first 5 entries', 'display of 6');
expect_equal(numel(strfind(out, ' KRTdetector')), 5, 'display of 6 shows 5');

% The check runs the checks of the valid nested objects only: a valid geometry whose shape fails.
bad = made{1};
bad.geometry.shape.shape_type = int32(3);
bad.geometry.shape.dimensions = -1;
sphere = E('Invalid sphere parameters - failed in KRFcheck_sphere');
expect_failure(@() libvemoexc('KRTdetector', 'check', bad), 'KRTdetector_check', {sphere});
expect_failure(@() libvemoexc('KRTdetector', 'create', D, bad), 'KRTdetector_create', {sphere});
bad.geometry.base.valid = false;
expect_equal(libvemoexc('KRTdetector', 'check', bad), int32(0), 'a geometry that is not valid is not checked');

% Refused arguments: {operation, arguments, line}.
none = extend(D, 0);
needs = @(op, n, given) sprintf(['operation %s needs %d argument(s) after the class and operation names, ' ...
                                 '%d given (KRBcheckArguments)'], op, n, given);
refusals = {
  'create',  {},                 needs('create', 1, 0)
  'read',    {D, KRTfileio()},   needs('read', 3, 2)
  'write',   {D},                needs('write', 3, 1)
  'create',  {none, made{1}},    '0 size array (KRBcreate)'
  'display', {none},             '0 size array (KRBdisplay)'
  'check',   {none},             '0 size array (KRBcheck)'
  'display', {'abc'},            'argument 1 (objects) must hold objects of class KRTdetector, it is of class char (KRTdetector_display)'
};
for k = 1:rows(refusals)
  [op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc('KRTdetector', op, args{:}), ['KRTdetector_' op], {E(text)});
end

% NeXus: {detector, entry name, what reads back}; a blank entry name uses "detector", a detector that
% is not valid is stored and comes back as a default one.
named = made{1};
named.base.entry_name = 'bank';
invalid = made{3};
invalid.base.valid = false;
stores = {
  named,    'bank',   named
  made{2},  '',       made{2}
  made{3},  'ragged', made{3}
  invalid,  'bad',    D
};
file = fullfile(tempdir(), sprintf('vx_detector_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
for k = 1:rows(stores)
  [obj, entry, back] = stores{k, :};
  [out, msg, w] = vx_console(@() libvemoexc('KRTdetector', 'write', obj, f, entry));
  expect_equal({msg, w}, {'', back}, sprintf('write to "%s"', entry));
end
f = libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls "%s"', file));
if st == 0
  expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), {'bad', 'bank', 'detector', 'ragged'}, ...
               'groups in the file');
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
for k = 1:rows(stores)
  [obj, entry, back] = stores{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdetector', 'read', D, f, entry));
  expect_equal({msg, r}, {'', back}, sprintf('read of "%s"', entry));
end
f = libvemoexc('KRTfileio', 'close', f);
delete(file);
disp('test_detector: all checks passed');
