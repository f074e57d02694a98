% A direct-geometry run reduced with libvemoexc in GNU Octave, on runs written by the build's
% vx_synthetic_raw: a sample at 100 meV, a white beam and a vanadium of 2 monitors and 40 detectors,
% two of them dead and one hot. The sample is normalised by a monitor, its incident energy measured,
% converted to energy transfer, diagnosed against the white beam, regrouped into pairs of detectors
% without the bad ones, divided by the white beam and by the vanadium, and written as an spe file.
%
% Run it from Octave (octave-cli --no-history matlab/demo/vemoexc_demo.m, or
% run('matlab/demo/vemoexc_demo.m')) once tools/run_demo.sh has built build/release. Each setting has a
% default in the build folder and an environment variable that overrides it: VX_BUILD_DIR
% (build/release of this repository), VX_MEX_DIR (its mex folder), VX_CLASS_DIR (its matlab folder),
% VX_SYNTHETIC_RAW (its vx_synthetic_raw) and VX_DEMO_DIR (its demo folder, where the files are
% written). A step that fails stops the demo.
repository = fileparts(fileparts(fileparts(mfilename('fullpath'))));

% A setting from the environment, or its default.
function value = setting(name, default)
  value = getenv(name);
  if isempty(value)
    value = default;
  end
end
% Stops the demo with the message unless ok.
function must(ok, varargin)
  if ~ok
    error('vemoexc_demo: %s', sprintf(varargin{:}));
  end
end

build = setting('VX_BUILD_DIR', fullfile(repository, 'build', 'release'));
mex_dir = setting('VX_MEX_DIR', fullfile(build, 'mex'));
class_dir = setting('VX_CLASS_DIR', fullfile(build, 'matlab'));
program = setting('VX_SYNTHETIC_RAW', fullfile(build, 'vx_synthetic_raw'));
folder = setting('VX_DEMO_DIR', fullfile(build, 'demo'));
must(isfile(fullfile(mex_dir, 'libvemoexc.mex')), ...
     'no libvemoexc.mex in %s: build it first (tools/run_demo.sh) or set VX_BUILD_DIR or VX_MEX_DIR', mex_dir);
must(isfile(fullfile(class_dir, 'KRTrunfile.m')), ...
     'no generated classes in %s: build them first (tools/run_demo.sh) or set VX_BUILD_DIR or VX_CLASS_DIR', class_dir);
must(isfile(program), ...
     'no program %s: build it first (tools/run_demo.sh) or set VX_BUILD_DIR or VX_SYNTHETIC_RAW', program);
addpath(mex_dir);
addpath(class_dir);
printf('libvemoexc loaded from %s\n', which('libvemoexc'));
[made, message] = mkdir(folder);
must(made, 'cannot make the demo folder %s: %s', folder, message);

% The fields of a MATLAB-side object set by name.
function o = with(o, varargin)
  for k = 1:2:numel(varargin)
    o.(varargin{k}) = varargin{k + 1};
  end
end
% A data source of the rows {path, datatype}.
function ds = source_of(items)
  ds = KRTdata_source();
  for k = 1:rows(items)
    ds = libvemoexc('KRTdata_source', 'additem', ds, items{k, :});
  end
end
% A text file of the lines.
function write_lines(file, lines)
  fid = fopen(file, 'w');
  fprintf(fid, '%s\n', lines{:});
  fclose(fid);
end

% The raw files, and the moderator and Fermi chopper as object files.
runs = {'sample', 'sample'; 'white beam', 'whitebeam'; 'vanadium', 'vanadium'};
for k = 1:rows(runs)
  runs{k, 3} = fullfile(folder, sprintf('RUN%05d.RAW', k));
  command = sprintf(['"%s" "%s" --monitors 2 --detectors 40 --channels 2000 --l1 10 --ei 100 --run %d ' ...
                     '--kind %s --dead 7,8 --hot 11'], program, runs{k, 3}, k, runs{k, 2});
  [code, output] = system(command);
  must(code == 0, 'writing the %s raw file failed (exit code %d): %s\n%s', runs{k, 1}, code, command, output);
  must(isfile(runs{k, 3}), 'no raw file %s after: %s', runs{k, 3}, command);
end
printf('\n>> raw files of a %s, a %s and a %s in %s (spectra 7 and 8 dead, 11 hot)\n', runs{:, 1}, folder);
parts = {fullfile(folder, 'moderator.nxs'), with(KRTmoderator(), 'distance', 10)
         fullfile(folder, 'chopper.nxs'), with(KRTfermi_chopper(), 'distance', 10, 'frequency', 600, 'energy', 100)};
for k = 1:rows(parts)
  evalc('object = libvemoexc(class(parts{k, 2}), ''create'', parts{k, 2}, parts{k, 2});');
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), parts{k, 1}, 4);
  libvemoexc(class(object), 'write', object, f, '');
  libvemoexc('KRTfileio', 'close', f);
end

% Each run from its raw file: monitors, then detectors; the sample's incident energy from the peaks
% of monitors 1 and 2.
R = KRTrunfile();
A = KRTaxis();
options = @(ei) libvemoexc('KRToptions', 'create', KRToptions(), with(KRToptions(), 'ei', ei));
populate = @(file, ei) libvemoexc('KRTrunfile', 'populate_dso', R, R, ...
                                  source_of({file, 'rawfile'; parts{1, 1}, 'moderator'; parts{2, 1}, 'fermi_chopper'; ...
                                             'none', 'chop_inst'}), ...
                                  1, [100 0], int32([1 2 1]), A, [], A, [], [], [], options(ei), int32([0 0]));
printf('\n>> populate_dso of the three runs\n');
out = evalc('sample = populate(runs{1, 3}, true); white = populate(runs{2, 3}, false); vanadium = populate(runs{3, 3}, false);');
printf('   %s\n', regexp(out, 'Incident Energy calculated[^\n]*', 'match'){:});

printf('\n>> mon_norm: the sample times 1000 over the counts of monitor 1 within 10 %% of its flight time\n');
t1 = 2286.2714395372013 * 8.5 / 10;  % 8.5 m from the moderator at 100 meV
normed = libvemoexc('KRTrunfile', 'mon_norm', R, sample, 1, [0.9 1.1] * t1, 1000);
printf('   factor %.5g\n', sum(normed.det_data.datasets.signal(:)) / sum(sample.det_data.datasets.signal(:)));

printf('\n>> getei from monitors 1 and 2:\n');
[ei, peaks] = libvemoexc('KRTrunfile', 'getei', normed, 100, int32([1 2]));

printf('\n>> unitsrebin to energy transfer ($w), 1 meV bins from -20 to 70 meV, referred to monitor 2\n');
converted = libvemoexc('KRTrunfile', 'unitsrebin', R, normed, libvemoexc('KRTaxis', 'create_code', KRTaxis(), '$w'), ...
                       [-20 1 70]);
d = converted.det_data.datasets;
printf('   %d detectors of %d bins; at 0, 20 and 50 meV detector 1 reads %s\n', columns(d.signal), rows(d.signal), ...
       mat2str(d.signal([21 41 71], 1)', 4));

printf('\n>> diag of the integrated sample against the integrated white beam\n');
sample_int = libvemoexc('KRTrunfile', 'integrate_x_det', R, converted, [NaN NaN]);
white_int = libvemoexc('KRTrunfile', 'integrate_x_det', R, white, [NaN NaN]);
[mask, reason, value, ~, run_tag] = libvemoexc('KRTrunfile', 'diag', KRTmask(), sample_int, white_int, 0, 1e30, true, ...
                                               0, 0, 0, 3, 3, true, 0.1, 3, 0.1, 3, 3, 10, 0, ...
                                               KRTrunfile(), KRTmap(), KRTmask(), KRTrunfile());
printf('   bad spectra %s: reasons %s (2 no counts, 6 too many), %s times the median, found in run %s\n', ...
       mat2str(mask.mask_array), mat2str(reason), mat2str(value, 3), mat2str(run_tag));

printf('\n>> remap into pairs of detectors, the bad spectra masked\n');
map_file = fullfile(folder, 'pairs.map');
mask_file = fullfile(folder, 'bad.msk');
lines = {'20'};
for k = 1:20
  lines = [lines, {sprintf('%d', k), '2', sprintf('%d %d', 2 * k + 1, 2 * k + 2)}];
end
write_lines(map_file, lines);
write_lines(mask_file, arrayfun(@(s) sprintf('%d', s), mask.mask_array, 'UniformOutput', false));
remap_source = source_of({map_file, 'detmapfile'; mask_file, 'detmaskfile'});
remapped = libvemoexc('KRTrunfile', 'remap', R, converted, remap_source);
printf('   %d workspaces; pair 3 (spectra 7 and 8) is all masked: %s\n', numel(remapped.det_data.datasets.y), ...
       mat2str(remapped.det_data.datasets.signal(21, 3)));

printf('\n>> solid: divided by the white beam, remapped alike\n');
normalised = libvemoexc('KRTrunfile', 'solid', R, remapped, remap_source, white_int);

printf('\n>> monovan: the median integral of the good vanadium detectors, and absolute_norm by it\n');
vanadium_int = libvemoexc('KRTrunfile', 'integrate_x_det', R, vanadium, [NaN NaN]);
van = libvemoexc('KRTrunfile', 'monovan', vanadium_int, true, 0, 1e30, 0.1, 3, 0.1, 3, 3);
printf('   %.6g counts\n', van);
final = libvemoexc('KRTrunfile', 'absolute_norm', R, normalised, van);

d = final.det_data.datasets;
spe_file = fullfile(folder, 'reduced.spe');
libvemoexc('KRTutility', 'putspe', spe_file, d.signal, d.error, d.x);
[S, ERR, en] = libvemoexc('KRTutility', 'getspe', spe_file);
printf('\n>> the spe file of %d workspaces and %d energy bins (%g to %g meV), read back: S(21, 1:4) = %s\n', ...
       columns(S), rows(S), en(1), en(end), mat2str(S(21, 1:4), 4));
printf('spe file: %s\n', spe_file);
