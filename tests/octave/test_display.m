% Objects shown in Octave by typing their names or by disp: every list of texts whole, one trimmed
% text per line, with no warning; the other fields, and arrays of objects, as Octave shows them.
no_warning = @(out, what) expect_equal(strfind(out, 'warning:'), [], [what ': no warning']);

% A data source of three items: lists of 20 rows of 256 characters, shown up to the last text.
d = KRTdata_source();
items = {'run1.raw', 'rawfile', 'first'; 'maps/det.map', 'detmapfile', 'm'; 'inst.nxs', 'chop_inst', 'undefined'};
for k = 1:rows(items)
  d = libvemoexc('KRTdata_source', 'additem', d, items{k, :});
end
shown = sprintf(['  KRTdata_source object with properties:\n\n' ...
                 '          counter: [1x1 int32]\n' ...
                 '         datatype: [20x256 char]\n' ...
                 '                   rawfile\n' ...
                 '                   detmapfile\n' ...
                 '                   chop_inst\n' ...
                 '      object_name: [20x256 char]\n' ...
                 '                   first\n' ...
                 '                   m\n' ...
                 '                   undefined\n' ...
                 '             path: [20x256 char]\n' ...
                 '                   run1.raw\n' ...
                 '                   maps/det.map\n' ...
                 '                   inst.nxs\n']);
out = evalc('d');
no_warning(out, 'data source');
expect_equal(out, sprintf('d =\n\n%s\n', shown), 'data source by its name');
expect_equal(evalc('disp(d)'), shown, 'data source by disp');
lines = strsplit(out, "\n");
for k = 1:numel(items)
  expect_equal(sum(strcmp(lines, [blanks(19) items{k}])), 1, ['item text ' items{k}]);
end

% A run file whose title is given two lines, and the entries of a history: each text on its own line.
r = KRTrunfile();
r.title = char('Vanadium, 40 meV   ', '  second line');
r.program_name = libvemoexc('KRThistory', 'additem', r.program_name, 'simulated run');
r.program_name = libvemoexc('KRThistory', 'additem', r.program_name, 'reduced twice');
out = evalc('r');
no_warning(out, 'run file');
lines = strsplit(out, "\n");
title_at = find(strcmp(lines, '                  title: [2x19 char]'));
expect_equal(lines(title_at + (1:2)), {[blanks(25) 'Vanadium, 40 meV'], [blanks(25) '  second line']}, 'run file title');
expect_equal(sum(strcmp(lines, '           program_name: [1x1 KRThistory]')), 1, 'a nested object as Octave shows it');
out = evalc('disp(r.program_name)');
no_warning(out, 'history');
expect_equal(out, sprintf(['  KRThistory object with properties:\n\n      counter: [1x1 int32]\n' ...
                           '        entry: [5x13 char]\n               simulated run\n               reduced twice\n']), ...
             'history entries');

% A default object of every class as Octave shows it: no field holds a list.
classes = dir(fullfile(fileparts(which('KRTbase')), 'KRT*.m'));
expect_equal(numel(classes) > 40, true, 'every class');
for k = 1:numel(classes)
  x = feval(classes(k).name(1:end - 2));
  out = evalc('disp(x)');
  expect_equal(out, evalc('builtin(''disp'', x)'), ['default ' class(x)]);
  expect_equal(evalc('x'), sprintf('x =\n\n%s\n', out), ['default ' class(x) ' by its name']);
end

% Arrays of objects as Octave shows them: the names of the properties.
a = extend(KRTdata_source(), 2);
a(2) = d;
out = evalc('a');
no_warning(out, 'array of data sources');
expect_equal(out, sprintf(['a =\n\n  KRTdata_source object array with properties:\n\n' ...
                           '      counter\n      datatype\n      object_name\n      path\n\n']), 'array of data sources');

% A failed comparison shows the objects' texts, in a cell too, with no warning.
try
  expect_equal({d, 1}, {KRTdata_source(), 1}, 'two data sources');
  msg = '';
catch err
  msg = err.message;
end
no_warning(msg, 'failed comparison');
expect_equal(numel(strfind(msg, 'maps/det.map')), 1, 'failed comparison: the texts of the data source');
