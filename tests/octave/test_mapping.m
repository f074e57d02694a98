% Masks, maps, bridges, effective-detector indices and workspaces through MATLAB: masks and maps read
% from their text files, the five other classes created, checked and stored in a NeXus file, and the
% refusals of bad files and arguments.
E = @(t) ['+VEMOEXC-E, ' t];
M = KRTmask();
P = KRTmap();
M0 = M;
P0 = P;

% Mask files: {lines, spectrum numbers}; the entry name of the object read into is not kept. An
% empty list goes back as an empty field, which the transfer notes.
named = vx_with(M, 'base', vx_with(M.base, 'entry_name', 'tubes'));
empty = sprintf('+VEMOEXC-I, sendToBinding: zero size field\n');
masks = {
  {'10-12', '! bad tubes', '3, 7', '7'},  int32([3 7 7 10 11 12]), ''
  {'5 6x 7'},                             int32(5),                ''
  {},                                     zeros(1, 0, 'int32'),    empty
  {'! only a comment', '   '},            zeros(1, 0, 'int32'),    empty
  {'1-20000', '30000'},                   int32([1:20000 30000]),  ''
  {'3 -5', '4>2'},                        int32([-5 2 3 3 4]),     ''
};
for k = 1:rows(masks)
  [text, values, shown] = masks{k, :};
  file = sprintf('mask_%d.txt', k);
  vx_write_lines(file, text);
  [out, msg, m] = vx_console(@() libvemoexc('KRTmask', 'fileread', M, named, file));
  expect_equal({out, msg, class(m), m.base.valid, m.base.entry_name}, {shown, '', 'KRTmask', true, 'unknown'}, ...
               sprintf('mask file %d', k));
  expect_equal(int32(m.mask_array(:)'), values, sprintf('mask file %d: values', k));
end
expect_equal(size(m.mask_array), [1 5], 'a mask reaches MATLAB as a row');

% Map files: the two-bank example, and the files that fail.
vx_write_lines('banks.map', {'! two banks', '2', '1', '3', '10-12', '7', '4', '20 22,', '24', '21'});
named = vx_with(P, 'base', vx_with(P.base, 'entry_name', 'banks'));
[out, msg, p] = vx_console(@() libvemoexc('KRTmap', 'fileread', P, named, 'banks.map'));
expect_equal({out, msg, p.base.valid, p.base.entry_name}, {'', '', true, 'banks'}, 'map file');
expect_equal({p.work_no, p.total_spec, p.spec_ind, p.spec_no}, ...
             {int32([1 7]), int32([3 4]), int32([1 4]), int32([10 11 12 20 21 22 24])}, 'map file: arrays');
positive = E('ERROR: No. of workspaces in MAP file must be > 0 (KRFread_mapfile)');
unreadable = E('Error reading ASCII MAP file (KRFread_mapfile)');
bad_maps = {
  {'0'},                                       {positive}
  {'-2'},                                      {positive}
  {'2', '1', '3', '10-12', '7', '4', '20 22'}, {unreadable}
  {'1', '7!', '1', '5'},                       {unreadable}
  {'1', '5-7', '1', '5'},                      {unreadable}
  {'1', '1', '-1'},                            {unreadable}
  {'1', '1', '2000000000', '5'},               {unreadable}
  {'1', '99999999999', '1', '5'},              {unreadable}
};
for k = 1:rows(bad_maps)
  [text, lines] = bad_maps{k, :};
  file = sprintf('bad_%d.map', k);
  vx_write_lines(file, text);
  expect_failure(@() libvemoexc('KRTmap', 'fileread', P, p, file), 'KRTmap_fileread', lines);
end
missing = fullfile(pwd(), 'no_such.map');
not_there = {E([missing ' cannot be opened: No such file or directory (KRFfile_open)']), ...
             E(['ERROR: Unable to open file ' missing '(KRFfile_open)'])};
expect_failure(@() libvemoexc('KRTmap', 'fileread', P, P, missing), 'KRTmap_fileread', [not_there {unreadable}]);
expect_failure(@() libvemoexc('KRTmask', 'fileread', M, M, missing), 'KRTmask_fileread', not_there);
expect_failure(@() libvemoexc('KRTmask', 'fileread', M, M, []), 'KRTmask_fileread', ...
               {E('ERROR: Unable to open file (KRFfile_open)')});

% Arguments: fileread needs three; a name that is not text, or an object of another class, is refused.
expect_failure(@() libvemoexc('KRTmap', 'fileread', P, P), 'KRTmap_fileread', ...
               {E('operation fileread needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)')});
expect_failure(@() libvemoexc('KRTmask', 'fileread', M, M, 5), 'KRTmask_fileread', ...
               {E('argument 3 (file name) must hold a text of at most 256 characters, it is of class double (KRTmask_fileread)')});
expect_failure(@() libvemoexc('KRTmap', 'fileread', P, M, 'banks.map'), 'KRTmap_fileread', ...
               {E('argument 2 (object) must hold an object of class KRTmap, it is of class KRTmask (KRTmap_fileread)')});
expect_equal({M, P}, {M0, P0}, 'templates unchanged');

% The other classes: {class, fields of a valid object}.
W = KRTws_bridge();
S = KRTsw_bridge();
I = KRTeffdet_index();
ws = libvemoexc('KRTws_bridge', 'create', W, vx_with(W, 'work_no', int32([1 2]), 'total_spec', int32([1 2]), ...
                'spec_ind', int32([1 2]), 'bad_spectra_flag', int32([0 1 0]), 'spec_no', int32([4 5 6])));
sw = libvemoexc('KRTsw_bridge', 'create', S, vx_with(S, 'spec_no', int32([4 5 6]), 'total_work', int32([1 1 1]), ...
                'work_ind', int32([1 2 3]), 'work_no', int32([1 2 2])));
bridge = libvemoexc('KRTbridge', 'create', KRTbridge(), vx_with(KRTbridge(), 'ws_bridge', ws, 'sw_bridge', sw));
index = libvemoexc('KRTeffdet_index', 'create', I, vx_with(I, 'good_index', int32([1 3]), 'total_index', int32([1 2])));
space = libvemoexc('KRTworkspace', 'create', KRTworkspace(), ...
                   vx_with(KRTworkspace(), 'work_no', int32([1 2]), 'effdet_index', index));
expect_equal({ws.base.valid, sw.base.valid, bridge.base.valid, index.base.valid, space.base.valid}, ...
             {true, true, true, true, true}, 'created');
expect_equal({bridge.ws_bridge, bridge.sw_bridge, space.effdet_index}, {ws, sw, index}, 'nested parts kept');
for c = {{'KRTws_bridge', ws}, {'KRTsw_bridge', sw}, {'KRTbridge', bridge}, {'KRTeffdet_index', index}, ...
         {'KRTworkspace', space}, {'KRTmask', m}, {'KRTmap', p}}
  [cls, obj] = c{1}{:};
  expect_equal(libvemoexc(cls, 'check', obj), int32(0), ['check of ' cls]);
  expect_equal(strtrim(evalc('libvemoexc(cls, ''display'', obj);'))(1:numel(cls)), cls, ['display of ' cls]);
end

% Checks that fail: {class, object, messages}.
failing = {
  'KRTws_bridge', vx_with(ws, 'total_spec', int32([2 3]), 'spec_no', int32([4 5 6 7])), ...
    {E(' total_spec and spec_no arrays incompatible  (KRFcheck_ws_bridge)')}
  'KRTws_bridge', vx_with(ws, 'work_no', int32([1 2 3])), ...
    {E('work_no, total_spec and spec_ind array lengths incompatible  (KRFcheck_ws_bridge)')}
  'KRTsw_bridge', vx_with(sw, 'work_no', int32([1 2 2 2 2])), ...
    {E('total_work and work_no arrays incompatible  (KRFcheck_sw_bridge)')}
  'KRTeffdet_index', vx_with(index, 'good_index', int32([1 0 3])), ...
    {E('good_index /total_index array lengths incompatible (KRFcheck_effdet_index)')}
  'KRTworkspace', vx_with(space, 'effdet_index', vx_with(index, 'total_index', int32(1))), ...
    {E('good_index /total_index array lengths incompatible (KRFcheck_effdet_index)')}
};
for k = 1:rows(failing)
  [cls, obj, lines] = failing{k, :};
  expect_failure(@() libvemoexc(cls, 'check', obj), [cls '_check'], lines);
  expect_failure(@() libvemoexc(cls, 'create', feval(cls), obj), [cls '_create'], lines);
end

% NeXus: every class written and read back; a bridge under a blank name is the group "bridge"
% holding its two parts.
file = fullfile(pwd(), 'mapping.nxs');
stores = {
  'KRTmask', m, 'mask', m
  'KRTmap', p, 'banks', p
  'KRTws_bridge', ws, 'ws', ws
  'KRTsw_bridge', sw, 'sw', sw
  'KRTbridge', bridge, '', bridge
  'KRTeffdet_index', index, 'index', index
};
vx_store_write(stores, file, sort({'banks', 'bridge', 'index', 'mask', 'sw', 'ws'}));
% The workspace's effective detectors are still empty: each empty list is noted and not written.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 3);
[out, msg] = vx_console(@() libvemoexc('KRTworkspace', 'write', space, f, 'space'));
noted = strsplit(strtrim(out), "\n");
expect_equal({msg, all(strncmp(noted, '+VEMOEXC-I, Filewrite: Field ', 29))}, {'', true}, 'write of a workspace');
libvemoexc('KRTfileio', 'close', f);
stores(end + 1, :) = {'KRTworkspace', space, 'space', space};
[st, listing] = system(sprintf('h5ls "%s/bridge"', file));
if st == 0
  expect_equal(sort(regexp(listing, '^\S+', 'match', 'lineanchors')), {'base', 'sw_bridge', 'ws_bridge'}, ...
               'the bridge group holds its two parts');
end
stores{5, 3} = 'bridge';
f = vx_store_read(stores, file);
libvemoexc('KRTfileio', 'close', f);
delete(file);
% The map and mask files of the help, written as it shows them: read back, then named in a data
% source, with a synthetic run of 2 monitors and 40 detectors (spectra 3 to 42), for a population.
vx_write_lines('pairs.map', vx_help_example('KRTmap'));
vx_write_lines('bad.msk', vx_help_example('KRTmask'));
pairs = libvemoexc('KRTmap', 'fileread', P, P, 'pairs.map');
expect_equal({pairs.work_no, pairs.total_spec, pairs.spec_ind, pairs.spec_no}, ...
             {int32([1 2 3]), int32([2 2 2]), int32([1 3 5]), int32(3:8)}, 'the map of the help');
bad = libvemoexc('KRTmask', 'fileread', M, M, 'bad.msk');
expect_equal(bad.mask_array, int32([4 6 40 41 42]), 'the mask of the help');
folder = tempname();
mkdir(folder);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(folder, 's'));
raw_file = fullfile(folder, 'RUN00001.RAW');
[st, text] = system(sprintf('"%s" "%s" --monitors 2 --detectors 40 --channels 2000 --l1 10 --ei 100 --run 1', ...
                            vx_synthetic_program(), raw_file));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
source = vx_source_of([{raw_file, 'rawfile'; 'pairs.map', 'detmapfile'; 'bad.msk', 'detmaskfile'}; ...
                       vx_chopper_instrument(folder, 10, 100)]);
R = KRTrunfile();
[out, msg, run] = vx_console(@() libvemoexc('KRTrunfile', 'populate_det', R, R, source, 1, [0 0], KRTaxis(), [], [], [], ...
                                            libvemoexc('KRToptions', 'create', KRToptions()), int32([0 0])));
expect_equal(msg, '', ['populate_det with the map and mask of the help: ' out]);
% Spectra 40 to 42 of the mask stand in no workspace of the map: ignored, with no message, so the
% population warns of no more than one without a mask.
unmasked = vx_source_of([{raw_file, 'rawfile'; 'pairs.map', 'detmapfile'}; vx_chopper_instrument(folder, 10, 100)]);
bare = vx_console(@() libvemoexc('KRTrunfile', 'populate_det', R, R, unmasked, 1, [0 0], KRTaxis(), [], [], [], ...
                                 libvemoexc('KRToptions', 'create', KRToptions()), int32([0 0])));
warnings = @(text) regexp(text, '^\+VEMOEXC-[WEF], .*$', 'match', 'lineanchors');
expect_equal(warnings(out), warnings(bare), 'the messages of a mask of spectra the map lacks');
raw = KRTraw_file();
raw.runid = raw_file;
counts = libvemoexc('KRTraw_file', 'getspectra', libvemoexc('KRTraw_file', 'open', raw), int32(3:8), int32(1), ...
                    KRTdataset_2d()).signal;
d = run.det_data.datasets;
expect_equal({d.y, d.signal}, {1:3, [counts(:, 1), counts(:, 3), counts(:, 5) + counts(:, 6)]}, ...
             'the workspaces of the map, spectra 4 and 6 left out');
ws = run.det_data.bridge.ws_bridge;
expect_equal({ws.work_no, ws.spec_no, ws.bad_spectra_flag}, {int32(1:3), int32(3:8), int32([0 1 0 1 0 0])}, ...
             'the bridge of the run: its spectra, 4 and 6 flagged');

% Maps made by hand, written into a NeXus file that the data source names: what a population and a
% remap of the run above refuse, each with the line that help KRTmap gives. Each row: the map's
% work_no, total_spec, spec_ind and spec_no, then the population's error line and the remap's ('':
% none; a remap line without the prefix is a console line that changes nothing).
map_help = regexprep(evalc('help KRTmap'), '\s+', ' ');
incommensurate = 'old workspace-spectra mapping is incomensurate with new remapping';
outside = E('Workspace runs of map lie outside its spec_no (KRFpopulate_bridge)');
totals = E(' total_spec and spec_no arrays incompatible  (KRFcheck_ws_bridge)');
raw_spectra = E('Spectrum in list outside 1 to NSP1 of raw file (KRFpopulate_spectra)');
hand_maps = {
  [1 2],   [2 2],  [3 1], 3:6,      E('the spectra of workspaces 1 and 2 do not follow one another in the bridge (KRFpopulate_data)'), ''
  [1 2],   [2 2],  [1 3], 3:8,      totals,  totals
  [1 2],   [2 2],  [1 3], 3:5,      outside, outside
  [1 2],   [-1 2], [1 1], [3 4],    outside, outside
  [1 2 3], [2 2],  [1 3], 3:6,      outside, outside
  [1 2],   [2 2],  [1 3], [0 3 4 5],  raw_spectra, incommensurate
  [1 2],   [2 2],  [1 3], [-1 3 4 5], raw_spectra, incommensurate
  [1 2],   [2 2],  [1 3], [3 4 5 99], E('invalid period and mapfile(KRFverify_period_map)'), incommensurate
  1,       0,      1,     [],       E('the workspaces hold no spectra to read (KRFpopulate_data)'), ''
  [],      [],     [],    [],       E('no workspaces to read: the map and mask leave none (KRFpopulate_data)'), ...
                                    E('must have at least one element in signal array  (KRFcheck_dataset_2d)')
};
one_to_one = vx_source_of([{raw_file, 'rawfile'}; vx_chopper_instrument(folder, 10, 100)]);
[~, msg, whole] = vx_console(@() libvemoexc('KRTrunfile', 'populate_det', R, R, one_to_one, 1, [0 0], KRTaxis(), [], [], [], ...
                                          libvemoexc('KRToptions', 'create', KRToptions()), int32([0 0])));
expect_equal(msg, '', 'populate_det of one workspace per spectrum');
hand_file = fullfile(folder, 'hand.nxs');
refusal = @(out) regexp(out, '^\+VEMOEXC-[EF], .*$', 'match', 'lineanchors', 'dotexceptnewline');
for k = 1:rows(hand_maps)
  [w, t, i, s, populate_line, remap_line] = hand_maps{k, :};
  what = sprintf('map by hand %d', k);
  m = libvemoexc('KRTmap', 'create', KRTmap(), vx_with(KRTmap(), 'work_no', int32(w), 'total_spec', int32(t), ...
                                                           'spec_ind', int32(i), 'spec_no', int32(s)));
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), hand_file, 4);
  vx_console(@() libvemoexc('KRTmap', 'write', m, f, ''));
  libvemoexc('KRTfileio', 'close', f);
  source = vx_source_of([{raw_file, 'rawfile'; hand_file, 'detmapfile'}; vx_chopper_instrument(folder, 10, 100)]);
  [out, msg] = vx_console(@() libvemoexc('KRTrunfile', 'populate_det', R, R, source, 1, [0 0], KRTaxis(), [], [], [], ...
                                        libvemoexc('KRToptions', 'create', KRToptions()), int32([0 0])));
  expect_equal({msg, refusal(out)}, {'LIBVEMOEXC: error returned from function "KRTrunfile_populate_det"', {populate_line}}, ...
               [what ': population']);
  [out, msg, remapped] = vx_console(@() libvemoexc('KRTrunfile', 'remap', R, whole, vx_source_of({hand_file, 'detmapfile'})));
  if strcmp(remap_line, incommensurate)
    expect_equal({msg, isempty(refusal(out)), remapped.det_data.datasets.y}, {'', true, whole.det_data.datasets.y}, ...
                 [what ': remap changes nothing']);
    expect_in(out, remap_line, [what ': remap']);
  elseif isempty(remap_line)
    expect_equal({msg, isempty(refusal(out))}, {'', true}, [what ': remap']);
  else
    expect_equal({msg, refusal(out)}, {'LIBVEMOEXC: error returned from function "KRTrunfile_remap"', {remap_line}}, ...
                 [what ': remap']);
  end
  % The help names every line but the dataset's own check, which it says in words.
  for line = {populate_line, remap_line}
    said = regexprep(regexprep(line{1}, '^\+VEMOEXC-E, ', ''), '\s+', ' ');
    if ~isempty(said) && isempty(strfind(said, 'KRFcheck_dataset_2d'))
      expect_in(map_help, ['"' strtrim(regexprep(regexprep(said, 'workspaces 1 and 2', 'workspaces i and i + 1'), ...
                                                 '^ ', '')) '"'], [what ': help KRTmap']);
    end
  end
end
% A spectrum in two workspaces is summed into each.
m = libvemoexc('KRTmap', 'create', KRTmap(), vx_with(KRTmap(), 'work_no', int32([1 2]), 'total_spec', int32([2 2]), ...
                                                         'spec_ind', int32([1 3]), 'spec_no', int32([3 4 4 5])));
f = libvemoexc('KRTfileio', 'open', KRTfileio(), hand_file, 4);
vx_console(@() libvemoexc('KRTmap', 'write', m, f, ''));
libvemoexc('KRTfileio', 'close', f);
source = vx_source_of([{raw_file, 'rawfile'; hand_file, 'detmapfile'}; vx_chopper_instrument(folder, 10, 100)]);
[~, msg, twice] = vx_console(@() libvemoexc('KRTrunfile', 'populate_det', R, R, source, 1, [0 0], KRTaxis(), [], [], [], ...
                                          libvemoexc('KRToptions', 'create', KRToptions()), int32([0 0])));
expect_equal({msg, twice.det_data.datasets.signal}, {'', [counts(:, 1) + counts(:, 2), counts(:, 2) + counts(:, 3)]}, ...
             'spectrum 4 in two workspaces');
disp('test_mapping: all checks passed');
