% A first session with libvemoexc in GNU Octave: load the library and its classes and make calls.
addpath(getenv('VX_MEX_DIR'));
addpath(getenv('VX_CLASS_DIR'));
printf('libvemoexc loaded from %s\n', which('libvemoexc'));

calls = {
  'too few arguments', '''KRTdataset_1d''', {'KRTdataset_1d'}
  'no such operation', '''KRTspectrum'', ''plus''', {'KRTspectrum', 'plus'}
  'names match without regard to case', '''krtdataset_1d'', ''PLUS''', {'krtdataset_1d', 'PLUS'}
  'cell arguments expanded', '''KRTdataset_1d'', ''plus_varargin'', {1, 2}', {'KRTdataset_1d', 'plus_varargin', {1, 2}}
};
for k = 1:size(calls, 1)
  args = calls{k, 3};
  printf('\n>> libvemoexc(%s)  -- %s\n', calls{k, 2}, calls{k, 1});
  try
    libvemoexc(args{:});
    printf('   returned normally\n');
  catch err
    printf('   MATLAB error: %s\n', err.message);
  end
end

printf('\n>> o = KRToptions()  -- a MATLAB-side class written from the library''s field list\n');
o = KRToptions();
disp(o);
printf('   base part: entry_name "%s", initialised %d, valid %d\n', o.base.entry_name, o.base.initialised, o.base.valid);
a = extend(o, 3);
printf('>> a = extend(o, 3) gives a %dx%d array of %s\n', size(a, 1), size(a, 2), class(a));

% Objects through the library: create a 1-by-3 array of options, store it in a NeXus file, read it back.
printf('\n>> a = libvemoexc(''KRToptions'', ''create'', a)  -- created objects are marked valid\n');
b = a(2); b.d_int = true; a(2) = b;
a = libvemoexc('KRToptions', 'create', a);
valid = false(1, 3);
for k = 1:3
  valid(k) = a(k).base.valid;
end
printf('   valid flags: %s, d_int switches: %s\n', mat2str(valid), mat2str([a.d_int]));
printf('\n>> libvemoexc(''KRToptions'', ''display'', a(2))\n');
libvemoexc('KRToptions', 'display', a(2));

file = fullfile(tempdir(), 'vemoexc_demo.nxs');
if exist(file, 'file'), delete(file); end
printf('\n>> f = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), file, 4)  -- a new NeXus file\n');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
for k = 1:3
  libvemoexc('KRToptions', 'write', a(k), f, sprintf('options_%d', k));
end
f = libvemoexc('KRTfileio', 'close', f);
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
r = libvemoexc('KRToptions', 'read', KRToptions(), f, 'options_2');
f = libvemoexc('KRTfileio', 'close', f);
printf('   read back options_2 from %s: d_int = %d, valid = %d\n', file, r.d_int, r.base.valid);

% Search paths: a named list of directories; "name:::file" opens the first directory's file that exists.
printf('\n>> libvemoexc(''KRTpath'', ''addpath'', KRTpath(), ''Demo'', <a missing folder>, tempdir())\n');
p = libvemoexc('KRTpath', 'addpath', KRTpath(), 'Demo', fullfile(tempdir(), 'vemoexc_missing'), tempdir());
printf('   path "%s" of %d directories; showpath prints:\n', p.name, p.counter);
libvemoexc('KRTpath', 'showpath', 'demo');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), 'demo:::vemoexc_demo.nxs', 1);
printf('>> ''demo:::vemoexc_demo.nxs'' opened as %s\n', strtrim(f.file_name));
f = libvemoexc('KRTfileio', 'close', f);
ds = libvemoexc('KRTdata_source', 'additem', KRTdata_source(), 'demo:::vemoexc_demo.nxs', 'Options');
[where, found] = libvemoexc('KRTdata_source', 'findpath', ds, 'OPTIONS');
printf('>> a data source names the options file: found %d, path %s\n', found, where);
libvemoexc('KRTpath', 'delpath', KRTpath(), 'demo');
printf('\n>> a failed read names the operation:\n');
try
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
  libvemoexc('KRToptions', 'read', KRToptions(), f, 'no_such_entry');
catch err
  printf('   MATLAB error: %s\n', err.message);
end
libvemoexc('KRTfileio', 'close', f);
delete(file);

% Values with errors: arithmetic propagates the errors to first order, with their signs.
printf('\n>> values with errors: a = 3 +- 0.5, b = -2 +- 0.1\n');
a = KRTdatum(); a.val = 3; a.err = 0.5;
b = KRTdatum(); b.val = -2; b.err = 0.1;
t = KRTdatum();
ops = {'plus', 'minus', 'times', 'divide', 'power'};
for k = 1:numel(ops)
  r = libvemoexc('KRTdatum', ops{k}, t, a, b);
  printf('   a %-6s b = %9.5f +- %8.5f\n', ops{k}, r.val, r.err);
end
r = libvemoexc('KRTdatum', 'minus', t, 10, a);
printf('   10 - a     = %9.5f +- %8.5f  (a number on either side, one per object)\n', r.val, r.err);
r = libvemoexc('KRTdatum', 'log', t, a);
printf('   log(a)     = %9.5f +- %8.5f\n', r.val, r.err);

% An array of values with errors, divided element by element by a number.
s = KRTdatum_array(); s.signal = [1 4 9]; s.error = [1 2 3];
s = libvemoexc('KRTdatum_array', 'create', s);
q = libvemoexc('KRTdatum_array', 'divide', KRTdatum_array(), s, 2);
printf('\n>> [1 4 9] +- [1 2 3] divided by 2: %s +- %s\n', mat2str(q.signal), mat2str(q.error));

% Axes from unit codes and the plot labels they make.
x = libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$t');
y = libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$e');
c = libvemoexc('KRTaxis', 'create_caption_units', KRTaxis(), {'Counts'}, 'counts');
[lx, ly, ls] = libvemoexc('KRTaxis', 'make_label_2d', x, y, c, true, true);
printf('\n>> labels of counts per microsecond per meV:\n   x: %s\n   y: %s\n   signal: %s\n', lx, ly, ls);
printf('\n>> an unknown unit code:\n');
try
  libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$E');
catch err
  printf('   MATLAB error: %s\n', err.message);
end

% A spectrum: ten unit bins of counts, rebinned onto wider bins and integrated over part of its axis.
d = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:10, ones(1, 10), ones(1, 10));
r = libvemoexc('KRTdataset_1d', 'rebin', KRTdataset_1d(), d, [0 3 10]);
printf('\n>> ten unit bins rebinned onto [0 3 10]:\n   x = %s\n   signal = %s\n   error = %s\n', ...
       mat2str(r.x), mat2str(r.signal), mat2str(r.error, 4));
s = libvemoexc('KRTdataset_1d', 'integrate', KRTdatum(), d, 0.5, 5);
printf('>> integral from 0.5 to 5: %g +- %.4f\n', s.val, s.err);
q = libvemoexc('KRTdataset_1d', 'times', KRTdataset_1d(), d, 2);
printf('>> the spectrum times 2: signal %s, error %s\n', mat2str(q.signal), mat2str(q.error));

% Spectra by channels: three spectra of time-of-flight counts, rebinned along x, integrated over a
% window, split into single spectra and joined again.
t = 1000:100:2000;                          % 11 time-of-flight boundaries, microseconds
counts = [5 6 7 9 12 9 7 6 5 5; 1 1 2 3 9 3 2 1 1 1; 2 2 2 2 2 2 2 2 2 2]';
w = libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), t, 1:3, counts, sqrt(counts));
printf('\n>> three spectra of %d channels (%s)\n', numel(t) - 1, mat2str(size(w.signal)));
r = libvemoexc('KRTdataset_2d', 'rebin_x', KRTdataset_2d(), w, [1000 250 2000]);
printf('   rebinned onto 250 us bins: x = %s\n', mat2str(r.x));
printf('   spectrum 2 = %s\n', mat2str(r.signal(:, 2)', 4));
i = libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), w, 1350, 1550);
printf('>> counts of each spectrum between 1350 and 1550 us: %s +- %s\n', mat2str(i.signal, 4), mat2str(i.error, 3));
bg = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 1:3, [1 0.5 2], [0.1 0.1 0.1]);
n = libvemoexc('KRTdataset_2d', 'dataset_1d_Y_minus', KRTdataset_2d(), w, bg);
n = libvemoexc('KRTdataset_2d', 'array_Y_divide', KRTdataset_2d(), n, [2 1 1]);
printf('>> a background per spectrum (1, 0.5, 2 +- 0.1) subtracted, spectrum 1 halved:\n   %s\n   +- %s\n', ...
       mat2str(n.signal(:, 1)', 4), mat2str(n.error(:, 1)', 3));
parts = libvemoexc('KRTdataset_2d', 'expand_arrayd2d', KRTdataset_2d(), w);
back = libvemoexc('KRTdataset_2d', 'contract_arrayd2d', KRTdataset_2d(), parts(end:-1:1));
printf('>> split into %d single spectra and joined in reverse order: first spectrum now %s\n', numel(parts), ...
       mat2str(back.signal(:, 1)'));

% Text files of neighbouring tools: the spectra written as an spe file and read back, a slice of two
% bins with their pixels written and read back.
f = [tempname() '.spe'];
libvemoexc('KRTutility', 'putspe', f, w.signal, w.error, w.x);
[S, ERR, en] = libvemoexc('KRTutility', 'getspe', f);
l = strsplit(fileread(f), "\n");
printf('\n>> spe file of %d detectors and %d energy bins; its first lines:\n   %s\n   %s\n   %s\n', ...
       columns(S), rows(S), l{1:3});
printf('   read back: S(1:3, 2) = %s (four significant digits), energies %g to %g\n', mat2str(S(1:3, 2)'), ...
       en(1), en(end));
delete(f);
f = [tempname() '.slc'];
libvemoexc('KRTutility', 'putslice', f, [2 1 0 1 0 1], [0.5 1.5], [0.5 0.5], [10 20], [1 2], [3 2], ...
           reshape(1:35, 7, 5), {'made by the demo'});
[h, x, y, c, e, npix, pix, footer] = libvemoexc('KRTutility', 'getslice', f);
printf('>> slice of %d bins read back: pixel counts %s, pixel matrix %s, footer "%s"\n', numel(x), ...
       mat2str(npix), mat2str(size(pix)), deblank(footer));
printf('   file type of the slice file: %d (1 text, 2 NeXus)\n', libvemoexc('KRTutility', 'filetype', f));
delete(f);

% A raw data file of the acquisition system (a synthetic one, written by the build's vx_synthetic_raw):
% its run summary, a generic item, and the spectra of both periods as counts per microsecond.
program = getenv('VX_SYNTHETIC_RAW');
if ~isempty(program)
  folder = tempname();
  mkdir(folder);
  name = fullfile(folder, 'SYN00042.RAW');
  system(sprintf('"%s" "%s" v2c', program, name));
  r = KRTraw_file();
  r.runid = name;
  r = libvemoexc('KRTraw_file', 'open', r);
  printf('\n>> raw file %s: %d periods of spectra 0 to %d, %d time channels, %d detectors\n', ...
         r.runid, r.nper, r.nsp1, r.ntc1, r.ndet);
  libvemoexc('KRTraw_file', 'head', r);
  printf('   good charge (generic name GOOD_CHARGE): %g uAh\n', libvemoexc('KRTraw_file', 'get_generic', r, 'good_charge'));
  s = libvemoexc('KRTraw_file', 'getspectra', r, int32(1:3), int32([1 2]), KRTdataset_2d());
  printf('   spectra 1 to 3 of period 2 over the time-channel boundaries x = %s (%s),\n', mat2str(s(2).x), ...
         s(2).x_axis.code);
  printf('   in counts per microsecond, one row a spectrum:\n%s', sprintf('     %s\n', mat2str(s(2).signal', 3)));
  delete(name);
  rmdir(folder);
end

% Grouping spectra into workspaces: a map file of two banks and a mask file read into objects, a
% compact spectra mapping file expanded into the full one, and the map kept in a NeXus file.
folder = tempname();
mkdir(folder);
map_file = fullfile(folder, 'banks.map');
fid = fopen(map_file, 'w');
fprintf(fid, '%s\n', '! two banks', '2', '1', '3', '10-12', '7', '4', '20 22,', '24', '21');
fclose(fid);
mask_file = fullfile(folder, 'bad.msk');
fid = fopen(mask_file, 'w');
fprintf(fid, '%s\n', '21-20', '! a noisy tube', '11');
fclose(fid);
map = libvemoexc('KRTmap', 'fileread', KRTmap(), KRTmap(), map_file);
mask = libvemoexc('KRTmask', 'fileread', KRTmask(), KRTmask(), mask_file);
printf('\n>> map file of %d workspaces %s: spectra %s from positions %s\n', numel(map.work_no), ...
       mat2str(map.work_no), mat2str(map.spec_no), mat2str(map.spec_ind));
printf('>> mask file: spectra %s left out\n', mat2str(mask.mask_array));
compact = fullfile(folder, 'compact.dat');
full_file = fullfile(folder, 'spectra.dat');
fid = fopen(compact, 'w');
fprintf(fid, '6 1 1 2 2 10 10\n');
fclose(fid);
printf('>> compact spectra mapping line "6 1 1 2 2 10 10" expanded:\n');
libvemoexc('KRTspectra', 'filecreator', compact, full_file);
expanded = fileread(full_file);
shown = strsplit(expanded, "\n");
printf('   %s\n', shown{1:6});
printf('   ... %d lines in all\n', numel(shown) - 1);
nxs = fullfile(folder, 'banks.nxs');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), nxs, 4);
libvemoexc('KRTmap', 'write', map, f, 'banks');
f = libvemoexc('KRTfileio', 'close', f);
f = libvemoexc('KRTfileio', 'open', KRTfileio(), nxs, 1);
back = libvemoexc('KRTmap', 'read', KRTmap(), f, 'banks');
libvemoexc('KRTfileio', 'close', f);
printf('>> the map stored as NeXus group "banks" and read back: %s\n', mat2str(isequal(back, map)));
cellfun(@delete, {map_file, mask_file, compact, full_file, nxs});
rmdir(folder);

% Detector definition files: a monitor and a wall of position-sensitive tubes described bank by bank,
% turned into a short DETECTOR.DAT file and a detector object sorted by detector number.
folder = tempname();
mkdir(folder);
definition = fullfile(folder, 'instrument.det');
fid = fopen(definition, 'w');
fprintf(fid, '%s\n', '! a monitor before the sample', 'MONITOR m1', '-1.5 1', '1', '0.05 0.05 0.01 0 0 0', ...
        '! a wall of 8 tubes of 4 pixels, 4 m down the beam', 'PSD_TUBE_PLANE wall', '4 0 0', '0 1 0', '0 0 1', ...
        '2', '0.025 1.0 10 0.0008 0 0.1', '1', '8 0 -0.1 0.025', '4 1001 10 0 0');
fclose(fid);
short_file = fullfile(folder, 'detector.dat');
det = libvemoexc('KRTdetector', 'filecreator', definition, '', '', '', short_file, KRTdetector());
printf('\n>> detector definition file of %d detectors: numbers %d to %d, L2 from %.4f to %.4f m\n', ...
       numel(det.det_no), det.det_no(1), det.det_no(end), min(det.L2(2:end)), max(det.L2));
printf('>> solid angles of the tube pixels: %.3g to %.3g sr; %d helium-3 rows, %d solid rows\n', ...
       min(det.omega(2:end)), max(det.omega(2:end)), numel(det.det_he3.gas_pressure), numel(det.det_solid.macro_xs));
shown = strsplit(fileread(short_file), "\n");
printf('   %s\n', shown{1:6});
cellfun(@delete, {definition, short_file});
rmdir(folder);

% The fields of a MATLAB-side object set by name (a function of the script, defined before its use).
function o = vx_demo_with(o, varargin)
  for k = 1:2:numel(varargin)
    o.(varargin{k}) = varargin{k + 1};
  end
end

% A run file from raw data: a synthetic run of 2 monitors and 40 detectors at 100 meV, a moderator
% and a Fermi chopper stored as object files, and a data source naming them. The monitors come first
% with their peaks, which measure the incident energy; then the detectors, read in chunks of 16
% workspaces, and the run integrated over its whole time of flight.
if ~isempty(program)
  folder = tempname();
  mkdir(folder);
  raw_file = fullfile(folder, 'RUN00007.RAW');
  system(sprintf('"%s" "%s" --monitors 2 --detectors 40 --channels 2000 --l1 10 --ei 100 --run 7', program, raw_file));
  moderator = libvemoexc('KRTmoderator', 'create', KRTmoderator(), vx_demo_with(KRTmoderator(), 'distance', 10));
  chopper = libvemoexc('KRTfermi_chopper', 'create', KRTfermi_chopper(), ...
                       vx_demo_with(KRTfermi_chopper(), 'distance', 10, 'frequency', 600, 'energy', 95));
  files = {fullfile(folder, 'moderator.nxs'), 'moderator', moderator; fullfile(folder, 'chopper.nxs'), 'fermi_chopper', chopper};
  for k = 1:rows(files)
    f = libvemoexc('KRTfileio', 'open', KRTfileio(), files{k, 1}, 4);
    libvemoexc(class(files{k, 3}), 'write', files{k, 3}, f, '');
    libvemoexc('KRTfileio', 'close', f);
  end
  ds = KRTdata_source();
  items = {raw_file, 'rawfile'; files{1, 1}, 'moderator'; files{2, 1}, 'fermi_chopper'; 'none', 'chop_inst'};
  for k = 1:rows(items)
    ds = libvemoexc('KRTdata_source', 'additem', ds, items{k, :});
  end
  opts = libvemoexc('KRToptions', 'create', KRToptions(), vx_demo_with(KRToptions(), 'ei', true));
  printf('\n>> run = libvemoexc(''KRTrunfile'', ''populate_dso'', ...)  -- energy from monitors 1 and 2\n');
  run = libvemoexc('KRTrunfile', 'populate_dso', KRTrunfile(), KRTrunfile(), ds, 1, [95 0], int32([1 2 1]), ...
                   KRTaxis(), [], KRTaxis(), [], [], [], opts, int32([16 64]));
  ei = libvemoexc('KRTrunfile', 'geteival', run);
  printf('   run %d, %g uAh: %d monitor and %d detector workspaces; incident energy %.2f meV\n', run.run_number, ...
         run.total_charge, numel(run.mon_data.datasets.y), numel(run.det_data.datasets.y), ei);
  printf('   monitor peaks at %s us\n', mat2str(run.peaks.moments.xmean.signal, 6));
  whole = libvemoexc('KRTrunfile', 'integrate_x', KRTrunfile(), run, [NaN NaN]);
  counts = whole.det_data.datasets.signal;
  printf('>> integrated over [NaN NaN]: one bin per workspace, %d to %d counts per detector\n', ...
         round(min(counts)), round(max(counts)));
  nxs = fullfile(folder, 'run.nxs');
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), nxs, 4);
  libvemoexc('KRTrunfile', 'write', run, f, '');
  libvemoexc('KRTfileio', 'close', f);
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), nxs, 1);
  back = libvemoexc('KRTrunfile', 'read', KRTrunfile(), f, '');
  libvemoexc('KRTfileio', 'close', f);
  printf('>> the run file stored as NeXus group "runfile" and read back: detector data equal %s\n', ...
         mat2str(isequal(back.det_data, run.det_data)));
  cellfun(@delete, [files(:, 1)', {raw_file, nxs}]);
  rmdir(folder);
end
