% Whole-instrument calls from Octave: five operations on a run file of VX_BENCH_DETECTORS detectors
% (default 20000) by 2000 time channels, best of three, each beside the one-copy probe (Octave copying
% the detector signal and error once) and, where there is one, the same arithmetic in plain Octave;
% before them the stages every call on a run goes through, its read and its send; after them the
% run's write into a new NeXus file beside Octave's own save -hdf5 of its signal and error.
% Run by tools/run_octave_benchmarks.sh; the peak memory of one call is peak_memory.m.
detectors = str2double(getenv('VX_BENCH_DETECTORS'));
if isnan(detectors)
  detectors = 20000;
end
channels = 2000;
[run, populate, folder] = vx_whole_run(detectors, channels);
R = KRTrunfile();
s = run.det_data.datasets.signal;
e = run.det_data.datasets.error;

% The best time of three calls, what they print kept off the console; a result is released
% inside the timing, as in plain Octave.
function t = best_of_3(f)
  t = Inf;
  for k = 1:3
    start = tic();
    evalc('f();');
    t = min(t, toc(start));
  end
end
function copies(s, e)
  a = s; a(1) = 0; b = e; b(1) = 0;
end
% The run written into a new NeXus file, and the same signal and error saved by Octave itself as
% HDF5: the write puts every item on the disc before the call ends.
function write_run(run, file)
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
  libvemoexc('KRTrunfile', 'write', run, f, 'run');
  libvemoexc('KRTfileio', 'close', f);
end
function save_plain(s, e, file)
  save('-hdf5', file, 's', 'e');
end
probe = best_of_3(@() copies(s, e));

t1 = 2286.2714395372013 * 8.5 / 10;  % monitor 1, 8.5 m from the moderator at 100 meV
evalc('w = libvemoexc(''KRTaxis'', ''create_code'', KRTaxis(), ''$w'');');
% name, call, plain-Octave arithmetic or [], target as a multiple of the probe, and of the plain;
% the first two are the stages of every call on a run: reading it alone, then reading and sending it
rows_ = {
  'check (reads the run)', @() libvemoexc('KRTrunfile', 'check', run), [], NaN, NaN
  'create (reads, sends back)', @() libvemoexc('KRTrunfile', 'create', R, run), [], NaN, NaN
  'populate_dso', populate, [], 2.0, NaN
  'integrate_x_det', @() libvemoexc('KRTrunfile', 'integrate_x_det', R, run, [NaN NaN]), [], 1.2, NaN
  'mon_norm', @() libvemoexc('KRTrunfile', 'mon_norm', R, run, 1, [0.9 1.1] * t1, 1000), @() {s * 1.5, e * 1.5}, 2.2, 2.0
  'plus', @() libvemoexc('KRTrunfile', 'plus', R, run, run), @() {s + s, sqrt(e.^2 + e.^2)}, NaN, 0.8
  'unitsrebin $w, 1 meV bins', @() libvemoexc('KRTrunfile', 'unitsrebin', R, run, w, [-20 1 70]), [], 2.5, NaN
  'write (new NeXus file)', @() write_run(run, fullfile(folder, 'run.nxs')), ...
      @() save_plain(s, e, fullfile(folder, 'plain.h5')), NaN, 1.2
};
printf('%d detectors x %d channels: signal and error %.0f MB; one-copy probe %.3f s\n', detectors, channels, ...
       2 * numel(s) * 8 / 1e6, probe);
printf('%-28s %8s %8s %8s %8s  %s\n', 'operation', 'seconds', 'x probe', 'plain s', 'x plain', 'targets');
function text = against(ratio, target, what)
  text = '';
  if ~isnan(target)
    verdict = {'MISSED', 'met'}{1 + (ratio <= target)};
    text = sprintf(' %s <= %.1f %s', what, target, verdict);
  end
end
for i = 1:rows(rows_)
  t = best_of_3(rows_{i, 2});
  p = NaN;
  if ~isempty(rows_{i, 3})
    p = best_of_3(rows_{i, 3});
  end
  plain = {'-', '-'};
  if ~isnan(p)
    plain = {sprintf('%.3f', p), sprintf('%.2f', t / p)};
  end
  printf('%-28s %8.3f %8.2f %8s %8s %s%s\n', rows_{i, 1}, t, t / probe, plain{:}, ...
         against(t / probe, rows_{i, 4}, 'x probe'), against(t / p, rows_{i, 5}, 'x plain'));
end
confirm_recursive_rmdir(false);
rmdir(folder, 's');
