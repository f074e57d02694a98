% Spectra mapping files from Octave: a compact file expanded into the full one, byte for byte; a
% mapping that fails its checks fails the call and writes nothing; the two names as arguments; an
% output name whose search path leads nowhere.
dir = tempname();
mkdir(dir);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(dir, 's'));
golden = fullfile(fileparts(mfilename('fullpath')), 'data', 'spectra_filecreator_full.map');
compact = fullfile(dir, 'compact.txt');
full = fullfile(dir, 'full.map');
note = 'Note that spectrum mapping file is not 1:1.';
not_converted = '+VEMOEXC-E, spectra mapping file not converted, see the messages above (KRTspectra_filecreator)';

function write_file(f, text)
  fid = fopen(f, 'w');
  fprintf(fid, '%s', text);
  fclose(fid);
end

function names = dir_names(d)
  entries = dir(d);
  names = setdiff({entries.name}, {'.', '..'});
end

% Six detectors, two to a spectrum, repeated 10 detectors and 10 spectra further on; an existing
% output is replaced.
write_file(compact, sprintf('! six detectors, twice\n6 1 1 2 2 10 10\n'));
write_file(full, sprintf('an older file\n'));
[out, msg] = vx_console(@() libvemoexc('KRTspectra', 'filecreator', compact, full));
expect_equal({out, msg}, {sprintf('%s\n', note), ''}, 'conversion prints the note and succeeds');
expect_equal(fileread(full), fileread(golden), 'full file byte for byte');

% A detector made twice: the error, no file, and the call fails.
delete(full);
write_file(compact, sprintf('6 1 1\n1 3 20\n'));
expect_failure(@() libvemoexc('KRTspectra', 'filecreator', compact, full), 'KRTspectra_filecreator', ...
               {'ERROR: Detector 3 appears at least twice.', not_converted});
expect_equal(exist(full, 'file'), 0, 'nothing written after the error');

% An empty output name only runs the checks.
write_file(compact, sprintf('6 1 1 2 2 10 10\n'));
[out, msg] = vx_console(@() libvemoexc('KRTspectra', 'filecreator', compact, []));
expect_equal({out, msg}, {sprintf('%s\n', note), ''}, 'checks only');
expect_equal(exist(full, 'file'), 0, 'nothing written for an empty name');
expect_equal(dir_names(dir), {'compact.txt'}, 'only the compact file is there');

% Arguments: both names are needed, and a name must be text.
expect_failure(@() libvemoexc('KRTspectra', 'filecreator', compact), 'KRTspectra_filecreator', ...
               {'+VEMOEXC-E, operation filecreator needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'});
expect_failure(@() libvemoexc('KRTspectra', 'filecreator', 5, full), 'KRTspectra_filecreator', ...
               {'+VEMOEXC-E, argument 1 (compact file) must hold a text of at most 256 characters, it is of class double (KRTspectra_filecreator)'});
expect_failure(@() libvemoexc('KRTspectra', 'filecreator', compact, 7), 'KRTspectra_filecreator', ...
               {'+VEMOEXC-E, argument 2 (full file) must hold a text of at most 256 characters, it is of class double (KRTspectra_filecreator)'});
expect_equal(exist(full, 'file'), 0, 'nothing written for refused arguments');

% A missing compact file.
expect_failure(@() libvemoexc('KRTspectra', 'filecreator', fullfile(dir, 'missing.txt'), full), ...
               'KRTspectra_filecreator', {[' ' fullfile(dir, 'missing.txt') ' cannot be opened: No such file or directory (CONNFL)'], ...
                                          ' File does not exist (CONNFL)', 'ERROR: Unable to open data file.', not_converted});

% An output name whose search path leads nowhere is refused before anything is opened.
libvemoexc('KRTpath', 'addpath', KRTpath(), 'gone', '/no/such/folder');
expect_failure(@() libvemoexc('KRTspectra', 'filecreator', compact, 'gone:::full.map'), 'KRTspectra_filecreator', ...
               {note, 'ERROR: search path ''gone'' has no folder in which file ''full.map'' can be made (KRFfilecreator_spectra)', ...
                'ERROR: Unable to open output file.', not_converted});
expect_equal(exist('gone:::full.map', 'file'), 0, 'nothing made in the current folder');
libvemoexc('KRTpath', 'delpath', KRTpath(), 'gone');

% The compact file of the help, written as it shows it: detectors 1 to 12 four to a spectrum, then
% 13 to 18 one to one on spectra 4 to 9.
vx_write_lines(compact, vx_help_example('KRTspectra'));
[out, msg] = vx_console(@() libvemoexc('KRTspectra', 'filecreator', compact, full));
expect_equal({out, msg}, {sprintf('%s\n', note), ''}, 'the compact file of the help');
lines = strsplit(strtrim(fileread(full)), "\n");
expect_equal({strtrim(lines{1}), str2double(lines{2}), strtrim(lines{3})}, {'NDET :', 18, 'DETECTOR      SPECTRUM'}, ...
             'the full file''s head');
expect_equal(sscanf(strjoin(lines(4:end), ' '), '%d', [2 Inf]), [1:18; 1 1 1 1 2 2 2 2 3 3 3 3 4:9], ...
             'its detectors and spectra');
