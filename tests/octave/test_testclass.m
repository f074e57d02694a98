% The binding's self-test class (KRTtestclass) through MATLAB: testfunc and testqev with their
% argument-count lines, the sum of two objects and a vector, and a full object through create,
% check, display and a NeXus file, with the refusals of bad arguments.
T = KRTtestclass();
tc = @(op, varargin) libvemoexc('KRTtestclass', op, varargin{:});
line3 = 'KRTtestclass->testfunc() called with nrhs =  3';

% testfunc: no spike is removed without a bound or factor, so {y, e} comes back.
y = [1 5 2 8 3];
e = [0.1 0.2 0.3 0.4 0.5];
[out, msg, r] = vx_console(@() tc('testfunc', 1:5, y, e));
expect_equal({out, msg, r}, {sprintf('%s\n', line3), '', {y, e}}, 'testfunc of three 1-by-5 rows');
[out, ~, r] = vx_console(@() tc('testfunc', [], [], []));
zero = '+VEMOEXC-I, sendToBinding: zero size field';
expect_equal({out, r}, {sprintf('%s\n', line3, zero, zero), {[], []}}, 'testfunc of empty rows: empty cells');
as_long = @(n) sprintf(' must hold a real array as long as argument 1, it holds %d (KRTtestclass_testfunc)', n);
expect_failure(@() tc('testfunc', 1:5, y(1:4), e), 'KRTtestclass_testfunc', ...
               {line3, ['+VEMOEXC-E, argument 2 (y)' as_long(4)]});
expect_failure(@() tc('testfunc', 1:5, y, [e 1]), 'KRTtestclass_testfunc', ...
               {line3, ['+VEMOEXC-E, argument 3 (e)' as_long(6)]});
expect_failure(@() tc('testfunc', int32(1:5), y, {e}), 'KRTtestclass_testfunc', ...
               {line3, '+VEMOEXC-E, argument 1 (x) must hold a real array, it is of class int32 (KRTtestclass_testfunc)'});
expect_failure(@() tc('testfunc', 1:5, y, {e}), 'KRTtestclass_testfunc', ...
               {line3, ['+VEMOEXC-E, argument 3 (e) must hold a real array as long as argument 1, it is of class cell ' ...
                        '(KRTtestclass_testfunc)']});
expect_failure(@() tc('testfunc', 1:5, y), 'KRTtestclass_testfunc', ...
               {'KRTtestclass->testfunc() called with nrhs =  2', ...
                '+VEMOEXC-E, operation testfunc needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'});

% A full object: every field set, the spectra and the datasets made by their own classes.
s = vx_with(KRTspectra(), 'spec_lookup', int32([0 1 2]), 'spec_no', int32([2 3]), 'ndet', int32([1 2]), ...
            'det_index', int32([1 2]), 'det_no', int32([1 2 3]));
s = libvemoexc('KRTspectra', 'create', s);
mk = @(sig) libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), 0:2, 5, sig', [0.3; 0.4]);
full = @(k, label, texts, d2d) vx_with(T, 'val', 1.5 * k, 'nx', int32(3 * k), 'val_static', [1 2 3] * k, ...
                                       'int_static', int32([1 2 3 4] * k), 'val_array', [1 2 3] * k, ...
                                       'int_arr', int32(reshape(1:6, 3, 2) * k), 'spectra', s, 'xhist', false, ...
                                       'label', label, 'cell_string', texts, 'd2d', d2d);
da = extend(KRTdataset_2d(), 2);
db = da;
for k = 1:2
  da(k) = mk([1 2] + 2 * (k - 1));
  db(k) = mk(2 * ([1 2] + 2 * (k - 1)));
end
a = full(1, 'left', ['first '; 'second'], da);
b = full(2, 'right', ['x'; 'y'; 'z'], db);

% MATLAB -> library -> MATLAB: create gives the object back, now valid.
c = tc('create', T, a);
expect_equal(c, vx_with(a, 'base', vx_with(a.base, 'valid', true)), 'create of a full object');
expect_equal(tc('check', c), int32(0), 'a full object passes the check');
expect_failure(@() tc('create', T, vx_with(a, 'val_array', [1 2])), 'KRTtestclass_create', ...
               {'+VEMOEXC-E, sizes of value and int arrays do not match(KRFcheck_testclass)'});
out = evalc('tc(''display'', c);');
expect_equal(strsplit(out, "\n")(1:3), {' KRTtestclass', '- base = KRTbase', '- val =  1.50'}, 'display');

% plus: the sums, the labels joined, a's texts first, the datasets added pairwise.
p = tc('plus', T, c, b, [10 20 30]);
expect_equal({p.val, p.nx, p.val_static, p.int_static, p.val_array, p.int_arr}, ...
             {4.5, int32(9), [3 6 9], int32([3 6 9 12]), [13 26 39], int32(reshape(1:6, 3, 2) * 3)}, 'plus: numbers');
expect_equal({p.label, p.cell_string, p.xhist, p.base.valid, p.base.entry_name}, ...
             {'left right', ['first '; 'second'; 'x     '; 'y     '; 'z     '], true, true, 'unknown'}, 'plus: texts');
expect_equal({p.spectra, size(p.d2d), p.d2d(2).signal'}, {s, [1 2], [9 12]}, 'plus: spectra and datasets');
expect_failure(@() tc('plus', T, c, b, [10 20]), 'KRTtestclass_plus', ...
               {'+VEMOEXC-E, array not commensurate with val_array (KRFplus_testclass)'});
expect_failure(@() tc('plus', T, c, vx_with(b, 'val_array', [1 2]), [10 20 30]), 'KRTtestclass_plus', ...
               {'+VEMOEXC-E, val_array elements not commensurate in operation (KRFplus_testclass)'});
expect_failure(@() tc('plus', T, c, b, int32([10 20 30])), 'KRTtestclass_plus', ...
               {'+VEMOEXC-E, argument 4 (vector) must hold a real array, it is of class int32 (KRTtestclass_plus)'});

% testqev: the count line, the display, and the object back; one that is not valid comes back default.
[out, msg, q] = vx_console(@() tc('testqev', c));
expect_equal({msg, q}, {'', c}, 'testqev returns its object');
expect_equal(strsplit(out, "\n")(1:2), {'KRTtestclass->testqev() called with nrhs =  1', ' KRTtestclass'}, ...
             'testqev prints its count and the object');
[out, ~, q] = vx_console(@() tc('testqev', a, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
expect_equal({strsplit(out, "\n")(1), q}, {{'KRTtestclass->testqev() called with nrhs = 12'}, T}, ...
             'testqev of an object that is not valid, twelve arguments');
% Too few arguments: the count line, then the count's refusal, before any argument is read.
expect_failure(@() tc('testqev'), 'KRTtestclass_testqev', ...
               {'KRTtestclass->testqev() called with nrhs =  0', ...
                '+VEMOEXC-E, operation testqev needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'});

% Through a NeXus file: write, close, read back equal.
file = fullfile(tempdir(), sprintf('vx_testclass_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
expect_equal(tc('write', c, f, 'self'), c, 'write returns its objects');
f = libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls -r "%s"', file));
if st == 0
  groups = sort(regexp(listing, '^/self/[^/\s]+(?=\s+Group)', 'match', 'lineanchors'));
  expect_equal(groups, {'/self/base', '/self/d2d_00001', '/self/d2d_00002', '/self/spectra'}, 'groups in the file');
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
expect_equal(tc('read', T, f, 'self'), c, 'a full object read back');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);

disp('test_testclass: all checks passed');
