% Data sources (KRTdata_source) through MATLAB: items added, looked up, removed and replaced, the
% standard operations, and refused arguments.
t = KRTdata_source();
t0 = t;
expect_equal({t.path, t.datatype, t.object_name, t.counter}, {[], [], [], int32(0)}, 'default data source');
pad = @(s) [s repmat(' ', 1, 256 - numel(s))];

% The first item makes 20 blank rows of 256 characters in each list.
d = libvemoexc('KRTdata_source', 'additem', t, 'run1.raw', 'RawFile');
expect_equal(t, t0, 'argument unchanged');
expect_equal({class(d), d.counter}, {'KRTdata_source', int32(1)}, 'one item');
lists = {d.path, d.datatype, d.object_name};
expect_equal(cellfun(@size, lists, 'UniformOutput', false), repmat({[20 256]}, 1, 3), '20-by-256 lists');
expect_equal({d.path(1, :), d.datatype(1, :), d.object_name(1, :)}, {pad('run1.raw'), pad('rawfile'), pad('undefined')}, ...
             'row 1');
expect_equal(d.path(2:20, :), repmat(' ', 19, 256), 'blank room');
% The object name is read only as the fourth and last argument; texts are left-adjusted.
names = {{}, 'undefined'; {'  entry '}, 'entry'; {'entry', 5}, 'undefined'};
for k = 1:rows(names)
  [extra, name] = names{k, :};
  e = libvemoexc('KRTdata_source', 'additem', t, '  p ', 't', extra{:});
  expect_equal({e.path(1, :), e.object_name(1, :)}, {pad('p'), pad(name)}, sprintf('object name, case %d', k));
end

% The 21st item grows the lists to 40 rows, the new room holding "NaN".
g = t;
for k = 1:21
  g = libvemoexc('KRTdata_source', 'additem', g, sprintf('f%d.raw', k), 'rawfile_mult');
end
expect_equal({g.counter, size(g.path), size(g.datatype), size(g.object_name)}, {int32(21), [40 256], [40 256], [40 256]}, ...
             'grown lists');
expect_equal({g.path(21, :), g.path(22, :), g.datatype(40, :)}, {pad('f21.raw'), pad('NaN'), pad('NaN')}, 'grown rows');

% Lookups in any letter case, with blanks around; one output or two.
d = libvemoexc('KRTdata_source', 'additem', d, 'det.map', 'detmapfile', 'm');
d = libvemoexc('KRTdata_source', 'additem', d, 'run2.raw', 'rawfile', 'second');
expect_equal(libvemoexc('KRTdata_source', 'findpath', d, 'RAWFILE'), 'run1.raw', 'findpath, one output');
[p, found] = libvemoexc('KRTdata_source', 'findpath', d, '  RawFile ');
expect_equal({p, found}, {'run1.raw', true}, 'findpath, two outputs');
[p, found] = libvemoexc('KRTdata_source', 'findpath', d, 'spectra');
expect_equal({p, found}, {' ', false}, 'findpath without a match');
[ps, found] = libvemoexc('KRTdata_source', 'findpaths', d, 'rawfile');
expect_equal({ps, found}, {[pad('run1.raw'); pad('run2.raw')], true}, 'findpaths');
[ps, found] = libvemoexc('KRTdata_source', 'findpaths', d, 'spectra');
expect_equal({ps, found}, {repmat(' ', 1, 256), false}, 'findpaths without a match');
e = libvemoexc('KRTdata_source', 'additem', d, 'x', 'x');
e.counter = int32(0);
[p, found] = libvemoexc('KRTdata_source', 'findpath', e, 'rawfile');
expect_equal({p, found}, {' ', false}, 'findpath with a counter of 0');

% Removal marks the first item in place; the second is found next, and a second removal takes it.
r = libvemoexc('KRTdata_source', 'delitem', d, 'RawFile');
expect_equal({r.counter, r.path(1, :), r.datatype(1, :), r.object_name(1, :)}, ...
             {int32(3), pad('REMOVED'), pad(''), pad('')}, 'removed item');
expect_equal(libvemoexc('KRTdata_source', 'findpath', r, 'rawfile'), 'run2.raw', 'findpath after delitem');
r2 = libvemoexc('KRTdata_source', 'delitem', r, 'rawfile');
expect_equal({r2.path(1, :), r2.path(3, :), r2.counter}, {pad('REMOVED'), pad('REMOVED'), int32(3)}, 'both removed');
expect_equal(libvemoexc('KRTdata_source', 'delitem', r2, 'rawfile'), r2, 'nothing left to remove');
expect_equal(libvemoexc('KRTdata_source', 'findpath', r, ' '), 'REMOVED', 'a blank keyword finds the removed item');

% Replacement keeps the place and the datatype, or appends.
q = libvemoexc('KRTdata_source', 'replaceitem', d, 'new.map', 'DetMapFile', 'n');
expect_equal({q.counter, q.path(2, :), q.datatype(2, :), q.object_name(2, :)}, ...
             {int32(3), pad('new.map'), pad('detmapfile'), pad('n')}, 'replaced item');
q = libvemoexc('KRTdata_source', 'replaceitem', d, 'mask.txt', 'DetMaskFile');
expect_equal({q.counter, q.datatype(4, :), q.object_name(4, :)}, {int32(4), pad('detmaskfile'), pad('undefined')}, ...
             'appended by replaceitem');

% A data source built in MATLAB: cells or char matrices, stored as they are.
m = t;
m.path = {'a.nxs', 'b.nxs'};
m.datatype = ['Options'; 'options'];
m.object_name = {'x', 'y'};
m.counter = 2;
expect_equal(libvemoexc('KRTdata_source', 'findpath', m, 'options'), 'b.nxs', 'stored capitals never match');

% The standard operations.
c = libvemoexc('KRTdata_source', 'create', t, d);
expect_equal(c, d, 'create of a sound data source');
expect_equal(libvemoexc('KRTdata_source', 'check', d), int32(0), 'check flag');
out = evalc('libvemoexc(''KRTdata_source'', ''display'', d);');
expect_equal(out, sprintf(' KRTdata_source\n- path[20]\n- datatype[20]\n- object_name[20]\n- counter =        3\n'), ...
             'display');
nx = libvemoexc('KRTfileio', 'open', KRTfileio(), 'ds_store.nxs', 4);
[out, msg, w] = vx_console(@() libvemoexc('KRTdata_source', 'write', d, nx, 'x'));
expect_equal({out, msg, w}, {sprintf(' Invalid path : error Writing data_source from file\n'), '', d}, 'write');
[out, msg, w] = vx_console(@() libvemoexc('KRTdata_source', 'read', d, nx, 'x'));
expect_equal({out, msg, w}, {sprintf(' Invalid path: error reading data source from file\n'), '', d}, 'read');
nx = libvemoexc('KRTfileio', 'close', nx);
a = extend(t, 2);
a(1) = d;
a(2) = g;
ca = libvemoexc('KRTdata_source', 'create', a, a);
expect_equal({size(ca), ca(1).counter, ca(2).counter}, {[1 2], int32(3), int32(21)}, 'create of an array');

% Refusals: {operation, arguments, lines}. Each fails, prints its lines and changes no argument.
bad = d;
bad.counter = 50;
unalloc = {'+VEMOEXC-E, path list unallocated (KRFcheck_data_source)', ...
           '+VEMOEXC-E, datatype list unallocated (KRFcheck_data_source)'};
counter50 = {'+VEMOEXC-E, counter 50 outside the lists of 20 rows (KRFcheck_data_source)'};
needs = @(op, n, k) {sprintf(['+VEMOEXC-E, operation %s needs %d argument(s) after the class and operation names, ' ...
                              '%d given (KRBcheckArguments)'], op, n, k)};
nottext = @(k, role, cls, op) sprintf(['+VEMOEXC-E, argument %d (%s) must hold a text, it is of class %s ' ...
                                       '(KRTdata_source_%s)'], k, role, cls, op);
refusals = {
  'delitem',     {t, 'rawfile'},                 {'+VEMOEXC-E, cannot delete entry from empty dso object (KRFdelitem_data_source)'}
  'findpath',    {t, 'rawfile'},                 unalloc
  'findpaths',   {t, 'rawfile'},                 unalloc
  'replaceitem', {t, 'p', 'rawfile'},            unalloc
  'create',      {t},                            unalloc
  'create',      {extend(t, 2)},                 [unalloc unalloc]
  'check',       {t},                            unalloc
  'findpath',    {bad, 'rawfile'},               counter50
  'findpaths',   {bad, 'rawfile'},               counter50
  'additem',     {bad, 'p', 'rawfile'},          counter50
  'delitem',     {bad, 'rawfile'},               counter50
  'replaceitem', {bad, 'p', 'rawfile'},          counter50
  'check',       {bad},                          counter50
  'findpath',    {d},                            needs('findpath', 2, 1)
  'findpaths',   {},                             needs('findpaths', 2, 0)
  'delitem',     {d},                            needs('delitem', 2, 1)
  'additem',     {d, 'p'},                       needs('additem', 3, 2)
  'replaceitem', {d},                            needs('replaceitem', 3, 1)
  'display',     {},                             needs('display', 1, 0)
  'read',        {d, KRTfileio()},               needs('read', 3, 2)
  'findpath',    {d, 5},                         {nottext(2, 'datatype', 'double', 'findpath')}
  'findpaths',   {d, {'rawfile'}},               {nottext(2, 'datatype', 'cell', 'findpaths')}
  'additem',     {d, 5, int32(3)},               {nottext(2, 'path', 'double', 'additem')}
  'additem',     {d, 'p', int32(3)},             {nottext(3, 'datatype', 'int32', 'additem')}
  'replaceitem', {d, 'p', 't', 7},               {nottext(4, 'object name', 'double', 'replaceitem')}
  'delitem',     {d, true},                      {nottext(2, 'datatype', 'logical', 'delitem')}
  'findpath',    {3, 'rawfile'},                 {'+VEMOEXC-E, argument 1 (data source) must hold an object of class KRTdata_source, it is of class double (KRTdata_source_findpath)'}
  'additem',     {extend(t, 0), 'p', 't'},       {'+VEMOEXC-E, argument 1 (data source) must hold an object of class KRTdata_source, it holds 0 (KRTdata_source_additem)'}
  'additem',     {d, repmat('p', 1, 300), 't'},  {'+VEMOEXC-E, path of 300 characters is longer than the 256 an item holds (KRFadditem_data_source)'}
  'replaceitem', {d, [' ' repmat('p', 1, 257)], 't'}, {'+VEMOEXC-E, path of 257 characters is longer than the 256 an item holds (KRFreplaceitem_data_source)'}
};
for k = 1:rows(refusals)
  [op, args, lines] = refusals{k, :};
  args0 = args;
  expect_failure(@() libvemoexc('KRTdata_source', op, args{:}), ['KRTdata_source_' op], lines);
  expect_equal(args, args0, sprintf('refusal %d (%s): arguments unchanged', k, op));
end
% Additem on lists that are not allocated makes them; a datatype and an object name are cut, a path is not.
long = libvemoexc('KRTdata_source', 'additem', t, repmat('p', 1, 256), repmat('T', 1, 300), repmat('o', 1, 260));
expect_equal({long.path(1, :), long.datatype(1, :), long.object_name(1, :)}, ...
             {repmat('p', 1, 256), repmat('t', 1, 256), repmat('o', 1, 256)}, 'texts of 256 characters');
disp('test_data_source: all checks passed');
