% Two-dimensional datasets (KRTdataset_2d) through MATLAB: createxyze and create, check, file write
% and read, rebinning, rebunching and regrouping along x and y, integration, splitting and joining,
% shift, derivatives, functions, labels, and the refusals of bad arguments.
T = KRTdataset_2d();
T0 = T;
mk = @(x, y, s, e) libvemoexc('KRTdataset_2d', 'createxyze', T, x, y, s, e);
call = @(op, varargin) libvemoexc('KRTdataset_2d', op, T, varargin{:});
no_x = '+VEMOEXC-E, neither histogram or point data defined along x-axis (KRFcheck_dataset_2d)';

% createxyze: a valid dataset, histogram along x and points along y, titled "title".
d = mk(0:3, [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2));
expect_equal({d.base.valid, d.title, d.x_distribution, d.y_distribution}, {true, 'title', false, false}, ...
             'createxyze: flags and title');
expect_equal({d.x, d.y, d.signal, d.error}, {0:3, [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2)}, 'createxyze: arrays');
for ax = {d.s_axis, d.x_axis, d.y_axis}
  expect_equal({ax{1}.caption, ax{1}.units, ax{1}.code}, {' ', ' ', '$'}, 'createxyze: blank axes');
end
expect_equal(libvemoexc('KRTdataset_2d', 'check', d), int32(0), 'createxyze result passes the check');
% x and y are lists whichever way they stand; a matrix is none.
expect_equal(mk((0:3)', [10; 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2)), d, 'createxyze from columns');
expect_failure(@() mk([0 1; 2 3], [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 2)), 'KRTdataset_2d_createxyze', ...
               {'+VEMOEXC-E, argument 2 (x) must hold a row or a column, it is of size 2x2 (KRTdataset_2d_createxyze)'});
expect_failure(@() mk(0:3, [10 20], [1 2; 3 4; 5 6], 0.1 * ones(3, 1)), 'KRTdataset_2d_createxyze', ...
               {'+VEMOEXC-E, signal and error data incompatible  (KRFcheck_dataset_2d)'});

% A title of no lines is a title: it goes to MATLAB as an empty text and comes back a title of none,
% which passes the check; [] is no title.
c = libvemoexc('KRTdataset_2d', 'create', T, vx_with(d, 'title', ''));
expect_equal({ischar(c.title), rows(c.title)}, {true, 0}, 'a title of no lines goes back as text');
expect_equal(libvemoexc('KRTdataset_2d', 'check', c), int32(0), 'a title of no lines passes the check');
expect_equal(libvemoexc('KRTdataset_2d', 'create', T, c), c, 'and comes back the same');
expect_failure(@() libvemoexc('KRTdataset_2d', 'check', vx_with(d, 'title', [])), 'KRTdataset_2d_check', ...
               {'+VEMOEXC-E, dataset_2d+title array must be allocated (KRFcheck_dataset_2d)'});

% Create from fields set on the MATLAB side; a wrong x length fails the check.
v = d;
v.base.valid = false;
expect_equal(libvemoexc('KRTdataset_2d', 'create', T, v).base.valid, true, 'create marks valid');
v.x = 0:4;
expect_failure(@() libvemoexc('KRTdataset_2d', 'create', T, v), 'KRTdataset_2d_create', {no_x});

% File write and read, listed by h5ls.
file = fullfile(tempdir(), sprintf('vx_dataset_2d_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
libvemoexc('KRTdataset_2d', 'write', d, f, 'spectra');
f = libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls "%s"', file));
if st == 0
  expect_equal(regexp(listing, '^\S+', 'match', 'lineanchors'), {'spectra'}, 'group in the file');
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
expect_equal(libvemoexc('KRTdataset_2d', 'read', T, f, 'spectra'), d, 'dataset read back');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);

% Rebinning.
ten = mk(0:10, 1, ones(10, 1), ones(10, 1));
r = call('rebin_x', ten, [0 3 10]);
expect_equal({r.x, r.signal'}, {[0 3 6 9 10], [3 3 3 1]}, 'rebin_x onto [0 3 10]');
one = mk([0 2], 1, 10, 2);
r = call('rebin_x', one, [0 1 2]);
expect_equal({r.signal', r.error'}, {[5 5], [1 1]}, 'one bin of counts shared');
one.x_distribution = true;
r = call('rebin_x', one, [0 1 2]);
expect_equal(r.signal', [10 10], 'one bin of a distribution shared');
% A NaN keeps to the bins its bin overlaps: onto the dataset's own boundaries it comes back as it
% was, row by row, and onto a coarser grid on its edges only the bin holding the NaN is NaN.
with_nan = mk(0:3, 0:2, [1 4; NaN 5; 3 NaN], [1 1; NaN 1; 1 NaN]);
r = call('rebin_x', with_nan, with_nan);
expect_near([r.signal, r.error], [with_nan.signal, with_nan.error], 'rebin_x onto its own x: each NaN in its bin');
along_y = mk(0:2, 0:3, [1 NaN 3; 4 5 NaN], [1 NaN 1; 1 1 NaN]);
r = call('rebin_y', along_y, along_y);
expect_near([r.signal, r.error], [along_y.signal, along_y.error], 'rebin_y onto its own y: each NaN in its bin');
r = call('rebin_x', mk(0:6, 1, [1; 2; NaN; 4; 5; 6], ones(6, 1)), [0 2 6]);
expect_equal(r.x, [0 2 4 6], 'rebin_x onto a coarser grid on its edges: x');
expect_near(r.signal', [3 NaN 11], 'rebin_x onto a coarser grid on its edges: the NaN in one bin');
hy = mk(0:3, 0:4, ones(3, 4), ones(3, 4));
r = call('rebin_y', hy, mk(0:4, 0:2, ones(4, 2), ones(4, 2)));
expect_equal(size(r.signal), [3 2], 'rebin_y onto a reference of three y boundaries');
expect_failure(@() call('rebin_x', mk(1:3, 1, [1; 2; 3], [1; 1; 1]), [0 3]), 'KRTdataset_2d_rebin_x', ...
               {'+VEMOEXC-E, rebinning of data only permitted on histogram data'});

% Rebunching and regrouping.
r = call('rebunch_x', ten, 3);
expect_equal({r.x, r.signal'}, {[0 3 6 9 10], [3 3 3 1]}, 'rebunch_x of 10 bins by 3');
expect_equal(call('rebunch_x', ten, 2.5), r, 'a factor of 2.5 acts as 3');
expect_equal(numel(call('rebunch_x', ten, int32(2)).x), 6, 'int32(2) bunches by 2');
for bad = {0, [0 1], 'three'}
  [~, msg] = vx_console(@() call('rebunch_x', ten, bad{1}));
  expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTdataset_2d_rebunch_x"', 'bad bunching factor refused');
end
r = call('regroup_x', mk(0:5, 1, ones(5, 1), ones(5, 1)), [0 1.5 5]);
expect_equal(r.x, [0 2 4], 'regroup of 0..5 by 1.5');

% Integration.
two = mk(0:2, 1, [4; 6], [0.3; 0.4]);
r = libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), two, 0.5, 2);
expect_near([r.signal r.error], [8 sqrt(0.15^2 + 0.4^2)], 'integrate_x between 0.5 and 2');
r = libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), two, NaN, NaN);
expect_equal(r.signal, 10, 'NaN limits integrate the whole axis');
[out, msg, r] = vx_console(@() libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), two, -1, NaN));
expect_equal({msg, out, r.signal}, {'', sprintf('+VEMOEXC-W, Lower integration limit less than minimum abscissa (integrate_2d_hist)\n'), 10}, ...
             'a low limit below the axis warns and integrates');
r = libvemoexc('KRTdataset_2d', 'integrate_xy', KRTdatum(), mk(0:2, [0 1], [4; 6], [1; 1]), NaN, NaN, NaN, NaN);
expect_equal({class(r), r.val}, {'KRTdatum', 10}, 'integrate_xy gives a datum');

% Splitting and joining.
three = mk(0:1, 1:3, [10 20 30], [1 2 3]);
e = libvemoexc('KRTdataset_2d', 'expand_listd1d', KRTdataset_1d(), three, int32([3 1 3]));
expect_equal([e.signal], [30 10 30], 'expand_listd1d takes rows 3, 1, 3');
expect_failure(@() libvemoexc('KRTdataset_2d', 'expand_listd1d', KRTdataset_1d(), three, int32(0)), ...
               'KRTdataset_2d_expand_listd1d', {'+VEMOEXC-E, Invalid dataset_2d indices to extract (KRFexpand_arrayd1d_dataset_2d)'});
e = call('expand_arrayd2d', mk(0:1, [0 1 2], [1 2], [1 1]));
expect_equal([e.y], [0.5 1.5], 'histogram y splits at the bin centres');
e = call('expand_arrayd2d', three);
j = call('contract_arrayd2d', e);
expect_equal({j.signal, j.error, j.x, j.y}, {three.signal, three.error, three.x, three.y}, 'expand then contract');

% Shift, derivatives, functions, labels.
r = call('shift', d, 2.5);
expect_equal({r.x, r.y}, {d.x + 2.5, d.y}, 'shift of x');
r = call('shift', d, '', -3);
expect_equal({r.x, r.y}, {d.x, d.y - 3}, 'shift of y alone');
p = mk(0:3, 1, [0; 1; 4; 9], ones(4, 1));
expect_equal(call('deriv1x', p).signal', [0 2 4 0], 'first derivative along x');
expect_equal(call('deriv2x', p).signal', [0 2 2 0], 'second derivative along x');
l = call('log10', d);
expect_near(l.error, d.error ./ (d.signal * log(10)), 'log10 errors', 1e-15);
lab = d;
lab.x_axis = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), 'energy transfer', 'meV');
xl = libvemoexc('KRTdataset_2d', 'make_label', lab);
expect_equal({strtrim(xl), size(xl, 2)}, {'energy transfer (meV)', 256}, 'x label');

% Refusals.
expect_failure(@() call('rebin_x', ten), 'KRTdataset_2d_rebin_x', ...
               {'+VEMOEXC-E, operation rebin_x needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'});
expect_equal(T, T0, 'template unchanged');

% Sparse and complex arguments are refused and stay as they were; they are compared with values made
% afresh, as a copy shares the data that a write in place would change.
for make = {@() sparse([1 0 2]), @() complex(1, 1)}
  b = make{1}();
  for c = {{'createxyze', T, b, 1, ones(10, 1), ones(10, 1)}, {'rebin_x', T, ten, b}, {'rebunch_x', T, ten, b}, ...
           {'integrate_x', KRTdataset_1d(), ten, b, 5}}
    [~, msg] = vx_console(@() libvemoexc('KRTdataset_2d', c{1}{:}));
    expect_equal(msg, ['LIBVEMOEXC: error returned from function "KRTdataset_2d_' c{1}{1} '"'], ...
                 [c{1}{1} ' refuses ' func2str(make{1})]);
  end
  expect_equal({b, issparse(b), iscomplex(b)}, {make{1}(), issparse(make{1}()), iscomplex(make{1}())}, ...
               [func2str(make{1}) ' unchanged']);
end
expect_equal({ten.x, ten.y, ten.signal, ten.error}, {0:10, 1, ones(10, 1), ones(10, 1)}, 'dataset unchanged');

% A truncated file: opening or reading it fails with an error, and Octave goes on.
file = fullfile(tempdir(), sprintf('vx_dataset_2d_cut_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
libvemoexc('KRTdataset_2d', 'write', d, f, 'spectra');
f = libvemoexc('KRTfileio', 'close', f);
fid = fopen(file, 'r');
bytes = fread(fid, Inf, 'uint8=>uint8');
fclose(fid);
fid = fopen(file, 'w');
fwrite(fid, bytes(1:min(2000, end - 1)), 'uint8');
fclose(fid);
[~, msg, f] = vx_console(@() libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1));
if isempty(msg)
  [~, msg] = vx_console(@() libvemoexc('KRTdataset_2d', 'read', T, f, 'spectra'));
  libvemoexc('KRTfileio', 'close', f);
  expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTdataset_2d_read"', 'read of a truncated file');
else
  expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTfileio_open"', 'open of a truncated file');
end
delete(file);
