% Translations and orientations (KRTtranslation, KRTorientation) through MATLAB: create, display, check,
% NeXus write and read back, one-matrix orientations (3x3x1, which MATLAB holds as 3x3), and the
% refusals of bad arguments.
T = KRTtranslation();
O = KRTorientation();
T0 = T;
O0 = O;
ET = '+VEMOEXC-E, translation+vector is wrong shape must be 3*n array (KRFcheck_translation)';
EO = '+VEMOEXC-E, Rotation matrix is wrong shape must be 3*3*n array - failure in KRFcheck_orientation';
turn = @(w) [cos(w) sin(w) 0; -sin(w) cos(w) 0; 0 0 1];

% Valid objects: {class, template, field, value, size back}; each is created, checked, and created again
% from what came back.
valid = {
  'KRTtranslation', T, 'vector', [1 2 3 4; 5 6 7 8; 9 10 11 12], [3 4]
  'KRTtranslation', T, 'vector', [0.5; -1; 2],                    [3 1]
  'KRTorientation', O, 'rotmat', eye(3),                          [3 3]
  'KRTorientation', O, 'rotmat', cat(3, turn(0.3), turn(-2)),     [3 3 2]
  'KRTorientation', O, 'rotmat', zeros(3, 3, 0),                  [3 3 0]
};
made = cell(rows(valid), 1);
for k = 1:rows(valid)
  [cls, tpl, field, value, dims] = valid{k, :};
  in = vx_with(tpl, field, value);
  in0 = in;
  what = sprintf('%s create, case %d', cls, k);
  expect_equal(libvemoexc(cls, 'check', in), int32(0), [what ': check']);
  for round = 1:2 - isempty(value)
    [out, msg, c] = vx_console(@() libvemoexc(cls, 'create', tpl, in));
    expect_equal({class(c), c.base.valid}, {cls, true}, sprintf('%s, round %d', what, round));
    if isempty(value)
      % an array without elements is not sent back
      expect_equal({out, msg, c.(field)}, {sprintf('+VEMOEXC-I, sendToBinding: zero size field\n'), '', []}, what);
    else
      expect_equal({out, msg}, {'', ''}, sprintf('%s, round %d: messages', what, round));
      expect_equal({size(c.(field)), c.(field)}, {dims, value}, sprintf('%s, round %d: %s', what, round, field));
      expect_equal(libvemoexc(cls, 'check', c), int32(0), sprintf('%s, round %d: check', what, round));
    end
    in = c;
  end
  expect_equal(in0, vx_with(tpl, field, value), [what ': argument unchanged']);
  made{k} = c;
end
[t4, t1, o1, o2] = made{1:4};

% Display: the arrays' extents, the one-matrix orientation with its third extent.
out = evalc('libvemoexc(''KRTtranslation'', ''display'', t4);');
expect_equal(out, sprintf(' KRTtranslation\n- base = KRTbase\n- vector[3,4]\n'), 'translation display');
out = evalc('libvemoexc(''KRTorientation'', ''display'', o1);');
expect_equal(out, sprintf(' KRTorientation\n- base = KRTbase\n- rotmat[3,3,1]\n'), 'orientation display');
out = evalc('libvemoexc(''KRTorientation'', ''display'', extend(O, 6));');
expect_equal(strtok(out, sprintf('\n')), '+VEMOEXC-I, Array size > 5; only displaying first 5 entries', 'display of 6');
expect_equal(numel(strfind(out, ' KRTorientation')), 5, 'display of 6 shows 5');

% Checks that fail: {class, object, console lines}; create fails the same way. The default orientation
% fails both extents.
invalid = {
  'KRTtranslation', T,                            {ET}
  'KRTtranslation', vx_with(T, 'vector', ones(2, 3)), {ET}
  'KRTorientation', O,                            {EO, EO}
  'KRTorientation', vx_with(O, 'rotmat', ones(3, 2, 2)), {EO}
  'KRTorientation', vx_with(O, 'rotmat', ones(2, 2)), {EO, EO}
  'KRTorientation', vx_with(O, 'rotmat', ones(3, 3, 1, 2)), {'+VEMOEXC-E, matlab/plain array shape mismatch for rotmat'}
};
for k = 1:rows(invalid)
  [cls, in, lines] = invalid{k, :};
  expect_failure(@() libvemoexc(cls, 'check', in), [cls '_check'], lines);
  expect_failure(@() libvemoexc(cls, 'create', feval(cls), in), [cls '_create'], lines);
end
% Every element is checked; create stops at the first that fails.
three = extend(O, 3);
three(2) = o1;
expect_failure(@() libvemoexc('KRTorientation', 'check', three), 'KRTorientation_check', {EO, EO, EO, EO});
pair = extend(T, 2);
pair(1) = t4;
pair(2) = t1;
c = libvemoexc('KRTtranslation', 'create', extend(T, 2), pair);
expect_equal({size(c), c(1).vector, c(2).vector, c(2).base.valid}, {[1 2], t4.vector, t1.vector, true}, 'create of two');

% Refused arguments: {class, operation, arguments, line}.
noneT = extend(T, 0);
noneO = extend(O, 0);
refusals = {
  'KRTtranslation', 'create',  {},                'operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTtranslation', 'read',    {T, KRTfileio()},  'operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'
  'KRTorientation', 'write',   {o1},              'operation write needs 3 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
  'KRTtranslation', 'create',  {T, 5},            'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class double (KRTtranslation_create)'
  'KRTorientation', 'check',   {'abc'},           'argument 1 (objects) must hold objects of class KRTorientation, it is of class char (KRTorientation_check)'
  'KRTorientation', 'create',  {O, t4},           'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class KRTtranslation (KRTorientation_create)'
  'KRTtranslation', 'display', {noneT},           '0 size array (KRBdisplay)'
  'KRTorientation', 'check',   {noneO},           '0 size array (KRBcheck)'
  'KRTorientation', 'create',  {noneO, o1},       '0 size array (KRBcreate)'
  'KRTtranslation', 'write',   {noneT, KRTfileio(), 'x'}, '0 size array (KRBwrite)'
  'KRTorientation', 'read',    {noneO, KRTfileio(), 'x'}, '0 size array (KRBread)'
};
for k = 1:rows(refusals)
  [cls, op, args, text] = refusals{k, :};
  args0 = args;
  expect_failure(@() libvemoexc(cls, op, args{:}), [cls '_' op], {['+VEMOEXC-E, ' text]});
  expect_equal(args, args0, sprintf('%s_%s refusal %d: arguments unchanged', cls, op, k));
end

% File write and read back: {class, object, entry name, what comes back}; an invalid object is stored
% as it is and comes back as a default object; a blank entry name is the class's own group.
holed = t4;
holed.base.valid = false;
named = o2;
named.base.entry_name = 'named';
stores = {
  'KRTtranslation', t4,    'four',    t4
  'KRTtranslation', t1,    ' ',       t1
  'KRTtranslation', holed, 'holed',   T
  'KRTorientation', o1,    'one',     o1
  'KRTorientation', named, 'two',     named
  'KRTorientation', o2,    '',        o2
};
file = fullfile(tempdir(), sprintf('vx_translation_orientation_%d.nxs', getpid()));
vx_store_write(stores, file, {'four', 'holed', 'one', 'orientation', 'translation', 'two'});
f = vx_store_read(stores, file);
% The one-matrix orientation read back is created again as it was.
r = libvemoexc('KRTorientation', 'read', O, f, 'one');
expect_equal(libvemoexc('KRTorientation', 'create', O, r), o1, 'one matrix from the file, created again');
% A group of the other class is refused.
[out, msg] = vx_console(@() libvemoexc('KRTorientation', 'read', O, f, 'four'));
expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTorientation_read"', 'a translation read as orientation');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);

expect_equal({T, O}, {T0, O0}, 'templates unchanged');
disp('test_translation_orientation: all checks passed');
