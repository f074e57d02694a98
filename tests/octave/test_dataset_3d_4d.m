% Three- and four-dimensional datasets (KRTdataset_3d, KRTdataset_4d) through MATLAB: create, check,
% display, file write and read, trailing extents of 1, and the refusals of bad arguments.
T3 = KRTdataset_3d();
T4 = KRTdataset_4d();
T30 = T3;
T40 = T4;
X = libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$t');
S = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), 'Counts', 'counts');
rand('state', 3);
v3 = vx_with(T3, 'title', 't3', 'signal', rand(2, 3, 4), 'error', rand(2, 3, 4), 'x', 1:3, 'y', 1:3, 'z', 1:5, ...
             's_axis', S, 'x_axis', X, 'y_axis', X, 'z_axis', X);

% Valid 3-D datasets: each axis histogram or point data on its own; trailing extents of 1 (nz = 1,
% ny = nz = 1) are read from MATLAB's two-dimensional arrays. {fields replaced, signal size}
valid3 = {
  {},                                                                   [2 3 4]
  {'signal', rand(2, 3), 'error', rand(2, 3), 'z', 7},                  [2 3]
  {'signal', rand(2, 3), 'error', rand(2, 3), 'z', [0 1]},              [2 3]
  {'signal', [1; 2], 'error', [0.1; 0.2], 'y', 5, 'z', [0 1]},          [2 1]
  {'x', 1:2, 'y', 0:3, 'z', 0:4, 'x_distribution', true},               [2 3 4]
};
for k = 1:rows(valid3)
  [fields, dims] = valid3{k, :};
  in = vx_with(v3, fields{:});
  in0 = in;
  what = sprintf('3-d create, case %d', k);
  [out, msg, c] = vx_console(@() libvemoexc('KRTdataset_3d', 'create', T3, in));
  expect_equal({out, msg, class(c), c.base.valid, size(c.signal)}, {'', '', 'KRTdataset_3d', true, dims}, what);
  expect_equal({c.signal, c.error, c.x, c.y, c.z, c.title, c.x_axis, c.s_axis, c.x_distribution}, ...
               {in.signal, in.error, in.x, in.y, in.z, 't3', X, S, in.x_distribution}, [what ': fields']);
  expect_equal(in, in0, [what ': argument unchanged']);
  expect_equal(libvemoexc('KRTdataset_3d', 'check', c), int32(0), [what ': check']);
end
d3 = libvemoexc('KRTdataset_3d', 'create', T3, v3);
out = evalc('libvemoexc(''KRTdataset_3d'', ''display'', d3);');
expect_equal(out, sprintf([' KRTdataset_3d\n- base = KRTbase\n- title[1]\n  t3\n- signal[2,3,4]\n- error[2,3,4]\n' ...
                           '- s_axis = KRTaxis\n- x[3]\n- x_axis = KRTaxis\n- x_distribution = false\n' ...
                           '- y[3]\n- y_axis = KRTaxis\n- y_distribution = false\n' ...
                           '- z[5]\n- z_axis = KRTaxis\n- z_distribution = false\n']), '3-d display');

% The 3-D check: {fields replaced, console lines}; create fails the same way.
E3 = @(t) ['+VEMOEXC-E, ' t ' (KRFcheck_dataset_3d)'];
invalid3 = {
  {'x', 1:4},                                    {E3('neither histogram or point data defined along x-axis')}
  {'error', rand(2, 3, 5)},                      {E3('signal and error data incompatible ')}
  {'error', rand(2, 3)},                         {E3('signal and error data incompatible ')}
  {'x', 1:5, 'y', 1:5, 'z', []},                 {E3('neither histogram or point data defined along x-axis'), ...
                                                  E3('neither histogram or point data defined along y-axis'), ...
                                                  E3('neither histogram or point data defined along z-axis')}
  {'signal', zeros(2, 0, 4), 'error', zeros(2, 0, 4), 'y', []}, {E3('must have at least one element in signal array ')}
  {'title', []},                                 {E3('dataset_3d+title array must be allocated')}
  {'signal', ones(2, 2, 2, 2)},                  {'+VEMOEXC-E, matlab/plain array shape mismatch for signal'}
};
for k = 1:rows(invalid3)
  [fields, lines] = invalid3{k, :};
  in = vx_with(v3, fields{:});
  expect_failure(@() libvemoexc('KRTdataset_3d', 'check', in), 'KRTdataset_3d_check', lines);
  expect_failure(@() libvemoexc('KRTdataset_3d', 'create', T3, in), 'KRTdataset_3d_create', lines);
end
% Every element is checked: two default elements around a good one.
three = extend(T3, 3);
three(2) = d3;
expect_failure(@() libvemoexc('KRTdataset_3d', 'check', three), 'KRTdataset_3d_check', ...
               {E3('dataset_3d+title array must be allocated'), E3('dataset_3d+title array must be allocated')});
out = evalc('libvemoexc(''KRTdataset_3d'', ''display'', extend(T3, 6));');
expect_equal(strtok(out, sprintf('\n')), '+VEMOEXC-I, Array size > 5; only displaying first 5 entries', '3-d display of 6');
expect_equal(numel(strfind(out, ' KRTdataset_3d')), 5, '3-d display of 6 shows 5');

% The 4-D class checks nothing: any shapes pass and create marks them valid.
v4 = vx_with(T4, 'signal', rand(2, 3, 4, 5), 'error', 1, 'x1', 1:7);
v40 = v4;
[out, msg, flag] = vx_console(@() libvemoexc('KRTdataset_4d', 'check', v4));
expect_equal({out, msg, flag}, {'', '', int32(0)}, '4-d check of mismatched shapes');
[out, msg, c] = vx_console(@() libvemoexc('KRTdataset_4d', 'create', T4, v4));
% x2 to x4 hold nothing, and an empty array goes back as nothing
expect_equal({out, msg}, {repmat(sprintf('+VEMOEXC-I, sendToBinding: zero size field\n'), 1, 3), ''}, '4-d create: messages');
expect_equal({c.base.valid, c.title, size(c.signal), c.error, c.x1}, {true, 'title', [2 3 4 5], 1, 1:7}, '4-d create');
expect_equal(v4, v40, '4-d create leaves its argument unchanged');
[out, msg, flag] = vx_console(@() libvemoexc('KRTdataset_4d', 'check', T4));
expect_equal({out, msg, flag}, {'', '', int32(0)}, '4-d check of the default object');
out = evalc('libvemoexc(''KRTdataset_4d'', ''display'', c);');
expect_equal(out, sprintf([' KRTdataset_4d\n- base = KRTbase\n- title = ''title''\n- signal[2,3,4,5]\n' ...
                           '- error[1,1,1,1]\n   1.00\n- s_axis = KRTaxis\n- x1[7]\n- x1_axis = KRTaxis\n' ...
                           '- x1_distribution = false\n- x2[0]\n- x2_axis = KRTaxis\n- x2_distribution = false\n' ...
                           '- x3[0]\n- x3_axis = KRTaxis\n- x3_distribution = false\n' ...
                           '- x4[0]\n- x4_axis = KRTaxis\n- x4_distribution = false\n']), '4-d display');
full4 = vx_with(T4, 'title', 'four', 'signal', reshape(1:120, 2, 3, 4, 5), 'error', reshape(1:120, 2, 3, 4, 5) / 10, ...
                'x1', 1:3, 'x2', 1:3, 'x3', 1:5, 'x4', 1:6, 's_axis', S, 'x1_axis', X, 'x2_axis', X, 'x3_axis', X, ...
                'x4_axis', X, 'x2_distribution', true);
% {fields replaced, signal size, title}: trailing extents of 1; a title cut to its 256 characters.
valid4 = {
  {},                                                                       [2 3 4 5], 'four'
  {'signal', reshape(1:24, 2, 3, 4), 'error', ones(2, 3, 4), 'x4', 1},      [2 3 4],   'four'
  {'signal', reshape(1:6, 2, 3), 'error', ones(2, 3), 'x3', 1, 'x4', 1},    [2 3],     'four'
  {'title', repmat('t', 1, 300)},                                           [2 3 4 5], repmat('t', 1, 256)
};
d4 = cell(1, rows(valid4));
for k = 1:rows(valid4)
  [fields, dims, title] = valid4{k, :};
  in = vx_with(full4, fields{:});
  [out, msg, d4{k}] = vx_console(@() libvemoexc('KRTdataset_4d', 'create', T4, in));
  expect_equal({out, msg, d4{k}.base.valid, size(d4{k}.signal), d4{k}.title, d4{k}.signal, d4{k}.x2_distribution}, ...
               {'', '', true, dims, title, in.signal, true}, sprintf('4-d create, case %d', k));
end
expect_failure(@() libvemoexc('KRTdataset_4d', 'check', vx_with(T4, 'signal', ones(2, 2, 2, 2, 2))), 'KRTdataset_4d_check', ...
               {'+VEMOEXC-E, matlab/plain array shape mismatch for signal'});

% Refused arguments of both classes: {class, operation, arguments, line}.
none3 = extend(T3, 0);
none4 = extend(T4, 0);
refusals = {
  'KRTdataset_3d', 'create',  {},               'operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTdataset_3d', 'display', {},               'operation display needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTdataset_3d', 'check',   {},               'operation check needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTdataset_3d', 'read',    {T3, KRTfileio()}, 'operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'
  'KRTdataset_3d', 'write',   {d3},             'operation write needs 3 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
  'KRTdataset_3d', 'create',  {T3, 5},          'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class double (KRTdataset_3d_create)'
  'KRTdataset_3d', 'display', {5},              'argument 1 (objects) must hold objects of class KRTdataset_3d, it is of class double (KRTdataset_3d_display)'
  'KRTdataset_3d', 'check',   {'abc'},          'argument 1 (objects) must hold objects of class KRTdataset_3d, it is of class char (KRTdataset_3d_check)'
  'KRTdataset_3d', 'create',  {none3, d3},      '0 size array (KRBcreate)'
  'KRTdataset_3d', 'display', {none3},          '0 size array (KRBdisplay)'
  'KRTdataset_3d', 'check',   {none3},          '0 size array (KRBcheck)'
  'KRTdataset_3d', 'write',   {none3, KRTfileio(), 'x'}, '0 size array (KRBwrite)'
  'KRTdataset_3d', 'read',    {none3, KRTfileio(), 'x'}, '0 size array (KRBread)'
  'KRTdataset_4d', 'create',  {},               'operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTdataset_4d', 'read',    {T4},             'operation read needs 3 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
  'KRTdataset_4d', 'create',  {T4, 'abc'},      'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class char (KRTdataset_4d_create)'
  'KRTdataset_4d', 'display', {3},              'argument 1 (objects) must hold objects of class KRTdataset_4d, it is of class double (KRTdataset_4d_display)'
  'KRTdataset_4d', 'create',  {none4},          '0 size array (KRBcreate)'
  'KRTdataset_4d', 'check',   {none4},          '0 size array (KRBcheck)'
  'KRTdataset_4d', 'display', {none4},          '0 size array (KRBdisplay)'
};
for k = 1:rows(refusals)
  [cls, op, args, text] = refusals{k, :};
  args0 = args;
  expect_failure(@() libvemoexc(cls, op, args{:}), [cls '_' op], {['+VEMOEXC-E, ' text]});
  expect_equal(args, args0, sprintf('%s_%s refusal %d: arguments unchanged', cls, op, k));
end

% File write and read: {class, dataset, entry name, what reads back}; invalid datasets are stored and
% come back as default objects; a blank entry name uses the class's default group.
d31 = libvemoexc('KRTdataset_3d', 'create', T3, vx_with(v3, valid3{2, 1}{:}));
d311 = libvemoexc('KRTdataset_3d', 'create', T3, vx_with(v3, valid3{4, 1}{:}));
holed3 = d3;
holed3.base.valid = false;
holed4 = d4{1};
holed4.base.valid = false;
named = d3;
named.base.entry_name = 'named';
stores = {
  'KRTdataset_3d', named,  'three',      named
  'KRTdataset_3d', d31,    'three_flat', d31
  'KRTdataset_3d', d311,   'three_col',  d311
  'KRTdataset_3d', d3,     ' ',          d3
  'KRTdataset_3d', holed3, 'three_bad',  T3
  'KRTdataset_4d', d4{1},  'four',       d4{1}
  'KRTdataset_4d', d4{2},  'four_n4',    d4{2}
  'KRTdataset_4d', d4{3},  'four_n34',   d4{3}
  'KRTdataset_4d', d4{4},  '',           d4{4}
  'KRTdataset_4d', holed4, 'four_bad',   T4
};
file = fullfile(tempdir(), sprintf('vx_dataset_3d_4d_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
f0 = f;
for k = 1:rows(stores)
  [cls, obj, entry, back] = stores{k, :};
  [out, msg, w] = vx_console(@() libvemoexc(cls, 'write', obj, f, entry));
  expect_equal({out, msg, w}, {'', '', back}, sprintf('write of %s to "%s"', cls, entry));
end
expect_equal(f, f0, 'file object unchanged by writes');
f = libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls "%s"', file));
if st == 0
  expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), ...
               {'dataset_3d', 'dataset_4d', 'four', 'four_bad', 'four_n34', 'four_n4', 'three', 'three_bad', ...
                'three_col', 'three_flat'}, 'groups in the file');
end
if system('which h5dump >/dev/null 2>&1') == 0
  for g = {{'/three', 'NXKRTdataset_3d'}, {'/dataset_3d', 'NXKRTdataset_3d'}, {'/four', 'NXKRTdataset_4d'}, ...
           {'/dataset_4d', 'NXKRTdataset_4d'}, {'/three/z_axis', 'NXKRTaxis'}, {'/four/x4_axis', 'NXKRTaxis'}}
    [st, attrs] = system(sprintf('h5dump -a %s/NX_class "%s"', g{1}{1}, file));
    expect_equal(isempty(strfind(attrs, ['"' g{1}{2} '"'])), false, ['NeXus class of ' g{1}{1}]);
  end
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
for k = 1:rows(stores)
  [cls, obj, entry, back] = stores{k, :};
  [out, msg, r] = vx_console(@() libvemoexc(cls, 'read', feval(cls), f, entry));
  expect_equal({out, msg, r}, {'', '', back}, sprintf('read of %s from "%s"', cls, entry));
end
% The class the entry holds is named first, then the group that does not open.
[out, msg] = vx_console(@() libvemoexc('KRTdataset_3d', 'read', T3, f, 'four'));
expect_equal({msg, strsplit(out, "\n")(1:2)}, {'LIBVEMOEXC: error returned from function "KRTdataset_3d_read"', ...
             {['+VEMOEXC-E, entry four of ' file ' holds a KRTdataset_4d, not a KRTdataset_3d (KRFfile_read_dataset_3d)'], ...
              '+VEMOEXC-E, Error in KRBfileOpenGroup of four class KRTdataset_3d'}}, 'a 4-d group read as 3-d');
f = libvemoexc('KRTfileio', 'close', f);
for cls = {'KRTdataset_3d', 'KRTdataset_4d'}
  [out, msg] = vx_console(@() libvemoexc(cls{1}, 'read', feval(cls{1}), f, 'three'));
  expect_equal({msg, out}, {['LIBVEMOEXC: error returned from function "' cls{1} '_read"'], ...
               sprintf(['+VEMOEXC-E, argument 2 (file) must hold an object of class KRTfileio holding an open ' ...
                        'file, its file is not open (%s_read)\n'], cls{1})}, [cls{1} ' read from a closed file']);
end
delete(file);

expect_equal({T3, T4}, {T30, T40}, 'templates unchanged');
expect_equal(libvemoexc('KRTdataset_3d', 'check', d3), int32(0), 'usable after failures');
disp('test_dataset_3d_4d: all checks passed');
