% Text files of neighbouring tools from Octave: spe, slice and cut files written and read back as
% plain arrays, malformed files refused with the call's error, a session's /dev/stdout written where
% its output goes, another user's link in a sticky folder refused, a pipe that no process reads
% refused at once and one that a process reads written whole, names that hold a search path
% refused by the writers, and the file type, translation and regridding utilities.
dir = tempname();
mkdir(dir);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(dir, 's'));
lines_of = @(f) strsplit(fileread(f), "\n", 'CollapseDelimiters', false);
zero_size = '%VEMOEXC-I, sendToBinding: zero size field';
zero_size = strrep(zero_size, '%', '+');

% --- spe files
f = fullfile(dir, 'run.spe');
S = [1 4; 2 5; 3 6];
ERR = S / 10;
en = 0:3;
expect_equal(libvemoexc('KRTutility', 'putspe', f, S, ERR, en), 0, 'putspe returns 0');
expect_equal(lines_of(f), {'       2       3', '### Phi Grid', ' 5.000E-01 1.500E+00 2.500E+00', ...
                           '### Energy Grid', ' 0.000E+00 1.000E+00 2.000E+00 3.000E+00', ...
                           '### S(Phi,w)', ' 1.000E+00 2.000E+00 3.000E+00', '### Errors', ...
                           ' 1.000E-01 2.000E-01 3.000E-01', '### S(Phi,w)', ' 4.000E+00 5.000E+00 6.000E+00', ...
                           '### Errors', ' 4.000E-01 5.000E-01 6.000E-01', ''}, 'spe lines');
[S2, E2, en2] = libvemoexc('KRTutility', 'getspe', f);
expect_equal({S2, E2, en2}, {S, ERR, en}, 'spe read back');

% 1e100 and nine values: eight on a line, then one.
S = [1e100; (2:9)'];
libvemoexc('KRTutility', 'putspe', f, S, S, 0:9);
l = lines_of(f);
expect_equal(l{8}(1:10), ' 1.000+100', 'three-digit exponent');
expect_equal(cellfun(@numel, l(8:9)), [80 10], 'nine values on two lines');
S2 = libvemoexc('KRTutility', 'getspe', f);
expect_equal(S2, S, 'spe of 1e100 read back');

% ne = 0: empty sections, read back as S of 0 rows; every output is assigned.
libvemoexc('KRTutility', 'putspe', f, zeros(0, 2), zeros(0, 2), 5);
l = lines_of(f);
expect_equal(l(5:9), {' 5.000E+00', '### S(Phi,w)', '', '### Errors', ''}, 'empty sections');
[out, msg, r] = vx_console(@() nthargout(1:3, @libvemoexc, 'KRTutility', 'getspe', f));
expect_equal({msg, size(r{1}), size(r{2}), r{3}}, {'', [0 2], [0 2], 5}, 'spe of ne = 0 read back');
expect_equal(out, sprintf('%s\n', zero_size, zero_size), 'zero-size information for S and ERR');

% Writers refuse mismatched arrays and leave the file as it was.
before = fileread(f);
expect_failure(@() libvemoexc('KRTutility', 'putspe', f, ones(2, 2), ones(2, 3), 0:2), 'KRTutility_putspe', ...
               {'+VEMOEXC-E, S and ERR must have ne rows and ndet columns, ne one less than the energy boundaries (KRFput_spe)'});
expect_equal(fileread(f), before, 'refused write leaves the file');

% /dev/stdout of a session is written where its output goes, between the lines shown before and
% after: into a pipe, and into a log the output is appended to, which keeps what it held.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
session = sprintf(['"%s" --eval "addpath(''%s''); disp(''first''); ' ...
                   'libvemoexc(''KRTutility'', ''putspe'', ''/dev/stdout'', [1; 2], [1; 2], 0:2); disp(''last'')"'], ...
                  fullfile(root, 'tools', 'octave_cli.sh'), fileparts(which('libvemoexc')));
shown = {'first', '       1       2', '### Phi Grid', ' 5.000E-01 1.500E+00', '### Energy Grid', ...
         ' 0.000E+00 1.000E+00 2.000E+00', '### S(Phi,w)', ' 1.000E+00 2.000E+00', '### Errors', ...
         ' 1.000E+00 2.000E+00', 'last', ''};
[~, out] = system([session ' | cat']);
expect_equal(strsplit(out, "\n", 'CollapseDelimiters', false), shown, 'spe file written into a pipe');
session_log = fullfile(dir, 'session.log');
fid = fopen(session_log, 'w'); fprintf(fid, 'before the session\n'); fclose(fid);
system(sprintf('%s >>"%s"', session, session_log));
expect_equal(lines_of(session_log), [{'before the session'}, shown], 'spe file written into an appended log');

% In a sticky folder that everyone may write, another user's link to root's own file is not
% followed, as the shell's redirection is refused there with fs.protected_symlinks set: the call
% fails with one line that says why, and the file keeps what it held (run as root, who can give the
% link to another user).
if geteuid() == 0
  pub = fullfile(dir, 'pub');
  own = fullfile(dir, 'own.txt');
  link = fullfile(pub, 'out.spe');
  mkdir(pub);
  fid = fopen(own, 'w'); fprintf(fid, 'root''s own\n'); fclose(fid);
  made = system(sprintf('chmod 1777 "%s" && chmod 600 "%s" && ln -s ../own.txt "%s" && chown -h 65534 "%s"', ...
                        pub, own, link, link));
  expect_equal(made, 0, 'another user''s link in a sticky folder');
  expect_failure(@() libvemoexc('KRTutility', 'putspe', link, [1; 2], [1; 2], 0:2), 'KRTutility_putspe', ...
                 {['+VEMOEXC-E, ' link ' is a link of another user in a sticky folder that everyone may write, ' ...
                   'which is not followed (KRFput_spe)']});
  expect_equal(fileread(own), sprintf('root''s own\n'), 'the file the link names is as it was');
  expect_equal(readdir(pub)', {'.', '..', 'out.spe'}, 'nothing made beside the link');
end

% A NeXus file to read that does not exist: the system's reason naming it, then the open's own line.
missing = fullfile(dir, 'missing.nxs');
expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), missing, 1), 'KRTfileio_open', ...
               {['+VEMOEXC-E, ' missing ' cannot be opened: No such file or directory (KRFfile_open)'], ...
                ['+VEMOEXC-E, Error in KRFfile_open of ' missing]});

% A pipe that no process reads fails a writer, and a NeXus open, at once with one line that names
% it, as the README quotes it, and the session goes on; a pipe that a process reads gets the whole
% file.
pipe = fullfile(dir, 'out.spe');
nexus_pipe = fullfile(dir, 'pipe.nxs');
expect_equal(system(sprintf('mkfifo "%s" "%s"', pipe, nexus_pipe)), 0, 'pipes');
started = tic;
refused = {[pipe ' is a pipe that no process reads, so nothing is written to it (KRFput_spe)'], ...
           [nexus_pipe ' is a pipe, which cannot hold a NeXus file (KRFfile_open)']};
expect_failure(@() libvemoexc('KRTutility', 'putspe', pipe, [1; 2], [1; 2], 0:2), 'KRTutility_putspe', ...
               {['+VEMOEXC-E, ' refused{1}]});
expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), nexus_pipe, 4), 'KRTfileio_open', ...
               {['+VEMOEXC-E, ' refused{2}], ['+VEMOEXC-E, Error in KRFfile_open of ' nexus_pipe]});
expect_equal(toc(started) < 5, true, 'refused at once');
readme = regexprep(fileread(fullfile(root, 'README.md')), '\s+', ' ');
for k = 1:2
  said = ['"' strrep(refused{k}, [dir '/'], '') '"'];
  expect_equal(isempty(strfind(readme, said)), false, ['the README quotes ' said]);
end
plain = fullfile(dir, 'plain.spe');
libvemoexc('KRTutility', 'putspe', plain, [1; 2], [1; 2], 0:2);
copied = fullfile(dir, 'copied.spe');
reader = system(sprintf('cat "%s" > "%s"', pipe, copied), false, 'async');
% Until the reader has opened the pipe, the write is refused as before.
for attempt = 1:100
  [out, msg] = vx_console(@() libvemoexc('KRTutility', 'putspe', pipe, [1; 2], [1; 2], 0:2));
  if isempty(msg), break; end
  pause(0.1);
end
expect_equal({out, msg}, {'', ''}, 'spe file written into a pipe that a process reads');
waitpid(reader);
expect_equal(fileread(copied), fileread(plain), 'the whole spe file through the pipe');

% --- slice files
f = fullfile(dir, 'slice.txt');
header = [2 1 0.5 1.5 -2 2];
x = [1 2]; y = [10 20]; c = [3 4]; e = [0.1 0.2]; npix = [3 2];
pix = reshape(1:35, 7, 5);
footer = {'first footer line', 'second'};
expect_equal(libvemoexc('KRTutility', 'putslice', f, header, x, y, c, e, npix, pix, footer), 0, 'putslice');
l = lines_of(f);
expect_equal(cellfun(@numel, l), [84 76 110 110 110 76 110 110 256 256 0], 'slice line lengths');
[h2, x2, y2, c2, e2, n2, p2, f2] = libvemoexc('KRTutility', 'getslice', f);
expect_equal({h2, x2, y2, c2, e2, n2, p2}, {header, x, y, c, e, npix, pix}, 'slice read back');
expect_equal(f2, char(cellfun(@(s) [s repmat(' ', 1, 256 - numel(s))], footer, 'UniformOutput', false)), 'footer');

% A slice the reader would not give back as written is refused before the file is opened: header
% counts that do not make one bin per x, a pixel's first value that its eight-character integer
% field cannot hold.
libvemoexc('KRTutility', 'putslice', f, header, x, y, c, e, npix, pix, footer);
before = fileread(f);
refused = {{[3 1 0.5 1.5 -2 2], pix, 'the header''s counts 3 and 1 multiply to 3, but the length of x is 2'}, ...
           {[1 1 0.5 1.5 -2 2], pix, 'the header''s counts 1 and 1 multiply to 1, but the length of x is 2'}};
for v = {{NaN, 'NaN'}, {1e9, '1000000000'}, {123456789, '123456789'}, {-1e8, '-100000000'}}
  p = pix;
  p(1, 3) = v{1}{1};
  refused{end + 1} = {header, p, ['the first value of pixel 3 is ' v{1}{2} ...
                                  ', which cannot be written in an integer field of 8 characters']};
end
for k = 1:numel(refused)
  [h, p, text] = refused{k}{:};
  expect_failure(@() libvemoexc('KRTutility', 'putslice', f, h, x, y, c, e, npix, p, footer), 'KRTutility_putslice', ...
                 {['+VEMOEXC-E, error writing slice file: ' text ' (KRFput_slice)']});
  expect_equal(fileread(f), before, ['refused slice leaves the file: ' text]);
end
% The widest values that fit are written and read back.
p = pix;
p(1, 1:3) = [99999999 -9999999 99999999.4];
libvemoexc('KRTutility', 'putslice', f, header, x, y, c, e, npix, p, footer);
[~, ~, ~, ~, ~, ~, p2] = libvemoexc('KRTutility', 'getslice', f);
expect_equal(p2(1, 1:3), [99999999 -9999999 99999999], 'first values at the edge of their field');

% A slice without footer text gives one blank footer row; one without pixels an empty 7-by-0 matrix.
libvemoexc('KRTutility', 'putslice', f, header, x, y, c, e, [0 0], zeros(7, 0), {});
[out, msg, r] = vx_console(@() nthargout(1:8, @libvemoexc, 'KRTutility', 'getslice', f));
expect_equal({msg, size(r{7}), r{8}}, {'', [7 0], repmat(' ', 1, 256)}, 'slice without pixels or footer');
expect_equal(out, sprintf('%s\n', zero_size), 'zero-size information for the pixels');

% A header product of 0: outputs 1 to 6 empty, each with the information.
fid = fopen(f, 'w'); fprintf(fid, '0 5 0 0 0 0\nfooter only\n'); fclose(fid);
[out, msg, r] = vx_console(@() nthargout(1:8, @libvemoexc, 'KRTutility', 'getslice', f));
expect_equal({msg, r{1}, size(r{2}), size(r{7}), deblank(r{8})}, {'', [0 5 0 0 0 0], [1 0], [7 0], 'footer only'}, ...
             'header product 0');
expect_equal(out, sprintf('%s\n', zero_size, zero_size, zero_size, zero_size, zero_size, zero_size), ...
             'six zero-size messages');

% Truncated and malformed files.
fid = fopen(f, 'w'); fprintf(fid, '1 1 0 0 0 0\n1 2 3 4\n'); fclose(fid);
expect_failure(@() libvemoexc('KRTutility', 'getslice', f), 'KRTutility_getslice', ...
               {'+VEMOEXC-E, error reading slice file (KRFget_slice)'});
fid = fopen(f, 'w'); fprintf(fid, '1 2 3\n'); fclose(fid);
expect_failure(@() libvemoexc('KRTutility', 'getslice', f), 'KRTutility_getslice', ...
               {'+VEMOEXC-E, error reading slice file header (load_slice_header)'});

% --- cut files
f = fullfile(dir, 'cut.txt');
pix = reshape(1:18, 6, 3);
expect_equal(libvemoexc('KRTutility', 'putcut', f, [1 2], [3 4], [0.5 0.25], [1 2], pix, 'a footer'), 0, 'putcut');
[x2, y2, e2, n2, p2, f2] = libvemoexc('KRTutility', 'getcut', f);
expect_equal({x2, y2, e2, n2, p2, deblank(f2)}, {[1 2], [3 4], [0.5 0.25], [1 2], pix, 'a footer'}, 'cut read back');
fid = fopen(f, 'w'); fprintf(fid, '12.0\n'); fclose(fid);
expect_failure(@() libvemoexc('KRTutility', 'getcut', f), 'KRTutility_getcut', ...
               {'+VEMOEXC-E, error reading cut file header (load_cut_header)'});
f = fullfile(dir, 'short.spe');
fid = fopen(f, 'w'); fprintf(fid, '       2\n'); fclose(fid);
expect_failure(@() libvemoexc('KRTutility', 'getspe', f), 'KRTutility_getspe', ...
               {'+VEMOEXC-E, error reading spe file header (load_spe_header)'});

% --- names with ":::": these files are named as given, so a writer refuses a name that holds a
% search path, whether the path leads nowhere or does not exist, and makes nothing in the current
% folder.
libvemoexc('KRTpath', 'addpath', KRTpath(), 'gone', '/no/such/folder');
here = pwd();
cd(dir);
before = readdir(dir);
for p = {'gone', 'nosuch'}
  name = [p{1} ':::x.out'];
  why = sprintf('search paths are not applied to this file, so search path ''%s'' gives no folder for file ''x.out''', p{1});
  expect_failure(@() libvemoexc('KRTutility', 'putspe', name, [1; 2], [1; 2], 0:2), 'KRTutility_putspe', ...
                 {['+VEMOEXC-E, ' why ' (KRFput_spe)']});
  expect_failure(@() libvemoexc('KRTutility', 'putslice', name, [1 1 0 0 0 0], 1, 2, 3, 4, 0, zeros(7, 0), 'f'), ...
                 'KRTutility_putslice', {['+VEMOEXC-E, error writing slice file: ' why ' (KRFput_slice)']});
  expect_failure(@() libvemoexc('KRTutility', 'putcut', name, 1, 2, 3, 0, zeros(6, 0), 'f'), 'KRTutility_putcut', ...
                 {['+VEMOEXC-E, error writing cut file: ' why ' (KRFput_cut)']});
end
expect_equal(readdir(dir), before, 'nothing made for a name with a search path');
cd(here);
libvemoexc('KRTpath', 'delpath', KRTpath(), 'gone');

% --- file type, translation, regridding test
nx = fullfile(dir, 'object.nxs');
file = libvemoexc('KRTfileio', 'open', KRTfileio(), nx, 4);
libvemoexc('KRTfileio', 'close', file);
types = cellfun(@(n) libvemoexc('KRTutility', 'filetype', n), {fullfile(dir, 'cut.txt'), nx, fullfile(dir, 'none')});
expect_equal({class(types), types}, {'int32', int32([1 2 1])}, 'file types');
expect_equal(libvemoexc('KRTutility', 'translate_read', 'nosuch:::x.dat'), 'nosuch:::x.dat', 'translate_read');
args = {[0 1 2], [0 30 60 90], ones(3, 4), 0, 0.5, 1, 1, 2, 30};
[a, b] = libvemoexc('KRTutility', 'test_regrid', args{:}, 3);
expect_equal({size(a), b}, {[3 3], zeros(3)}, 'regridding test');
[out, msg, r] = vx_console(@() nthargout(1:2, @libvemoexc, 'KRTutility', 'test_regrid', args{:}, 0));
expect_equal({msg, size(r{1}), size(r{2})}, {'', [0 0], [0 0]}, 'regridding of no points');
expect_equal(out, sprintf('%s\n', zero_size, zero_size), 'zero-size information twice');
expect_failure(@() libvemoexc('KRTutility', 'getslice', 5), 'KRTutility_getslice', ...
               {'+VEMOEXC-E, argument 1 (file name) must hold a text of at most 256 characters, it is of class double (KRTutility_getslice)'});
