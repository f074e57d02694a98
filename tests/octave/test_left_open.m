% A NeXus file whose KRTfileio object was lost stays open in the library until the library is let
% go: clear libvemoexc, clear functions, clear all or the end of the session close it with all that
% was written to it, and its name can then be created anew. (Octave's clear takes "mex" as a name,
% not as MATLAB's word for every MEX file: clear mex lets nothing go there.) The library itself stays
% loaded: what it keeps (its search paths) outlives each clear, and a file object kept over one names
% no file.
file = fullfile(tempdir(), sprintf('vx_left_open_%d.nxs', getpid()));
if exist(file, 'file'), delete(file); end

raw_folder = tempname();
[st, out] = system(sprintf('"%s" "%s" set', vx_synthetic_program(), raw_folder));
expect_equal(st, 0, ['vx_synthetic_raw: ' out]);
raw = KRTraw_file();
raw.runid = fullfile(raw_folder, 'SYN00003.RAW');
raw = libvemoexc('KRTraw_file', 'open', raw);
% What the session's descriptors lead to, as another process lists them.
descriptors = @() nthargout(2, @system, sprintf('ls -l /proc/%d/fd', getpid()));
expect_in(descriptors(), raw.runid, 'the raw file read last is held open between calls');

% The file of the object kept is the first the session opens, and the file opened after the clear
% the first after it: a library loaded afresh would give both the same key.
vx_before_clear('lib');
vx_left_open(file, 'cleared');
clear libvemoexc
vx_after_clear('lib', 'clear libvemoexc');
vx_expect_closed(file, 'cleared', 'clear libvemoexc');
expect_equal(isempty(strfind(descriptors(), raw.runid)), true, 'the raw file is closed when the library is let go');
confirm_recursive_rmdir(false);
rmdir(raw_folder, 's');

vx_left_open(file, 'functions');
vx_before_clear('functions');
clear functions
vx_expect_closed(file, 'functions', 'clear functions');
vx_after_clear('functions', 'clear functions');

vx_left_open(file, 'all');
vx_before_clear('all');
clear all
file = fullfile(tempdir(), sprintf('vx_left_open_%d.nxs', getpid()));
vx_expect_closed(file, 'all', 'clear all');
vx_after_clear('all', 'clear all');

% The end of a session closes what is left open as well: another session reads it whole.
mexdir = fileparts(which('libvemoexc'));
classdir = fileparts(which('KRToptions'));
cli = fullfile(fileparts(fileparts(fileparts(mfilename('fullpath')))), 'tools', 'octave_cli.sh');
script = sprintf(['addpath(''%s''); addpath(''%s''); o = KRToptions(); o.ei = true; ' ...
                  'o = libvemoexc(''KRToptions'', ''create'', o); ' ...
                  'f = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''%s'', 4); ' ...
                  'libvemoexc(''KRToptions'', ''write'', o, f, ''at_exit'');'], mexdir, classdir, file);
[st, out] = system(sprintf('"%s" --eval "%s" 2>&1', cli, script));
expect_equal([st, numel(strfind(out, 'error'))], [0 0], ['a session that leaves its file open ends well: ' out]);
vx_expect_closed(file, 'at_exit', 'the end of a session');
delete(file);
