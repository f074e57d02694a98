% The reduction of a direct-geometry run from Octave, step by step, on runs of vx_synthetic_raw
% (VX_SYNTHETIC_RAW, or the program next to the MEX file's folder): a sample at 100 meV, a white beam
% and a vanadium of 2 monitors and 40 detectors, spectra 7 and 8 dead and 11 hot in all three. The
% sample is normalised by monitor 1, its incident energy measured from monitors 1 and 2, converted to
% energy transfer and rebinned, diagnosed against the white beam, remapped into pairs of spectra
% without the bad ones, divided by the white beam and by the vanadium's median, and written as an spe
% file. Every step is checked against the raw counts and flight paths in plain Octave. Then a run of
% 12 detectors whose mask leaves one workspace without spectra is diagnosed.
E = @(t) ['+VEMOEXC-E, ' t];
kTofPerMetre = 2286.2714395372013;  % us over one metre at 1 meV
kEnergyTof = kTofPerMetre ^ 2;      % E = kEnergyTof (L / t)^2

% The counts of the spectra (channels along the first dimension) and the time boundaries.
function [counts, x] = raw_counts(raw, spectra)
  d = libvemoexc('KRTraw_file', 'getspectra', raw, int32(spectra), int32(1), KRTdataset_2d());
  x = d.x(:);
  counts = round(d.signal .* diff(x));
end
% The lower middle of the sorted values, the median of the diagnosis.
function m = lower_median(v)
  v = sort(v(:));
  m = v(floor((numel(v) + 1) / 2));
end
% The vanadium-integral test: reasons (0 good), values and their errors of the rejected rows.
function [good, reason, value, verr] = vanadium_test(I, e, p)
  good = true(size(I));
  [reason, value, verr] = deal(zeros(size(I)));
  reason(isnan(I)) = 11;
  if p.zero
    reason(reason == 0 & I == 0) = 2;
  end
  low = reason == 0 & I > 0 & I < p.abs_low;
  high = reason == 0 & I > p.abs_high;
  reason(low) = 3;
  reason(high) = 4;
  value(low | high) = I(low | high);
  verr(low | high) = e(low | high);
  for pass = 1:2
    good = reason == 0;
    if ~any(good), return; end
    m = lower_median(I(good));
    if pass == 1
      low = good & I > 0 & I < p.med_low * m;
      high = good & ~low & I > p.med_high * m;
    else
      low = good & I < p.med_low2 * m & I - m < -abs(p.nsigma) * e;
      high = good & ~low & I > p.med_high2 * m & I - m > abs(p.nsigma) * e;
    end
    reason(low) = 5;
    reason(high) = 6;
    value(low | high) = I(low | high) / m;
    verr(low | high) = e(low | high) / m;
  end
  good = reason == 0;
end
% Counts c in the bins between the increasing boundaries b, shared onto the bins of `edges` by
% overlap: the density per unit of the new axis and its counting error, each times the factor.
function [s, e] = rebin_counts(b, c, edges, factor)
  b = b(:);
  width = diff(b);
  lo = b(1:end - 1);
  hi = b(2:end);
  overlap = max(0, min(hi, edges(2:end)) - max(lo, edges(1:end - 1)));
  new_width = diff(edges)';
  s = factor * (overlap' * (c(:) ./ width)) ./ new_width;
  e = factor * sqrt((overlap .^ 2)' * (c(:) ./ width .^ 2)) ./ new_width;
end
% Values equal to a relative tolerance, NaN where NaN is expected.
function expect_relative(actual, expected, what, tol)
  expect_equal(size(actual), size(expected), [what ': size']);
  expect_equal(isnan(actual), isnan(expected), [what ': NaN']);
  known = ~isnan(expected);
  off = abs(actual(known) - expected(known)) ./ max(abs(expected(known)), realmin);
  worst = max([0; off(:)]);
  if worst > tol
    error('expect_relative: %s differs by %g of the expected value, more than %g', what, worst, tol);
  end
end

% ---------------------------------------------------------------------------------------------
% The three runs, read back with the raw reader

program = vx_synthetic_program();
folder = tempname();
mkdir(folder);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(folder, 's'));
dead = [7 8];
hot = 11;
bad_spectra = sort([dead hot]);
files = struct('name', {'sample', 'white', 'vanadium'}, 'kind', {'sample', 'whitebeam', 'vanadium'}, 'run', {1, 2, 3});
for k = 1:numel(files)
  files(k).file = fullfile(folder, sprintf('RUN%05d.RAW', files(k).run));
  [st, text] = system(sprintf(['"%s" "%s" --monitors 2 --detectors 40 --channels 2000 --l1 10 --ei 100 --run %d ' ...
                               '--kind %s --dead %d,%d --hot %d'], program, files(k).file, files(k).run, ...
                              files(k).kind, dead, hot));
  expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
end
% Arguments the program refuses, with the reason.
refused = {
  '--kind powder', 2, 'vx_synthetic_raw: --kind takes one of vanadium, sample, whitebeam, not "powder"'
  '--dead 1', 1, 'vx_synthetic_raw: instrument run: dead spectrum 1 is not a detector spectrum (3 to 6)'
  '--hot 4 --dead 3,4', 1, 'vx_synthetic_raw: instrument run: spectrum 4 cannot be both dead and hot'
  '--dead 3,x', 2, 'vx_synthetic_raw: --dead takes spectrum numbers separated by commas, not "3,x"'
};
for k = 1:rows(refused)
  [st, text] = system(sprintf('"%s" "%s" %s 2>&1', program, fullfile(folder, 'REFUSED.RAW'), refused{k, 1}));
  lines = vx_console_lines(text);
  expect_equal({st, lines{1}, exist(fullfile(folder, 'REFUSED.RAW'), 'file')}, {refused{k, 2:3}, 0}, refused{k, 1});
end

raw = KRTraw_file();
raw.runid = files(1).file;
raw = libvemoexc('KRTraw_file', 'open', raw);
spec = double(libvemoexc('KRTraw_file', 'geti', raw, 'SPEC'));
mdet = double(libvemoexc('KRTraw_file', 'geti', raw, 'MDET'));
len2 = libvemoexc('KRTraw_file', 'getr', raw, 'LEN2');
delt = libvemoexc('KRTraw_file', 'getr', raw, 'DELT');
L1 = 10;
mon_spectra = spec(mdet);
det_spectra = setdiff(spec, mon_spectra);
at = @(s) arrayfun(@(v) find(spec == v), s);  % detector table rows of spectra
[mon_counts, t] = raw_counts(raw, mon_spectra);
counts = struct();
for k = 1:numel(files)
  r = KRTraw_file();
  r.runid = files(k).file;
  r = libvemoexc('KRTraw_file', 'open', r);
  [counts.(files(k).name), tk] = raw_counts(r, det_spectra);
  expect_equal(tk, t, [files(k).name ': the time channels of the sample']);
  [mk, ~] = raw_counts(r, mon_spectra);
  expect_equal(mk, mon_counts, [files(k).name ': the monitors of the sample']);
end
integral = structfun(@(c) sum(c, 1), counts, 'UniformOutput', false);
is_bad = ismember(det_spectra, bad_spectra);
expect_equal({numel(mon_spectra), numel(det_spectra), any(integral.sample(ismember(det_spectra, dead)))}, ...
             {2, 40, false}, 'two monitors, 40 detectors, two of them dead');
for k = 1:numel(files)
  c = integral.(files(k).name);
  expect_near(c(det_spectra == hot) / median(c(~is_bad)), 10, [files(k).name ': the hot detector'], 0.05);
end
mean_white = mean(counts.white(:, ~is_bad), 2);
expect_near(mean(mean_white(1:1000)), mean(mean_white(1001:end)), 'the white beam is flat', 0.01);

% The populated runs: the sample with its incident energy from monitors 1 and 2.
instrument = vx_chopper_instrument(folder, L1, 100);
R = KRTrunfile();
A = KRTaxis();
opts = @(varargin) libvemoexc('KRToptions', 'create', KRToptions(), vx_with(KRToptions(), varargin{:}));
dso = @(file, ei, options) libvemoexc('KRTrunfile', 'populate_dso', R, R, vx_source_of([{file, 'rawfile'}; instrument]), ...
                                      1, ei, int32([1 2 1]), A, [], A, [], [], [], options, int32([0 0]));
sample = expect_success(@() dso(files(1).file, [100 0], opts('ei', true)), 'populate_dso of the sample');
white = expect_success(@() dso(files(2).file, [0 0], opts()), 'populate_dso of the white beam');
vanadium = expect_success(@() dso(files(3).file, [0 0], opts()), 'populate_dso of the vanadium');
sample0 = sample;
expect_equal(sample.det_data.datasets.x, t', 'the sample''s time channels');
expect_near(sample.det_data.datasets.signal, counts.sample ./ diff(t), 'the sample''s counts per microsecond');

% ---------------------------------------------------------------------------------------------
% Monitor normalisation: the detectors times 1000 over monitor 1's counts within 10 % of its time

t1 = kTofPerMetre * (L1 + len2(mdet(1))) / sqrt(100);
k1 = find(t >= 0.9 * t1, 1);
k2 = find(t <= 1.1 * t1, 1, 'last');
[out, msg, normed] = vx_console(@() libvemoexc('KRTrunfile', 'mon_norm', R, sample, 1, [t(k1) t(k2)], 1000));
expect_equal(msg, '', ['mon_norm: ' out]);
factor = 1000 / sum(mon_counts(k1:k2 - 1, 1));
expect_near(normed.det_data.datasets.signal, factor * counts.sample ./ diff(t), 'mon_norm: the detectors scaled');
expect_near(normed.det_data.datasets.error, factor * sqrt(counts.sample) ./ diff(t), 'mon_norm: their errors scaled');
expect_equal(normed.mon_data, sample.mon_data, 'mon_norm: the monitors unchanged');

% ---------------------------------------------------------------------------------------------
% The incident energy from the peaks of monitors 1 and 2: their centroids above background

[r, out] = expect_success(@() nthargout(1:2, @libvemoexc, 'KRTrunfile', 'getei', normed, 100, int32([1 2])), 'getei');
[ei, figures] = r{:};
centres = (t(1:end - 1) + t(2:end)) / 2;
d = L1 + len2(mdet);
peak_time = zeros(1, 2);
for m = 1:2
  t0 = kTofPerMetre * d(m) / sqrt(100);
  near = abs(centres - t0) < 0.04 * t0;
  background = mean(mon_counts(abs(centres - t0) > 0.06 * t0 & abs(centres - t0) < 0.09 * t0, m));
  above = mon_counts(near, m) - background;
  peak_time(m) = sum(above .* centres(near)) / sum(above);
end
expected_ei = (kTofPerMetre * (d(2) - d(1)) / (peak_time(2) - peak_time(1))) ^ 2;
expect_near(expected_ei, 100, 'the writer''s incident energy from the centroids', 2e-3);
expect_near(ei, expected_ei, 'getei: the incident energy', 1e-3);
expect_near(figures([1 4]), peak_time, 'getei: the peak times', 2e-4);
expect_equal(figures([3 6]), figures([2 5]) / sample.total_charge, 'getei: the areas per charge');
expect_equal(vx_console_lines(out), ...
             {sprintf('Incident Energy = %15.3f meV', ei), ...
              sprintf('M1 :  t = %.3f us    I = %.3f I / uAhr = %.3f', figures(1:3)), ...
              sprintf('M2 :  t = %.3f us    I = %.3f I / uAhr = %.3f', figures(4:6))}, 'getei: its three lines');

% ---------------------------------------------------------------------------------------------
% Energy transfer referred to monitor 2 and rebinned onto 1 meV bins: each detector's time bins
% become energy bins whose counts are shared onto the new bins by overlap

edges = -20:70;
w_axis = libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$w');
converted = expect_success(@() libvemoexc('KRTrunfile', 'unitsrebin', R, normed, w_axis, [-20 1 70]), 'unitsrebin');
dw = converted.det_data.datasets;
efixed = libvemoexc('KRTrunfile', 'geteival', sample);
monitor2 = find(sample.peaks.monitor_no == 2, 1, 'last');
t_monitor2 = sample.peaks.moments.xmean.signal(monitor2) - delt(mdet(2));
t_primary = kTofPerMetre * abs(len2(mdet(2))) / sqrt(efixed);
[S, S_error] = deal(zeros(numel(edges) - 1, numel(det_spectra)));
for j = 1:numel(det_spectra)
  i = at(det_spectra(j));
  secondary = t - delt(i) - t_monitor2 - t_primary;  % the time from the sample
  kept = find(secondary > 0, 1):numel(t);
  transfer = efixed - kEnergyTof * (len2(i) ./ secondary(kept)) .^ 2;
  [S(:, j), S_error(:, j)] = rebin_counts(transfer, counts.sample(kept(1:end - 1), j), edges, factor);
end
expect_equal({numel(converted.det_data.datasets), dw.x_axis.code, dw.y}, {1, '$w', reshape(det_spectra, 1, [])}, ...
             'unitsrebin: one dataset in energy transfer');
expect_near(dw.x, edges, 'unitsrebin: the energy bins');
expect_near(dw.signal, S, 'unitsrebin: the signal of every detector', 1e-9 * max(S(:)));
expect_near(dw.error, S_error, 'unitsrebin: its errors', 1e-9 * max(S_error(:)));
expect_equal(converted.mon_data, sample.mon_data, 'unitsrebin: the monitors unchanged');

% ---------------------------------------------------------------------------------------------
% Diagnosis of the integrated sample against the integrated white beam

whole = [NaN NaN];
sample_int = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x_det', R, converted, whole), 'integrate the sample');
white_int = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x_det', R, white, whole), 'integrate the white beam');
expect_near(white_int.det_data.datasets.signal, integral.white, 'the white beam''s integrals');
p = struct('zero', true, 'abs_low', 0, 'abs_high', 1e30, 'med_low', 0.1, 'med_high', 3, 'med_low2', 0.1, ...
           'med_high2', 3, 'nsigma', 3);
data_factor = 3;
data_nsigma = 3;
[r, out] = expect_success(@() nthargout(1:5, @libvemoexc, 'KRTrunfile', 'diag', KRTmask(), sample_int, white_int, ...
                                        p.abs_low, p.abs_high, true, 0, 0, 0, data_factor, data_nsigma, p.zero, ...
                                        p.med_low, p.med_high, p.med_low2, p.med_high2, p.nsigma, 10, 0, ...
                                        KRTrunfile(), KRTmap(), KRTmask(), KRTrunfile()), 'diag');
[mask, reason, value, value_error, run_tag] = r{:};
% In plain Octave: the white beam's tests, then the sample over the white beam.
[good, expected_reason, expected_value, expected_error] = vanadium_test(integral.white, sqrt(integral.white), p);
D = sum(S .* diff(edges)', 1);
ratio = D ./ integral.white;
ratio_error = sqrt(D) ./ integral.white;
[ratio(integral.white == 0), ratio_error(integral.white == 0)] = deal(0);
m = lower_median(ratio(good & ratio ~= 0));
high = good & ratio > data_factor * m & ratio - m > data_nsigma * ratio_error;
expected_reason(high) = 6;
expected_reason(good & ratio == 0) = 2;
rejected = expected_reason ~= 0;
expect_equal(det_spectra(rejected), bad_spectra, 'the fixture: dead and hot are the bad detectors');
expect_equal({mask.base.valid, double(mask.mask_array), reason, run_tag}, ...
             {true, bad_spectra, int32(expected_reason(rejected)), int32([1 1 1])}, ...
             'diag: dead spectra for reason 2, the hot one for 6, all by the white beam');
expect_near(value, expected_value(rejected), 'diag: the values over the median');
expect_near(value_error, expected_error(rejected), 'diag: their errors over the median');

% ---------------------------------------------------------------------------------------------
% Remapping into pairs of spectra without the bad ones, and the division by the white beam

map_file = fullfile(folder, 'pairs.map');
mask_file = fullfile(folder, 'diag.msk');
pairs = arrayfun(@(k) det_spectra(2 * k - 1:2 * k), 1:numel(det_spectra) / 2, 'UniformOutput', false);
vx_write_map(map_file, pairs);
vx_write_lines(mask_file, arrayfun(@(s) sprintf('%d', s), mask.mask_array, 'UniformOutput', false));
remap_source = vx_source_of({map_file, 'detmapfile'; mask_file, 'detmaskfile'});
[remapped, out] = expect_success(@() libvemoexc('KRTrunfile', 'remap', R, converted, remap_source), 'remap');
expect_equal(any(strcmp(deblank(vx_console_lines(out)), ['Detector map file loaded from ' map_file])), true, ...
             'remap: the map file''s line');
[S_pairs, E_pairs] = deal(zeros(rows(S), numel(pairs)));
W_pairs = zeros(1, numel(pairs));
for k = 1:numel(pairs)
  kept = ismember(det_spectra, setdiff(pairs{k}, double(mask.mask_array)));
  S_pairs(:, k) = sum(S(:, kept), 2);
  E_pairs(:, k) = sqrt(sum(S_error(:, kept) .^ 2, 2));
  W_pairs(k) = sum(integral.white(kept));
  if ~any(kept)
    [S_pairs(:, k), E_pairs(:, k), W_pairs(k)] = deal(NaN);
  end
end
dr = remapped.det_data.datasets;
expect_equal({dr.y, dr.x}, {1:numel(pairs), dw.x}, 'remap: the pairs on the energy bins');
expect_near(dr.signal, S_pairs, 'remap: the sums of the good spectra, NaN where none is', 1e-9 * max(S(:)));
expect_near(dr.error, E_pairs, 'remap: their errors in quadrature', 1e-9 * max(S_error(:)));

[normalised, out] = expect_success(@() libvemoexc('KRTrunfile', 'solid', R, remapped, remap_source, white_int), 'solid');
expect_equal(any(strcmp(vx_console_lines(out), ['workspace-spectra bridge mapping is incomensurate,   ' ...
                                                'whitebeam runfile will be remapped if possible'])), true, ...
             'solid: the white beam remapped');
expect_relative(normalised.det_data.datasets.signal, S_pairs ./ W_pairs, 'solid: the quotients by the white beam', 1e-9);
expect_relative(normalised.det_data.datasets.error, E_pairs ./ W_pairs, 'solid: their errors', 1e-9);
expect_equal({normalised.mon_data, normalised.run_number}, {sample.mon_data, sample.run_number}, ...
             'solid: monitors and header kept');

% ---------------------------------------------------------------------------------------------
% The vanadium's median, the absolute normalisation and the spe file

vanadium_int = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x_det', R, vanadium, whole), 'integrate the vanadium');
van = expect_success(@() libvemoexc('KRTrunfile', 'monovan', vanadium_int, p.zero, p.abs_low, p.abs_high, p.med_low, ...
                                    p.med_high, p.med_low2, p.med_high2, p.nsigma), 'monovan');
van_good = vanadium_test(integral.vanadium, sqrt(integral.vanadium), p);
expect_equal(det_spectra(~van_good), bad_spectra, 'monovan: the bad detectors left out');
expect_near(van, lower_median(integral.vanadium(van_good)), 'monovan: the median of the good integrals');

final = expect_success(@() libvemoexc('KRTrunfile', 'absolute_norm', R, normalised, van), 'absolute_norm');
S_final = S_pairs ./ W_pairs / van;
E_final = E_pairs ./ W_pairs / van;
expect_relative(final.det_data.datasets.signal, S_final, 'absolute_norm: divided by the median', 1e-9);

spe_file = fullfile(folder, 'reduced.spe');
df = final.det_data.datasets;
expect_equal(expect_success(@() libvemoexc('KRTutility', 'putspe', spe_file, df.signal, df.error, df.x), 'putspe'), 0, ...
             'putspe');
[r, out] = expect_success(@() nthargout(1:3, @libvemoexc, 'KRTutility', 'getspe', spe_file), 'getspe');
[S_back, E_back, en_back] = r{:};
% Four significant digits: half a unit of the fourth.
expect_relative(S_back, S_final, 'the spe file''s signal', 5.0001e-4);
expect_relative(E_back, E_final, 'the spe file''s errors', 5.0001e-4);
expect_relative(en_back, edges, 'the spe file''s energy bins', 5.0001e-4);
expect_equal(sample, sample0, 'the populated sample unchanged by the chain');

% ---------------------------------------------------------------------------------------------
% A workspace that its mask leaves without spectra: 12 detectors (spectra 3 to 14) remapped into
% pairs, both spectra of the first pair masked, spectrum 9 hot. The empty pair's integral is NaN; it
% is not rejected, and against a flat vanadium the hot pair is found as when that row holds a normal
% value.

file12 = fullfile(folder, 'RUN00004.RAW');
[st, text] = system(sprintf(['"%s" "%s" --monitors 2 --detectors 12 --channels 2000 --l1 10 --ei 100 --run 4 ' ...
                             '--kind sample --hot 9'], program, file12));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
run12 = expect_success(@() dso(file12, [0 0], opts()), 'populate_dso of 12 detectors');
map12 = fullfile(folder, 'pairs12.map');
mask12 = fullfile(folder, 'first_pair.msk');
vx_write_map(map12, arrayfun(@(k) [2 * k + 1, 2 * k + 2], 1:6, 'UniformOutput', false));
vx_write_lines(mask12, {'3', '4'});
paired = expect_success(@() libvemoexc('KRTrunfile', 'remap', R, run12, ...
                                       vx_source_of({map12, 'detmapfile'; mask12, 'detmaskfile'})), 'remap into pairs');
paired_int = expect_success(@() libvemoexc('KRTrunfile', 'integrate_x_det', R, paired, whole), 'integrate the pairs');
expect_equal(isnan(paired_int.det_data.datasets.signal), [true false(1, 5)], 'the first pair holds no spectrum');
flat = paired_int;
flat.det_data.datasets.signal(:) = 1000;
flat.det_data.datasets.error(:) = 30;
diag12 = @(run) nthargout(1:2, @libvemoexc, 'KRTrunfile', 'diag', KRTmask(), run, flat, 0, 1e30, false, 0, 0, 0, ...
                          3, 3, false, 0, 1e30, 0, 1e30, 0, 10, 0, KRTrunfile(), KRTmap(), KRTmask(), KRTrunfile());
r = expect_success(@() diag12(paired_int), 'diag beside a pair of no spectra');
expect_equal({double(r{1}.mask_array), r{2}}, {4, int32(6)}, 'diag: the hot pair beside the empty one, reason 6');
normal = paired_int;
normal.det_data.datasets.signal(1) = normal.det_data.datasets.signal(2);
normal.det_data.datasets.error(1) = normal.det_data.datasets.error(2);
r = expect_success(@() diag12(normal), 'diag with the first pair a normal one');
expect_equal({double(r{1}.mask_array), r{2}}, {4, int32(6)}, 'diag: the same with a normal first pair');
disp('test_reduction: all checks passed');
