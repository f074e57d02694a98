% Group trees (KRTgroups, KRTgroup) through MATLAB: create, display and check, and bad arguments.
% A copy of an object array shares its elements with the original on this host, so arguments are
% compared through plain values taken off them, and trees to be changed are made afresh.
snap = @(t) {t.n, {t.list.name}, [t.list.id], [t.list.parent]};
g = KRTgroups();
expect_equal({g.list, g.n, isprop(g, 'base')}, {[], int32(0), false}, 'default tree');
one = KRTgroup();
expect_equal({one.name, one.id, one.parent, isprop(one, 'base')}, {'', int32(-1), int32(-1), false}, 'default group');

% Create marks the object valid, so it goes back with all 100 places and n, and no base part.
[out, msg, x] = vx_console(@() libvemoexc('KRTgroups', 'create', g));
expect_equal({out, msg, class(x), size(x.list), x.n}, {'', '', 'KRTgroups', [1 100], int32(0)}, 'create of a default tree');
expect_equal({class(x.list), x.list(100).id, x.list(100).parent, isprop(x.list(1), 'base')}, ...
             {'KRTgroup', int32(-1), int32(-1), false}, 'places of a new tree');

% A tree made in MATLAB: A, B under A; it comes back as it went.
x.list(1).name = 'A';
x.list(1).id = int32(1);
x.list(1).parent = int32(0);
x.list(2).name = 'B';
x.list(2).id = int32(2);
x.list(2).parent = int32(1);
x.n = int32(2);
x0 = snap(x);
y = libvemoexc('KRTgroups', 'create', x);
expect_equal(y, x, 'create keeps the places');
y.list(3).name = 'C';
expect_equal({x.list(3).name, isequal(y, x)}, {' ', false}, 'what create returns is a tree of its own');
% The fields of argument 2 are read over those of argument 1; the others keep argument 1's.
c = libvemoexc('KRTgroups', 'create', extend(g, 3), x);
expect_equal({size(c), c(1).n, c(1).list(2).name, c(3).n, size(c(3).list)}, {[1 3], int32(2), 'B', int32(0), [1 100]}, ...
             'create over three trees');
z = libvemoexc('KRTgroup', 'create', one, x.list(2));
expect_equal({z.name, z.id, z.parent}, {'B', int32(2), int32(1)}, 'create of one group');

% Display and check.
out = evalc('libvemoexc(''KRTgroups'', ''display'', x);');
expect_equal(out, sprintf(' KRTgroups\n- list = group\n- n =        2\n'), 'display of a tree');
out = evalc('libvemoexc(''KRTgroup'', ''display'', x.list(1:2));');
expect_equal(out, sprintf([' KRTgroup\n- name = ''A''\n- id =        1\n- parent =        0\n' ...
                           ' KRTgroup\n- name = ''B''\n- id =        2\n- parent =        1\n']), 'display of two groups');
out = evalc('libvemoexc(''KRTgroup'', ''display'', x.list(1:7));');
lines = strsplit(out(1:end-1), "\n");
expect_equal({numel(lines), lines{1}}, {1 + 5 * 4, '+VEMOEXC-I, Array size > 5; only displaying first 5 entries'}, ...
             'display of seven groups');
expect_equal(libvemoexc('KRTgroups', 'check', x), int32(0), 'check of a tree');
expect_equal(libvemoexc('KRTgroups', 'check', extend(g, 3)), int32(0), 'check of three trees');
expect_equal(libvemoexc('KRTgroup', 'check', x.list), int32(0), 'check of 100 groups');

% What MATLAB may make of a tree: a cycle, a count past the list, a short list. None of the three
% operations walks the tree, so each passes as it is.
w = libvemoexc('KRTgroups', 'create', x);
w.list(1).parent = int32(2);
w.n = int32(500);
expect_equal(libvemoexc('KRTgroups', 'create', w), w, 'a cycle and a count past the list pass create');
expect_equal(libvemoexc('KRTgroups', 'check', w), int32(0), 'and check');
s = KRTgroups();
s.list = x.list(1:2);
s.n = int32(2);
r = libvemoexc('KRTgroups', 'create', s);
expect_equal({size(r.list), r.list(2).name, r.list(3).id}, {[1 100], 'B', int32(-1)}, 'a short list fills the first places');
expect_equal(snap(x), x0, 'arguments unchanged');

% Bad arguments.
args_before = {g.list, g.n, one.name, one.id, one.parent, snap(x)};
refusals = {
  'KRTgroups', 'create',  {extend(g, 0)},       '0 size array (KRBcreate)'
  'KRTgroups', 'display', {[]},                 '0 size array (KRBdisplay)'
  'KRTgroups', 'check',   {zeros(1, 0)},        '0 size array (KRBcheck)'
  'KRTgroup',  'create',  {extend(one, 0)},     '0 size array (KRBcreate)'
  'KRTgroup',  'display', {{}},                 '0 size array (KRBdisplay)'
  'KRTgroup',  'check',   {''},                 '0 size array (KRBcheck)'
  'KRTgroups', 'create',  {},                   'operation create needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTgroup',  'check',   {},                   'operation check needs 1 argument(s) after the class and operation names, 0 given (KRBcheckArguments)'
  'KRTgroups', 'create',  {5},                  'argument 1 (objects) must hold objects of class KRTgroups, it is of class double (KRTgroups_create)'
  'KRTgroups', 'display', {'t'},                'argument 1 (objects) must hold objects of class KRTgroups, it is of class char (KRTgroups_display)'
  'KRTgroups', 'check',   {one},                'argument 1 (objects) must hold objects of class KRTgroups, it is of class KRTgroup (KRTgroups_check)'
  'KRTgroup',  'create',  {x},                  'argument 1 (objects) must hold objects of class KRTgroup, it is of class KRTgroups (KRTgroup_create)'
  'KRTgroup',  'display', {extend(g, 2)},       'argument 1 (objects) must hold objects of class KRTgroup, it is of class KRTgroups (KRTgroup_display)'
  'KRTgroups', 'create',  {g, KRTaxis()},       'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class KRTaxis (KRTgroups_create)'
  'KRTgroup',  'create',  {one, {1, 2}},        'argument 2 (values) must hold a struct or objects with fields of the class, or nothing, it is of class cell (KRTgroup_create)'
};
for k = 1:rows(refusals)
  [cls, op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc(cls, op, args{:}), [cls '_' op], {['+VEMOEXC-E, ' text]});
end
expect_equal({g.list, g.n, one.name, one.id, one.parent, snap(x)}, args_before, 'arguments unchanged by the refusals');
expect_equal(libvemoexc('KRTgroups', 'create', x), x, 'usable after failures');
disp('test_groups: all checks passed');
