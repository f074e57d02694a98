% A write of an object file that runs out of room, in a child octave-cli whose files cannot grow
% past a limit (SIGXFSZ ignored, as on a full disc) or whose files stand on a small tmpfs that fills:
% the write fails, the file takes nothing more, its close fails naming it, other files work as usual,
% and the session ends with exit status 0, whether the file was closed or left open (HDF5's clean-up
% at Octave's exit crashed before). A file opened to read and write keeps the objects it held,
% readable by the library and by h5ls, and the entry of the write cut short stands marked, its read
% refused. Then a sweep of limits, wherever HDF5 meets the limit: every write that said ok has put
% its object in the file, read back equal in a later session, and every entry of a write that failed
% is absent or refused.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
mexdir = fileparts(which('libvemoexc'));
classdir = fileparts(which('KRTfileio'));
E = @(t) ['+VEMOEXC-E, ' t];

% The child's console text and exit status; `body` is the child's script after the paths.
function [status, out] = vx_child(root, mexdir, classdir, body)
  script = fullfile(pwd(), 'vx_child_run.m');
  fid = fopen(script, 'w');
  fprintf(fid, 'addpath(''%s''); addpath(''%s'');\n%s\n', mexdir, classdir, body);
  fclose(fid);
  [status, out] = system(sprintf('bash -c "trap '''' XFSZ; exec prlimit --fsize=65536 ''%s'' ''%s''" 2>&1', ...
                                 fullfile(root, 'tools', 'octave_cli.sh'), script));
end

small = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:4, 1:4, [0.1 0.1 0.1 0.1]);
big = ['d = libvemoexc(''KRTdataset_1d'', ''createxye'', KRTdataset_1d(), 0:200000, 1:200000, ones(1, 200000));' ...
       'try, libvemoexc(''KRTdataset_1d'', ''write'', d, f, ''big''); disp(''written''); catch err, disp(err.message), end;'];
close_it = 'try, f = libvemoexc(''KRTfileio'', ''close'', f); disp(''closed''); catch err, disp(err.message), end;';
% After the loss, another file is written, read back and closed as usual.
other = ['s = libvemoexc(''KRTdataset_1d'', ''createxye'', KRTdataset_1d(), 0:2, [5 6], [1 1]);' ...
         'g = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''other.nxs'', 4);' ...
         'libvemoexc(''KRTdataset_1d'', ''write'', s, g, ''s''); g = libvemoexc(''KRTfileio'', ''close'', g);' ...
         'g = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''other.nxs'', 1);' ...
         'b = libvemoexc(''KRTdataset_1d'', ''read'', KRTdataset_1d(), g, ''s''); g = libvemoexc(''KRTfileio'', ''close'', g);' ...
         'if isequal(b.signal, [5 6]), disp(''other file read back''), end;'];

for mode = [4 2 3]
  for closed = [true false]
    file = fullfile(pwd(), 'full.nxs');
    if exist(file, 'file')
      delete(file);
    end
    if mode ~= 4
      f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
      libvemoexc('KRTdataset_1d', 'write', small, f, 'kept');
      f = libvemoexc('KRTfileio', 'close', f);
    end
    body = [sprintf('f = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''%s'', %d);', file, mode) big ...
            'try, libvemoexc(''KRTdataset_1d'', ''write'', d, f, ''again''); catch err, disp(err.message), end;' other];
    if closed
      body = [body close_it close_it];
    end
    what = sprintf('mode %d, %s', mode, vx_ifelse(closed, 'closed', 'left open'));
    [status, out] = vx_child(root, mexdir, classdir, body);
    expect_equal(status, 0, ['exit status, ' what]);
    lines = strsplit(out, "\n");
    [loss, refusal, failed_close] = vx_out_of_room_lines(file, 'File too large');
    refusal = [refusal '(KRFfile_write_dataset_1d)'];
    % The lines of the library, in order: the loss, the item that met it, the refusal of the next
    % write, the other file's success, and the two closes.
    ours = lines(strncmp(lines, '+VEMOEXC', 8) | strncmp(lines, 'LIBVEMOEXC', 10) | strcmp(lines, 'other file read back'));
    expected = {loss, E('Error in KRBfileWrite of ''signal'''), ...
                'LIBVEMOEXC: error returned from function "KRTdataset_1d_write"', refusal, ...
                'LIBVEMOEXC: error returned from function "KRTdataset_1d_write"', 'other file read back'};
    if closed
      expected = [expected, {failed_close, 'LIBVEMOEXC: error returned from function "KRTfileio_close"', ...
                             E('no open file in KRTfileio (KRFfile_close)'), E('Error in KRFfile_close'), ...
                             'LIBVEMOEXC: error returned from function "KRTfileio_close"'}];
    end
    expect_equal(ours, expected, ['the library''s lines, ' what]);
    expect_equal(isempty(strfind(out, 'cannot close HDF file')), true, ['no failed HDF5 close, ' what]);
    if mode ~= 4
      % The earlier object reads back; the entry of the write that met the limit stands marked, as
      % h5ls and h5dump show it, and its read is refused in one line.
      f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
      back = libvemoexc('KRTdataset_1d', 'read', KRTdataset_1d(), f, 'kept');
      expect_failure(@() libvemoexc('KRTdataset_1d', 'read', KRTdataset_1d(), f, 'big'), 'KRTdataset_1d_read', ...
                     {E(['entry big of ' file ' is not read: its last write did not end (KRFfile_read_dataset_1d)'])});
      f = libvemoexc('KRTfileio', 'close', f);
      expect_equal(back.signal, small.signal, ['the earlier object reads back, ' what]);
      [st, listing] = system(sprintf('h5ls "%s"', file));
      expect_equal({st, strsplit(strtrim(listing), "\n")}, {0, {'big                      Group', 'kept                     Group'}}, ...
                   ['h5ls lists the earlier object and the entry cut short, ' what]);
      [st, attrs] = system(sprintf('h5dump -A -g /big "%s"', file));
      expect_equal(st, 0, ['h5dump of the entry cut short, ' what]);
      expect_in(attrs, 'ATTRIBUTE "write_not_ended"', ['h5dump of the entry cut short, ' what]);
      expect_in(attrs, '"a write of this entry began and did not end: the entry may hold parts of two objects"', ...
                ['h5dump of the entry cut short, ' what]);
    end
  end
end

% The sweep: at 40 limits from 4 KiB to 4 MiB, evenly spaced on a log scale, a child writes in modes 4,
% 2 and 3 every object of vx_out_of_room_objects into a file of its own, closed or left open
% (vx_out_of_room_child); first under a limit of the size of its files, then, where this session may
% mount one (root, in a mount namespace of its own), on a tmpfs of that size for each file. A later
% session checks each child's lines and what its files hold (vx_out_of_room_check). The sessions of
% several limits run at once.
octdir = fileparts(mfilename('fullpath'));
map_file = fullfile(pwd(), 'sweep.map');
objects = vx_out_of_room_objects(map_file);  % writes the map file once
limits = round(4096 * 1024 .^ ((0:39) / 39));
modes = [4 2 3];
octave_cli = fullfile(root, 'tools', 'octave_cli.sh');
[~, cores] = system('nproc');
at_once = max(1, min(8, str2double(cores)));
folder_of = @(L) fullfile(pwd(), sprintf('sweep_%d', L));
modes_text = ['[' num2str(modes) ']'];

% An Octave session in the folder, running the call with the library and the tests' functions on
% its path: a shell command.
function command = session(octave_cli, mexdir, classdir, octdir, folder, name, call)
  script = fullfile(folder, [name '.m']);
  vx_write_lines(script, {sprintf('addpath(''%s''); addpath(''%s''); addpath(''%s'');', mexdir, classdir, octdir), call});
  command = sprintf('''%s'' ''%s''', octave_cli, script);
end

% Runs the shell script of every limit, several at once, and checks that each ended with status 0;
% the writes that failed, those that said ok and the entries of failed writes refused, over all limits.
function counts = run_sweep(limits, folder_of, at_once, what)
  scripts = arrayfun(@(L) sprintf('''%s/run.sh''', folder_of(L)), limits, 'UniformOutput', false);
  vx_write_lines(fullfile(pwd(), 'sweep.txt'), scripts);
  system(sprintf('xargs -P %d -n 1 bash < ''%s''', at_once, fullfile(pwd(), 'sweep.txt')));
  counts = [0 0 0];
  confirm_recursive_rmdir(false, 'local');
  for L = limits
    folder = folder_of(L);
    child = fileread(fullfile(folder, 'child.txt'));
    check = fileread(fullfile(folder, 'check.txt'));
    expect_equal(str2double(fileread(fullfile(folder, 'child_status.txt'))), 0, sprintf('%s %d: the child''s exit status', what, L));
    if str2double(fileread(fullfile(folder, 'check_status.txt'))) ~= 0
      error('%s %d: the check failed:\n%s\nthe child printed:\n%s', what, L, check, child);
    end
    counts = counts + sscanf(regexp(check, 'vx: counts [0-9 ]+', 'match', 'once')(12:end), '%d')';
    rmdir(folder, 's');
  end
end

% Under a limit on the size of a file; the child's output goes through a pipe, since a file of it
% would meet the child's own limit.
for L = limits
  folder = folder_of(L);
  files = fullfile(folder, 'files');
  mkdir(folder);
  prepare = session(octave_cli, mexdir, classdir, octdir, folder, 'prepare', ...
                    sprintf('vx_out_of_room_prepare({''%s''}, %s, ''%s'');', files, modes_text, map_file));
  child = session(octave_cli, mexdir, classdir, octdir, folder, 'child', ...
                  sprintf('vx_out_of_room_child(''%s'', %s, ''%s'');', files, modes_text, map_file));
  check = session(octave_cli, mexdir, classdir, octdir, folder, 'check', ...
                  sprintf('vx_out_of_room_check(''%s'', ''%s'', %s, ''%s'', ''File too large'', ''%s/child.txt'');', ...
                          files, files, modes_text, map_file, folder));
  vx_write_lines(fullfile(folder, 'run.sh'), {
    [prepare ' > /dev/null 2>&1']
    sprintf('(trap '''' XFSZ; prlimit --fsize=%d %s 2>&1 | cat > ''%s/child.txt''; echo ${PIPESTATUS[0]} > ''%s/child_status.txt'')', ...
            L, child, folder, folder)
    sprintf('%s > ''%s/check.txt'' 2>&1; echo $? > ''%s/check_status.txt''', check, folder, folder)});
end
counts = run_sweep(limits, folder_of, at_once, 'limit');
printf('test_out_of_room: file size limits: %d writes said ok, %d failed, %d entries refused\n', counts([2 1 3]));
expect_equal(all(counts > 50), true, 'the sweep both writes objects whole and meets the limit');

% On a tmpfs for each file, mounted in a mount namespace of the child's own, with room for the limit
% beyond the kept object's file; what the child wrote is copied out before the namespace goes.
if system('unshare --mount --propagation private bash -c "mount -t tmpfs -o size=4096 tmpfs /mnt" 2>/dev/null') ~= 0
  disp('test_out_of_room: tmpfs sweep skipped: this session cannot mount a tmpfs in a mount namespace of its own');
else
  for L = limits
    folder = folder_of(L);
    files = fullfile(folder, 'files');
    mnt = fullfile(folder, 'mnt');
    mkdir(folder);
    prepare = session(octave_cli, mexdir, classdir, octdir, folder, 'prepare', ...
                      sprintf('vx_out_of_room_prepare({''%s'', ''%s''}, %s, ''%s'');', files, mnt, modes_text, map_file));
    child = session(octave_cli, mexdir, classdir, octdir, folder, 'child', ...
                    sprintf('vx_out_of_room_child(''%s'', %s, ''%s'');', mnt, modes_text, map_file));
    check = session(octave_cli, mexdir, classdir, octdir, folder, 'check', ...
                    sprintf('vx_out_of_room_check(''%s'', ''%s'', %s, ''%s'', ''No space left on device'', ''%s/child.txt'');', ...
                            files, mnt, modes_text, map_file, folder));
    mounts = {'set -e'};
    copies = {};
    for k = 1:rows(objects)
      for mode = modes
        for closed = [true false]
          from = vx_out_of_room_file(files, mode, objects{k, 1}, closed);
          at = vx_out_of_room_file(mnt, mode, objects{k, 1}, closed);
          mounts = [mounts, {sprintf('if [ -f ''%s'' ]; then room=$((%d + $(stat -c %%s ''%s''))); else room=%d; fi', from, L, from, L), ...
                             sprintf('mount -t tmpfs -o size=$room tmpfs ''%s''', fileparts(at)), ...
                             sprintf('if [ -f ''%s'' ]; then cp ''%s'' ''%s''; fi', from, from, at)}];
          copies = [copies, {sprintf('cp ''%s'' ''%s'' 2>/dev/null', at, from)}];
        end
      end
    end
    vx_write_lines(fullfile(folder, 'mounted.sh'), [mounts, {'set +e', sprintf('%s > ''%s/child.txt'' 2>&1', child, folder), ...
                                                   'status=$?'}, copies, {'exit $status'}]);
    vx_write_lines(fullfile(folder, 'run.sh'), {
      [prepare ' > /dev/null 2>&1']
      sprintf('unshare --mount --propagation private bash ''%s/mounted.sh''; echo $? > ''%s/child_status.txt''', folder, folder)
      sprintf('%s > ''%s/check.txt'' 2>&1; echo $? > ''%s/check_status.txt''', check, folder, folder)});
  end
  counts = run_sweep(limits, folder_of, at_once, 'tmpfs of');
  printf('test_out_of_room: tmpfs: %d writes said ok, %d failed, %d entries refused\n', counts([2 1 3]));
  expect_equal(all(counts > 50), true, 'the tmpfs sweep both writes objects whole and fills the disc');
end
disp('test_out_of_room: all checks passed');
