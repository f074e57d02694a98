% Values with errors (KRTdatum) and arrays of them (KRTdatum_array) through MATLAB: arithmetic with
% objects or numbers on either side, elementary functions, create, display, check, file write and read.
t = KRTdatum();
D = @(v, e) vx_datums(v, e);

% One pair of operands: {operation, left, right, expected value, expected error}. Errors keep the sign
% of their formula; a number on either side keeps its place in the operation.
cases = {
  'minus',  10,            D(3, 0.5),     7,    0.5
  'minus',  D(3, 0.5),     10,            -7,   0.5
  'minus',  D(3, 0.5),     D(1, 1.2),     2,    sqrt(0.5^2 + 1.2^2)
  'plus',   D(2, 0.1),     5,             7,    0.1
  'plus',   5,             D(2, 0.1),     7,    0.1
  'plus',   D(2, 0.1),     D(3, 0.2),     5,    sqrt(0.1^2 + 0.2^2)
  'times',  D(-2, 0.1),    D(3, 0.3),     -6,   -6 * sqrt(0.05^2 + 0.1^2)
  'times',  -2,            D(3, 0.3),     -6,   -0.6
  'times',  D(3, 0.3),     -2,            -6,   -0.6
  'times',  D(0, 0.1),     D(3, 0.3),     0,    0.3
  'divide', D(0, 0.1),     D(3, 0.3),     0,    0.1 / 3
  'divide', D(6, 0.3),     D(3, 0.3),     2,    2 * sqrt(0.05^2 + 0.1^2)
  'divide', 10,            D(2, 0.1),     5,    0.25
  'divide', -10,           D(2, 0.1),     -5,   -0.25
  'divide', D(2, 0.1),     10,            0.2,  0.01
  'divide', D(1, 0.1),     0,             Inf,  Inf
  'power',  D(2, 0.1),     D(3, 0.2),     8,    sqrt((3 * 4 * 0.1)^2 + (8 * log(2) * 0.2)^2)
  'power',  2,             D(3, 0.2),     8,    8 * log(2) * 0.2
  'power',  D(2, 0.1),     3,             8,    3 * 4 * 0.1
  'power',  D(-8, 0.1),    1 / 3,         NaN,  NaN
};
for k = 1:rows(cases)
  [op, l, r, v, e] = cases{k, :};
  l0 = l; r0 = r;
  what = sprintf('%s, case %d', op, k);
  [out, msg, res] = vx_console(@() libvemoexc('KRTdatum', op, t, l, r));
  expect_equal({out, msg}, {'', ''}, [what ': no message']);
  expect_equal(class(res), 'KRTdatum', [what ': class']);
  expect_near([res.val res.err], [v e], what);
  expect_equal({l, r}, {l0, r0}, [what ': operands unchanged']);
end

% Numbers pair with objects one each, from a row or a column; a matrix is no list of numbers.
three = D([1 2 3], [0.1 0.2 0.3]);
r = libvemoexc('KRTdatum', 'plus', t, three, [10 20 30]);
expect_equal(size(r), [1 3], 'one result per object');
expect_near([r.val; r.err], [11 22 33; 0.1 0.2 0.3], 'object plus a row of numbers');
r = libvemoexc('KRTdatum', 'minus', t, [10 20 30], three);
expect_near([r.val; r.err], [9 18 27; 0.1 0.2 0.3], 'a row of numbers minus objects');
r = libvemoexc('KRTdatum', 'plus', t, [1; 4; 2], three);
expect_near([r.val], [2 6 5], 'a column of numbers plus objects');
expect_failure(@() libvemoexc('KRTdatum', 'plus', t, [1 2 3; 4 5 6], three), 'KRTdatum_plus', ...
               {'+VEMOEXC-E, argument 2 (left) must hold a row or a column, it is of size 2x3 (KRTdatum_plus)'});
expect_equal(three, D([1 2 3], [0.1 0.2 0.3]), 'object operand unchanged');

% Counts that differ are refused before any object is read: these operands hold a complex value,
% which a read reports, yet only the length message appears.
bad3 = three; e = bad3(2); e.val = 1 + 2i; bad3(2) = e;
bad2 = D([1 2], [0 0]); e = bad2(1); e.val = 1i; bad2(1) = e;
expect_failure(@() libvemoexc('KRTdatum', 'plus', t, bad3, [1 2 3]), 'KRTdatum_plus', ...
               {'+VEMOEXC-E, Real*8 field ''val'' is not real (KRBgetFromBinding_d0)'});
length_msg = {'+VEMOEXC-E, binary_ops: arrays must be same length'};
for c = {{bad3, 5}, {5, bad3}, {bad3, [1; 2]}, {bad2, bad3}, {bad3, bad2}, {three, zeros(1, 0)}}
  expect_failure(@() libvemoexc('KRTdatum', 'plus', t, c{1}{:}), 'KRTdatum_plus', length_msg);
end
% Both operands numbers: the right one stands for the objects, and is refused.
expect_failure(@() libvemoexc('KRTdatum', 'plus', t, 1, 2), 'KRTdatum_plus', ...
               {'+VEMOEXC-E, argument 3 (right) must hold objects of class KRTdatum, it is of class double (KRTdatum_plus)'});
expect_failure(@() libvemoexc('KRTdatum', 'times', t, [1 2], [3 4]), 'KRTdatum_times', ...
               {'+VEMOEXC-E, argument 3 (right) must hold objects of class KRTdatum, it is of class double (KRTdatum_times)'});
% A struct is not an object, whatever its fields.
expect_failure(@() libvemoexc('KRTdatum', 'plus', t, struct('val', 1, 'err', 0), three), 'KRTdatum_plus', ...
               {['+VEMOEXC-E, argument 2 (left) must hold objects of class KRTdatum or real numbers, it is of class ' ...
                 'struct (KRTdatum_plus)']});

% Elementary functions over three objects, element by element, errors with the formulas' signs.
v = [0.5 1 2]; er = [0.1 0.2 0.3];
operand = D(v, er);
functions = {
  'exp',  exp(v),  exp(v) .* er
  'log',  log(v),  er ./ v
  'sin',  sin(v),  cos(v) .* er
  'cos',  cos(v),  sin(v) .* er
  'tan',  tan(v),  er ./ cos(v).^2
  'sinh', sinh(v), cosh(v) .* er
  'cosh', cosh(v), sinh(v) .* er
  'tanh', tanh(v), er ./ cosh(v).^2
};
for k = 1:rows(functions)
  [op, fv, fe] = functions{k, :};
  r = libvemoexc('KRTdatum', op, t, operand);
  expect_equal(size(r), [1 3], [op ': one result per operand']);
  expect_near([r.val; r.err], [fv; fe], op);
  r = libvemoexc('KRTdatum_array', op, KRTdatum_array(), vx_datum_arrays({v}, {er}));
  expect_near([r.signal; r.error], [fv; fe], [op ' of a datum array']);
end
expect_equal(operand, D(v, er), 'function operand unchanged');
% Outside the domain: IEEE results and no message.
special = {
  'log', 0,      0.1,  -Inf, Inf
  'log', -2,     0.1,  NaN,  -0.05
  'cos', -pi/2,  0.1,  cos(-pi/2), -0.1
  'cos', pi/2,   0.1,  cos(pi/2),  0.1
};
for k = 1:rows(special)
  [op, sv, se, rv, re] = special{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdatum', op, t, D(sv, se)));
  expect_equal({out, msg}, {'', ''}, sprintf('%s(%g): no message', op, sv));
  expect_near([r.val r.err], [rv re], sprintf('%s(%g)', op, sv));
end

% No operands give an empty array of the template's class.
none = extend(KRTdatum(), 0);
none_a = extend(KRTdatum_array(), 0);
empties = {
  'KRTdatum',       'log',  {t, none}
  'KRTdatum',       'plus', {t, none, none}
  'KRTdatum',       'plus', {t, [], none}
  'KRTdatum_array', 'exp',  {KRTdatum_array(), none_a}
  'KRTdatum_array', 'plus', {KRTdatum_array(), none_a, []}
};
for k = 1:rows(empties)
  [cls, op, args] = empties{k, :};
  [out, msg, r] = vx_console(@() libvemoexc(cls, op, args{:}));
  expect_equal({out, msg, class(r), size(r)}, {'', '', cls, [1 0]}, ['no operands: ' cls '_' op]);
end

% Refused arguments: too few, a template or operand that is not an object.
refusals = {
  'KRTdatum',       'plus',   {t},                 'operation plus needs 3 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
  'KRTdatum',       'plus',   {t, three},          'operation plus needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'
  'KRTdatum',       'log',    {t},                 'operation log needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
  'KRTdatum',       'create', {},                  'operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTdatum',       'display', {},                 'operation display needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTdatum',       'plus',   {5, three, three},   'argument 1 (template) must hold an object of class KRTdatum, it is of class double (KRTdatum_plus)'
  'KRTdatum',       'log',    {'x', three},        'argument 1 (template) must hold an object of class KRTdatum, it is of class char (KRTdatum_log)'
  'KRTdatum',       'log',    {t, 5},              'argument 2 (objects) must hold objects of class KRTdatum, it is of class double (KRTdatum_log)'
  'KRTdatum',       'log',    {t, 'abc'},          'argument 2 (objects) must hold objects of class KRTdatum, it is of class char (KRTdatum_log)'
  'KRTdatum',       'plus',   {t, t, single(1)},   'argument 3 (right) must hold objects of class KRTdatum or real numbers, it is of class single (KRTdatum_plus)'
  'KRTdatum_array', 'log',    {KRTdatum_array(), 5}, 'argument 2 (objects) must hold objects of class KRTdatum_array, it is of class double (KRTdatum_array_log)'
};
for k = 1:rows(refusals)
  [cls, op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc(cls, op, args{:}), [cls '_' op], {['+VEMOEXC-E, ' text]});
end

% Create: argument 2 replaces what argument 1 gave, element by element, field by field.
c = libvemoexc('KRTdatum', 'create', D([9 8 7], [0.9 0.8 0.7]), D(4, 0.4));
expect_equal([c.val; c.err], [4 8 7; 0.4 0.8 0.7], 'create takes element 1 from argument 2');
[out, msg, c] = vx_console(@() libvemoexc('KRTdatum', 'create', D(9, 0.9), struct('val', 4)));
expect_equal({out, msg}, {sprintf('+VEMOEXC-I, Real*8 field ''err'' missing\n'), ''}, 'a missing field is information');
expect_equal([c.val c.err], [4 0.9], 'the missing field keeps argument 1''s value');
expect_failure(@() libvemoexc('KRTdatum', 'create', none, t), 'KRTdatum_create', {'+VEMOEXC-E, 0 size array (KRBcreate)'});

% Display and check.
six = D(1:6, zeros(1, 6));
out = evalc('libvemoexc(''KRTdatum'', ''display'', six);');
shown = sprintf(' KRTdatum\n- val = %5.2f\n- err =  0.00\n', 1:5);
expect_equal(out, [sprintf('+VEMOEXC-I, Array size > 5; only displaying first 5 entries\n') shown], 'display of 6');
out = evalc('libvemoexc(''KRTdatum'', ''display'', six(1:5));');
expect_equal(out, shown, 'display of 5: no information message');
expect_equal(libvemoexc('KRTdatum', 'check', six), int32(0), 'check flag');
expect_failure(@() libvemoexc('KRTdatum', 'display', none), 'KRTdatum_display', {'+VEMOEXC-E, 0 size array (KRBdisplay)'});
expect_failure(@() libvemoexc('KRTdatum', 'check', none), 'KRTdatum_check', {'+VEMOEXC-E, 0 size array (KRBcheck)'});

% Datum arrays: create checks the lengths and marks valid.
ta = KRTdatum_array();
expect_failure(@() libvemoexc('KRTdatum_array', 'create', ta, vx_datum_arrays({[1 2 3]}, {[0.1 0.2]}, false)), ...
               'KRTdatum_array_create', {'+VEMOEXC-E, length of signal and error arrays incompatible (KRFcheck_datum_array)'});
a3 = vx_datum_arrays({3}, {0.1}, false);
a3.base.entry_name = 'three';
c3 = libvemoexc('KRTdatum_array', 'create', a3, a3);
expect_equal({c3.base.valid, c3.signal, c3.error}, {true, 3, 0.1}, 'created datum array');
r = libvemoexc('KRTdatum_array', 'power', ta, 2, c3);
expect_near([r.signal r.error], [8, 8 * log(2) * 0.1], '2 ^ datum array');
expect_equal({r.base.valid, r.base.entry_name}, {true, 'three'}, 'result takes the operand''s base part');
r = libvemoexc('KRTdatum_array', 'times', ta, vx_datum_arrays({[0 2]}, {[0.1 0.2]}), vx_datum_arrays({[3 4]}, {[0.3 0.4]}));
expect_near([r.signal; r.error], [0 8; 0.3, 8 * sqrt(0.1^2 + 0.1^2)], 'datum array product, one value zero');
expect_failure(@() libvemoexc('KRTdatum_array', 'plus', ta, vx_datum_arrays({1:3}, {ones(1, 3)}), ...
                              vx_datum_arrays({1:4}, {ones(1, 4)})), ...
               'KRTdatum_array_plus', {'+VEMOEXC-E, length of signal and error arrays incompatible'});

% An operand that is not valid leaves a default element; the left operand decides when both are objects.
sig = {[1 2], [3 4], [5 6]}; err = {[0.1 0.2], [0.3 0.4], [0.5 0.6]};
ok = vx_datum_arrays(sig, err);
holed = vx_datum_arrays(sig, err, [true false true]);
holed0 = holed;
calls = {
  'log',   {holed},         [true false true]
  'times', {holed, [1 2 3]}, [true false true]
  'plus',  {ok, holed},      [true true true]
  'plus',  {holed, ok},      [true false true]
};
for k = 1:rows(calls)
  [op, args, written] = calls{k, :};
  r = libvemoexc('KRTdatum_array', op, ta, args{:});
  expect_equal(size(r), [1 3], [op ': three results']);
  for i = 1:3
    ri = r(i);  % object arrays take no chained indexing
    if written(i)
      expect_equal(ri.base.valid, true, sprintf('%s: element %d written', op, i));
    else
      expect_equal(ri, KRTdatum_array(), sprintf('%s: element %d left default', op, i));
    end
  end
end
r = libvemoexc('KRTdatum_array', 'log', ta, holed);
r = r(3);
expect_near([r.signal; r.error], [log([5 6]); [0.5 0.6] ./ [5 6]], 'log of element 3');
expect_equal(holed, holed0, 'operands unchanged');

% An error in element 2 of 3 fails the call, reported once: later elements compute nothing.
broken = ok; e = broken(2); e.error = [0.3 0.4 0.5]; broken(2) = e;
expect_failure(@() libvemoexc('KRTdatum_array', 'log', ta, broken), 'KRTdatum_array_log', ...
               {'+VEMOEXC-E, lengths of output arrays passed incompatible for array operation', ...
                '+VEMOEXC-E, lengths of input arrays (w1) passed incompatible for array operation', ...
                '+VEMOEXC-E, length of signal and error arrays incompatible (KRFcheck_datum_array)'});
longer = ok; e = longer(2); e.signal = 1:3; e.error = ones(1, 3); longer(2) = e;
expect_failure(@() libvemoexc('KRTdatum_array', 'minus', ta, ok, longer), 'KRTdatum_array_minus', ...
               {'+VEMOEXC-E, length of signal and error arrays incompatible'});

out = evalc('libvemoexc(''KRTdatum_array'', ''display'', ok(1));');
expect_equal(out, sprintf(' KRTdatum_array\n- base = KRTbase\n- signal[2]\n- error[2]\n'), 'display of a datum array');
expect_equal(libvemoexc('KRTdatum_array', 'check', ok), int32(0), 'check of datum arrays');
expect_failure(@() libvemoexc('KRTdatum_array', 'check', broken), 'KRTdatum_array_check', ...
               {'+VEMOEXC-E, length of signal and error arrays incompatible (KRFcheck_datum_array)'});

% File write and read: one object per call in one group; a blank or non-text entry name uses the
% class's default group.
file = fullfile(tempdir(), sprintf('vx_datum_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
single_d = D(1.5, 0.5);
values = libvemoexc('KRTdatum_array', 'create', vx_datum_arrays({[1 2 3]}, {[0.1 0.2 0.3]}), ...
                    vx_datum_arrays({[1 2 3]}, {[0.1 0.2 0.3]}));
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
f0 = f;
expect_equal(libvemoexc('KRTdatum', 'write', single_d, f, 'single'), single_d, 'write returns the datum');
libvemoexc('KRTdatum_array', 'write', values, f, 'values');
libvemoexc('KRTdatum', 'write', D(2.5, 0.25), f, ' ');
libvemoexc('KRTdatum_array', 'write', vx_datum_arrays({7}, {0.7}), f, 7);
w = libvemoexc('KRTdatum_array', 'write', vx_datum_arrays({8}, {0.8}, false), f, 'not_valid');
expect_equal(w, KRTdatum_array(), 'an invalid datum array comes back as the default object');
expect_equal(libvemoexc('KRTdatum', 'write', three, f, 'first_only'), three, 'write of three returns all three');
expect_equal(f, f0, 'file object unchanged by writes');
expect_failure(@() libvemoexc('KRTdatum', 'write', none, f, 'x'), 'KRTdatum_write', {'+VEMOEXC-E, 0 size array (KRBwrite)'});
% The longest entry name the NeXus library holds is 63 characters; past it one refusal, no group.
libvemoexc('KRTdatum', 'write', single_d, f, repmat('q', 1, 63));
for n = [64 256]
  expect_failure(@() libvemoexc('KRTdatum', 'write', single_d, f, repmat('q', 1, n)), 'KRTdatum_write', ...
                 {sprintf('+VEMOEXC-E, entry name of %d characters, more than the 63 of a NeXus name (KRFfile_write_datum)', n)});
end
% So are the names a NeXus path takes as its own, trailing blanks aside: no group, not even one
% inside the datum 'single'.
slash = 'holds a ''/'', which parts the groups of a NeXus path';
path_names = {
  'single/y', slash
  '/abs  ',   slash
  'a/',       slash
  '.',        'is ''.'', which a NeXus path takes as the group it stands in'
  '..  ',     'is ''..'', which a NeXus path takes as the group above'
};
refusal = @(k, op) {sprintf('+VEMOEXC-E, entry name ''%s'' %s (KRFfile_%s_datum)', deblank(path_names{k, 1}), ...
                            path_names{k, 2}, op)};
for k = 1:rows(path_names)
  expect_failure(@() libvemoexc('KRTdatum', 'write', single_d, f, path_names{k, 1}), 'KRTdatum_write', refusal(k, 'write'));
end
f = libvemoexc('KRTfileio', 'close', f);

[st, listing] = system(sprintf('h5ls "%s"', file));
if st == 0
  names = sort(regexp(listing, '^\S+', 'match', 'lineanchors'));
  expect_equal(names, {'datum', 'datum_array', 'first_only', 'not_valid', repmat('q', 1, 63), 'single', 'values'}, ...
               'groups in the file');
  [st, listing] = system(sprintf('h5ls "%s/single"', file));
  expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), {'err', 'val'}, 'entries of the group single');
end
if system('which h5dump >/dev/null 2>&1') == 0
  [st, attrs] = system(sprintf('h5dump -a /datum/NX_class "%s"', file));
  expect_equal(isempty(strfind(attrs, '"NXKRTdatum"')), false, 'NeXus class of the default datum group');
  [st, attrs] = system(sprintf('h5dump -a /values/NX_class "%s"', file));
  expect_equal(isempty(strfind(attrs, '"NXKRTdatum_array"')), false, 'NeXus class of a datum array group');
end

f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
f0 = f;
r = libvemoexc('KRTdatum', 'read', t, f, 'single');
expect_equal([r.val r.err], [1.5 0.5], 'datum read back');
r = libvemoexc('KRTdatum', 'read', D([0 5 6], [0 0.5 0.6]), f, 'first_only');
expect_equal([r.val; r.err], [1 5 6; 0.1 0.5 0.6], 'read fills element 1 only');
expect_equal(libvemoexc('KRTdatum_array', 'read', ta, f, 'values'), values, 'datum array read back');
r = libvemoexc('KRTdatum', 'read', t, f, 5);
expect_equal([r.val r.err], [2.5 0.25], 'numeric entry name reads the group "datum"');
r = libvemoexc('KRTdatum_array', 'read', ta, f, '');
expect_equal({r.signal, r.error, r.base.valid}, {7, 0.7, true}, 'blank entry name reads the group "datum_array"');
expect_equal(libvemoexc('KRTdatum_array', 'read', ta, f, 'not_valid'), KRTdatum_array(), ...
             'an invalid stored datum array reads back as the default object');
expect_equal(f, f0, 'file object unchanged by reads');
[out, msg] = vx_console(@() libvemoexc('KRTdatum', 'read', t, f, 'absent'));
expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTdatum_read"', 'reading a missing entry');
expect_equal(strtok(out, sprintf('\n')), '+VEMOEXC-E, Error in KRBfileOpenGroup of absent class KRTdatum', ...
             'first message of a missing entry');
r = libvemoexc('KRTdatum', 'read', t, f, repmat('q', 1, 63));
expect_equal([r.val r.err], [1.5 0.5], 'datum read back under the longest name');
expect_failure(@() libvemoexc('KRTdatum', 'read', t, f, repmat('q', 1, 64)), 'KRTdatum_read', ...
               {'+VEMOEXC-E, entry name of 64 characters, more than the 63 of a NeXus name (KRFfile_read_datum)'});
for k = 1:rows(path_names)
  expect_failure(@() libvemoexc('KRTdatum', 'read', t, f, path_names{k, 1}), 'KRTdatum_read', refusal(k, 'read'));
end
expect_failure(@() libvemoexc('KRTdatum', 'read', none, f, 'single'), 'KRTdatum_read', {'+VEMOEXC-E, 0 size array (KRBread)'});
expect_failure(@() libvemoexc('KRTdatum', 'read', t, f), 'KRTdatum_read', ...
               {'+VEMOEXC-E, operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'});
f = libvemoexc('KRTfileio', 'close', f);

% A closed file, a default file object and a text where the file belongs are each refused once,
% before anything is read or written, and the library stays usable.
closed = {
  'KRTdatum',       'read',  f,           'its file is not open'
  'KRTdatum',       'write', f,           'its file is not open'
  'KRTdatum_array', 'read',  f,           'its file is not open'
  'KRTdatum_array', 'write', KRTfileio(), 'its file is not open'
  'KRTdatum',       'write', 'out.nxs',   'it is of class char'
};
for k = 1:rows(closed)
  [cls, op, file_arg, found] = closed{k, :};
  templ = feval(cls);
  [out, msg] = vx_console(@() libvemoexc(cls, op, templ, file_arg, 'single'));
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' cls '_' op '"'], [cls '_' op ' on a closed file']);
  expect_equal(out, sprintf(['+VEMOEXC-E, argument 2 (file) must hold an object of class KRTfileio holding an ' ...
                             'open file, %s (%s_%s)\n'], found, cls, op), [cls '_' op ' on a closed file: one message']);
end
r = libvemoexc('KRTdatum', 'plus', t, single_d, single_d);
expect_near([r.val r.err], [3, sqrt(0.5)], 'usable after failures');
delete(file);
disp('test_datum: all checks passed');
