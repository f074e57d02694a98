% Object files that another tool altered: an effective-detector index (with its nested base part) and
% a plain base part are written, then single items are replaced as other writers store them (strings
% of variable length, strings of other lengths, numbers of other types and ranks, groups), taken
% out, or marked with extents in use that no item can have. Every read of an altered file fails with
% the file layer's message naming the item, and the session goes on: the unaltered file still reads
% back.
E = @(t) ['+VEMOEXC-E, ' t];
alter = fullfile(fileparts(fileparts(which('libvemoexc'))), 'vx_alter_nexus');
I = KRTeffdet_index();
index = libvemoexc('KRTeffdet_index', 'create', I, vx_with(I, 'good_index', int32([1 3]), 'total_index', int32([1 2])));
B = vx_with(KRTbase(), 'entry_name', 'a plain base');
written = fullfile(pwd(), 'written.nxs');
vx_store_write({'KRTeffdet_index', index, 'index', index; 'KRTbase', B, 'plain', B}, written, {'index', 'plain'});

read_char = @(name) {E(['Error in KRBfileReadChar of ' name])};
% {path, change, class, template, entry, console lines}
cases = {
  '/index/base/entry_name', 'vlen[]',          'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/index/base/entry_name', 'vlen',            'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/index/base/entry_name', 'vlen[3]',         'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/index/base/entry_name', 'text5[3]',        'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/index/base/entry_name', 'text300',         'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/index/base/entry_name', 'group:NXKRTbase', 'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/index/base/entry_name', 'remove',          'KRTeffdet_index', I, 'index', read_char('entry_name')
  '/plain/entry_name',      'vlen[]',          'KRTbase',         KRTbase(), 'plain', read_char('entry_name')
  '/plain/entry_name',      'vlen',            'KRTbase',         KRTbase(), 'plain', read_char('entry_name')
  '/index/base/initialised', 'int32[]',        'KRTeffdet_index', I, 'index', {E('Error in KRBfileReadInteger of initialised')}
  '/index/base/valid',      'float64',         'KRTeffdet_index', I, 'index', {E('Error in KRBfileReadLogical of valid')}
  '/index/good_index',      'int32[1,2]',      'KRTeffdet_index', I, 'index', {E('Error in KRBfileReadPtr of ''good_index''')}
  '/index/good_index',      'vlen[2]',         'KRTeffdet_index', I, 'index', {E('Error in KRBfileReadPtr of ''good_index''')}
  '/index/good_index',      '@used_extents=int32[1](-1)', 'KRTeffdet_index', I, 'index', {E('Error in KRBfileReadPtr of ''good_index''')}
};
altered = fullfile(pwd(), 'altered.nxs');
for k = 1:rows(cases)
  [where, change, cls, T, entry, lines] = cases{k, :};
  copyfile(written, altered);
  [st, why] = system(sprintf('"%s" "%s" "%s" "%s"', alter, altered, where, change));
  expect_equal({st, why}, {0, ''}, sprintf('alteration %s of %s', change, where));
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), altered, 1);
  expect_failure(@() libvemoexc(cls, 'read', T, f, entry), [cls '_read'], lines);
  libvemoexc('KRTfileio', 'close', f);
end

% A file cut short does not open; the NeXus library's own line comes through the console, so evalc
% returns it too.
copyfile(written, altered);
d = dir(altered);
system(sprintf('"%s" "%s" --truncate %d', alter, altered, floor(d.bytes / 2)));
expect_failure(@() libvemoexc('KRTfileio', 'open', KRTfileio(), altered, 1), 'KRTfileio_open', ...
               {['ERROR: cannot open file: ' altered], E(['Error in KRFfile_open of ' altered])});

% The session goes on: the unaltered file reads back whole.
f = vx_store_read({'KRTeffdet_index', index, 'index', index; 'KRTbase', B, 'plain', B}, written);
libvemoexc('KRTfileio', 'close', f);
delete(written);
delete(altered);
disp('test_foreign_files: all checks passed');
