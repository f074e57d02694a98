% Arithmetic of two-dimensional datasets (KRTdataset_2d) through MATLAB: every operation with a
% dataset, numbers on either side, vectors along x and y, plain arrays on either side, paired
% one-dimensional datasets along x and y and an array of one-dimensional datasets on either side;
% then worked examples, the pairing of object arrays and the refusals.
T = KRTdataset_2d();
T0 = T;
mk = @(x, y, s, e) libvemoexc('KRTdataset_2d', 'createxyze', T, x, y, s, e);
mk1 = @(s, e) libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 1:numel(s), s, e);
call = @(op, varargin) libvemoexc('KRTdataset_2d', op, T, varargin{:});
E = @(t) ['+VEMOEXC-E, ' t];

% The 2-D operand: histogram data along x (nx = 3), points along y (ny = 2), labelled axes, a title,
% an entry name and a distribution flag, so that a result labelled from any other operand shows.
X = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), 'energy transfer', 'meV');
Y = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), 'angle', 'deg');
S = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), 'counts', 'counts');
labelled = @(d, name, title) vx_with(d, 'base', vx_with(d.base, 'entry_name', name), 'title', title, ...
                                     'x_axis', X, 'y_axis', Y, 's_axis', S, 'x_distribution', true);
sA = [2 -1; 0 3; -4 0.5];       EA = [0.1 0.2; 0.3 0.4; 0.5 0.25];
sB = [3 -2; 1.5 2; 2 -0.5];     EB = [0.3 0.1; 0.2 0.2; 0.1 0.05];
sR = [1.5 -0.5; 2 3; 0.25 -1];  ER = [0.1 0.05; 0.2 0.3; 0.05 0.1];
vx = [2 -2 3];
vy = [-3 2];
P = [1.2 -0.7; 2 0.4; -1.5 3];
dX = [0.5 -2 4];  eX = [0.05 0.1 0.2];
dY = [-1.5 2];    eY = [0.15 0.3];
% Operands are made afresh for every call and compared afterwards with new ones, as a copy would
% share the data that a write in place changes.
mkA = @() labelled(mk(0:3, [10 20], sA, EA), 'sample', 'two rows');
mkB = @() labelled(mk(0:3, [10 20], sB, EB), 'other', 'other title');
mkX = @() mk1(dX, eX);
mkY = @() mk1(dY, eY);
mkR = @() libvemoexc('KRTdataset_2d', 'expand_arrayd1d', KRTdataset_1d(), mk(0:3, [1 2], sR, ER));  % row j as element j

% The formulas, on whole nx-by-ny arrays. Real logarithm and power: NaN where C's would give NaN.
full = @(v) v + zeros(3, 2);
ln = @(x) real(log(x)) + 0 ./ (x >= 0);
pw = @(a, b) arrayfun(@(p, q) real(p ^ q) + 0 / (p >= 0 || q == round(q)), a, b);
% {operation, value(a, b), error with both errors, error with b exact, error with a exact}; products
% and quotients with a zero operand take the product-rule form.
ops = {
  'plus',   @(a, b) a + b,  @(w, a, ea, b, eb) sqrt(ea .^ 2 + eb .^ 2), @(w, a, ea, b) ea, @(w, a, b, eb) eb
  'minus',  @(a, b) a - b,  @(w, a, ea, b, eb) sqrt(ea .^ 2 + eb .^ 2), @(w, a, ea, b) ea, @(w, a, b, eb) eb
  'times',  @(a, b) a .* b, @(w, a, ea, b, eb) merge(a ~= 0 & b ~= 0, w .* sqrt((ea ./ a) .^ 2 + (eb ./ b) .^ 2), ...
                                                     sqrt((b .* ea) .^ 2 + (a .* eb) .^ 2)), ...
                            @(w, a, ea, b) b .* ea, @(w, a, b, eb) a .* eb
  'divide', @(a, b) a ./ b, @(w, a, ea, b, eb) merge(a ~= 0 & b ~= 0, w .* sqrt((ea ./ a) .^ 2 + (eb ./ b) .^ 2), ...
                                                     sqrt((ea ./ b) .^ 2 + (a .* eb ./ b .^ 2) .^ 2)), ...
                            @(w, a, ea, b) ea ./ b, @(w, a, b, eb) w .* eb ./ b
  'power',  pw,             @(w, a, ea, b, eb) sqrt((b .* pw(a, b - 1) .* ea) .^ 2 + (w .* ln(a) .* eb) .^ 2), ...
                            @(w, a, ea, b) b .* pw(a, b - 1) .* ea, @(w, a, b, eb) w .* ln(a) .* eb
};
% {form, operation prefix, left, right, a, ea, b, eb}: ea or eb empty for an operand without errors.
forms = {
  'dataset',       '',                 mkA,      mkB,      sA,       EA, sB,        EB
  'number left',   '',                 @() 2,    mkA,      full(2),  [], sA,        EA
  'number right',  '',                 mkA,      @() -3,   sA,       EA, full(-3),  []
  'vector X',      'array_X_',         mkA,      @() vx,   sA,       EA, full(vx'), []
  'vector Y',      'array_Y_',         mkA,      @() vy,   sA,       EA, full(vy),  []
  'array left',    'array_',           @() P,    mkA,      P,        [], sA,        EA
  'array right',   'array_',           mkA,      @() P,    sA,       EA, P,         []
  'dataset_1d X',  'dataset_1d_X_',    mkA,      mkX,      sA,       EA, full(dX'), full(eX')
  'dataset_1d Y',  'dataset_1d_Y_',    mkA,      mkY,      sA,       EA, full(dY),  full(eY)
  'form A',        'arraydataset_1d_', mkA,      mkR,      sA,       EA, sR,        ER
  'form B',        'arraydataset_1d_', mkR,      mkA,      sR,       ER, sA,        EA
};
A0 = mkA();
changed = {};  % the calls that changed an argument, reported last so that every other check runs
labels = @(d) {d.title, d.x, d.y, d.x_axis, d.y_axis, d.s_axis, d.x_distribution, d.y_distribution, d.base.entry_name};
for k = 1:rows(ops)
  [op, value, both, b_exact, a_exact] = ops{k, :};
  for f = 1:rows(forms)
    [form, prefix, left, right, a, ea, b, eb] = forms{f, :};
    what = sprintf('%s%s, %s', prefix, op, form);
    l = left();
    r = right();
    [out, msg, res] = vx_console(@() libvemoexc('KRTdataset_2d', [prefix op], T, l, r));
    expect_equal({out, msg}, {'', ''}, [what ': no message']);
    expect_equal({class(res), size(res), res.base.valid}, {'KRTdataset_2d', [1 1], true}, [what ': one valid dataset']);
    w = value(a, b);
    if isempty(ea)
      e = a_exact(w, a, b, eb);
    elseif isempty(eb)
      e = b_exact(w, a, ea, b);
    else
      e = both(w, a, ea, b, eb);
    end
    expect_near([res.signal; res.error], [w; e], [what ': signal and error']);
    expect_equal(labels(res), labels(A0), [what ': labels of the 2-D operand']);
    if ~isequal({l, r}, {left(), right()})
      changed{end + 1} = what;
    end
  end
end
expect_equal(T, T0, 'template unchanged');

% Worked examples with one-point datasets: {operation, left, right, value, error}.
one = @(s, e) mk(1, 1, s, e);
worked = {
  'minus', one(2, 0.1), 5,            -3, 0.1
  'minus', 5,           one(2, 0.1),  3,  0.1
  'times', one(2, 0.1), -2,           -4, -0.2
  'times', -2,          one(2, 0.1),  -4, -0.2
  'times', one(2, 0.1), one(-3, 0.3), -6, -6 * sqrt(0.05^2 + 0.1^2)
  'power', 2,           one(3, 0.2),  8,  8 * log(2) * 0.2
  'power', one(2, 0.1), one(3, 0.2),  8,  sqrt((3 * 4 * 0.1)^2 + (8 * log(2) * 0.2)^2)
};
for k = 1:rows(worked)
  [op, l, r, v, e] = worked{k, :};
  res = call(op, l, r);
  expect_near([res.signal res.error], [v e], sprintf('worked example %d: %s', k, op));
end

% Object arrays pair one by one; a row or a column of numbers gives one number each, a matrix none.
three = call('expand_arrayd2d', mk(0:1, 1:3, [10 20 30], [1 2 3]));
res = call('plus', three, [1; 2; 3]);
expect_equal({size(res), [res.signal], [res.error]}, {[1 3], [11 22 33], [1 2 3]}, ...
             'a column of three pairs its elements in order');
expect_equal(call('plus', three, [1 2 3]), res, 'a row as a column');
expect_failure(@() call('plus', three, [1 3 5; 2 4 6]), 'KRTdataset_2d_plus', ...
               {E('argument 3 (right) must hold a row or a column, it is of size 2x3 (KRTdataset_2d_plus)')});
two = call('expand_arrayd2d', mk(0:1, 1:2, [10 20], [1 2]));
same_length = {E('binary_ops: arrays must be same length')};
expect_failure(@() call('plus', two, 5), 'KRTdataset_2d_plus', same_length);
expect_failure(@() call('minus', 5, two), 'KRTdataset_2d_minus', same_length);
expect_failure(@() call('times', two, three), 'KRTdataset_2d_times', same_length);

% Datasets that do not combine: exact x and y, y compared before x, one message for the failing pair.
p = mk(1:3, 1:2, ones(3, 2), ones(3, 2));
p_x = vx_with(p, 'x', [1 2 3 + 1e-12]);
p_xy = vx_with(p_x, 'y', [1 2 + 1e-12]);
expect_failure(@() call('plus', p, p_x), 'KRTdataset_2d_plus', {E('x array elements incompatible(setup_binary_op_dataset_2d)')});
expect_failure(@() call('divide', p, p_xy), 'KRTdataset_2d_divide', {E('y array elements incompatible(setup_binary_op_dataset_2d)')});
other = two;
e = other(1);
e.x_axis = X;
other(1) = e;
expect_failure(@() call('minus', two, other), 'KRTdataset_2d_minus', ...
               {E('x_axis incompatible for desired operation(setup_binary_common_dataset_2d)')});

% Vectors: row i of a 3-by-2 signal scaled by i, errors too; a column is a vector as a row is.
v = mk(1:3, 1:2, [1 2; 3 4; 5 6], [0.1 0.2; 0.3 0.4; 0.5 0.6]);
res = call('array_X_times', v, [1 2 3]);
expect_near([res.signal; res.error], [1 2; 6 8; 15 18; 0.1 0.2; 0.6 0.8; 1.5 1.8], 'array_X_times by [1 2 3]');
expect_equal(call('array_X_times', v, [1; 2; 3]), res, 'array_X_times by a column');
expect_failure(@() call('array_X_times', v, [1; 2]), 'KRTdataset_2d_array_X_times', ...
               {E('lengths of input arrays (w1,w2) passed incompatible for array operation')});
% A dataset without rows, made by setting its fields: along x no vector length is compared.
z = vx_with(v, 'y', zeros(1, 0), 'signal', zeros(3, 0), 'error', zeros(3, 0));
[out, msg, res] = vx_console(@() call('array_X_plus', z, [1 2 3 4 5]));
expect_equal({out, msg}, {repmat(sprintf('+VEMOEXC-I, sendToBinding: zero size field\n'), 1, 3), ''}, ...
             'array_X_plus of a dataset without rows: information only');
expect_equal({res.base.valid, isempty(res.signal), isempty(res.error), res.x}, {true, true, true, 1:3}, ...
             'array_X_plus of a dataset without rows: an empty valid result');

% Plain arrays: division on either side; a transposed array is refused.
four = mk(1:2, 1:3, 4 * ones(2, 3), 0.2 * ones(2, 3));
res = call('array_divide', four, 2 * ones(2, 3));
expect_near([res.signal; res.error], [2 * ones(2, 3); 0.1 * ones(2, 3)], 'dataset (4, .2) divided by 2');
res = call('array_divide', 2 * ones(2, 3), four);
expect_near([res.signal; res.error], [0.5 * ones(2, 3); 0.025 * ones(2, 3)], '2 divided by the dataset (4, .2)');
expect_failure(@() call('array_divide', four, 2 * ones(3, 2)), 'KRTdataset_2d_array_divide', ...
               {E('lengths of input arrays passed incompatible for array operation')});

% Paired one-dimensional datasets: s - d(i) at every y index; lengths checked, once per row along x.
res = call('dataset_1d_X_minus', v, mk1([1 1 2], [0.3 0.4 1.2]));
expect_near([res.signal; res.error], [0 1; 2 3; 3 4; sqrt([0.1 0.2; 0.3 0.4; 0.5 0.6] .^ 2 + [0.09; 0.16; 1.44])], ...
            'dataset_1d_X_minus');
expect_failure(@() call('dataset_1d_X_plus', v, mk1([1 2], [1 1])), 'KRTdataset_2d_dataset_1d_X_plus', ...
               repmat({E('lengths of input arrays (w1,w2) passed incompatible for array operation')}, 1, 2));
expect_failure(@() call('dataset_1d_Y_plus', v, mk1([1 2 3], [1 1 1])), 'KRTdataset_2d_dataset_1d_Y_plus', ...
               {E('lengths of input arrays  passed incompatible for array operation')});
rows_1d = libvemoexc('KRTdataset_2d', 'expand_arrayd1d', KRTdataset_1d(), v);
expect_failure(@() call('dataset_1d_X_plus', three, rows_1d), 'KRTdataset_2d_dataset_1d_X_plus', same_length);

% An array of one-dimensional datasets: one per y value, a valid dataset, a 1-D array on one side.
by_y = {E('length ofdataset_1d array must be size of dataset_2d+y')};  % the console shows "%" as "+"
expect_failure(@() call('arraydataset_1d_minus', mkA(), mkX()), 'KRTdataset_2d_arraydataset_1d_minus', by_y);
expect_failure(@() call('arraydataset_1d_minus', rows_1d, three(1)), 'KRTdataset_2d_arraydataset_1d_minus', by_y);
short = mkR();
e = short(2);
e.signal = [1 2];
e.error = [1 1];
short(2) = e;
expect_failure(@() call('arraydataset_1d_times', A0, short), 'KRTdataset_2d_arraydataset_1d_times', ...
               {E('lengths of input arrays (w1,w2) passed incompatible for array operation')});
expect_equal(A0, mkA(), 'dataset unchanged after a failed row');
not_valid = vx_with(A0, 'base', vx_with(A0.base, 'valid', false));
expect_failure(@() call('arraydataset_1d_plus', not_valid, mkR()), 'KRTdataset_2d_arraydataset_1d_plus', ...
               {E('Set can only be called on an initialised object (KRFset_dataset_2d)')});
expect_failure(@() call('arraydataset_1d_plus', A0, mkB()), 'KRTdataset_2d_arraydataset_1d_plus', ...
               {E('neither argument 2 nor argument 3 is of class KRTdataset_1d (KRTdataset_2d_arraydataset_1d_plus)')});

expect_equal(T, T0, 'template unchanged');
expect_equal(changed, {}, 'arguments unchanged by every call of the table');
disp('test_dataset_2d_arith: all checks passed');
