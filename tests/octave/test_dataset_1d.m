% One-dimensional datasets (KRTdataset_1d) through MATLAB: createxye and create, rebunch, integrate,
% rebin, regroup, derivatives, shift, unspike, arithmetic with datasets, numbers and plain vectors,
% labels, display and check, file write and read, and the refusals of bad arguments.
T = KRTdataset_1d();
T0 = T;
mk = @(x, s, e) libvemoexc('KRTdataset_1d', 'createxye', T, x, s, e);
P = @(s, e) mk(1:numel(s), s, e);  % point data on x = 1, 2, ...
X = libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$t');
S = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), 'Counts', 'counts');

% createxye: a valid dataset of blank axes with the code "$", title "title", whatever the template held.
tpl = T;
tpl.base.entry_name = 'other';
tpl.title = 'old';
tpl.x_distribution = true;
[out, msg, d] = vx_console(@() libvemoexc('KRTdataset_1d', 'createxye', tpl, 0:5, 1:5, 0.1 * ones(1, 5)));
expect_equal({out, msg, class(d)}, {'', '', 'KRTdataset_1d'}, 'createxye: no message');
expect_equal({d.base.valid, d.base.entry_name, d.title, d.x_distribution}, {true, 'unknown', 'title', false}, ...
             'createxye: base part, title and flag');
expect_equal({d.x, d.signal, d.error}, {0:5, 1:5, 0.1 * ones(1, 5)}, 'createxye: arrays');
for ax = {d.x_axis, d.s_axis}
  expect_equal({ax{1}.caption, ax{1}.units, ax{1}.code, ax{1}.base.valid}, {' ', ' ', '$', true}, 'createxye: axis');
end
expect_equal(libvemoexc('KRTdataset_1d', 'check', d), int32(0), 'createxye result passes the check');

% Create: x as long as the signal (points) or one longer (histogram) is valid; the check refuses others.
v = T;
v.title = 'my title';
v.signal = 1:3;
v.error = [0.1 0.2 0.3];
v.s_axis = S;
v.x_axis = X;
for x = {0:3, 1:3}
  v.x = x{1};
  v0 = v;
  c = libvemoexc('KRTdataset_1d', 'create', T, v);
  expect_equal({c.base.valid, c.title, c.x, c.signal, c.error, c.x_axis, c.s_axis}, ...
               {true, 'my title', x{1}, 1:3, [0.1 0.2 0.3], X, S}, sprintf('create with %d x values', numel(x{1})));
  expect_equal(v, v0, 'create leaves its argument unchanged');
end
out = evalc('libvemoexc(''KRTdataset_1d'', ''display'', c);');
expect_equal(out, sprintf([' KRTdataset_1d\n- base = KRTbase\n- title[1]\n  my title\n- signal[3]\n- error[3]\n' ...
                           '- s_axis = KRTaxis\n- x[3]\n- x_axis = KRTaxis\n- x_distribution = false\n']), 'display');
v.x = 0:4;
no_kind = {'+VEMOEXC-E, neither histogram or point data defined (KRFcheck_dataset_1d)'};
expect_failure(@() libvemoexc('KRTdataset_1d', 'create', T, v), 'KRTdataset_1d_create', no_kind);
expect_failure(@() libvemoexc('KRTdataset_1d', 'check', v), 'KRTdataset_1d_check', no_kind);
expect_failure(@() libvemoexc('KRTdataset_1d', 'check', T), 'KRTdataset_1d_check', ...
               {'+VEMOEXC-E, dataset_1d+title array must be allocated (KRFcheck_dataset_1d)'});

% Rebunch: {dataset, factor, x, signal, error}; a partial last bunch, a factor read to the nearest
% integer, the first element of an int32 array.
rd = mk([0 1 2 4], [1 2 3], [1 1 2]);
rd.x_distribution = true;
bunches = {
  d,                         2,            [0 2 4 5],      [3 7 5],        [sqrt(0.02) sqrt(0.02) 0.1]
  d,                         2.6,          [0 3 5],        [6 9],          [sqrt(0.03) sqrt(0.02)]
  d,                         int32([3 1]), [0 3 5],        [6 9],          [sqrt(0.03) sqrt(0.02)]
  d,                         9,            [0 5],          15,             sqrt(0.05)
  d,                         1,            0:5,            1:5,            0.1 * ones(1, 5)
  mk(1:5, 1:5, 0.1 * ones(1, 5)), 2,       [1.5 3.5 5],    [1.5 3.5 5],    [sqrt(0.02) / 2, sqrt(0.02) / 2, 0.1]
  mk(1:5, 2:2:10, [1 1 1 1 3]),  2,        [1.5 3.5 5],    [3 7 10],       [sqrt(2) / 2, sqrt(2) / 2, 3]
  rd,                        2,            [0 2 4],        [1.5 3],        [sqrt(2) / 2, 2]
};
for k = 1:rows(bunches)
  [in, n, ex, es, ee] = bunches{k, :};
  in0 = in;
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'rebunch', T, in, n));
  what = sprintf('rebunch, case %d', k);
  expect_equal({out, msg, r.base.valid}, {'', '', true}, [what ': no message, valid']);
  expect_near(r.x, ex, [what ': x']);
  expect_near([r.signal; r.error], [es; ee], [what ': signal and error']);
  expect_equal(r.x_distribution, in.x_distribution, [what ': distribution flag']);
  expect_equal(in, in0, [what ': operand unchanged']);
end

% Integrate gives a KRTdatum: histogram rule with parts of bins, NaN limits take the whole axis,
% limits outside the data are pulled back with a warning; trapezoids on point data.
h3 = mk(0:3, [1 2 3], [1 1 1]);
hd = mk([0 1 3 4], [1 2 3], [1 1 1]);
hd.x_distribution = true;
p3 = mk(0:2, [1 1 1], [1 1 1]);
warn_lo = '+VEMOEXC-W, Lower integration limit less than minimum abscissa (integrate_1d_hist)';
warn_hi = '+VEMOEXC-W, Upper integration limit greater than maximum abscissa (integrate_1d_hist)';
integrals = {
  d,   0.5, 5,   14.5, sqrt(0.0425), ''
  d,   NaN, NaN, 15,   sqrt(0.05),   ''
  h3,  0.5, 2.5, 4,    sqrt(1.5),    ''
  h3,  1.2, 1.7, 1,    0.5,          ''
  h3,  1,   2,   2,    1,            ''
  h3,  1.5, 1.5, 0,    0,            ''
  h3,  -1,  NaN, 6,    sqrt(3),      sprintf('%s\n', warn_lo)
  h3,  NaN, 9,   6,    sqrt(3),      sprintf('%s\n', warn_hi)
  hd,  NaN, NaN, 8,    sqrt(6),      ''
  p3,  NaN, NaN, 2,    0.5 * sqrt(6), ''
  p3,  0.5, 1.5, 1,    sqrt(0.59375), ''
};
for k = 1:rows(integrals)
  [in, lo, hi, val, err, console] = integrals{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'integrate', KRTdatum(), in, lo, hi));
  what = sprintf('integrate, case %d', k);
  expect_equal({out, msg, class(r)}, {console, '', 'KRTdatum'}, [what ': messages and class']);
  expect_near([r.val r.err], [val err], what);
end
integration_errors = {
  mk(1, 2, 0.1), NaN, NaN, {'+VEMOEXC-E, Must have at least two data points to perform integration (integrate_1d_points)'}
  h3,            2,   1,   {'+VEMOEXC-E, Lower integration limit greater than upper integration limit (integrate_1d_hist)'}
  h3,            5,   NaN, {'+VEMOEXC-E, Lower integration limit greater than maximum abscissa (integrate_1d_hist)'}
  h3,            -1,  -2,  {'+VEMOEXC-E, Lower integration limit greater than upper integration limit (integrate_1d_hist)', ...
                            warn_lo, '+VEMOEXC-E, Upper integration limit less than minimum abscissa (integrate_1d_hist)'}
};
for k = 1:rows(integration_errors)
  [in, lo, hi, lines] = integration_errors{k, :};
  expect_failure(@() libvemoexc('KRTdataset_1d', 'integrate', KRTdatum(), in, lo, hi), 'KRTdataset_1d_integrate', lines);
end

% Rebin onto a descriptor: ten unit bins onto [0 3 10]; other descriptor forms.
u10 = mk(0:10, ones(1, 10), ones(1, 10));
u5 = mk(0:5, ones(1, 5), ones(1, 5));
rebins = {
  u10, [0 3 10],   [0 3 6 9 10],       [3 3 3 1],         [sqrt(3) sqrt(3) sqrt(3) 1]
  u5,  [0.5 3.5],  [0.5 1 2 3 3.5],    [0.5 1 1 0.5],     [0.5 1 1 0.5]
  u5,  [1 -1 5],   [1 2 4 5],          [1 2 1],           [1 sqrt(2) 1]
  u5,  [-2 2 8],   [-2 0 2 4 6 8],     [0 2 2 1 0],       [0 sqrt(2) sqrt(2) 1 0]
  u5,  [0 NaN 5],  0:5,                ones(1, 5),        ones(1, 5)
};
for k = 1:rows(rebins)
  [in, desc, ex, es, ee] = rebins{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'rebin', T, in, desc));
  what = sprintf('rebin, case %d', k);
  expect_equal({out, msg, r.base.valid}, {'', '', true}, [what ': no message, valid']);
  expect_near(r.x, ex, [what ': x']);
  expect_near([r.signal; r.error], [es; ee], [what ': signal and error']);
end
% A NaN keeps to the bins its bin overlaps: onto its own x the dataset comes back as it was, and onto
% a coarser grid on its edges only the bin holding the NaN is NaN.
with_nan = mk(0:3, [1 NaN 3], [1 NaN 1]);
r = libvemoexc('KRTdataset_1d', 'rebin', T, with_nan, with_nan);
expect_near([r.signal; r.error], [1 NaN 3; 1 NaN 1], 'rebin onto its own x: the NaN in its bin');
r = libvemoexc('KRTdataset_1d', 'rebin', T, mk(0:6, [1 2 NaN 4 5 6], ones(1, 6)), [0 2 6]);
expect_equal(r.x, [0 2 4 6], 'rebin onto a coarser grid on its edges: x');
expect_near(r.signal, [3 NaN 11], 'rebin onto a coarser grid on its edges: the NaN in one bin');
% Onto a reference's x: random histograms against the overlap of every pair of bins, counts and
% distributions, references that cover the data exactly, go beyond it or cover part of it.
rand('state', 11);
for k = 1:12
  xin = cumsum([0, 0.2 + rand(1, 12)]);
  s = 10 * rand(1, 12);
  e = rand(1, 12);
  switch mod(k, 3)
    case 0, xr = [xin(1), sort(xin(1) + (xin(end) - xin(1)) * rand(1, 6)), xin(end)];
    case 1, xr = [xin(1) - 1, sort(xin(1) + (xin(end) - xin(1)) * rand(1, 6)), xin(end) + 2];
    case 2, xr = sort(xin(2) + (xin(end - 1) - xin(2)) * rand(1, 8));
  end
  in = mk(xin, s, e);
  in.x_distribution = k > 6;
  ref = mk(xr, zeros(1, numel(xr)), zeros(1, numel(xr)));  % points: only its x counts
  ref0 = ref;
  r = libvemoexc('KRTdataset_1d', 'rebin', T, in, ref);
  ov = max(0, min(xin(2:end)', xr(2:end)) - max(xin(1:end - 1)', xr(1:end - 1)));  % input bin by output bin
  if in.x_distribution
    ys = (s * ov) ./ diff(xr);
    es = sqrt((e .^ 2) * (ov .^ 2)) ./ diff(xr);
    total = @(x, y) sum(y .* diff(x));
  else
    frac = ov ./ diff(xin)';
    ys = s * frac;
    es = sqrt((e .^ 2) * (frac .^ 2));
    total = @(x, y) sum(y);
  end
  what = sprintf('rebin onto a reference, case %d', k);
  expect_equal(r.x, xr, [what ': x']);
  expect_near([r.signal; r.error], [ys; es], what, 1e-11);
  if mod(k, 3) ~= 2
    expect_near(total(r.x, r.signal), total(xin, s), [what ': total conserved'], 1e-12);
  end
  expect_equal({r.x_distribution, ref}, {in.x_distribution, ref0}, [what ': flag, reference unchanged']);
end
not_hist = {'+VEMOEXC-E, rebinning of data only permitted on histogram data'};
rebin_errors = {
  P([1 2 3], [1 1 1]), [0 1 3],        not_hist
  P([1 2 3], [1 1 1]), u10,            not_hist
  u5,                  [0 1 2 3],      {'+VEMOEXC-E, ERROR: Check size of xbounds array (rebin_1d_hist_get_xarr)'}
  u5,                  [5 1 2],        {'+VEMOEXC-E, ERROR: Check boundaries monotonically increasing (rebin_1d_hist_get_xarr)'}
  u5,                  [NaN 1 5],      {'+VEMOEXC-E, ERROR: Range limits and steps must be finite (rebin_1d_hist_get_xarr)'}
  u5,                  mk(1, 1, 1),    {'+VEMOEXC-E, reference x array must hold at least two bin boundaries (KRFrebin_dataset_1d)'}
};
for k = 1:rows(rebin_errors)
  [in, third, lines] = rebin_errors{k, :};
  expect_failure(@() libvemoexc('KRTdataset_1d', 'rebin', T, in, third), 'KRTdataset_1d_rebin', lines);
end

% Regroup into whole input bins of at least the step; a short last group is dropped.
gd = mk([0 1 3], [2 4], [1 1]);
gd.x_distribution = true;
regroups = {
  u5,                       [0 1.5 5],   [0 2 4],          [2 2],     [sqrt(2) sqrt(2)]
  u5,                       [0.5 2 5],   [1 3 5],          [2 2],     [sqrt(2) sqrt(2)]
  mk(1:8, 1:7, ones(1, 7)), [1 -0.5 8],  [1 2 3 5 8],      [1 2 7 18], [1 1 sqrt(2) sqrt(3)]
  gd,                       [0 3 3],     [0 3],            10 / 3,    sqrt(5) / 3
};
for k = 1:rows(regroups)
  [in, params, ex, es, ee] = regroups{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'regroup', T, in, params));
  what = sprintf('regroup, case %d', k);
  expect_equal({out, msg, r.base.valid}, {'', '', true}, [what ': no message, valid']);
  expect_near(r.x, ex, [what ': x']);
  expect_near([r.signal; r.error], [es; ee], [what ': signal and error']);
end
regroup_errors = {
  u5,           [0 1.5],      '+VEMOEXC-E, Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)'
  P(1:3, 1:3),  [0 1.5 5],    '+VEMOEXC-E, regrouping of data only permitted on histogram data'
  u5,           [3 1 2],      '+VEMOEXC-E, Check that XMIN < XMAX (regroup_1d_hist)'
  u5,           [0.2 1 0.8],  '+VEMOEXC-E, No complete output bins in range XMIN to XMAX (KRFregroup_1d_hist)'
};
for k = 1:rows(regroup_errors)
  [in, params, line] = regroup_errors{k, :};
  expect_failure(@() libvemoexc('KRTdataset_1d', 'regroup', T, in, params), 'KRTdataset_1d_regroup', {line});
end

% Derivatives by three-point differences, ends zero; histogram data at the bin centres keep their
% boundaries. {x, signal, error, first, its error, second, its error}
derivs = {
  [0 1 3],          [0 1 9], 0.1 * ones(1, 3), [0 2 0], [0 0.08498365855987976 0], [0 2 0], [0 0.12472191289246472 0]
  [0 1 2],          [1 4 9], [1 2 1],          [0 4 0], [0 sqrt(0.5) 0],          [0 2 0], [0 sqrt(18) 0]
  [-0.5 0.5 1.5 4.5], [0 1 9], 0.1 * ones(1, 3), [0 2 0], [0 0.08498365855987976 0], [0 2 0], [0 0.12472191289246472 0]
  [0 1 3],          [1 2],   [1 1],            [0 0],   [0 0],                    [0 0],   [0 0]
};
for k = 1:rows(derivs)
  [x, s, e, d1, e1, d2, e2] = derivs{k, :};
  in = mk(x, s, e);
  in.base.entry_name = 'measured';
  in0 = in;
  for op = {{'deriv1', d1, e1}, {'deriv2', d2, e2}}
    [name, ev, ee] = op{1}{:};
    [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', name, T, in));
    what = sprintf('%s, case %d', name, k);
    expect_equal({out, msg, r.x, r.base.entry_name, r.base.valid}, {'', '', x, 'measured', true}, [what ': x and base part']);
    expect_near([r.signal; r.error], [ev; ee], what);
  end
  expect_equal(in, in0, sprintf('derivative operand unchanged, case %d', k));
end
pair = extend(T, 2);
pair(1) = mk([0 1 3], [0 1 9], 0.1 * ones(1, 3));
pair(2) = mk([0 1 2], [1 4 9], [1 2 1]);
r = libvemoexc('KRTdataset_1d', 'deriv1', T, pair);
expect_equal(size(r), [1 2], 'deriv1 of two datasets gives two');
r2 = r(2);
expect_near([r2.signal; r2.error], [0 4 0; 0 sqrt(0.5) 0], 'deriv1 of the second dataset');
expect_failure(@() libvemoexc('KRTdataset_1d', 'deriv1', T, mk([0 2 1], [1 2 3], [1 1 1])), 'KRTdataset_1d_deriv1', ...
               {'+VEMOEXC-E, x array not monotonically increasing(KRFderiv_1_1d)'});

% Shift moves x only; the first element of a double array is the shift.
dm = d;
dm.title = 'shifted';
dm.x_axis = X;
dm.s_axis = S;
dm.base.entry_name = 'named';
shifts = {0, 0:5; 1.5, (0:5) + 1.5; [2 7], (0:5) + 2; NaN, NaN(1, 6)};
for k = 1:rows(shifts)
  [by, ex] = shifts{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'shift', T, dm, by));
  expect_equal({out, msg, r.signal, r.error}, {'', '', dm.signal, dm.error}, sprintf('shift, case %d', k));
  expect_near(r.x, ex, sprintf('shift, case %d: x', k));
end

% Unspike: NaN bounds on smooth data change nothing; a spike is replaced from its good neighbours.
[out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'unspike', T, d, NaN, NaN));
expect_equal({out, msg, r.x, r.signal, r.error}, {'', '', d.x, d.signal, d.error}, 'unspike of smooth data');
spiky = mk(1:7, [1 1 1 50 1 1 1], ones(1, 7));
spiky_hist = mk(0:7, [1 1 1 50 1 1 1], ones(1, 7));
cleaned = {ones(1, 7), [1 1 1 sqrt(0.5) 1 1 1]};
unspikes = {
  spiky,      {},                 {spiky.signal, spiky.error}
  spiky,      {NaN, NaN, 2},      cleaned
  spiky,      {NaN, 10},          cleaned
  spiky,      {NaN, NaN, NaN, 3}, cleaned
  spiky,      {NaN, NaN, 100},    {spiky.signal, spiky.error}
  spiky_hist, {NaN, NaN, 2},      cleaned
};
for k = 1:rows(unspikes)
  [in, params, expected] = unspikes{k, :};
  r = libvemoexc('KRTdataset_1d', 'unspike', T, in, params{:});
  what = sprintf('unspike, case %d', k);
  expect_equal(r.x, in.x, [what ': x']);
  expect_near([r.signal; r.error], [expected{1}; expected{2}], what);
end

% What a result takes from its operand: {operation, parameters, entry name of the result, whether an
% operand that is not valid gives a valid result}. Title, axes and flag always come from the operand.
sources = {
  'rebunch', {2},         'unknown', true
  'shift',   {1},         'unknown', true
  'regroup', {[0 2 5]},   'unknown', true
  'rebin',   {[0 2 5]},   'unknown', true
  'rebin',   {u5},        'unknown', true
  'unspike', {NaN},       'named',   false
  'deriv1',  {},          'named',   true
  'log',     {},          'named',   false
  'times',   {2},         'named',   false
};
dm.x_distribution = true;
holed = dm;
holed.base.valid = false;
for k = 1:rows(sources)
  [op, params, name, stays_valid] = sources{k, :};
  r = libvemoexc('KRTdataset_1d', op, T, dm, params{:});
  expect_equal({r.base.entry_name, r.base.valid, r.title, r.x_axis, r.s_axis, r.x_distribution}, ...
               {name, true, 'shifted', X, S, true}, [op ': fields from the operand']);
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', op, T, holed, params{:}));
  expect_equal({out, msg}, {'', ''}, [op ' of an operand not valid: no message']);
  if stays_valid
    expect_equal(r.base.valid, true, [op ' of an operand not valid: valid result']);
  else
    expect_equal(r, T, [op ' of an operand not valid: the default object']);
  end
end

% Arithmetic, element by element: {operation, left, right, signal, error}; errors keep the sign of
% their formula; a number on either side keeps its place; a zero value keeps the error finite.
q = P([1 2], [0.1 0.2]);
arith = {
  'minus',  10,                   q,                    [9 8],     [0.1 0.2]
  'minus',  q,                    10,                   [-9 -8],   [0.1 0.2]
  'plus',   5,                    q,                    [6 7],     [0.1 0.2]
  'plus',   q,                    q,                    [2 4],     sqrt(2) * [0.1 0.2]
  'minus',  q,                    P([3 5], [0.3 0.4]),  [-2 -3],   sqrt([0.1 0.2] .^ 2 + [0.3 0.4] .^ 2)
  'times',  q,                    -2,                   [-2 -4],   [-0.2 -0.4]
  'times',  -2,                   q,                    [-2 -4],   [-0.2 -0.4]
  'times',  P([2 -3], [0.2 0.3]), P([4 5], [0.4 0.5]),  [8 -15],   [8 -15] * sqrt(0.02)
  'times',  P([0 2], [0.1 0.1]),  P([3 0], [0.3 0.3]),  [0 0],     [0.3 0.6]
  'divide', P([6 0], [0.3 0.1]),  P([3 2], [0.3 0.3]),  [2 0],     [2 * sqrt(0.05^2 + 0.1^2), 0.05]
  'divide', 10,                   P([2 5], [0.1 0.5]),  [5 2],     [0.25 0.2]
  'divide', q,                    4,                    [0.25 0.5], [0.025 0.05]
  'divide', q,                    0,                    [Inf Inf], [Inf Inf]
  'power',  2,                    P(3, 0.1),            8,         8 * log(2) * 0.1
  'power',  P(2, 0.1),            3,                    8,         1.2
  'power',  P(2, 0.1),            P(3, 0.2),            8,         sqrt(1.2^2 + (8 * log(2) * 0.2)^2)
};
for k = 1:rows(arith)
  [op, l, rr, es, ee] = arith{k, :};
  l0 = l; r0 = rr;
  what = sprintf('%s, case %d', op, k);
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', op, T, l, rr));
  expect_equal({out, msg, class(r), r.base.valid}, {'', '', 'KRTdataset_1d', true}, [what ': no message, valid']);
  expect_near([r.signal; r.error], [es; ee], what);
  expect_equal(r.x, 1:numel(es), [what ': x']);
  expect_equal({l, rr}, {l0, r0}, [what ': operands unchanged']);
end
% The left dataset gives all but signal and error; histogram data keep their boundaries.
left = h3;
left.base.entry_name = 'left';
left.title = 'left title';
right = h3;
right.base.entry_name = 'right';
right.title = 'right title';
r = libvemoexc('KRTdataset_1d', 'plus', T, left, right);
expect_equal({r.base.entry_name, r.title, r.x, r.signal}, {'left', 'left title', 0:3, [2 4 6]}, 'plus takes the left dataset''s fields');
r = libvemoexc('KRTdataset_1d', 'minus', T, 1, right);
expect_equal({r.base.entry_name, r.title, r.signal}, {'right', 'right title', [0 -1 -2]}, 'number minus dataset takes the dataset''s fields');
% Datasets that do not combine.
shifted_x = q;
shifted_x.x = [1, 2 + 1e-12];
flagged = q;
flagged.x_distribution = true;
with_x = q;
with_x.x_axis = X;
with_s = q;
with_s.s_axis = S;
with_both = with_x;
with_both.s_axis = S;
nan_x = P([1 2], [1 1]);
nan_x.x = [1 NaN];
incompatible = {
  q,         shifted_x, {'x array elements incompatible'}
  nan_x,     nan_x,     {'x array elements incompatible'}
  h3,        q,         {'histogram flags incompatible', 'no. of array elements incompatible'}
  h3,        P(1:4, 1:4), {'histogram flags incompatible'}
  q,         flagged,   {'distribution flags incompatible'}
  q,         with_x,    {'x_axis incompatible for desired operation'}
  q,         with_s,    {'s_label incompatible for desired operation'}
  with_both, q,         {'x_axis incompatible for desired operation', 's_label incompatible for desired operation'}
};
for k = 1:rows(incompatible)
  [l, rr, texts] = incompatible{k, :};
  expect_failure(@() libvemoexc('KRTdataset_1d', 'plus', T, l, rr), 'KRTdataset_1d_plus', ...
                 cellfun(@(t) ['+VEMOEXC-E, ' t], texts, 'UniformOutput', false));
end
% Arrays of datasets pair one by one, numbers one per column; the left operand's valid flag decides.
three = extend(T, 3);
others = extend(T, 3);
for k = 1:3
  three(k) = P([k k], [0.1 0.1]);
  others(k) = P([1 1], [0.1 0.1]);
end
r = libvemoexc('KRTdataset_1d', 'times', T, three, [10 20 30]);
expect_equal(size(r), [1 3], 'three datasets times three numbers');
r3 = r(3);
expect_near([r3.signal; r3.error], [90 90; 3 3], 'third dataset times 30');
e = others(2); e.base.valid = false; others(2) = e;
r = libvemoexc('KRTdataset_1d', 'plus', T, three, others);
r2 = r(2);  % object arrays take no chained indexing
expect_equal({r2.base.valid, r2.signal}, {true, [3 3]}, 'a right operand not valid still gives a result');
r = libvemoexc('KRTdataset_1d', 'plus', T, others, three);
r1 = r(1); r3 = r(3);
expect_equal({r1.signal, r(2), r3.signal}, {[2 2], T, [4 4]}, 'a left operand not valid gives the default object');
e = others(2); e.base.valid = true; e.x = [1 3]; others(2) = e;
expect_failure(@() libvemoexc('KRTdataset_1d', 'plus', T, three, others), 'KRTdataset_1d_plus', ...
               {'+VEMOEXC-E, x array elements incompatible'});
[out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', 'log', T, extend(T, 0)));
expect_equal({out, msg, class(r), size(r)}, {'', '', 'KRTdataset_1d', [1 0]}, 'no operands, no results');

% Elementary functions; log10's error uses the exact 1/ln 10.
v = [0.5 1 2];
er = [0.1 0.2 0.3];
operand = mk(v, v, er);  % x as the signal: point data
functions = {
  'exp',   exp(v),   exp(v) .* er
  'log',   log(v),   er ./ v
  'log10', log10(v), er ./ (v * log(10))
  'sin',   sin(v),   cos(v) .* er
  'cos',   cos(v),   sin(v) .* er
  'tan',   tan(v),   er ./ cos(v) .^ 2
  'sinh',  sinh(v),  cosh(v) .* er
  'cosh',  cosh(v),  sinh(v) .* er
  'tanh',  tanh(v),  er ./ cosh(v) .^ 2
};
for k = 1:rows(functions)
  [op, fv, fe] = functions{k, :};
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', op, T, operand));
  expect_equal({out, msg, r.x}, {'', '', v}, [op ': no message, x kept']);
  expect_near([r.signal; r.error], [fv; fe], op);
end
r = libvemoexc('KRTdataset_1d', 'log10', T, P(10, 1));
expect_near([r.signal r.error], [1 0.04342944758723105], 'log10(10 +- 1) to 0.4342944758723105 / 10', 1e-7);
expect_near(r.error, 1 / (10 * log(10)), 'log10(10 +- 1) with the exact factor');

% A dataset with a plain vector on the side of the double array: {operation, left, right, signal, error}.
arrays = {
  'array_plus',   q,       [4 5],   [5 7],     [0.1 0.2]
  'array_plus',   [4 5],   q,       [5 7],     [0.1 0.2]
  'array_minus',  [5 5],   q,       [4 3],     [0.1 0.2]
  'array_minus',  q,       [5 5],   [-4 -3],   [0.1 0.2]
  'array_times',  q,       [4 -5],  [4 -10],   [0.4 -1]
  'array_times',  [4 -5],  q,       [4 -10],   [0.4 -1]
  'array_divide', q,       [4 5],   [0.25 0.4], [0.025 0.04]
  'array_divide', [4 5],   q,       [4 2.5],   [0.4 0.25]
  'array_power',  q,       [2 3],   [1 8],     [0.2 2.4]
  'array_power',  [2 3],   q,       [2 9],     [2 * log(2) * 0.1, 9 * log(3) * 0.2]
};
for k = 1:rows(arrays)
  [op, l, rr, es, ee] = arrays{k, :};
  l0 = l; r0 = rr;
  what = sprintf('%s, case %d', op, k);
  [out, msg, r] = vx_console(@() libvemoexc('KRTdataset_1d', op, T, l, rr));
  expect_equal({out, msg, r.base.valid, r.x}, {'', '', true, [1 2]}, [what ': no message, valid, x']);
  expect_near([r.signal; r.error], [es; ee], what);
  expect_equal({l, rr}, {l0, r0}, [what ': operands unchanged']);
end
r = libvemoexc('KRTdataset_1d', 'array_times', T, h3, [1 2 3]);
expect_equal({r.x, r.signal, r.error}, {0:3, [1 4 9], [1 2 3]}, 'histogram data with a vector of the signal''s length');
lengths = {'+VEMOEXC-E, lengths of input arrays passed incompatible for array operation'};
expect_failure(@() libvemoexc('KRTdataset_1d', 'array_minus', T, q, 5), 'KRTdataset_1d_array_minus', lengths);
expect_failure(@() libvemoexc('KRTdataset_1d', 'array_minus', T, [1 2 3], q), 'KRTdataset_1d_array_minus', lengths);
expect_failure(@() libvemoexc('KRTdataset_1d', 'array_plus', T, q, q), 'KRTdataset_1d_array_plus', ...
               {'+VEMOEXC-E, neither argument 2 nor argument 3 is a double array (KRTdataset_1d_array_plus)'});

% Labels: the x label alone for one output, both for two.
[lx, ls] = libvemoexc('KRTdataset_1d', 'make_label', d);
expect_equal({lx, ls}, {vx_pad(' '), vx_pad(' ')}, 'labels of blank axes');
labelled = q;
labelled.x_axis = X;
labelled.s_axis = S;
labelled0 = labelled;
expect_equal(libvemoexc('KRTdataset_1d', 'make_label', labelled), vx_pad('time-of-flight (Microsecond)'), 'one label asked');
[lx, ls] = libvemoexc('KRTdataset_1d', 'make_label', labelled);
expect_equal({lx, ls}, {vx_pad('time-of-flight (Microsecond)'), vx_pad('Counts (counts)')}, 'two labels');
labelled.x_distribution = true;
[lx, ls] = libvemoexc('KRTdataset_1d', 'make_label', labelled);
expect_equal(ls, vx_pad('Counts (counts / Microsecond)'), 'signal label of a distribution');
labelled.x_distribution = false;
expect_equal(labelled, labelled0, 'make_label leaves the dataset unchanged');

% Refused arguments: too few, wrong classes, empty or mismatched arrays; {operation, arguments, lines}.
none = extend(T, 0);
refusals = {
  'integrate', {KRTdatum(), d, 0.5},         {'operation integrate needs 4 argument(s) after the class and operation names, 3 given (KRBcheckArguments)'}
  'integrate', {5, d, 0.5, 5},               {'argument 1 (template) must hold an object of class KRTdatum, it is of class double (KRTdataset_1d_integrate)'}
  'integrate', {KRTdatum(), 3, 1, 2},        {'argument 2 (dataset) must hold an object of class KRTdataset_1d, it is of class double (KRTdataset_1d_integrate)'}
  'integrate', {KRTdatum(), d, 'a', 5},      {'argument 3 (x min) must hold a real number, it is of class char (KRTdataset_1d_integrate)'}
  'integrate', {KRTdatum(), d, 1, []},       {'argument 4 (x max) must hold a real number, it holds 0 (KRTdataset_1d_integrate)'}
  'rebunch',   {T, d},                       {'operation rebunch needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'}
  'rebunch',   {T, d, 0},                    {'Check that the bunching factor is at least 1 (KRFrebunch_1d_hist)'}
  'rebunch',   {T, d, -0.5},                 {'Check that the bunching factor is at least 1 (KRFrebunch_1d_hist)'}
  'rebunch',   {T, d, 'a'},                  {'argument 3 (n) must hold an integer, it is of class char (KRTdataset_1d_rebunch)'}
  'rebunch',   {T, d, single(2)},            {'argument 3 (n) must hold an integer, it is of class single (KRTdataset_1d_rebunch)'}
  'rebunch',   {T, d, []},                   {'argument 3 (n) must hold an integer, it holds 0 (KRTdataset_1d_rebunch)'}
  'rebunch',   {T, d, 1e10},                 {'argument 3 (n) must hold an integer, its first value has no 32-bit integer (KRTdataset_1d_rebunch)'}
  'rebunch',   {T, none, 2},                 {'argument 2 (dataset) must hold an object of class KRTdataset_1d, it holds 0 (KRTdataset_1d_rebunch)'}
  'rebunch',   {'abc', d, 2},                {'argument 1 (template) must hold an object of class KRTdataset_1d, it is of class char (KRTdataset_1d_rebunch)'}
  'createxye', {T, 1:3, 1:3},                {'operation createxye needs 4 argument(s) after the class and operation names, 3 given (KRBcheckArguments)'}
  'createxye', {T, 1:3, [], 1:3},            {'argument 3 (signal) must hold a real array, it holds 0 (KRTdataset_1d_createxye)'}
  'createxye', {T, 1:3, 'abc', 1:3},         {'argument 3 (signal) must hold a real array, it is of class char (KRTdataset_1d_createxye)'}
  'createxye', {T, ones(2, 2, 2), 1:3, 1:3}, {'argument 2 (x) must hold a row or a column, it is of size 2x2x2 (KRTdataset_1d_createxye)'}
  'createxye', {T, 1:3, [1 2; 3 4], 1:3},    {'argument 3 (signal) must hold a row or a column, it is of size 2x2 (KRTdataset_1d_createxye)'}
  'createxye', {T, 1:5, 1:3, 1:3},           {'neither histogram or point data defined (KRFcheck_dataset_1d)'}
  'createxye', {T, 1:3, 1:3, 1:2},           {'signal and error data incompatible  (KRFcheck_dataset_1d)'}
  'shift',     {T, d},                       {'operation shift needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'}
  'shift',     {T, d, 'a'},                  {'argument 3 (shift) must hold a real number, it is of class char (KRTdataset_1d_shift)'}
  'shift',     {T, d, []},                   {'argument 3 (shift) must hold a real number, it holds 0 (KRTdataset_1d_shift)'}
  'shift',     {T, none, 1},                 {'argument 2 (dataset) must hold an object of class KRTdataset_1d, it holds 0 (KRTdataset_1d_shift)'}
  'rebin',     {T, d},                       {'operation rebin needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'}
  'rebin',     {T, d, []},                   {'argument 3 (new bins) must hold a real array or an object of class KRTdataset_1d, it holds 0 (KRTdataset_1d_rebin)'}
  'rebin',     {T, d, 'abc'},                {'argument 3 (new bins) must hold a real array or an object of class KRTdataset_1d, it is of class char (KRTdataset_1d_rebin)'}
  'rebin',     {T, d, none},                 {'argument 3 (new bins) must hold a real array or an object of class KRTdataset_1d, it holds 0 (KRTdataset_1d_rebin)'}
  'regroup',   {T, d, []},                   {'Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)'}
  'regroup',   {T, d, 'abc'},                {'argument 3 (regroup parameters) must hold a real array, it is of class char (KRTdataset_1d_regroup)'}
  'make_label', {},                          {'operation make_label needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'}
  'make_label', {5},                         {'argument 1 (dataset) must hold an object of class KRTdataset_1d, it is of class double (KRTdataset_1d_make_label)'}
  'make_label', {none},                      {'argument 1 (dataset) must hold an object of class KRTdataset_1d, it holds 0 (KRTdataset_1d_make_label)'}
  'unspike',   {T},                          {'operation unspike needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'}
  'unspike',   {T, d, 'a'},                  {'argument 3 (lower signal bound) must hold a real number, it is of class char (KRTdataset_1d_unspike)'}
  'unspike',   {T, d, NaN, NaN, NaN, 'b'},   {'argument 6 (second test factor) must hold a real number, it is of class char (KRTdataset_1d_unspike)'}
  'plus',      {T, q},                       {'operation plus needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'}
  'plus',      {T, q, [1 2 3]},              {'binary_ops: arrays must be same length'}
  'plus',      {T, 1, 2},                    {'argument 3 (right) must hold objects of class KRTdataset_1d, it is of class double (KRTdataset_1d_plus)'}
  'log',       {T},                          {'operation log needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'}
  'log',       {T, 5},                       {'argument 2 (objects) must hold objects of class KRTdataset_1d, it is of class double (KRTdataset_1d_log)'}
  'deriv1',    {T, 'x'},                     {'argument 2 (objects) must hold objects of class KRTdataset_1d, it is of class char (KRTdataset_1d_deriv1)'}
  'array_plus', {T, q},                      {'operation array_plus needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'}
  'array_plus', {T, 1:2, 1:2},               {'argument 3 (right) must hold an object of class KRTdataset_1d, it is of class double (KRTdataset_1d_array_plus)'}
  'array_plus', {T, none, 1:2},              {'argument 2 (left) must hold an object of class KRTdataset_1d or a real array, it holds 0 (KRTdataset_1d_array_plus)'}
  'array_plus', {T, q, zeros(1, 0)},         {'argument 3 (right) must hold an object of class KRTdataset_1d or a real array, it holds 0 (KRTdataset_1d_array_plus)'}
  'array_plus', {T, q, ones(2, 2, 2)},       {'argument 3 (right) must hold a row or a column, it is of size 2x2x2 (KRTdataset_1d_array_plus)'}
  'create',    {},                           {'operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'}
  'create',    {none, q},                    {'0 size array (KRBcreate)'}
  'display',   {none},                       {'0 size array (KRBdisplay)'}
  'check',     {none},                       {'0 size array (KRBcheck)'}
  'read',      {T, KRTfileio()},             {'operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'}
};
for k = 1:rows(refusals)
  [op, args, texts] = refusals{k, :};
  args0 = args;
  expect_failure(@() libvemoexc('KRTdataset_1d', op, args{:}), ['KRTdataset_1d_' op], ...
                 cellfun(@(t) ['+VEMOEXC-E, ' t], texts, 'UniformOutput', false));
  expect_equal(isequaln(args, args0), true, sprintf('%s refusal %d: arguments unchanged', op, k));
end
% An object of another class where a dataset is expected fails without a crash.
[out, msg] = vx_console(@() libvemoexc('KRTdataset_1d', 'rebunch', T, KRTdatum(), 2));
expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTdataset_1d_rebunch"', 'a datum given as the dataset');
% Datasets whose own arrays disagree are refused by every operation, arrays unchanged.
short_error = d;
short_error.error = [1 1];
for op = {{'rebunch', 2}, {'shift', 1}, {'rebin', [0 2 5]}, {'regroup', [0 2 5]}, {'deriv1'}, {'log'}, {'times', 2}, ...
          {'array_plus', 1:5}, {'unspike', NaN}}
  [out, msg] = vx_console(@() libvemoexc('KRTdataset_1d', op{1}{1}, T, short_error, op{1}{2:end}));
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "KRTdataset_1d_' op{1}{1} '"'], [op{1}{1} ' of a dataset with short errors']);
  expect_equal(strncmp(out, '+VEMOEXC-E, ', 12), true, [op{1}{1} ' of a dataset with short errors: an error line']);
end
expect_equal(short_error.error, [1 1], 'mismatched dataset unchanged');

% File write and read: datasets come back equal; an invalid one is stored, written back and read as
% the default object; a blank entry name uses the group "dataset_1d".
file = fullfile(tempdir(), sprintf('vx_dataset_1d_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
stored = T;
stored.title = ['line one'; 'line 2  '];
stored.signal = 1:3;
stored.error = [0.1 0.2 0.3];
stored.x = 0:3;
stored.x_axis = X;
stored.s_axis = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), {'Neutron', 'Counts'}, 'counts');
stored.x_distribution = true;
stored = libvemoexc('KRTdataset_1d', 'create', T, stored);
stored.base.entry_name = 'spectrum';
points = P([4 5], [0.4 0.5]);
broken = points;
broken.base.valid = false;
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
f0 = f;
expect_equal(libvemoexc('KRTdataset_1d', 'write', stored, f, 'one'), stored, 'write returns the dataset');
libvemoexc('KRTdataset_1d', 'write', points, f, ' ');
expect_equal(libvemoexc('KRTdataset_1d', 'write', broken, f, 'not_valid'), T, 'write of an invalid dataset returns the default');
expect_equal(f, f0, 'file object unchanged by writes');
f = libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls "%s"', file));
if st == 0
  expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), {'dataset_1d', 'not_valid', 'one'}, 'groups in the file');
end
if system('which h5dump >/dev/null 2>&1') == 0
  for g = {{'/one', 'NXKRTdataset_1d'}, {'/dataset_1d', 'NXKRTdataset_1d'}, {'/one/x_axis', 'NXKRTaxis'}, {'/one/base', 'NXKRTbase'}}
    [st, attrs] = system(sprintf('h5dump -a %s/NX_class "%s"', g{1}{1}, file));
    expect_equal(isempty(strfind(attrs, ['"' g{1}{2} '"'])), false, ['NeXus class of ' g{1}{1}]);
  end
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
expect_equal(libvemoexc('KRTdataset_1d', 'read', T, f, 'one'), stored, 'dataset read back');
expect_equal(libvemoexc('KRTdataset_1d', 'read', T, f, ''), points, 'blank entry name reads the group "dataset_1d"');
expect_equal(libvemoexc('KRTdataset_1d', 'read', T, f, 'not_valid'), T, 'an invalid stored dataset reads back as the default');
[out, msg] = vx_console(@() libvemoexc('KRTdataset_1d', 'read', T, f, 'absent'));
expect_equal({msg, strtok(out, sprintf('\n'))}, {'LIBVEMOEXC: error returned from function "KRTdataset_1d_read"', ...
             '+VEMOEXC-E, Error in KRBfileOpenGroup of absent class KRTdataset_1d'}, 'reading a missing entry');
f = libvemoexc('KRTfileio', 'close', f);
[out, msg] = vx_console(@() libvemoexc('KRTdataset_1d', 'write', points, f, 'late'));
expect_equal({msg, out}, {'LIBVEMOEXC: error returned from function "KRTdataset_1d_write"', ...
             sprintf(['+VEMOEXC-E, argument 2 (file) must hold an object of class KRTfileio holding an open file, ' ...
                      'its file is not open (KRTdataset_1d_write)\n'])}, 'write to a closed file: one message');
delete(file);

expect_equal(T, T0, 'template unchanged');
r = libvemoexc('KRTdataset_1d', 'plus', T, q, q);
expect_near(r.signal, [2 4], 'usable after failures');
disp('test_dataset_1d: all checks passed');
