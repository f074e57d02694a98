% Helium-3 and solid detector tables (KRTdet_he3, KRTdet_solid) through MATLAB: create, display,
% check, write to a NeXus file and read back, and the refusals of the standard operations.
H = KRTdet_he3();
S = KRTdet_solid();
expect_equal({H.checksum, H.gas_pressure, H.wall_thickness, H.base.valid}, {[], [], [], false}, 'default he3 table');
expect_equal({S.checksum, S.macro_xs, S.base.valid}, {[], [], false}, 'default solid table');

% {class, template, fields}: columns of one length, of one row, and of lengths that differ (the
% tables do not compare them).
tables = {
  'KRTdet_he3',   H, {'checksum', int32([1 2 3]), 'gas_pressure', [10 10 12], 'wall_thickness', [0.5 0.5 0.6]}
  'KRTdet_he3',   H, {'checksum', int32(4), 'gas_pressure', 7.5, 'wall_thickness', 0.25}
  'KRTdet_he3',   H, {'checksum', int32([1 2]), 'gas_pressure', [1 2 3], 'wall_thickness', 0.5}
  'KRTdet_solid', S, {'checksum', int32([5 6]), 'macro_xs', [0.125 0.25]}
  'KRTdet_solid', S, {'checksum', int32(9), 'macro_xs', [1 2 3]}
};
made = cell(rows(tables), 1);
for k = 1:rows(tables)
  [cls, T, fields] = tables{k, :};
  in = vx_with(T, fields{:});
  in0 = in;
  T0 = T;
  what = sprintf('create %s, case %d', cls, k);
  [out, msg, c] = vx_console(@() libvemoexc(cls, 'create', T, in));
  expect_equal({out, msg, class(c), c.base.valid}, {'', '', cls, true}, what);
  for f = 1:2:numel(fields)
    expect_equal(c.(fields{f}), fields{f + 1}, [what ': ' fields{f}]);
  end
  expect_equal({in, T}, {in0, T0}, [what ': arguments unchanged']);
  [out, msg, flag] = vx_console(@() libvemoexc(cls, 'check', c));
  expect_equal({out, msg, flag}, {'', '', int32(0)}, [what ': check']);
  made{k} = c;
end
expect_equal(libvemoexc('KRTdet_he3', 'check', H), int32(0), 'check of a default table');

% Display: one-row columns show their value.
out = evalc('libvemoexc(''KRTdet_he3'', ''display'', made{1});');
expect_equal(out, sprintf([' KRTdet_he3\n- base = KRTbase\n- checksum[3]\n- gas_pressure[3]\n' ...
                           '- wall_thickness[3]\n']), 'display of a he3 table');
out = evalc('libvemoexc(''KRTdet_he3'', ''display'', made{2});');
expect_equal(out, sprintf([' KRTdet_he3\n- base = KRTbase\n- checksum[1]\n      4\n- gas_pressure[1]\n' ...
                           '   7.50\n- wall_thickness[1]\n  0.250\n']), 'display of a one-row he3 table');
out = evalc('libvemoexc(''KRTdet_solid'', ''display'', made{4});');
expect_equal(out, sprintf(' KRTdet_solid\n- base = KRTbase\n- checksum[2]\n- macro_xs[2]\n'), 'display of a solid table');

% An array of tables: created together, every element valid.
two = extend(H, 2);
two(1) = vx_with(H, 'gas_pressure', 1);
two(2) = vx_with(H, 'gas_pressure', [2 3]);
% (Columns left empty are not sent back: the engine says so for each.)
[out, msg, c2] = vx_console(@() libvemoexc('KRTdet_he3', 'create', extend(H, 2), two));
skipped = sprintf('+VEMOEXC-I, matlabwrite: Field checksum is NULL; ignoring\n+VEMOEXC-I, sendToBinding: zero size field\n');
expect_equal({out, msg, size(c2), c2(1).base.valid, c2(2).base.valid, c2(2).gas_pressure}, ...
             {[skipped skipped], '', [1 2], true, true, [2 3]}, 'create of two tables');

% Refused arguments: {class, operation, arguments, line}.
none_h = extend(H, 0);
needs = @(op, n, given) sprintf(['operation %s needs %d argument(s) after the class and operation names, ' ...
                                 '%d given (KRBcheckArguments)'], op, n, given);
refusals = {
  'KRTdet_he3',   'create',  {},                         needs('create', 1, 0)
  'KRTdet_he3',   'read',    {H, KRTfileio()},           needs('read', 3, 2)
  'KRTdet_solid', 'write',   {S},                        needs('write', 3, 1)
  'KRTdet_he3',   'create',  {none_h, made{1}},          '0 size array (KRBcreate)'
  'KRTdet_he3',   'display', {none_h},                   '0 size array (KRBdisplay)'
  'KRTdet_he3',   'check',   {none_h},                   '0 size array (KRBcheck)'
  'KRTdet_solid', 'create',  {S, 5},                     'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class double (KRTdet_solid_create)'
  'KRTdet_solid', 'display', {'abc'},                    'argument 1 (objects) must hold objects of class KRTdet_solid, it is of class char (KRTdet_solid_display)'
};
for k = 1:rows(refusals)
  [cls, op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc(cls, op, args{:}), [cls '_' op], {['+VEMOEXC-E, ' text]});
end

% NeXus: {class, table, entry name, what reads back}; a blank entry name uses the short class name,
% an invalid table is stored and comes back as a default one.
named = made{1};
named.base.entry_name = 'tubes';
bad = made{4};
bad.base.valid = false;
stores = {
  'KRTdet_he3',   named,    'tubes_a', named
  'KRTdet_he3',   made{2},  ' ',       made{2}
  'KRTdet_he3',   made{3},  'ragged',  made{3}
  'KRTdet_solid', made{4},  '',        made{4}
  'KRTdet_solid', made{5},  'solid_b', made{5}
  'KRTdet_solid', bad,      'bad',     S
};
file = fullfile(tempdir(), sprintf('vx_det_tables_%d.nxs', getpid()));
vx_store_write(stores, file, {'bad', 'det_he3', 'det_solid', 'ragged', 'solid_b', 'tubes_a'});
f = vx_store_read(stores, file);
% The class the entry holds is named first, then the group that does not open.
[out, msg] = vx_console(@() libvemoexc('KRTdet_solid', 'read', S, f, 'tubes_a'));
expect_equal({msg, strsplit(out, "\n")(1:2)}, {'LIBVEMOEXC: error returned from function "KRTdet_solid_read"', ...
             {['+VEMOEXC-E, entry tubes_a of ' file ' holds a KRTdet_he3, not a KRTdet_solid (KRFfile_read_det_solid)'], ...
              '+VEMOEXC-E, Error in KRBfileOpenGroup of tubes_a class KRTdet_solid'}}, 'a he3 group read as solid');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);
disp('test_det_tables: all checks passed');
