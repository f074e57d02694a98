% Run files (KRTrunfile) from raw data through MATLAB. A data source names a synthetic run of 2
% monitors and 40 detectors over 2000 time channels (vx_synthetic_raw: VX_SYNTHETIC_RAW, or the
% program next to the MEX file's folder), a moderator and a Fermi chopper written here, and a chopper
% instrument. The detectors come in chunks within a memory limit, the monitors with their peaks and
% the incident energy; then the accessors, the integrations along x, the reduction steps, the
% standard operations of the run file and of its data objects, peaks and moments, a NeXus file, and
% refused calls, none of which leaves the raw file open.
E = @(t) ['+VEMOEXC-E, ' t];
F = @(t) ['+VEMOEXC-F, ' t];
W = @(t) ['+VEMOEXC-W, ' t];

% The call fails with exactly these errors, whatever else it prints.
function expect_refused(f, operation, errors)
  [out, msg] = vx_console(f);
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' operation '"'], ['error of ' operation]);
  expect_equal(vx_error_lines(out), errors, ['errors of ' operation]);
end
% The call fails, and its one error is this: the first argument refused in the order of reading (the
% module routine then does not run).
function expect_refused_once(f, operation, error)
  [out, msg] = vx_console(f);
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' operation '"'], ['error of ' operation]);
  expect_equal(vx_error_lines(out), {error}, ['the one error of ' operation]);
end
% Both outputs of a call, in a cell.
function c = two_outputs(varargin)
  [a, b] = libvemoexc(varargin{:});
  c = {a, b};
end
% The five outputs of a diagnosis, in a cell.
function c = five_outputs(varargin)
  [m, reason, value, err, run] = libvemoexc('KRTrunfile', 'diag', varargin{:});
  c = {m, reason, value, err, run};
end
function expect_line(out, line, what)
  expect_equal(any(strcmp(vx_console_lines(out), line)), true, [what ': the line "' line '"']);
end
% The number of this process's open descriptors on the file.
function n = descriptors_on(file)
  [~, listing] = system(sprintf('ls -l /proc/%d/fd 2>/dev/null', getpid()));
  n = numel(strfind(listing, file));
end

% ---------------------------------------------------------------------------------------------
% The run, the object files and the data source

program = vx_synthetic_program();
folder = tempname();
mkdir(folder);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(folder, 's'));
raw_file = fullfile(folder, 'RUN00001.RAW');
[st, text] = system(sprintf('"%s" "%s" --monitors 2 --detectors 40 --channels 2000 --l1 10 --ei 100 --run 1', ...
                            program, raw_file));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
other_file = fullfile(folder, 'OTHER001.RAW');
[st, text] = system(sprintf('"%s" "%s" v2', program, other_file));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);

% The writer's spectra, read with the raw reader: monitors, detectors and their counts.
raw = KRTraw_file();
raw.runid = raw_file;
raw = libvemoexc('KRTraw_file', 'open', raw);
spec = double(libvemoexc('KRTraw_file', 'geti', raw, 'SPEC'));
mdet = double(libvemoexc('KRTraw_file', 'geti', raw, 'MDET'));
len2 = libvemoexc('KRTraw_file', 'getr', raw, 'LEN2');
mon_spectra = spec(mdet);
det_spectra = setdiff(unique(spec(spec > 0)), mon_spectra);
expect_equal({numel(mon_spectra), numel(det_spectra), raw.ntc1}, {2, 40, int32(2000)}, 'the writer''s run');
raw_det = libvemoexc('KRTraw_file', 'getspectra', raw, int32(det_spectra), int32(1), KRTdataset_2d());
raw_mon = libvemoexc('KRTraw_file', 'getspectra', raw, int32(mon_spectra), int32(1), KRTdataset_2d());
% The reader's current file is another one from here on.
o = KRTraw_file();
o.runid = other_file;
libvemoexc('KRTraw_file', 'getspectrum', libvemoexc('KRTraw_file', 'open', o), int32(1), int32(1), KRTdataset_1d());
expect_equal(descriptors_on(raw_file), 0, 'the raw file closed');

instrument = vx_chopper_instrument(folder, 10, 100);
moderator_file = instrument{1, 1};
ds = vx_source_of([{raw_file, 'rawfile'}; instrument]);

R = KRTrunfile();
R0 = R;
A = KRTaxis();
opts = @(varargin) libvemoexc('KRToptions', 'create', KRToptions(), vx_with(KRToptions(), varargin{:}));
off = opts();
det = @(source, period, ei, axis, options, chunk) ...
      libvemoexc('KRTrunfile', 'populate_det', R, R, source, period, ei, axis, [], [], [], options, chunk);
mon = @(source, ei, options) libvemoexc('KRTrunfile', 'populate_mon', R, R, source, 1, ei, A, [], options);
dso = @(source, ei, info, options, chunk) ...
      libvemoexc('KRTrunfile', 'populate_dso', R, R, source, 1, ei, info, A, [], A, [], [], [], options, chunk);

% ---------------------------------------------------------------------------------------------
% The detectors, every switch off: one dataset of the raw counts against the workspace numbers

[r, out] = expect_success(@() det(ds, 1, [0 0], A, off, int32([0 0])), 'populate_det');
expect_line(out, 'No detector map file specified, 1:1 mapping', 'populate_det');
expect_line(out, 'No detmaskfile specified', 'populate_det');
d = r.det_data.datasets;
expect_equal({class(r), r.base.valid, r.det_data.base.valid, r.mon_data.base.valid, numel(d)}, ...
             {'KRTrunfile', true, true, false, 1}, 'populate_det: one dataset');
expect_equal({d.y, d.y_axis.code}, {reshape(det_spectra, 1, []), '$wkno'}, 'populate_det: y the workspace numbers');
expect_equal({d.x, d.signal, d.error}, {raw_det.x, raw_det.signal, raw_det.error}, ...
             'populate_det: the raw counts of every workspace');
expect_equal(R, R0, 'template and run-file argument unchanged');
expect_equal(descriptors_on(raw_file), 0, 'populate_det closes the raw file');

% The same data in any chunks: (40, 1) halved to 20 workspaces within 1 MB, (3, 100) in 14.
for chunk = {int32([40 1]), int32([3 100]), int32([-5 0])}
  c = expect_success(@() det(ds, 1, [0 0], A, off, chunk{1}), sprintf('chunks (%d, %d)', chunk{1}));
  expect_equal(c.det_data, r.det_data, sprintf('det_data of chunks (%d, %d)', chunk{1}));
end
% The period of a double rounds halves away from zero; of an int32 array the first is taken.
c = expect_success(@() det(ds, int32([1 7]), [0 0], A, off, int32([0 0])), 'period int32([1 7])');
expect_equal(c.det_data, r.det_data, 'period int32([1 7]) is period 1');
c = expect_success(@() det(ds, 0.5, [0 0], A, off, int32([0 0])), 'period 0.5');
expect_equal(c.det_data, r.det_data, 'period 0.5 is period 1');
expect_refused(@() det(ds, 1.5, [0 0], A, off, int32([0 0])), 'KRTrunfile_populate_det', ...
               {E('invalid period for rawfile(KRFverify_period_map)')});
% populate_dso checks the period against its monitor and detector maps, both of the one raw file:
% the line comes once.
[out, msg] = vx_console(@() libvemoexc('KRTrunfile', 'populate_dso', R, R, ds, 2, [100 0], int32([1 2 1]), A, [], ...
                                       A, [], [], [], off, int32([0 0])));
expect_equal({msg, sum(strcmp(vx_console_lines(out), E('invalid period for rawfile(KRFverify_period_map)'))), ...
              vx_error_lines(out)}, ...
             {'LIBVEMOEXC: error returned from function "KRTrunfile_populate_dso"', 1, ...
              {E('invalid period for rawfile(KRFverify_period_map)')}}, 'populate_dso of a period the file lacks');

% One workspace of all 40 spectra needs 1.28 MB at least.
one_map = fullfile(folder, 'one.map');
vx_write_map(one_map, {det_spectra});
ds_one = vx_source_of([{raw_file, 'rawfile'; one_map, 'detmapfile'}; instrument]);
expect_refused(@() det(ds_one, 1, [0 0], A, off, int32([1 1])), 'KRTrunfile_populate_det', ...
               {E('too many spectra:40, for pre-defined memory limit, maximum possible per chunk: 32 (KRFpopulate_data)')});
expect_equal(descriptors_on(raw_file), 0, 'a failed population closes the raw file');

% Units without rebinning: one dataset per workspace, each on its own axis.
q = libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$w');
[u, out] = expect_success(@() det(ds, 1, [0 0], q, opts('d_axis', true), int32([0 0])), 'units without rebin');
expect_line(out, 'units change on dataset during population without rebinning or integrating, are you sure? (KRFpopulate_data)', ...
            'units without rebin');
per_workspace = libvemoexc('KRTrunfile', 'getdetdata', KRTdataset_2d(), u);
expect_equal({class(per_workspace), size(per_workspace), [per_workspace.y]}, {'KRTdataset_2d', [1 40], reshape(det_spectra, 1, [])}, ...
             'getdetdata after units without rebin: one object per workspace');
expect_equal(per_workspace(7).x_axis.code, '$w', 'converted to $w');

% The monitors of detector data alone are not there.
expect_refused(@() libvemoexc('KRTrunfile', 'getmondata', KRTdataset_2d(), r), 'KRTrunfile_getmondata', ...
               {E('runfile+mon_data must be a valid KRTdata object(KRFgetmondata_runfile)')});

% ---------------------------------------------------------------------------------------------
% Monitors and detectors, with the monitor peaks and the incident energy

[s, out] = expect_success(@() dso(ds, [100 0], int32([1 2 1]), opts('ei', true), int32([0 0])), 'populate_dso');
expect_equal(any(strncmp(strtrim(vx_console_lines(out)), 'Incident Energy calculated = ', 29)), true, ...
             'populate_dso: the incident energy line');
expect_equal({s.mon_data.base.valid, s.det_data.base.valid, s.peaks.base.valid, numel(s.peaks.monitor_no), ...
              numel(s.peaks.moments.xmean.signal)}, {true, true, true, 2, 2}, 'populate_dso: one peak per monitor');
ei = libvemoexc('KRTrunfile', 'geteival', s);
expect_equal({class(ei), size(ei), abs(ei - 100) < 1}, {'double', [1 1], true}, ...
             sprintf('the energy of the peaks, %g, is the writer''s', ei));
md = s.mon_data.datasets;
expect_equal({numel(md), md.signal, md.x}, {1, raw_mon.signal, raw_mon.x}, 'populate_dso: the monitors'' counts');
% With the switch off the detector data are those of populate_det.
p = expect_success(@() dso(ds, [0 0], int32([1 2 1]), off, int32([0 0])), 'populate_dso, switches off');
expect_equal({p.det_data, p.peaks.base.valid}, {r.det_data, false}, 'populate_dso, switches off: det_data');
% Reference monitors beyond the two, or below the first.
too_far = {E('monitor info array defines indices which exceed the length of the monitor array (KRFpopulate_runfile)')};
for info = {int32([1 3 0]), int32([3 1 1])}
  expect_refused(@() dso(ds, [100 0], info{1}, opts('ei', true), int32([0 0])), 'KRTrunfile_populate_dso', too_far);
end
expect_refused(@() dso(ds, [100 0], int32([0 2 1]), opts('ei', true), int32([0 0])), 'KRTrunfile_populate_dso', too_far);
expect_equal(descriptors_on(raw_file), 0, 'populate_dso closes the raw file');

% The monitor correction of one monitor workspace: its counts within dt of the arrival time at ei,
% over the monitor's efficiency at ei, which is the same for every window.
mon_map = fullfile(folder, 'monitor.map');
vx_write_map(mon_map, {mon_spectra(1)});
[m, out] = expect_success(@() mon(vx_source_of([{raw_file, 'rawfile'; mon_map, 'monmapfile'}; instrument]), [0 0], off), ...
                          'populate_mon');
expect_line(out, ['Monitor map file loaded from ' mon_map], 'populate_mon');
t0 = (10 + len2(mdet(1))) * double(single(252.8)) * double(single(9.044)) / sqrt(100);
mon_set = libvemoexc('KRTrunfile', 'getmondata', KRTdataset_2d(), m);
efficiency = [];
for dt = [100 300]
  corrected = libvemoexc('KRTrunfile', 'moncorr', m, 100, dt);
  window = libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), mon_set, t0 - dt, t0 + dt);
  expect_equal({class(corrected), size(corrected), window.signal(1) > 0}, {'double', [1 1], true}, 'moncorr');
  efficiency(end + 1) = window.signal(1) / corrected;
end
expect_near(efficiency(2), efficiency(1), 'moncorr: the window''s counts over one efficiency');
expect_equal(efficiency(1) > 0 && efficiency(1) < 1, true, 'moncorr: an efficiency');
expect_refused(@() libvemoexc('KRTrunfile', 'moncorr', s, 100, 100), 'KRTrunfile_moncorr', ...
               {F('monitor data should have only one workspace,(KRFeffic_norm_runfile)')});
expect_refused(@() libvemoexc('KRTrunfile', 'moncorr', m, int32(100), 100), 'KRTrunfile_moncorr', ...
               {E('argument 2 (ei) must hold a real number, it is of class int32 (KRTrunfile_moncorr)')});
expect_refused(@() libvemoexc('KRTrunfile', 'moncorr', m, 100, '100'), 'KRTrunfile_moncorr', ...
               {E('argument 3 (dt) must hold a real number, it is of class char (KRTrunfile_moncorr)')});

% ---------------------------------------------------------------------------------------------
% Integration along x: a new run file of one x bin per workspace holding its counts

whole = [NaN NaN];
i_det = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x_det', R, s, whole), 'integrate_x_det');
d = i_det.det_data.datasets;
% The counts of each workspace: counts per microsecond times the channel widths.
counts_of = @(raw) sum(raw.signal .* diff(raw.x(:)), 1);
expect_equal({d.x, d.y}, {raw_det.x([1 end]), reshape(det_spectra, 1, [])}, 'integrate_x_det over [NaN NaN]');
expect_near(d.signal, counts_of(raw_det), 'integrate_x_det: the counts of each workspace', 1e-9 * max(counts_of(raw_det)));
expect_equal({i_det.mon_data, i_det.base.entry_name, i_det.title, i_det.run_number}, ...
             {s.mon_data, 'unknown', s.title, s.run_number}, 'integrate_x_det: monitors and header kept');
i_mon = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x_mon', R, s, [whole 5]), 'integrate_x_mon');
expect_equal({i_mon.det_data, i_mon.mon_data.datasets.signal}, {s.det_data, counts_of(raw_mon)}, ...
             'integrate_x_mon: det_data kept exactly');
both = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x', R, s, whole), 'integrate_x');
expect_equal({both.det_data.datasets, both.mon_data.datasets}, {i_det.det_data.datasets, i_mon.mon_data.datasets}, ...
             'integrate_x: both parts');
for k = 1:3
  op = {'integrate_x_mon', 'integrate_x_det', 'integrate_x'}{k};
  expect_refused(@() libvemoexc('KRTrunfile', op, R, s, NaN), ['KRTrunfile_' op], ...
                 {E(['argument 3 (range) must hold at least 2 real values, it holds 1 (KRTrunfile_' op ')'])});
end
% Detector data whose valid flag a user cleared are none: integrated or rebinned, such a run is
% refused as the run of monitors alone is.
no_det = s;
no_det.det_data.base.valid = false;
for run = {no_det, m}
  expect_refused(@() libvemoexc('KRTrunfile', 'integrate_x_det', R, run{1}, whole), 'KRTrunfile_integrate_x_det', ...
                 {E('there must be data in datasets element(KRFintegrate_data)')});
  expect_refused(@() libvemoexc('KRTrunfile', 'rebin_x_det', R, run{1}, [5000 10 6000]), 'KRTrunfile_rebin_x_det', ...
                 {E('there must be data in datasets element(KRFrebin_data)')});
end

% ---------------------------------------------------------------------------------------------
% The reduction steps on one run file

M = KRTmask();
s0 = s;
% Octave shares data between copies of a value: values computed afresh show whether a call wrote
% into the data of the run files passed in.
fresh = @(run) {run.det_data.datasets.signal + 0, run.det_data.datasets.error + 0, run.det_data.datasets.x + 0, ...
                run.mon_data.datasets.signal + 0, run.mon_data.datasets.x + 0};
s_values = fresh(s);
r_values = {r.det_data.datasets.signal + 0, r.det_data.datasets.x + 0};
step = @(op, varargin) libvemoexc('KRTrunfile', op, R, varargin{:});
mask_of = @(values) libvemoexc('KRTmask', 'create', M, vx_with(M, 'mask_array', int32(values)));
% diag(template, data, vanadium, limits...): zero tests of the vanadium on and of the data off,
% medians within [0.1, 10] and 3 error bars, data factor 10, ratio 10 %, no optional input.
diag_of = @(data, van) {M, data, van, 0, 1e9, false, 0, 0, 0, 10, 3, true, 0.1, 10, 0.1, 10, 3, 10, 0, R, KRTmap(), M, R};
limits = {true, 0, 1e9, 0.1, 10, 0.1, 10, 3};

% Two run files are refused with the tag of the member's family, and nothing else is read.
two = extend(R, 2);
steps = {
  'units',         {A}
  'unitsrebin',    {A, []}
  'background',    {0, 1}
  'remap',         {ds}
  'solid',         {ds, R}
  'mon_norm',      {1, [0 1], 1}
  'peak_norm',     {1, 100, 1}
  'charge_norm',   {1}
  'absolute_norm', {1}
  'corr',          {}
  'rebin_x_det',   {[0 1 3]}
  'rebin_x_mon',   {KRTdataset_2d()}
  'rebin_x',       {[0 1 3]}
  'regroup_x_det', {[0 1 3]}
  'regroup_x_mon', {[0 1 3]}
  'regroup_x',     {[0 1 3]}
  'rebunch_x_det', {2}
  'rebunch_x_mon', {2}
  'rebunch_x',     {2}
  'shift_x',       {1}
};
tags = {'charge_norm', 'KRBcharge_norm_runfile'; 'absolute_norm', 'KRBabsolute_norm_runfile'; 'corr', 'KRBeffic_norm_runfile'};
for k = 1:rows(steps)
  [op, params] = steps{k, :};
  tag = 'KRBpopulate_runfile';
  if any(strcmp(tags(:, 1), op))
    tag = tags{strcmp(tags(:, 1), op), 2};
  elseif strncmp(op, 'regroup', 7)
    tag = 'KRB_ARRAYVALUE_OPERATION ';
  elseif strncmp(op, 'rebunch', 7) || strcmp(op, 'shift_x')
    tag = 'KRB_SINGLEVALUE_OPERATION ';
  end
  expect_refused(@() step(op, two, params{:}), ['KRTrunfile_' op], {E(['no multiple runfiles allowed yet (' tag ')'])});
end
expect_refused(@() libvemoexc('KRTrunfile', 'tubes_to_spectra', M, two, M), 'KRTrunfile_tubes_to_spectra', ...
               {E('no multiple runfiles allowed yet (KRBpopulate_runfile)')});
expect_refused(@() libvemoexc('KRTrunfile', 'getei', two, 0, int32([1 2])), 'KRTrunfile_getei', ...
               {E('no multiple runfiles allowed yet (KRBpopulate_runfile)')});
expect_refused(@() libvemoexc('KRTrunfile', 'monovan', two, limits{:}), 'KRTrunfile_monovan', ...
               {E('no multiple runfiles allowed yet (KRBpopulate_runfile)')});
d2 = diag_of(two, s);
expect_refused(@() libvemoexc('KRTrunfile', 'diag', d2{:}), 'KRTrunfile_diag', ...
               {E('no multiple runfiles allowed yet (KRBeffic_norm_runfile)')});
expect_refused(@() libvemoexc('KRTrunfile', 'getei', extend(R, 0), 0, int32([1 2])), 'KRTrunfile_getei', ...
               {E('0 size array (KRBpopulate_runfile)')});

% Parameters of other classes than their tables', short arrays and missing arguments: the first in
% the order of reading is refused, alone.
param = @(op, k, role, what) E(sprintf('argument %d (%s) must %s (KRTrunfile_%s)', k, role, what, op));
d_bad = diag_of(s, s);
d_bad{6} = 1;
d_bad{7} = 'anything';
d_bad{8} = {};
d_bad{19} = KRTdata();
first = {
  'units', @() step('units', s, 1), ...
      E('argument 3 (target units) must hold an object of class KRTaxis, it is of class double (KRTrunfile_units)')
  'background', @() step('background', s, '0', true), ...
      param('background', 3, 'x1', 'hold a real number, it is of class char')
  'background', @() step('background', s, 0, true), ...
      param('background', 4, 'x2', 'hold a real number, it is of class logical')
  'remap', @() step('remap', s, 'detmapfile'), ...
      E('argument 3 (data source) must hold an object of class KRTdata_source, it is of class char (KRTrunfile_remap)')
  'solid', @() step('solid', s, ds, 1), ...
      E('argument 4 (white beam run) must hold an object of class KRTrunfile, it is of class double (KRTrunfile_solid)')
  'mon_norm', @() step('mon_norm', s, 'one', 1, 1), ...
      param('mon_norm', 3, 'monitor', 'hold an integer, it is of class char')
  'mon_norm', @() step('mon_norm', s, 1, 1, 1), ...
      param('mon_norm', 4, 'range', 'hold at least 2 real values, it holds 1')
  'peak_norm', @() step('peak_norm', s, 1, [], int32(1)), ...
      param('peak_norm', 4, 'ei', 'hold a real number, it holds 0')
  'peak_norm', @() step('peak_norm', s, 1, 100, int32(1)), ...
      param('peak_norm', 5, 'scale', 'hold a real number, it is of class int32')
  'charge_norm', @() step('charge_norm', s, '1000'), param('charge_norm', 3, 'scale', 'hold a real number, it is of class char')
  'absolute_norm', @() step('absolute_norm', s, {2}), param('absolute_norm', 3, 'divisor', 'hold a real number, it is of class cell')
  'getei', @() libvemoexc('KRTrunfile', 'getei', s, 0, int32(1)), ...
      param('getei', 3, 'monitors', 'hold at least 2 int32 values, it holds 1')
  'getei', @() libvemoexc('KRTrunfile', 'getei', s, '100', [1 2]), ...
      param('getei', 2, 'ei', 'hold a real number, it is of class char')
  'getei', @() libvemoexc('KRTrunfile', 'getei', s, 100, [1 2]), ...
      param('getei', 3, 'monitors', 'hold at least 2 int32 values, it is of class double')
  'monovan', @() libvemoexc('KRTrunfile', 'monovan', s, 1, limits{2:end}), ...
      param('monovan', 2, 'zero test', 'hold a logical value, it is of class double')
  'diag', @() libvemoexc('KRTrunfile', 'diag', d_bad{:}), ...
      param('diag', 6, 'data zero test', 'hold a logical value, it is of class double')
};
for k = 1:rows(first)
  [op, call, errors] = first{k, :};
  expect_refused_once(call, ['KRTrunfile_' op], errors);
end
expect_refused(@() libvemoexc('KRTrunfile', 'tubes_to_spectra', R, s, M), 'KRTrunfile_tubes_to_spectra', ...
               {E('argument 1 (template) must hold an object of class KRTmask, it is of class KRTrunfile (KRTrunfile_tubes_to_spectra)')});
d_short = diag_of(s, s);
expect_refused(@() libvemoexc('KRTrunfile', 'diag', d_short{1:end - 1}), 'KRTrunfile_diag', ...
               {E('operation diag needs 23 argument(s) after the class and operation names, 22 given (KRBcheckArguments)')});
expect_refused(@() libvemoexc('KRTrunfile', 'monovan', s, limits{1:end - 1}), 'KRTrunfile_monovan', ...
               {E('operation monovan needs 9 argument(s) after the class and operation names, 8 given (KRBcheckArguments)')});
along = {
  'rebin_x', @() step('rebin_x', s, int32([0 1 3])), ...
      param('rebin_x', 3, 'rebin target', 'hold a real array or an object of class KRTdataset_2d, it is of class int32')
  'rebin_x_det', @() step('rebin_x_det', s, struct('x', [0 1 3])), ...
      param('rebin_x_det', 3, 'rebin target', 'hold a real array or an object of class KRTdataset_2d, it is of class struct')
  'rebin_x_mon', @() step('rebin_x_mon', s, KRTaxis()), ...
      param('rebin_x_mon', 3, 'rebin target', 'hold a real array or an object of class KRTdataset_2d, it is of class KRTaxis')
  'regroup_x_det', @() step('regroup_x_det', s, [0 1]), ...
      E('Must have three regrouping parameters XMIN, DX, XMAX (KRFregroup_1d_hist)')
  'regroup_x', @() step('regroup_x', s, int32([0 1 3])), ...
      param('regroup_x', 3, 'regroup parameters', 'hold a real array, it is of class int32')
  'rebunch_x_mon', @() step('rebunch_x_mon', s, '2'), param('rebunch_x_mon', 3, 'n', 'hold an integer, it is of class char')
  'shift_x', @() step('shift_x', s, []), param('shift_x', 3, 'shift', 'hold a real number, it holds 0')
};
for k = 1:rows(along)
  [op, call, message] = along{k, :};
  expect_refused(call, ['KRTrunfile_' op], {message});
end
% A bunch count below 1 meets the rebunch kernels' refusal.
for op = {'rebunch_x_det', 'rebunch_x_mon', 'rebunch_x'}
  expect_refused(@() step(op{1}, s, 0), ['KRTrunfile_' op{1}], ...
                 {E('Check that the bunching factor is at least 1 (KRFrebunch_2d_hist_x)')});
end

% The incident energy of the two monitors' peaks, with one output or two; from the estimate or from
% the wide window; a monitor beyond the two refused.
[c, out] = expect_success(@() two_outputs('KRTrunfile', 'getei', s, 100, int32([1 2])), 'getei, two outputs');
[e, peaks] = c{:};
expect_equal({class(e), size(e), abs(e - 100) < 1, class(peaks), size(peaks)}, {'double', [1 1], true, 'double', [1 6]}, ...
             sprintf('getei: %g meV and six figures', e));
expect_near(peaks([3 6]), peaks([2 5]) / s.total_charge, 'getei: the areas per charge');
expect_equal(any(strncmp(strtrim(vx_console_lines(out)), 'Incident Energy = ', 18)), true, 'getei: the energy line');
expect_equal(expect_success(@() libvemoexc('KRTrunfile', 'getei', s, 0, int32([1 2])), 'getei, wide window'), e, ...
             'getei from the wide window');
expect_refused(@() libvemoexc('KRTrunfile', 'getei', s, 100, int32([1 3])), 'KRTrunfile_getei', ...
               {E('getei called on an inappropriate KRTdata object or monitor index values invalid (KRFgetei_data)')});

% A masked monitor spectrum: workspace 1 of spectra 1 and 2 with 2 masked, workspace 2 of spectrum 3.
% Its counts and its flight path are those of spectrum 1 alone, so the population and getei give the
% energy of the run mapped without spectrum 2; a workspace of masked spectra only has no flight path.
three_file = fullfile(folder, 'RUN00003.RAW');
[st, text] = system(sprintf('"%s" "%s" --monitors 3 --detectors 4 --channels 2000 --l1 10 --ei 100 --run 3', ...
                            program, three_file));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
[masked_map, alone_map, monitor_mask] = deal(fullfile(folder, 'masked.map'), fullfile(folder, 'alone.map'), ...
                                             fullfile(folder, 'monitors.msk'));
vx_write_map(masked_map, {[1 2], 3});
vx_write_map(alone_map, {1, 3});
vx_write_lines(monitor_mask, {'2'});
masked_ds = vx_source_of([{three_file, 'rawfile'; masked_map, 'monmapfile'; monitor_mask, 'monmaskfile'}; instrument]);
alone_ds = vx_source_of([{three_file, 'rawfile'; alone_map, 'monmapfile'}; instrument]);
with_ei = opts('ei', true);
masked = expect_success(@() dso(masked_ds, [100 0], int32([1 2 1]), with_ei, int32([0 0])), 'populate_dso, 2 masked');
alone = expect_success(@() dso(alone_ds, [100 0], int32([1 2 1]), with_ei, int32([0 0])), 'populate_dso, 1 and 3');
expect_equal(libvemoexc('KRTrunfile', 'geteival', masked), libvemoexc('KRTrunfile', 'geteival', alone), ...
             'populate_dso, spectrum 2 masked: the energy of spectra 1 and 3');
c_masked = expect_success(@() two_outputs('KRTrunfile', 'getei', masked, 100, int32([1 2])), 'getei, 2 masked');
c_alone = expect_success(@() two_outputs('KRTrunfile', 'getei', alone, 100, int32([1 2])), 'getei, 1 and 3');
expect_equal(c_masked, c_alone, 'getei, spectrum 2 masked: the energy and figures of spectra 1 and 3');
expect_near(c_alone{1}, 100, 'getei of spectra 1 and 3: the writer''s energy', 2e-3);
vx_write_lines(monitor_mask, {'3'});
expect_refused(@() dso(masked_ds, [100 0], int32([1 2 1]), with_ei, int32([0 0])), 'KRTrunfile_populate_dso', ...
               {E('monitor workspace 2 has every spectrum masked, no flight path to it (KRFpeaks_from_monitors)'), ...
                E('monitor workspace 2 has every spectrum masked, no flight path to it (KRFpopulate_runfile)')});

% Normalisations scale the detector data and nothing else; a monitor index of 1.6 is row 2.
mon_set = libvemoexc('KRTrunfile', 'getmondata', KRTdataset_2d(), s);
range = mon_set.x([1 end]);
integral = libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), mon_set, range(1), range(2));
scalings = {
  'mon_norm',      {1, [range 7], 1000}, 1000 / integral.signal(1)
  'mon_norm',      {1.6, range, 1000},   1000 / integral.signal(2)
  'charge_norm',   {1000},               1000 / s.total_charge
  'absolute_norm', {2},                  0.5
};
for k = 1:rows(scalings)
  [op, params, factor] = scalings{k, :};
  n = expect_success(@() step(op, s, params{:}), op);
  expect_equal(fresh(s), s_values, [op ': the data of the run file passed in unchanged']);
  expect_near(n.det_data.datasets.signal, s.det_data.datasets.signal * factor, [op ': the signal times the factor']);
  expect_near(n.det_data.datasets.error, s.det_data.datasets.error * factor, [op ': the errors times the factor']);
  expect_equal({n.det_data.datasets.x, n.mon_data, n.total_charge, n.title}, {s.det_data.datasets.x, s.mon_data, s.total_charge, s.title}, ...
               [op ': the rest kept']);
end
% Detector data of one dataset per workspace (units without rebinning) are not properly rebinned.
several = {
  'charge_norm',   {1000},      F('det_data datasets not properly rebinned,(KRFcharge_norm_runfile)')
  'absolute_norm', {2},         F('det_data datasets not properly rebinned,(KRFabsolute_norm_runfile)')
  'mon_norm',      {1, [0 1], 1}, F('det_data datasets not properly rebinned,(KRFmon_norm_runfile)')
  'corr',          {},          F('det_data datasets not properly rebinned,(KRFeffic_norm_runfile)')
};
for k = 1:rows(several)
  [op, params, message] = several{k, :};
  expect_refused(@() step(op, u, params{:}), ['KRTrunfile_' op], {message});
end
expect_refused(@() libvemoexc('KRTrunfile', 'monovan', u, limits{:}), 'KRTrunfile_monovan', ...
               {F('run det_data datasets not properly rebinned,(getlinearsignalerror)')});
for index = {0, 3}
  [~, msg] = vx_console(@() step('mon_norm', s, index{1}, range, 1));
  expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTrunfile_mon_norm"', sprintf('mon_norm of monitor %d', index{1}));
end

% Along x: each part as the operation says, the other as it came.
x_det = s.det_data.datasets.x;
x_mon = s.mon_data.datasets.x;
alongs = {
  'rebin_x_det',   {[5000 10 6000]}, 5000:10:6000, x_mon
  'rebunch_x_det', {2.5},            x_det([1:3:end-1 end]), x_mon
  'shift_x',       {5},              x_det + 5,    x_mon + 5
};
for k = 1:rows(alongs)
  [op, params, want_det, want_mon] = alongs{k, :};
  n = expect_success(@() step(op, s, params{:}), op);
  expect_near(n.det_data.datasets.x, reshape(want_det, 1, []), [op ': x of the detectors']);
  expect_near(n.mon_data.datasets.x, reshape(want_mon, 1, []), [op ': x of the monitors']);
  expect_equal({n.title, numel(n.det_data.datasets)}, {s.title, 1}, [op ': header and one dataset']);
end

% Units of energy transfer, rebinned, then the efficiency correction.
e_run = expect_success(@() step('unitsrebin', s, q, [-20 1 80]), 'unitsrebin');
ud = e_run.det_data.datasets;
expect_equal({numel(ud), ud.x_axis.code, numel(ud.x), ud.y, e_run.mon_data}, {1, '$w', 101, s.det_data.datasets.y, s.mon_data}, ...
             'unitsrebin to $w: one dataset');
c = expect_success(@() step('corr', e_run), 'corr');
% One efficiency per x bin (a row of the signal), alike for every workspace where there are counts.
ratio = ud.signal ./ c.det_data.datasets.signal;
ratio(~isfinite(ratio)) = NaN;
lo = min(ratio, [], 2);
hi = max(ratio, [], 2);
expect_equal({any(isfinite(lo)), all(isnan(lo) | abs(hi - lo) <= 1e-9 * abs(lo))}, {true, true}, ...
             'corr: one factor per x bin, alike for every workspace');
% Energy transfer given as points at those bins' centres: the same correction.
points_run = e_run;
points_run.det_data.datasets.x = (ud.x(1:end - 1) + ud.x(2:end)) / 2;
cp = expect_success(@() step('corr', points_run), 'corr of points');
expect_equal(cp.det_data.datasets.x, points_run.det_data.datasets.x, 'corr of points: the points kept');
expect_near([cp.det_data.datasets.signal, cp.det_data.datasets.error], ...
            [c.det_data.datasets.signal, c.det_data.datasets.error], ...
            'corr of points: as of the bins whose centres they are', 0);

% Integrated runs: the vanadium median, and a diagnosis of the run against itself with one dead
% spectrum in the vanadium.
v = expect_success(@() libvemoexc('KRTrunfile', 'monovan', i_det, limits{:}), 'monovan');
sorted = sort(i_det.det_data.datasets.signal);
expect_near(v, sorted(numel(sorted) / 2), 'monovan: the median integral');
% Of an even count the median is the lower middle value, not the mean of the two: 120 of the 40
% integrals 101 to 140; diag divides a hot spectrum's integral by it.
even = i_det;
n_ws = numel(even.det_data.datasets.signal);
even.det_data.datasets.signal = 100 + (1:n_ws);
expect_equal(n_ws, 40, 'the integrated run: 40 workspaces');
expect_equal(libvemoexc('KRTrunfile', 'monovan', even, limits{:}), 120, 'monovan: the lower middle of an even count');
hot = even;
hot.det_data.datasets.signal(end) = 1e5;
d_hot = diag_of(hot, hot);
c = expect_success(@() five_outputs(d_hot{:}), 'diag of a hot spectrum');
expect_equal({c{2}, c{3}}, {int32(6), 1e5 / 120}, 'diag: the hot value over the lower middle of an even count');
expect_refused(@() libvemoexc('KRTrunfile', 'monovan', s, limits{:}), 'KRTrunfile_monovan', ...
               {F('run dataset signal/error array not linear,(getlinearsignalerror)')});
dead = i_det;
dead.det_data.datasets.signal(3) = 0;
d_dead = diag_of(i_det, dead);
c = expect_success(@() five_outputs(d_dead{:}), 'diag, five outputs');
[bad, reason, value, err, run] = c{:};
expect_equal({class(bad), bad.base.valid, bad.mask_array, reason, value, err, run}, ...
             {'KRTmask', true, int32(det_spectra(3)), int32(2), 0, 0, int32(1)}, 'diag: the dead spectrum');
expect_equal(expect_success(@() libvemoexc('KRTrunfile', 'diag', d_dead{:}), 'diag, one output'), bad, 'diag: the mask alone');
d_good = diag_of(i_det, i_det);
[c, out] = expect_success(@() five_outputs(d_good{:}), 'diag, nothing bad');
expect_equal({c{1}.base.valid, numel(c{1}.mask_array), c(2:end)}, ...
             {true, 0, {zeros(1, 0, 'int32'), zeros(1, 0), zeros(1, 0), zeros(1, 0, 'int32')}}, 'diag: none bad');
expect_equal(sum(strcmp(vx_console_lines(out), '+VEMOEXC-I, sendToBinding: zero size field')) >= 4, true, ...
             'diag: each empty array says so');
expect_equal({dead.det_data.datasets.signal(3), i_det.det_data.datasets.signal(3) > 0}, {0, true}, 'diag: the runs unchanged');

% Remapping into pairs, the tubes of a map of pairs, and the white-beam normalisation.
pairs = arrayfun(@(k) det_spectra([2 * k - 1, 2 * k]), 1:20, 'UniformOutput', false);
pair_map = fullfile(folder, 'pairs.map');
vx_write_map(pair_map, pairs);
ds_pairs = vx_source_of([{raw_file, 'rawfile'; pair_map, 'detmapfile'}; instrument]);
[p2, out] = expect_success(@() step('remap', r, ds_pairs), 'remap into pairs');
pd = p2.det_data.datasets;
rd = r.det_data.datasets;
expect_equal({pd.y, pd.y_axis.code, pd.x}, {1:20, '$wkno', rd.x}, 'remap: the pairs'' workspaces');
expect_near(pd.signal, rd.signal(:, 1:2:end) + rd.signal(:, 2:2:end), 'remap: sums of pairs');
expect_near(pd.error, hypot(rd.error(:, 1:2:end), rd.error(:, 2:2:end)), 'remap: errors in quadrature');
[same_run, out] = expect_success(@() step('remap', p2, vx_source_of([{raw_file, 'rawfile'; one_map, 'detmapfile'}; instrument])), ...
                                 'remap of pairs into one');
expect_line(out, 'old workspace-spectra mapping is incomensurate with new remapping', 'remap of pairs into one');
expect_equal(same_run.det_data, p2.det_data, 'remap: an incomensurate map changes nothing');
expect_refused(@() step('remap', r, vx_source_of(instrument)), 'KRTrunfile_remap', ...
               {F('Fatal error, remapping file not found in dso(KRFremap_runfile)')});
paired = expect_success(@() det(ds_pairs, 1, [0 0], A, off, int32([0 0])), 'populate_det with a map of pairs');
% Workspaces 1 to 20, populated with the map or remapped to it, count as tubes.
for run = {paired, p2}
  t = expect_success(@() libvemoexc('KRTrunfile', 'tubes_to_spectra', M, run{1}, mask_of([3 1])), 'tubes_to_spectra');
  expect_equal({class(t), t.base.valid, t.mask_array}, {'KRTmask', true, int32([pairs{3} pairs{1}])}, ...
               'tubes_to_spectra: the spectra of workspace 3, then of workspace 1');
end
% A run populated without a map numbers its workspaces by their spectra: refused whatever the mask,
% even 4, one of its numbers. 21 is none of the pairs.
by_spectra = {E(sprintf(['the run''s workspaces are numbered %d to %d, not 1 to 40 in order: remap the run ' ...
                         'first, with a map of workspaces 1 to 40 (KRFtubes_to_spectra_runfile)'], det_spectra([1 end])))};
for tubes = {1, 4, []}
  expect_refused(@() libvemoexc('KRTrunfile', 'tubes_to_spectra', M, r, mask_of(tubes{1})), ...
                 'KRTrunfile_tubes_to_spectra', by_spectra);
end
expect_refused(@() libvemoexc('KRTrunfile', 'tubes_to_spectra', M, paired, mask_of([1 21])), ...
               'KRTrunfile_tubes_to_spectra', {E('Workspace in mask is not a workspace of the bridge (KRFmask_workspaces_ws_bridge)')});
white = i_det;
[w, out] = expect_success(@() step('solid', s, ds, white), 'solid');
expect_near(w.det_data.datasets.signal, s.det_data.datasets.signal ./ white.det_data.datasets.signal, 'solid: over the white beam');
expect_equal({w.mon_data, w.title, w.inst}, {s.mon_data, s.title, s.inst}, 'solid: the rest kept');
expect_equal({s, fresh(s), {r.det_data.datasets.signal, r.det_data.datasets.x}}, {s0, s_values, r_values}, ...
             'the run files passed in unchanged');

% ---------------------------------------------------------------------------------------------
% The standard operations, and a NeXus file

expect_equal(libvemoexc('KRTrunfile', 'check', s), int32(0), 'check of a populated run file');
made = expect_success(@() libvemoexc('KRTrunfile', 'create', R, s), 'create of a populated run file');
expect_equal(made, s, 'create of a populated run file');
out = evalc('libvemoexc(''KRTrunfile'', ''display'', s);');
head = sprintf(' KRTrunfile\n- base = KRTbase\n- title = ');
expect_equal(strncmp(out, head, numel(head)), true, 'display');
out = evalc('libvemoexc(''KRTrunfile'', ''display'', extend(R, 7));');
lines = vx_console_lines(out);
expect_equal({lines{1}, sum(strcmp(lines, ' KRTrunfile'))}, {'+VEMOEXC-I, Array size > 5; only displaying first 5 entries', 5}, ...
             'display of seven run files');
expect_refused(@() libvemoexc('KRTrunfile', 'create', R, R), 'KRTrunfile_create', ...
               {E('spec_lookup table invalid (KRFcheck_spectra)'), ...
                F('KRTinstrument failure only one type of instrument must be associated (KRFcheck_instrument)'), ...
                F('KRTinstrument+inst_type does not agree with initialised instruemnt object (KRFcheck_instrument)')});

% The data objects, peaks and moments of the run file through their own standard operations.
parts = {'KRTdata', s.det_data; 'KRTpeaks', s.peaks; 'KRTmoments', s.peaks.moments};
for k = 1:rows(parts)
  [cls, object] = parts{k, :};
  expect_equal(libvemoexc(cls, 'check', object), int32(0), ['check of ' cls]);
  expect_equal(expect_success(@() libvemoexc(cls, 'create', feval(cls), object), ['create of ' cls]), object, ['create of ' cls]);
  out = evalc('libvemoexc(cls, ''display'', object);');
  head = sprintf(' %s\n- base = KRTbase\n', cls);
  expect_equal(strncmp(out, head, numel(head)), true, ['display of ' cls]);
end

file = fullfile(tempdir(), sprintf('vx_runfile_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end
stores = [{'KRTrunfile', s, ''; 'KRTrunfile', r, 'detectors'}; [parts(:, 1), parts(:, 2), {''; ''; ''}]];
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
for k = 1:rows(stores)
  [cls, object, entry] = stores{k, :};
  w = expect_success(@() libvemoexc(cls, 'write', object, f, entry), sprintf('write of %s to "%s"', cls, entry));
  expect_equal(w, object, sprintf('write of %s gives it back', cls));
end
libvemoexc('KRTfileio', 'close', f);
[st, listing] = system(sprintf('h5ls "%s"', file));
if st == 0
  expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), {'data', 'detectors', 'moments', 'peaks', 'runfile'}, ...
               'groups in the file');
end
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
for k = 1:rows(stores)
  [cls, object, entry] = stores{k, :};
  back = expect_success(@() libvemoexc(cls, 'read', feval(cls), f, entry), sprintf('read of %s from "%s"', cls, entry));
  expect_equal(back, object, sprintf('%s read back from "%s"', cls, entry));
end
libvemoexc('KRTfileio', 'close', f);
% A run kept up to date: read, a note added to its command line and the total charge changed, and
% written back over its entry in mode 2, six times over; at the sixth note the history outgrows the
% 5 rows it was stored with. Every write succeeds, and the run read back is the run written, its
% history whole.
run = s;
run.command_line = KRThistory();
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 2);
evalc('libvemoexc(''KRTrunfile'', ''write'', run, f, ''runfile'');');
libvemoexc('KRTfileio', 'close', f);
for k = 1:6
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 2);
  run = libvemoexc('KRTrunfile', 'read', KRTrunfile(), f, 'runfile');
  run.command_line = libvemoexc('KRThistory', 'additem', run.command_line, sprintf('note %d', k));
  run.total_charge = 10 + k;
  clear err
  evalc('try, libvemoexc(''KRTrunfile'', ''write'', run, f, ''runfile''); catch err, end');
  libvemoexc('KRTfileio', 'close', f);
  expect_equal(exist('err', 'var'), 0, sprintf('the write of note %d', k));
end
expect_equal(size(run.command_line.entry, 1), 10, 'the sixth note grew the history');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
back = libvemoexc('KRTrunfile', 'read', KRTrunfile(), f, 'runfile');
libvemoexc('KRTfileio', 'close', f);
expect_equal(back, run, 'the run of six notes read back');
expect_equal({back.command_line.counter, strtrim(back.command_line.entry(6, :)), back.total_charge}, {int32(6), 'note 6', 16}, ...
             'its last note and charge');
expect_equal(libvemoexc('KRThistory', 'check', back.command_line), int32(0), 'the history read back passes its check');
delete(file);

% ---------------------------------------------------------------------------------------------
% Refused calls: the messages, no raw file left open, the arguments unchanged

expect_refused(@() det(vx_source_of(instrument), 1, [0 0], A, off, int32([0 0])), 'KRTrunfile_populate_det', ...
               {F('no raw data defined,(loadrawfile)')});
ds_diffraction = vx_source_of({raw_file, 'rawfile'; moderator_file, 'moderator'; 'not used', 'diff_inst'});
expect_refused(@() det(ds_diffraction, 1, [100 0], A, opts('ei', true), int32([0 0])), 'KRTrunfile_populate_det', ...
               {E('runfile+inst+ci must be a valid KRTchopper_instrument(KRFseteival_runfile)')});
two = extend(R, 2);
expect_refused(@() libvemoexc('KRTrunfile', 'populate_det', R, two, ds, 1, [0 0], A, [], [], [], off, int32([0 0])), ...
               'KRTrunfile_populate_det', {E('no multiple runfiles allowed yet (KRBpopulate_runfile)')});
expect_refused(@() libvemoexc('KRTrunfile', 'integrate_x', R, two, whole), 'KRTrunfile_integrate_x', ...
               {E('no multiple runfiles allowed yet (KRBpopulate_runfile)')});
expect_refused(@() libvemoexc('KRTrunfile', 'populate_det', R, extend(R, 0), ds, 1, [0 0], A, [], [], [], off, int32([0 0])), ...
               'KRTrunfile_populate_det', {E('0 size array (KRBpopulate_runfile)')});
bad = {
  'populate_det', @() det(ds, 1, 100, A, off, int32([0 0])), ...
      'argument 5 (ei) must hold at least 2 real values, it holds 1'
  'populate_det', @() det(ds, 1, int32([100 0]), A, off, int32([0 0])), ...
      'argument 5 (ei) must hold at least 2 real values, it is of class int32'
  'populate_det', @() det(ds, 1, [0 0], A, off, [0 0]), ...
      'argument 11 (chunk) must hold at least 2 int32 values, it is of class double'
  'populate_det', @() det(ds, 1, [0 0], A, off, int32(40)), ...
      'argument 11 (chunk) must hold at least 2 int32 values, it holds 1'
  'populate_det', @() det(ds, '1', [0 0], A, off, int32([0 0])), ...
      'argument 4 (period) must hold an integer, it is of class char'
  'populate_dso', @() dso(ds, [100 0], int32([1 2]), off, int32([0 0])), ...
      'argument 6 (mon_info) must hold at least 3 int32 values, it holds 2'
  'populate_dso', @() dso(ds, [100 0], [1 2 1], off, int32([0 0])), ...
      'argument 6 (mon_info) must hold at least 3 int32 values, it is of class double'
  'populate_mon', @() mon(ds, {100, 0}, off), ...
      'argument 5 (ei) must hold at least 2 real values, it is of class cell'
};
for k = 1:rows(bad)
  [op, call, message] = bad{k, :};
  expect_refused(call, ['KRTrunfile_' op], {E([message ' (KRTrunfile_' op ')'])});
end
expect_refused(@() libvemoexc('KRTrunfile', 'populate_mon', R, R, ds, 1, [0 0], A, []), 'KRTrunfile_populate_mon', ...
               {E('operation populate_mon needs 8 argument(s) after the class and operation names, 7 given (KRBcheckArguments)')});
expect_equal(descriptors_on(raw_file), 0, 'no refused call leaves the raw file open');
expect_equal(R, R0, 'template and run-file argument unchanged');
disp('test_runfile: all checks passed');
