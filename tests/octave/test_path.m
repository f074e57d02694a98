% Search paths (KRTpath) through MATLAB: editing and showing the global list, and names
% "path:::file" resolved by the opens of object files, for reading and for writing.
root = tempname();
d1 = fullfile(root, 'd1');
d2 = fullfile(root, 'd2');
d3 = fullfile(root, 'd3');
cellfun(@(d) mkdir(d), {d1, d2, d3});
f = libvemoexc('KRTfileio', 'open', KRTfileio(), fullfile(d2, 'a.nxs'), 4);
libvemoexc('KRTfileio', 'close', f);
T = KRTpath();
expect_equal({T.name, T.directory, T.counter}, {'', [], int32(0)}, 'default path');

% The edits return the whole list; the name is stored lower-cased.
[out, msg, p] = vx_console(@() libvemoexc('KRTpath', 'addpath', T, 'Data', d1, d2));
expect_equal({out, msg, class(p)}, {'', '', 'KRTpath'}, 'addpath');
expect_equal({p.name, cellstr(p.directory), p.counter}, {'data', {d1; d2}, int32(2)}, 'the path added');
[out, msg, p] = vx_console(@() libvemoexc('KRTpath', 'addpath', T, 'DATA'));
expect_equal({out, msg}, {sprintf(['+VEMOEXC-W, path name ''DATA'' already exists in global path, ' ...
                                   'use KRFaddtoend/KRFaddtobeg instead(KRFaddpath)\n']), ''}, 'addpath of a name there');
expect_equal({numel(p), p.name, p.counter}, {1, 'data', int32(2)}, 'the list unchanged');
p = libvemoexc('KRTpath', 'addtobeg', T, 'data', d3);
expect_equal({cellstr(p.directory), p.counter}, {{d3; d1; d2}, int32(3)}, 'addtobeg');
% The cell form: each cell's texts are arguments of their own.
p = libvemoexc('KRTpath', 'addpath_varargin', T, 'maps', {d1, d2});
expect_equal({numel(p), p(2).name, cellstr(p(2).directory)}, {2, 'maps', {d1; d2}}, 'addpath_varargin');

% Reading resolves to the first directory holding the file.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), 'data:::a.nxs', 1);
expect_equal(f.file_name, fullfile(d2, 'a.nxs'), 'open for reading');
libvemoexc('KRTfileio', 'close', f);

% Writing in mode 4 resolves to the first directory in which a file can be made; a directory that
% holds a "junk.txt" (a file or a link) is passed over and its "junk.txt" left as it was.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), 'DATA:::new.nxs', 4);
expect_equal(f.file_name, fullfile(d3, 'new.nxs'), 'open for writing');
libvemoexc('KRTfileio', 'close', f);
delete(fullfile(d3, 'new.nxs'));
fid = fopen(fullfile(d3, 'junk.txt'), 'w');
fprintf(fid, 'mine\n');
fclose(fid);
symlink(fullfile(root, 'elsewhere'), fullfile(d1, 'junk.txt'));
f = libvemoexc('KRTfileio', 'open', KRTfileio(), 'DATA:::new.nxs', 4);
expect_equal(f.file_name, fullfile(d2, 'new.nxs'), 'open for writing past two probes refused');
libvemoexc('KRTfileio', 'close', f);
expect_equal({fileread(fullfile(d3, 'junk.txt')), readlink(fullfile(d1, 'junk.txt'))}, ...
             {sprintf('mine\n'), fullfile(root, 'elsewhere')}, 'the junk.txt files as they were');
expect_equal({exist(fullfile(d2, 'junk.txt'), 'file'), exist(fullfile(root, 'elsewhere'), 'file')}, {0, 0}, ...
             'no probe stays behind');
% Mode 3 resolves as for reading: d3 comes first but does not hold the file.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), 'data:::new.nxs', 3);
expect_equal(f.file_name, fullfile(d2, 'new.nxs'), 'open for reading and writing, mode 3');
libvemoexc('KRTfileio', 'close', f);
% A name that does not resolve is opened as given, and fails so, with the system's reason.
expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), 'data:::none.nxs', 1), 'KRTfileio_open', ...
               {'+VEMOEXC-E, data:::none.nxs cannot be opened: No such file or directory (KRFfile_open)', ...
                '+VEMOEXC-E, Error in KRFfile_open of data:::none.nxs'});

% An open for writing refuses a name that still holds ":::" once resolved, before anything is
% opened: a path whose only folder does not exist, a path that does not hold the file (mode 3), a
% name of no path. Nothing of that name is made in the current folder.
libvemoexc('KRTpath', 'addpath', T, 'gone', '/no/such/folder');
refused = {
  2, 'gone:::x.nxs',   'search path ''gone'' has no folder in which file ''x.nxs'' can be made'
  4, 'gone:::x.nxs',   'search path ''gone'' has no folder in which file ''x.nxs'' can be made'
  3, 'data:::x.nxs',   'search path ''data'' has no folder holding file ''x.nxs'''
  4, 'nosuch:::x.nxs', 'no search path ''nosuch'' for file ''x.nxs'''
};
for k = 1:rows(refused)
  [mode, name, why] = refused{k, :};
  expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), name, mode), 'KRTfileio_open', ...
                 {['+VEMOEXC-E, ' why ' (KRFfile_open)'], ['+VEMOEXC-E, Error in KRFfile_open of ' name]});
end
expect_equal({exist('gone:::x.nxs', 'file'), exist('nosuch:::x.nxs', 'file')}, {0, 0}, 'nothing made in the current folder');
libvemoexc('KRTpath', 'delpath', T, 'gone');

% showpath: the name and ":::", each directory after four blanks, a blank line; with no name every
% path after a blank line.
out = evalc('libvemoexc(''KRTpath'', ''showpath'', ''Data'');');
expect_equal(out, sprintf('data:::\n    %s\n    %s\n    %s\n \n', d3, d1, d2), 'showpath of one path');
out = evalc('libvemoexc(''KRTpath'', ''showpath'');');
expect_equal(out, sprintf(' \ndata:::\n    %s\n    %s\n    %s\n \nmaps:::\n    %s\n    %s\n \n', d3, d1, d2, d1, d2), ...
             'showpath of every path');
[out, msg] = vx_console(@() libvemoexc('KRTpath', 'showpath', 'none'));
expect_equal({out, msg}, {sprintf('+VEMOEXC-W, path name ''none'' not found in global path(KRFshowpath)\n'), ''}, ...
             'showpath of a name not there');

% The standard operations: create and check run the path check; read and write only print a line.
expect_equal(libvemoexc('KRTpath', 'check', p), int32(0), 'check of the list');
c = libvemoexc('KRTpath', 'create', p, p);
expect_equal(c, p, 'create');
expect_failure(@() libvemoexc('KRTpath', 'create', T, T), 'KRTpath_create', ...
               {'+VEMOEXC-E, directory list unallocated (KRFcheck_path)'});
% A path of no directories goes to MATLAB as an empty list and comes back one, which passes the check.
e = libvemoexc('KRTpath', 'create', T, vx_with(T, 'name', 'none', 'directory', ''));
expect_equal({e.name, ischar(e.directory), rows(e.directory), e.counter}, {'none', true, 0, int32(0)}, ...
             'a path of no directories');
expect_equal(libvemoexc('KRTpath', 'check', e), int32(0), 'a path of no directories passes the check');
expect_equal(libvemoexc('KRTpath', 'create', T, e), e, 'and comes back the same');
nx = libvemoexc('KRTfileio', 'open', KRTfileio(), 'path_store.nxs', 4);
[out, msg, w] = vx_console(@() libvemoexc('KRTpath', 'write', p, nx, 'p'));
expect_equal({out, msg, w}, {sprintf(' Invalid path : error Writing KRTpath from file\n'), '', p}, 'write');
[out, msg, r] = vx_console(@() libvemoexc('KRTpath', 'read', p, nx, 'p'));
expect_equal({out, msg, r}, {sprintf(' Invalid path: error reading KRTpath from file\n'), '', p}, 'read');
nx = libvemoexc('KRTfileio', 'close', nx);

% Bad or missing arguments are refused with their reasons, and the list stays as it was.
long = repmat('a', 1, 300);
refusals = {
  'addpath',          {},                   'operation addpath needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'addpath',          {T, 5},               'argument 2 (path name) must hold one row of at most 256 characters, it is of class double (KRTpath_addpath)'
  'addtoend',         {T, 'data', 7},       'argument 3 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, it is of class double (KRTpath_addtoend)'
  'addtobeg',         {T, 'data', {d1, 2}}, 'argument 3 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, element 2 is of class double (KRTpath_addtobeg)'
  'addpath_varargin', {T, 'x', {d1, 2}},    'argument 4 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, it is of class double (KRTpath_addpath)'
  'deldir',           {T, long, d1},        'argument 2 (path name) must hold one row of at most 256 characters, it holds 300 characters (KRTpath_deldir)'
  'addtoend',         {T, 'data', long},    'argument 3 (directories) must hold a text or a cell array of texts, each text one row of at most 256 characters, it holds 300 characters (KRTpath_addtoend)'
  'delpath',          {5, 'data'},          'argument 1 (template) must hold an object of class KRTpath, it is of class double (KRTpath_delpath)'
  'showpath',         {true},               'argument 1 (path name) must hold one row of at most 256 characters, it is of class logical (KRTpath_showpath)'
};
for k = 1:rows(refusals)
  [op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc('KRTpath', op, args{:}), ['KRTpath_' strrep(op, '_varargin', '')], {['+VEMOEXC-E, ' text]});
end
expect_equal(libvemoexc('KRTpath', 'addtoend', T, 'data'), p, 'the list after the refusals');
% A missing name is blank.
[out, msg, q] = vx_console(@() libvemoexc('KRTpath', 'delpath', T));
expect_equal({out, msg, q}, {sprintf('+VEMOEXC-W, path name '''' not found in global path(KRFdelpath)\n'), '', p}, ...
             'delpath without a name');

% Emptying the paths: the last one goes with its last directory, and the copy of the empty list is
% one blank path.
p = libvemoexc('KRTpath', 'delpath', T, ' Maps ');
expect_equal({numel(p), p.name}, {1, 'data'}, 'delpath');
[out, msg, p] = vx_console(@() libvemoexc('KRTpath', 'deldir', T, 'Data', d3, d1, d2));
expect_equal({out, msg}, {sprintf(['path name ''Data'' is now empty and will be removed\n' ...
                                   '+VEMOEXC-W, global path object empty, returning empty path(KRFcopygpath)\n']), ''}, ...
             'deldir of the last directories');
expect_equal({numel(p), p.name, p.directory, p.counter}, {1, ' ', ' ', int32(1)}, 'the empty list');
[out, msg] = vx_console(@() libvemoexc('KRTpath', 'showpath'));
expect_equal({out, msg}, {'', ''}, 'showpath of the empty list prints nothing');
confirm_recursive_rmdir(false, 'local');
rmdir(root, 's');
