% Every ```matlab block of the README, read from the file itself, runs in order in a folder of its own
% as a newcomer would run it from the repository's folder after the build: the library is taken off
% the path first, so the README's own setup line (run build/release/vx_setup.m) must put it back.
% Blocks in other fences (```sh) or indented are shell commands and are not run.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
lines = strsplit(fileread(fullfile(root, 'README.md')), "\n");
blocks = struct('line', {}, 'first', {}, 'code', {});
start = 0;
for k = 1:numel(lines)
  text = strtrim(lines{k});
  if start == 0 && strcmp(text, '```matlab')
    start = k;
  elseif start > 0 && strcmp(text, '```')
    code = lines(start + 1:k - 1);
    blocks(end + 1) = struct('line', start, 'first', strtrim(code{1}), 'code', strjoin(code, "\n"));
    start = 0;
  end
end
expect_equal(start, 0, 'every matlab block of the README is closed');
expect_equal(isempty(blocks), false, 'the README has matlab blocks');

% The README's folders: build/release of the repository is this build, through the vx_setup.m that
% the build wrote (it names the build's own folders).
mex_dir = fileparts(which('libvemoexc'));
class_dir = fileparts(file_in_loadpath('KRToptions.m'));  % found without loading the class
build = fileparts(mex_dir);
work = tempname();
mkdir(fullfile(work, 'build', 'release'));
copyfile(fullfile(build, 'vx_setup.m'), fullfile(work, 'build', 'release', 'vx_setup.m'));
here = pwd();
rmpath(mex_dir);
rmpath(class_dir);
expect_equal({which('libvemoexc'), which('KRToptions')}, {'', ''}, 'the library is off the path');

% The blocks share one workspace, as at the prompt; their variables keep out of the test's.
function vx_readme_blocks(vx_blocks)
  for vx_k = 1:numel(vx_blocks)
    try
      eval(vx_blocks(vx_k).code);
    catch vx_err
      error('README block of line %d ("%s") fails: %s', vx_blocks(vx_k).line, vx_blocks(vx_k).first, ...
            vx_err.message);
    end
  end
end

unwind_protect
  cd(work);
  vx_readme_blocks(blocks);
  expect_equal(fileparts(which('libvemoexc')), mex_dir, 'the setup line puts the MEX file on the path');
  expect_equal(fileparts(which('KRToptions')), class_dir, 'the setup line puts the classes on the path');
unwind_protect_cleanup
  cd(here);
  addpath(mex_dir);
  addpath(class_dir);
  confirm_recursive_rmdir(false);
  rmdir(work, 's');
end_unwind_protect

% The lines the README says a write prints are the lines it prints: into a file opened in mode 1,
% the NeXus library's report of the group it could not make, then two for the object's group, two
% for its base part's and one for each of the ten items; into a new
% file, one for each array field the object does not hold.
readme = regexprep(strjoin(lines, "\n"), '\s+', ' ');
file = [tempname() '.nxs'];
opts = libvemoexc('KRToptions', 'create', KRToptions());
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
evalc('libvemoexc(''KRToptions'', ''write'', opts, f, ''first'');');
f = libvemoexc('KRTfileio', 'close', f);
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
clear err
printed = strsplit(strtrim(evalc('try, libvemoexc(''KRToptions'', ''write'', opts, f, ''opts''); catch err, end')), "\n");
f = libvemoexc('KRTfileio', 'close', f);
expect_equal({exist('err', 'var'), numel(printed), printed{1}}, {1, 15, 'ERROR: could not create Group'}, ...
             'a write into a file opened in mode 1: the NeXus library''s line, then the library''s');
for k = [1 2 3 15]
  expect_equal(isempty(strfind(readme, ['"' printed{k} '"'])), false, ['the README quotes ' printed{k}]);
end
expect_equal(regexprep(printed(4:5), '^.* of base', '... of base'), {'... of base type KRTbase', '... of base class KRTbase'}, ...
             'the lines of the nested base part');
expect_equal(isempty(strfind(readme, '("... of base type KRTbase", "... of base class KRTbase")')), false, ...
             'the README quotes the lines of the nested base part');
% Into an entry of its class that the file holds: a line for the object's group and one for its
% base part's, then for each of the ten items the NeXus library's line and the item's own.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
clear err
printed = strsplit(strtrim(evalc('try, libvemoexc(''KRToptions'', ''write'', opts, f, ''first''); catch err, end')), "\n");
f = libvemoexc('KRTfileio', 'close', f);
expect_equal({exist('err', 'var'), numel(printed), printed(1:2)}, ...
             {1, 22, {'+VEMOEXC-E, Error in KRBfileMakeGroup of first type KRToptions', ...
                      '+VEMOEXC-E, Error in KRBfileMakeGroup of base type KRTbase'}}, ...
             'a write into a file opened in mode 1 over an entry of its class');
expect_equal({unique(printed(3:2:end)), printed{end}}, {{'ERROR: failure to write data'}, ...
             '+VEMOEXC-E, Error in KRBfileWriteLogical of ei'}, 'the lines of the items over an entry');
expect_equal(isempty(strfind(readme, ['a `write` fails with one line for the object''s group ("' ...
                                      strrep(printed{1}, 'first', 'opts') '"), one for the group of each nested ' ...
                                      'object ("... of base type KRTbase") and, for each item, the NeXus library''s "' ...
                                      printed{3} '" followed by the item''s own line ("' printed{end} '")'])), false, ...
             'the README gives the lines of a write over an entry');
% A write in mode 2 over an entry: each group that is there says so, the call succeeds, and what the
% object does not hold is removed (of a valid workspace: one not valid reads back as the default
% object whatever the file holds); a longer text replaces a shorter one.
w = libvemoexc('KRTworkspace', 'create', KRTworkspace(), vx_with(KRTworkspace(), 'work_no', int32([1 2 3])));
unset = libvemoexc('KRTworkspace', 'create', KRTworkspace(), KRTworkspace());
expect_equal({w.base.valid, unset.base.valid, isempty(unset.work_no)}, {true, true, true}, 'two valid workspaces');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
libvemoexc('KRTworkspace', 'write', w, f, 'ws');
f = libvemoexc('KRTfileio', 'close', f);
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
back = libvemoexc('KRTworkspace', 'read', KRTworkspace(), f, 'ws');
f = libvemoexc('KRTfileio', 'close', f);
expect_equal(back.work_no, int32([1 2 3]), 'the entry holds work_no');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 2);
printed = strsplit(strtrim(evalc('libvemoexc(''KRTworkspace'', ''write'', unset, f, ''ws'');')), "\n");
f = libvemoexc('KRTfileio', 'close', f);
expect_equal(printed{1}, '+VEMOEXC-E, Error in KRBfileMakeGroup of ws type KRTworkspace', 'the first line of a rewrite');
expect_in(strjoin(printed, "\n"), '+VEMOEXC-I, Filewrite: Field work_no is NULL; ignoring', 'a rewrite without work_no');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
back = libvemoexc('KRTworkspace', 'read', KRTworkspace(), f, 'ws');
f = libvemoexc('KRTfileio', 'close', f);
expect_equal({back.base.valid, isempty(back.work_no)}, {true, true}, 'the rewritten entry holds no work_no');
expect_in(readme, ['("' printed{1} '") and the write goes on inside it, so the call succeeds; the element groups ' ...
                   'of an array of objects past its new count, and the items of the array fields that the object ' ...
                   'does not hold ("Filewrite: Field work_no is NULL; ignoring"), are removed.'], 'the README');
u = libvemoexc('KRTuser', 'create', KRTuser());
u.name = 'Ada';
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 2);
libvemoexc('KRTuser', 'write', u, f, 'who');
u.name = 'Ada Quillfeather';
clear err
printed = evalc('try, libvemoexc(''KRTuser'', ''write'', u, f, ''who''); catch err, end');
f = libvemoexc('KRTfileio', 'close', f);
expect_equal(exist('err', 'var'), 0, 'a longer text over a shorter one replaces it');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
back = libvemoexc('KRTuser', 'read', KRTuser(), f, 'who');
expect_equal(back.name, 'Ada Quillfeather', 'the longer text reads back');
% Read with the template of another class, the entry is named with the class it holds.
out = vx_console(@() libvemoexc('KRTmoderator', 'read', KRTmoderator(), f, 'who'));
f = libvemoexc('KRTfileio', 'close', f);
expect_equal(strtok(out, "\n"), ['+VEMOEXC-E, entry who of ' file ' holds a KRTuser, not a KRTmoderator ' ...
                                 '(KRFfile_read_moderator)'], 'a user read as a moderator');
expect_in(readme, ['a longer text, an array larger along some dimension, one of another type or rank, or a group ' ...
                   'where an item belongs, is removed and made anew'], 'the README');
expect_in(readme, '("+VEMOEXC-E, entry mod of run.nxs holds a KRTuser, not a KRTmoderator (KRFfile_read_moderator)")', ...
          'the README');
delete(file);
% An entry whose group carries the mark of a write that did not end is not read, in the README's line.
here_file = 'run.nxs';
r = libvemoexc('KRTuser', 'create', KRTuser());
f = libvemoexc('KRTfileio', 'open', KRTfileio(), here_file, 4);
libvemoexc('KRTuser', 'write', r, f, 'run');
f = libvemoexc('KRTfileio', 'close', f);
alter = fullfile(fileparts(fileparts(which('libvemoexc'))), 'vx_alter_nexus');
[st, why] = system(sprintf('"%s" "%s" /run "@write_not_ended=text12"', alter, here_file));
expect_equal({st, why}, {0, ''}, 'a mark put on the entry');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), here_file, 1);
expect_failure(@() libvemoexc('KRTuser', 'read', KRTuser(), f, 'run'), 'KRTuser_read', ...
               {'+VEMOEXC-E, entry run of run.nxs is not read: its last write did not end (KRFfile_read_user)'});
f = libvemoexc('KRTfileio', 'close', f);
expect_in(readme, ['"+VEMOEXC-E, entry run of run.nxs is not read: its last write did not end ' ...
                   '(KRFfile_read_runfile)"'], 'the README');
% A write that ends takes the mark away.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), here_file, 2);
evalc('libvemoexc(''KRTuser'', ''write'', r, f, ''run'');');
f = libvemoexc('KRTfileio', 'close', f);
f = libvemoexc('KRTfileio', 'open', KRTfileio(), here_file, 1);
back = libvemoexc('KRTuser', 'read', KRTuser(), f, 'run');
f = libvemoexc('KRTfileio', 'close', f);
expect_equal(back.base.valid, true, 'the entry reads again once a write of it ended');
[st, attrs] = system(sprintf('h5dump -A -g /run "%s"', here_file));
expect_equal({st, isempty(strfind(attrs, 'write_not_ended'))}, {0, true}, 'no mark after a write that ended');
delete(here_file);
expect_in(readme, ['Write the object again: a write of the entry that ends takes the mark away.'], 'the README');
% The mark as other tools see it (test_out_of_room finds this text in an entry cut short).
expect_in(readme, ['the entry''s group gets the attribute `write_not_ended`, a string that reads "a write of this entry ' ...
                   'began and did not end: the entry may hold parts of two objects"'], 'the README');
% A file to read that does not exist: the system's reason, then the open's own line.
expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), 'missing.nxs', 1), 'KRTfileio_open', ...
               {'+VEMOEXC-E, missing.nxs cannot be opened: No such file or directory (KRFfile_open)', ...
                '+VEMOEXC-E, Error in KRFfile_open of missing.nxs'});
expect_in(readme, ['a NeXus file to read that does not exist prints "+VEMOEXC-E, missing.nxs cannot be opened: ' ...
                   'No such file or directory (KRFfile_open)", then "+VEMOEXC-E, Error in KRFfile_open of ' ...
                   'missing.nxs"'], 'the README');
% Every reader says the system's reason first, then its own lines, as the README quotes them: {the
% call, its operation, the lines, the README's words}.
raw = KRTraw_file();
raw.runid = 'MISSING.RAW';
spe = {'+VEMOEXC-E, missing.spe cannot be opened: No such file or directory (load_spe_header)', ...
       '+VEMOEXC-E, error reading spe file header (load_spe_header)'};
opened = {'+VEMOEXC-E, MISSING.RAW cannot be opened: No such file or directory (KRFopen_raw_file)', ...
          '+VEMOEXC-E, unable to open raw file MISSING.RAW'};
unread = {'+VEMOEXC-E, /proc/self/mem cannot be read: Input/output error (KRFread_mapfile)', ...
          '+VEMOEXC-E, Error reading ASCII MAP file (KRFread_mapfile)'};
connected = {' data.txt cannot be opened: No such file or directory (CONNFL)', ' File does not exist (CONNFL)', ...
             'ERROR: Unable to open data file.'};
readers = {
  @() libvemoexc('KRTutility', 'getspe', 'missing.spe'), 'KRTutility_getspe', spe, ...
      sprintf('`getspe` of a file that does not exist prints "%s", then "%s"', spe{:})
  @() libvemoexc('KRTraw_file', 'open', raw), 'KRTraw_file_open', opened, ...
      sprintf('the open of a raw file that does not exist "%s", then "%s"', opened{:})
  @() libvemoexc('KRTmap', 'fileread', KRTmap(), KRTmap(), '/proc/self/mem'), 'KRTmap_fileread', unread, ...
      sprintf('a file whose read fails "... cannot be read: Input/output error (KRFread_mapfile)", then "%s"', unread{2})
  @() libvemoexc('KRTdetector', 'filecreator', 'data.txt', '', '', '', ''), 'KRTdetector_filecreator', ...
      [connected {'+VEMOEXC-E, detector definition file not converted, see the messages above (KRFfilecreator_detector)'}], ...
      sprintf('("%s", "%s", "%s")', connected{:})
};
for k = 1:rows(readers)
  expect_failure(readers{k, 1}, readers{k, 2}, readers{k, 3});
  expect_in(readme, readers{k, 4}, ['the README on ' readers{k, 2}]);
end
% A file object kept over a clear names no file, even once another is open; a live raw-file object
% that names no connection fails its reads.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
clear libvemoexc
g = libvemoexc('KRTfileio', 'open', KRTfileio(), [file '.other'], 4);
clear err
printed = strtrim(evalc('try, libvemoexc(''KRToptions'', ''write'', opts, f, ''kept''); catch err, end'));
libvemoexc('KRTfileio', 'close', g);
delete(file);
delete([file '.other']);
expect_equal(exist('err', 'var'), 1, 'a write through a file object kept over a clear');
live = KRTraw_file();
live.runid = 'DAE:127.0.0.1';
live.found = true;
live.daeh = int32([1 2]);
[said, msg] = vx_console(@() libvemoexc('KRTraw_file', 'geti', live, 'NTC1'));
expect_equal(isempty(msg), false, 'the reads of a live object that names no connection fail');
expect_in(readme, ['a `write` through a `KRTfileio` kept so fails ("' printed '"), and so do a `read` and a ' ...
                   '`close`; a live `KRTraw_file` kept so fails its reads ("' strtrim(said) '")'], 'the README');
% A name beginning with ~ names a folder ~ in the current folder; a create there says the system's
% reason, as an open of a missing file does.
expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), '~/run.nxs', 4), 'KRTfileio_open', ...
               {'+VEMOEXC-E, ~/run.nxs cannot be opened: No such file or directory (KRFfile_open)', ...
                '+VEMOEXC-E, Error in KRFfile_open of ~/run.nxs'});
expect_in(readme, ['`~` is not expanded (`~/run.nxs` names a folder `~` in the current folder), so give the ' ...
                   'whole path (`fullfile(getenv(''HOME''), ''run.nxs'')`). Where there is no such folder, a create ' ...
                   'fails with the system''s reason: "+VEMOEXC-E, ~/run.nxs cannot be opened: No such file or ' ...
                   'directory (KRFfile_open)", then "+VEMOEXC-E, Error in KRFfile_open of ~/run.nxs".'], 'the README');
expect_in(readme, 'and so does a create (mode 4) in a folder that does not exist;', 'the README');
% A field of a struct that the class does not have is ignored without a line, as the README says.
misspelt = 'libvemoexc(''KRTmoderator'', ''create'', KRTmoderator(), struct(''name'', ''ch4'', ''distnace'', 12))';
printed = evalc(['moderator = ' misspelt ';']);
expect_equal({moderator.base.valid, moderator.distance, isempty(strfind(printed, 'distnace'))}, {true, 0, true}, ...
             'a create from a struct of a misspelt field');
expect_in(printed, '+VEMOEXC-I, Real*8 field ''distance'' missing', 'a create from a struct of a misspelt field');
expect_in(readme, ['`' misspelt '` prints "Real*8 field ''distance'' missing" among its lines and gives a valid ' ...
                   'moderator of distance 0'], 'the README');
map = libvemoexc('KRTmap', 'create', KRTmap(), KRTmap());
f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
printed = regexp(evalc('libvemoexc(''KRTmap'', ''write'', map, f, '''');'), '^\+VEMOEXC-I, Filewrite: .*$', 'match', ...
                 'lineanchors', 'dotexceptnewline');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);
expect_equal(numel(printed), 4, 'a write of a map of no arrays');
for k = 1:numel(printed)
  said = ['"' regexprep(printed{k}, '^\+VEMOEXC-I, (.*) Field \w+ is', '$1 Field entry is') '"'];
  expect_equal(isempty(strfind(readme, said)), false, ['the README quotes ' said]);
end
