% Arithmetic of run files (KRTrunfile) from Octave: numbers on either side; two run files paired
% part by part, each result with the header of the operand whose structure it took, one of them the
% detectors and monitors of a synthetic run (vx_synthetic_raw: VX_SYNTHETIC_RAW, or the program next
% to the MEX file's folder); the refused pairings; how the gateways pair arrays and what they refuse;
% and the elementary functions and x-derivatives of every dataset of both parts. The other run files
% are made here from their parts.
E = @(t) ['+VEMOEXC-E, ' t];
F = @(t) ['+VEMOEXC-F, ' t];
R = KRTrunfile();
R0 = R;
op = @(name, varargin) libvemoexc('KRTrunfile', name, R, varargin{:});

% A dataset of the signal and errors (nx by ny) over x (points or boundaries) and y.
function d = dataset_of(x, y, s, e)
  d = libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), x, y, s, e);
end
% An array of the objects (Octave joins no class objects with brackets).
function a = array_of(varargin)
  a = extend(varargin{1}, numel(varargin));
  for k = 1:numel(varargin)
    a(k) = varargin{k};
  end
end
% A data object of the datasets, valid; with none it is the default, not valid, as a part not held.
function d = data_of(datasets)
  d = KRTdata();
  if ~isempty(datasets)
    d.datasets = datasets;
    d.base.valid = true;
  end
end
% A valid run file of the title and run number holding the parts given ([] for a part not held).
function r = run_of(title, number, det, mon)
  r = vx_with(KRTrunfile(), 'title', title, 'run_number', int32(number), 'det_data', data_of(det), ...
              'mon_data', data_of(mon));
  r.base.valid = true;
end
% {signal, error} of every dataset of a data object, one row each.
function v = values_of(data)
  v = cell(0, 2);
  for k = 1:numel(data.datasets)
    d = data.datasets(k);
    v(end + 1, :) = {d.signal, d.error};
  end
end
% The parts of a result against rows {signal, error} of each part's datasets ({} for a part not held).
function expect_parts(r, det, mon, what)
  expect_equal({r.base.valid, r.det_data.base.valid, r.mon_data.base.valid}, {true, ~isempty(det), ~isempty(mon)}, ...
               [what ': valid, with the parts expected']);
  parts = {r.det_data, det, 'det_data'; r.mon_data, mon, 'mon_data'};
  for p = 1:rows(parts)
    [data, want, name] = parts{p, :};
    got = values_of(data);
    expect_equal(rows(got), rows(want), sprintf('%s: datasets of %s', what, name));
    for k = 1:rows(want)
      expect_near(got{k, 1}, want{k, 1}, sprintf('%s: signal of %s dataset %d', what, name, k));
      expect_near(got{k, 2}, want{k, 2}, sprintf('%s: errors of %s dataset %d', what, name, k));
    end
  end
end
% The call fails with exactly these error and fatal lines, whatever information it prints.
function expect_refused(f, operation, errors)
  [out, msg] = vx_console(f);
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' operation '"'], ['error of ' operation]);
  expect_equal(vx_error_lines(out), errors, ['errors of ' operation]);
end

% Datasets over three x points: two rows; a single row (one y value); and for the forms with
% numbers, values 3 and 4 with errors 0.5 in detectors of two rows and monitors of one.
x = [0 0.5 1];
rows2 = dataset_of(x, [1 2], [1 2; 3 4; 5 6], [0.1 0.2; 0.3 0.4; 0.5 0.6]);
single = dataset_of(x, 5, [10; 20; 30], [0.2; 0.4; 0.8]);
flat = @(v) {dataset_of(x, [1 2], v * ones(3, 2), 0.5 * ones(3, 2)), dataset_of(x, 1, v * ones(3, 1), 0.5 * ones(3, 1))};
parts3 = flat(3);
parts4 = flat(4);
run3 = run_of('three', 3, parts3{:});
run4 = run_of('four', 4, parts4{:});

% ---------------------------------------------------------------------------------------------
% A number on either side: every value of both parts, the run file's header

% {operation, number, number first, value of the run file, result, its error}.
numbers = {
  'minus',  10, true,  4, 6,    0.5
  'minus',  10, false, 4, -6,   0.5
  'divide', 2,  true,  4, 0.5,  0.0625
  'divide', 2,  false, 4, 2,    0.25
  'power',  2,  true,  3, 8,    4 * log(2)
  'power',  2,  false, 3, 9,    3
  'plus',   10, true,  4, 14,   0.5
  'times',  2,  false, 4, 8,    1
};
for k = 1:rows(numbers)
  [name, number, number_first, value, want, err] = numbers{k, :};
  run = {run3, run4}{value - 2};
  if number_first
    args = {number, run};
    what = sprintf('%g %s run', number, name);
  else
    args = {run, number};
    what = sprintf('run %s %g', name, number);
  end
  res = expect_success(@() op(name, args{:}), what);
  full = @(d) {want * ones(size(d.signal)), err * ones(size(d.signal))};
  expect_parts(res, full(run.det_data.datasets), full(run.mon_data.datasets), what);
  expect_equal({res.title, res.run_number}, {run.title, run.run_number}, [what ': the run file''s header']);
end

% ---------------------------------------------------------------------------------------------
% Two run files

% Both hold both parts of one shape each: each part the sum, the first's header.
res = expect_success(@() op('plus', run3, run4), 'run + run');
both = @(d) {7 * ones(size(d.signal)), sqrt(0.5) * ones(size(d.signal))};
expect_parts(res, both(run3.det_data.datasets), both(run3.mon_data.datasets), 'run + run');
expect_equal({res.title, res.run_number}, {'three', int32(3)}, 'run + run: the first''s title and run number');

% The detectors and monitors of a synthetic run of 3 monitors and 40 detectors; a first run file of
% detector data alone, one spectrum over the same x: its row taken from every spectrum of both parts,
% each result with the second's structure (y, labels, workspaces, bridge) and the second's header.
program = vx_synthetic_program();
folder = tempname();
mkdir(folder);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(folder, 's'));
raw_file = fullfile(folder, 'RUN00007.RAW');
[st, text] = system(sprintf('"%s" "%s" --monitors 3 --detectors 40 --channels 20', program, raw_file));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
ds = vx_source_of([{raw_file, 'rawfile'}; vx_chopper_instrument(folder, 10, 100)]);
off = libvemoexc('KRToptions', 'create', KRToptions(), KRToptions());
A = KRTaxis();
whole = expect_success(@() libvemoexc('KRTrunfile', 'populate_dso', R, R, ds, 1, [0 0], int32([1 2 1]), A, [], A, [], ...
                                      [], [], off, int32([0 0])), 'populate_dso');
whole.title = 'synthetic';
wd = whole.det_data.datasets;
wm = whole.mon_data.datasets;
expect_equal({size(wd.signal), size(wm.signal), wd.x, whole.run_number}, {[20 40], [20 3], wm.x, int32(7)}, ...
             'the synthetic run: 40 detectors, 3 monitors, one x');
row = vx_with(wd, 'y', 9, 'signal', wd.signal(:, 1) + 1, 'error', wd.error(:, 1) + 0.5, 'title', 'one spectrum');
row.base.entry_name = 'one spectrum';
one_row = run_of('one row', 1, row, []);
res = expect_success(@() op('minus', one_row, whole), 'one row - run');
minus_rows = @(d) {row.signal - d.signal, sqrt(row.error .^ 2 + d.error .^ 2)};
expect_parts(res, minus_rows(wd), minus_rows(wm), 'one row - run');
labels = @(d) {d.title, d.x, d.y, d.x_axis, d.y_axis, d.s_axis, d.x_distribution, d.y_distribution, d.base.entry_name};
expect_equal({labels(res.det_data.datasets), labels(res.mon_data.datasets)}, {labels(wd), labels(wm)}, ...
             'one row - run: y and labels of the run''s datasets');
structure = @(r) {r.det_data.workspace, r.det_data.bridge, r.mon_data.workspace, r.mon_data.bridge};
expect_equal(structure(res), structure(whole), 'one row - run: the run''s workspaces and bridges');
expect_equal({res.title, res.run_number, res.inst}, {'synthetic', int32(7), whole.inst}, 'one row - run: the run''s header');

% One part each, of the other kind: combined once, the result into the part of the operand whose
% structure it took, with that operand's header. A single row against two rows gives the second's.
% {first's detectors, first's monitors, second's detectors, second's monitors, part of the result,
% header}.
crosses = {
  rows2,  [],     [],     rows2,  'det_data', 'first'
  single, [],     [],     rows2,  'mon_data', 'second'
  [],     rows2,  rows2,  [],     'mon_data', 'first'
  [],     single, rows2,  [],     'det_data', 'second'
};
for k = 1:rows(crosses)
  [d1, m1, d2, m2, into, header] = crosses{k, :};
  first = run_of('first', 1, d1, m1);
  second = run_of('second', 2, d2, m2);
  a = {d1, m1}{isempty(d1) + 1};
  b = {d2, m2}{isempty(d2) + 1};
  what = sprintf('cross %d', k);
  res = expect_success(@() op('plus', first, second), what);
  parts = {{}, {}};
  parts{1 + strcmp(into, 'mon_data')} = {a.signal + b.signal, sqrt(a.error .^ 2 + b.error .^ 2)};
  expect_parts(res, parts{:}, what);
  expect_equal({res.title, res.run_number}, {header, int32(1 + strcmp(header, 'second'))}, [what ': the header']);
end

% Refused pairings and operands, each with its messages, then the library's error: parts that took
% their structures from different operands; dataset counts that pair in no way (2 with 3), in the
% cross combination or in one of the combinations of a case, which makes the whole result invalid
% even when the other part was made; operands not valid or holding no part, each said once.
% {first, second, error lines}.
two = array_of(rows2, rows2);
three = array_of(rows2, rows2, rows2);
not_valid = vx_with(run3, 'base', vx_with(run3.base, 'valid', false));
neither = run_of('neither', 9, [], []);
made_nothing = F('runfile operation is invalid(KRFoperation_runfile)');
invalid = F('Fatal error, invalid runfile object supplied(KRFoperation_runfile)');
second_neither = F('Fatal error, invalid runfile object supplied- incorrect det_data/mon_data(KRFoperation_runfile)');
first_neither = F('Fatal error, invalid runfile object supplied - incorrect det_data/mon_data(KRFoperation_runfile)');
refusals = {
  run_of('', 1, rows2, single), run_of('', 2, rows2, rows2), ...
      {F('Cannot determine instrument information for resultant runfile(KRFoperation_runfile)')}
  run_of('', 1, two, []),       run_of('', 2, [], three),    {made_nothing}
  run_of('', 1, two, rows2),    run_of('', 2, three, rows2), {made_nothing}
  run_of('', 1, two, single),   run_of('', 2, three, rows2), {made_nothing}
  run_of('', 1, two, []),       run_of('', 2, three, []),    {made_nothing}
  not_valid,                    not_valid,                   {invalid}
  run3,                         neither,                     {second_neither}
  neither,                      run3,                        {first_neither}
  neither,                      neither,                     {second_neither, first_neither}
  run3,                         struct('title', 'a struct'), {E(['argument 3 (right) must hold objects of class KRTrunfile or real numbers, ' ...
                                                                'it is of class struct (KRTrunfile_plus)'])}
};
for k = 1:rows(refusals)
  [first, second, errors] = refusals{k, :};
  expect_refused(@() op('plus', first, second), 'KRTrunfile_plus', errors);
end

% A number or a function of a run file holding neither part: valid, the header alone.
for c = {{'times', neither, 2}, {'minus', 10, neither}, {'log', neither}, {'deriv2x', neither}}
  what = sprintf('%s of a run file holding neither part', c{1}{1});
  res = expect_success(@() op(c{1}{:}), what);
  expect_parts(res, {}, {}, what);
  expect_equal({res.title, res.run_number}, {'neither', int32(9)}, [what ': the header']);
end

% ---------------------------------------------------------------------------------------------
% The gateways: one number per run file, arrays of equal length

plain = run_of('plain', 1, rows2, []);
plain3 = array_of(plain, plain, plain);
plus_n = @(n) {rows2.signal + n, rows2.error};
res = expect_success(@() op('plus', 10, plain), 'a number with one run file');
expect_parts(res, plus_n(10), {}, 'a number with one run file');
res = expect_success(@() op('plus', plain3, [1; 2; 3]), 'three run files + a column of three');
expect_equal({class(res), size(res)}, {'KRTrunfile', [1 3]}, 'three run files + a column of three: three results');
for k = 1:3
  expect_parts(res(k), plus_n(k), {}, sprintf('three run files + a column of three: result %d', k));
end
% The results take the template's class, whatever the length of its name; only output 1 is written.
long_name = 'VxRunfileOfAClassNameLongerThanThirty';
vx_write_lines(fullfile(folder, [long_name '.m']), {
  ['classdef ' long_name ' < KRTrunfile']
  '  methods'
  '    function r = extend(obj, n)'
  ['      r = ' long_name '();']
  '      if n == 1, return; end'
  '      r = r(1, []);'
  ['      for i = 1:n, r(1, i) = ' long_name '(); end']
  '    end'
  '  end'
  'end'});
addpath(folder);
unpath = onCleanup(@() rmpath(folder));
long_template = feval(long_name);
for c = {{'times', plain, 2}, {'plus', plain3, plain3}, {'deriv1x', plain}}
  res = expect_success(@() libvemoexc('KRTrunfile', c{1}{1}, long_template, c{1}{2:end}), [c{1}{1} ' with a long class name']);
  expect_equal({class(res), numel(res)}, {long_name, numel(c{1}{2})}, [c{1}{1} ': results of the template''s class']);
end
try
  [one_output, second_output] = op('plus', plain, 1);
  error('two outputs: the second was written');
catch err
  expect_equal(err.message, 'element number 2 undefined in return list', 'two outputs: only the first written');
end

none = extend(R, 0);
for c = {{'plus', [], []}, {'plus', none, none}, {'minus', [], none}, {'times', none, []}, {'log', none}}
  what = sprintf('%s of %d empty operands', c{1}{1}, numel(c{1}) - 1);
  [out, msg, res] = vx_console(@() op(c{1}{:}));
  expect_equal({out, msg, class(res), size(res)}, {'', '', 'KRTrunfile', [1 0]}, [what ': no message, no run file']);
end

same_length = E('binary_ops: arrays must be same length');
refused_as = @(what, found, op) E(sprintf(['argument %s must hold objects of class KRTrunfile or real numbers, ' ...
                                           '%s (KRTrunfile_%s)'], what, found, op));
object_expected = @(what, cls, op) refused_as(what, ['it is of class ' cls], op);
% {operation, arguments after the template, error lines}: counts that differ, too few arguments,
% operands that are no run files, and numbers the reader refuses.
refused_calls = {
  'plus',  {plain3, array_of(plain, plain)}, {same_length}
  'plus',  {5, plain3},                      {same_length}
  'minus', {plain3, 5},                      {same_length}
  'plus',  {[], array_of(plain, plain)},     {same_length}
  'plus',  {[10; 20], plain3},               {same_length}
  'plus',  {array_of(plain, plain), none},   {same_length}
  'plus',  {plain},                          {E('operation plus needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)')}
  'log',   {},                               {E('operation log needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)')}
  'plus',  {1, 2},                           {E('argument 3 (right) must hold objects of class KRTrunfile, it is of class double (KRTrunfile_plus)')}
  'plus',  {'a', plain},                     {object_expected('2 (left)', 'char', 'plus')}
  'times', {plain, true},                    {object_expected('3 (right)', 'logical', 'times')}
  'plus',  {{plain}, plain},                 {object_expected('2 (left)', 'cell', 'plus')}
  'plus',  {struct('title', 'a'), plain},    {object_expected('2 (left)', 'struct', 'plus')}
  'log',   {5},                              {E('argument 2 (objects) must hold objects of class KRTrunfile, it is of class double (KRTrunfile_log)')}
  'log',   {rows2},                          {E('argument 2 (objects) must hold objects of class KRTrunfile, it is of class KRTdataset_2d (KRTrunfile_log)')}
  'plus',  {sparse(2), plain},               {refused_as('2 (left)', 'it is sparse', 'plus')}
  'plus',  {plain, complex(2, 1)},           {refused_as('3 (right)', 'it is complex', 'plus')}
  'plus',  {ones(1, 1, 2), plain},           {E('argument 2 (left) must hold a row or a column, it is of size 1x1x2 (KRTrunfile_plus)')}
  'plus',  {plain3, [1 3 5; 2 4 6]},         {E('argument 3 (right) must hold a row or a column, it is of size 2x3 (KRTrunfile_plus)')}
  'plus',  {zeros(0, 3), plain3},            {same_length}
};
for k = 1:rows(refused_calls)
  [name, args, errors] = refused_calls{k, :};
  expect_refused(@() op(name, args{:}), ['KRTrunfile_' name], errors);
end
expect_refused(@() libvemoexc('KRTrunfile', 'plus', 5, plain, plain), 'KRTrunfile_plus', ...
               {E('argument 1 (template) must hold an object of class KRTrunfile, it is of class double (KRTrunfile_plus)')});

% Signal and errors of unequal shape: the kernels' refusals.
uneven = run_of('uneven', 1, vx_with(rows2, 'error', [0.1; 0.2; 0.3]), []);
unequal = {E('lengths of output arrays passed incompatible for array operation'), ...
           E('lengths of input arrays (w1) passed incompatible for array operation')};
uneven_calls = {
  'log',   {uneven},        unequal
  'times', {uneven, 2},     unequal
  'plus',  {plain, uneven}, {E('lengths of input arrays (w2) incompatible for array operation')}
};
for k = 1:rows(uneven_calls)
  [name, args, errors] = uneven_calls{k, :};
  expect_refused(@() op(name, args{:}), ['KRTrunfile_' name], errors);
end

% An error in one pair does not stop the next, which reports its own; no result reaches Octave.
expect_refused(@() op('plus', array_of(plain, not_valid, plain), array_of(plain, plain, neither)), 'KRTrunfile_plus', ...
               {invalid, second_neither});
expect_refused(@() op('log', array_of(plain, not_valid, not_valid)), 'KRTrunfile_log', {invalid, invalid});

% ---------------------------------------------------------------------------------------------
% Functions and x-derivatives of every dataset of both parts of each run file of an array

h = x(2) - x(1);
inner = @(v) [zeros(1, columns(v)); v; zeros(1, columns(v))];
% {function, value(s), error(s, e)}; errors keep the sign of their formula.
functions = {
  'log',     @log,   @(s, e) e ./ s
  'log10',   @log10, @(s, e) e ./ (s * log(10))
  'exp',     @exp,   @(s, e) exp(s) .* e
  'sin',     @sin,   @(s, e) cos(s) .* e
  'cos',     @cos,   @(s, e) sin(s) .* e
  'tan',     @tan,   @(s, e) e ./ cos(s) .^ 2
  'sinh',    @sinh,  @(s, e) cosh(s) .* e
  'cosh',    @cosh,  @(s, e) sinh(s) .* e
  'tanh',    @tanh,  @(s, e) e ./ cosh(s) .^ 2
  'deriv1x', @(s) inner((s(3:end, :) - s(1:end - 2, :)) / (2 * h)), ...
             @(s, e) inner(sqrt(e(3:end, :) .^ 2 + e(1:end - 2, :) .^ 2) / (2 * h))
  'deriv2x', @(s) inner((s(3:end, :) - 2 * s(2:end - 1, :) + s(1:end - 2, :)) / h ^ 2), ...
             @(s, e) inner(sqrt(e(3:end, :) .^ 2 + 4 * e(2:end - 1, :) .^ 2 + e(1:end - 2, :) .^ 2) / h ^ 2)
};
% Values from 0.5 to 4.3, some beyond pi where the sine is negative; each dataset its own.
base = [0.5 1.1; 0.9 3.5; 4 2.5];
err = [0.1 0.2; 0.05 0.1; 0.3 0.15];
of = @(k) dataset_of(x, [1 2], base + 0.1 * k, err + 0.01 * k);
runs = array_of(run_of('f1', 11, array_of(of(0), of(1)), of(2)), run_of('f2', 12, of(3), of(0)));
for k = 1:rows(functions)
  [name, value, error_of] = functions{k, :};
  res = expect_success(@() op(name, runs), name);
  expect_equal(size(res), [1 2], [name ': one result per run file']);
  for i = 1:2
    r = runs(i);
    want = {};
    for data = {r.det_data, r.mon_data}
      v = values_of(data{1});
      want{end + 1} = [cellfun(value, v(:, 1), 'UniformOutput', false), cellfun(error_of, v(:, 1), v(:, 2), 'UniformOutput', false)];
    end
    what = sprintf('%s of run file %d', name, i);
    ri = res(i);
    expect_parts(ri, want{:}, what);
    expect_equal({ri.title, ri.run_number}, {r.title, r.run_number}, [what ': its header']);
  end
end
expect_equal(any(sin(base(:)) < 0), true, 'the values give cos negative errors, which the table shows kept');

% The derivatives' examples, in both parts: point data and histogram data (at the bin centres).
% {x, signal, first derivative, second derivative}.
examples = {
  0:3,       [0; 1; 4; 9], [0; 2; 4; 0], [0; 2; 2; 0]
  [0 2 4 6], [1; 3; 5],    [0; 1; 0],    [0; 0; 0]
};
for k = 1:rows(examples)
  [ex, s, d1, d2] = examples{k, :};
  d = dataset_of(ex, 1, s, ones(size(s)));
  run = run_of('derivatives', 1, d, d);
  for c = {{'deriv1x', d1}, {'deriv2x', d2}}
    res = expect_success(@() op(c{1}{1}, run), sprintf('%s of example %d', c{1}{1}, k));
    expect_equal({res.det_data.datasets.signal, res.mon_data.datasets.signal}, {c{1}{2}, c{1}{2}}, ...
                 sprintf('%s of example %d in both parts', c{1}{1}, k));
  end
end
% Decreasing x: the kernel's refusal, once.
down = run_of('down', 1, dataset_of([3 2 1 0], 1, [1; 2; 3], [1; 1; 1]), rows2);
for c = {{'deriv1x', 'KRFderiv_1_1d'}, {'deriv2x', 'KRFderiv_2_1d'}}
  expect_failure(@() op(c{1}{1}, down), ['KRTrunfile_' c{1}{1}], {E(['x array not monotonically increasing(' c{1}{2} ')'])});
end

% The log of a run file of monitor data alone: valid, its detector part not.
monitors = run_of('monitors', 5, [], rows2);
res = expect_success(@() op('log', monitors), 'log of monitor data alone');
expect_parts(res, {}, {log(rows2.signal), rows2.error ./ rows2.signal}, 'log of monitor data alone');
expect_equal({res.title, res.run_number}, {'monitors', int32(5)}, 'log of monitor data alone: the header');

expect_equal(R, R0, 'template unchanged');
disp('test_runfile_arith: all checks passed');
