% String lists (KRTstring_list) and histories (KRThistory) through MATLAB: edits by position, entries
% added, growth by five rooms, the standard operations, and refusals of bad or missing arguments.
sl = @(varargin) libvemoexc('KRTstring_list', varargin{:});
hi = @(varargin) libvemoexc('KRThistory', varargin{:});
rows_of = @(list) cellstr(list)';  % one text per room, trailing blanks dropped
null_list = '+VEMOEXC-I, matlabwrite: Field list is NULL; ignoring';
null_entry = '+VEMOEXC-I, matlabwrite: Field entry is NULL; ignoring';

t = KRTstring_list();
th = KRThistory();
expect_equal({t.list, t.count, th.entry, th.counter}, {[], int32(0), [], int32(0)}, 'default objects');

% Appending: five blank rooms first, then five more holding "NaN"; leading blanks are kept.
[out, msg, s] = vx_console(@() sl('append', t, '  lead'));
expect_equal({out, msg, class(s)}, {'', '', 'KRTstring_list'}, 'first append');
expect_equal({rows_of(s.list), s.count}, {{'  lead', '', '', '', ''}, int32(1)}, 'five rooms, one text');
for k = 2:6
  s = sl('append', s, sprintf('t%d', k));
end
expect_equal({rows_of(s.list), s.count}, ...
             {{'  lead', 't2', 't3', 't4', 't5', 't6', 'NaN', 'NaN', 'NaN', 'NaN'}, int32(6)}, 'sixth append');
long = sl('append', t, repmat('x', 1, 300));
expect_equal(long.list(1, :), repmat('x', 1, 256), 'a text cut at 256 characters');

% Insert and replace by position.
abc = t;
for c = {'a', 'b', 'c'}
  abc = sl('append', abc, c{1});
end
abc0 = abc;
r = sl('insert', abc, 1, 'x');
expect_equal({rows_of(r.list), r.count}, {{'x', 'a', 'b', 'c', ''}, int32(4)}, 'insert at 1');
r = sl('insert', abc, 3, ' y');
expect_equal(rows_of(r.list), {'a', 'b', ' y', 'c', ''}, 'insert before the last text keeps leading blanks');
r = sl('replace', abc, 3, 'z');
expect_equal({rows_of(r.list), r.count}, {{'a', 'b', 'z', '', ''}, int32(3)}, 'replace at count');
r = sl('replace', abc, 2.6, 'q');
expect_equal(rows_of(r.list), {'a', 'b', 'q', '', ''}, 'an index of 2.6 counts as 3');
r = sl('insert', abc, int32([2 7]), 'q');
expect_equal(rows_of(r.list), {'a', 'q', 'b', 'c', ''}, 'int32([2 7]) counts as 2');
% An argument not passed is never read: a missing text is blank, a missing index 0.
r = sl('append', abc);
expect_equal({rows_of(r.list), r.count}, {{'a', 'b', 'c', '', ''}, int32(4)}, 'append without a text');
r = sl('insert', abc, 2);
expect_equal({rows_of(r.list), r.count}, {{'a', '', 'b', 'c', ''}, int32(4)}, 'insert without a text');
% Edits take no zero-size test: an empty template gives an empty list to edit.
r = sl('append', extend(t, 0), 'q');
expect_equal({class(r), rows_of(r.list), r.count}, {'KRTstring_list', {'q', '', '', '', ''}, int32(1)}, ...
             'append to an empty template');

insert_index = '+VEMOEXC-E, list invalid index (KRFinsert_item_string_list)';
replace_index = '+VEMOEXC-E, list invalid index (KRFreplace_item_string_list)';
refusals = {
  {'insert', abc, 4, 'x'},  {insert_index}
  {'insert', abc, 0, 'x'},  {insert_index}
  {'insert', abc},          {insert_index}
  {'replace', abc, 0, 'x'}, {replace_index}
  {'replace', abc, 4, 'x'}, {replace_index}
  {'insert', t, 1, 'x'},    {insert_index, null_list}
};
for k = 1:rows(refusals)
  [args, lines] = refusals{k, :};
  expect_failure(@() sl(args{:}), ['KRTstring_list_' args{1}], lines);
end

% Histories: entries move left; the sixth grows the list to ten, "NaN" in the new rooms.
h = hi('additem', th, '   run 1 of 6');
expect_equal({rows_of(h.entry), h.counter}, {{'run 1 of 6', '', '', '', ''}, int32(1)}, 'additem drops leading blanks');
for k = 2:6
  h = hi('additem', h, sprintf('  run %d', k));
end
expect_equal({rows_of(h.entry), h.counter}, ...
             {{'run 1 of 6', 'run 2', 'run 3', 'run 4', 'run 5', 'run 6', 'NaN', 'NaN', 'NaN', 'NaN'}, int32(6)}, ...
             'sixth additem');
h0 = h;
r = hi('additem', h);
expect_equal({rows_of(r.entry), r.counter}, {[rows_of(h.entry)(1:6), {'', 'NaN', 'NaN', 'NaN'}], int32(7)}, ...
             'additem without a text');

% The standard operations.
expect_equal(sl('create', t, abc), abc, 'create takes the fields of argument 2');
expect_equal(hi('create', th, h), h, 'create of a history');
expect_equal({sl('check', abc), hi('check', h)}, {int32(0), int32(0)}, 'check flags');
expect_equal(evalc('sl(''display'', abc);'), sprintf(' KRTstring_list\n- list[5]\n- count =        3\n'), ...
             'display of a string list');
expect_equal(evalc('hi(''display'', h);'), sprintf(' KRThistory\n- entry[10]\n- counter =        6\n'), ...
             'display of a history');
expect_failure(@() hi('create', th, th), 'KRThistory_create', ...
               {'+VEMOEXC-E, entry list unallocated (KRFcheck_history)'});

% Read and write: a string list cannot, a history prints its line and comes back as it was.
name = [tempname() '.nxs'];
f = libvemoexc('KRTfileio', 'open', KRTfileio(), name, 4);
expect_failure(@() sl('read', abc, f, 'x'), 'KRTstring_list_read', {'+VEMOEXC-E, string list error (KRFfile_read)'});
expect_failure(@() sl('write', abc, f, 'x'), 'KRTstring_list_write', {'+VEMOEXC-E, error (KRFfile_write)'});
[out, msg, r] = vx_console(@() hi('read', h, f, 'x'));
expect_equal({out, msg, r}, {sprintf(' Invalid path: error reading history from file\n'), '', h}, 'history read');
hh = extend(th, 2);
hh(1) = h;
[out, msg, r] = vx_console(@() hi('write', hh, f, ' '));
expect_equal({out, msg}, {sprintf(' Invalid path : error Writing history from file\n%s\n', null_entry), ''}, ...
             'history write');
expect_equal({size(r), r(1), r(2).counter}, {[1 2], h, int32(0)}, 'every history comes back');
libvemoexc('KRTfileio', 'close', f);
delete(name);

% A count beyond its list, or below 0, is refused before anything is read or written past it.
s20 = t;
s20.list = repmat('a', 20, 1);
s20.count = int32(50);
beyond = '+VEMOEXC-E, string_list count 50 outside 0 to 20, the length of its list (KRFcheck)';
for args = {{'check', s20}, {'create', t, s20}, {'append', s20, 'x'}, {'insert', s20, 30, 'x'}, {'replace', s20, 21, 'x'}}
  a = args{1};
  expect_failure(@() sl(a{:}), ['KRTstring_list_' a{1}], {beyond});
end
% create checks every object, with no stop at the first that fails.
two = extend(t, 2);
two(2) = s20;
expect_failure(@() sl('create', extend(t, 2), two), 'KRTstring_list_create', ...
               {'+VEMOEXC-E, string_list unallocated (KRFcheck)', beyond});
hneg = h;
hneg.counter = int32(-1);
expect_failure(@() hi('additem', hneg, 'x'), 'KRThistory_additem', ...
               {'+VEMOEXC-E, entry list counter -1 outside 0 to 10, the length of its list (KRFcheck_history)'});

% Bad or missing arguments: a message naming what is wrong, never a crash.
f0 = KRTfileio();
bad = {
  'KRTstring_list', {'create', extend(t, 0), abc}, '0 size array (KRBcreate)'
  'KRTstring_list', {'display', extend(t, 0)},     '0 size array (KRBdisplay)'
  'KRThistory',     {'check', extend(th, 0)},      '0 size array (KRBcheck)'
  'KRThistory',     {'read', extend(th, 0), f0, 'x'},  '0 size array (KRBread)'
  'KRTstring_list', {'write', extend(t, 0), f0, 'x'},  '0 size array (KRBwrite)'
  'KRTstring_list', {'append', abc, 5},            'argument 2 (text) must hold a text, it is of class double (KRTstring_list_append)'
  'KRTstring_list', {'insert', abc, 1, {'x'}},     'argument 3 (text) must hold a text, it is of class cell (KRTstring_list_insert)'
  'KRTstring_list', {'replace', abc, 1, 7},        'argument 3 (text) must hold a text, it is of class double (KRTstring_list_replace)'
  'KRThistory',     {'additem', h, 3},             'argument 2 (text) must hold a text, it is of class double (KRThistory_additem)'
  'KRTstring_list', {'insert', abc, 'a', 'x'},     'argument 2 (index) must hold an integer, it is of class char (KRTstring_list_insert)'
  'KRTstring_list', {'replace', abc, [], 'x'},     'argument 2 (index) must hold an integer, it holds 0 (KRTstring_list_replace)'
  'KRTstring_list', {'append', h, 'x'},            'argument 1 (string list) must hold an object of class KRTstring_list, it is of class KRThistory (KRTstring_list_append)'
  'KRTstring_list', {'append', 5, 'x'},            'argument 1 (string list) must hold an object of class KRTstring_list, it is of class double (KRTstring_list_append)'
  'KRTstring_list', {'append'},                    'operation append needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRThistory',     {'additem'},                   'operation additem needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTstring_list', {'check'},                     'operation check needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRThistory',     {'read', h, f0},               'operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)'
  'KRTstring_list', {'write', abc},                'operation write needs 3 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
};
for k = 1:rows(bad)
  [cls, args, text] = bad{k, :};
  expect_failure(@() libvemoexc(cls, args{:}), [cls '_' args{1}], {['+VEMOEXC-E, ' text]});
end
expect_failure(@() sl('create', t), 'KRTstring_list_create', {'+VEMOEXC-E, string_list unallocated (KRFcheck)'});

expect_equal({t, th, abc, h, s20.count}, {KRTstring_list(), KRThistory(), abc0, h0, int32(50)}, 'arguments unchanged');
disp('test_string_list: all checks passed');
