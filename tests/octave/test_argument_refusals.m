% A mistaken argument is refused in one form by every family of operations: its position and role,
% what it must hold, what it is, the operation; the refusal is the call's one error, the operation
% does not run.
D = KRTdataset_2d();
R = KRTrunfile();
s = struct('x', 1, 'signal', 2);
d1 = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:4, [1 2 3 4], [0.1 0.1 0.1 0.1]);
d2 = libvemoexc('KRTdataset_2d', 'createxyze', D, 0:2, 1:3, [1 2 3; 4 5 6], ones(2, 3));
dso = @(mon_axis, det_axis) {R, R, KRTdata_source(), 1, [0 0], int32([1 2 1]), mon_axis, [], det_axis, [], ...
                             [], [], KRToptions(), int32([0 0])};
% {class, operation, arguments, refusal}
cases = {
  'KRTdataset_2d', 'rebunch_x', {D, D, 'a'}, 'argument 3 (n) must hold an integer, it is of class char'
  'KRTdataset_2d', 'rebunch_x', {D, 5, 2}, 'argument 2 (dataset) must hold an object of class KRTdataset_2d, it is of class double'
  'KRTdataset_2d', 'rebunch_x', {D, s, 2}, 'argument 2 (dataset) must hold an object of class KRTdataset_2d, it is of class struct'
  'KRTdataset_2d', 'rebunch_x', {D, KRTdatum(), 2}, 'argument 2 (dataset) must hold an object of class KRTdataset_2d, it is of class KRTdatum'
  'KRTdataset_2d', 'rebunch_x', {D, extend(D, 0), 2}, 'argument 2 (dataset) must hold an object of class KRTdataset_2d, it holds 0'
  'KRTrunfile', 'rebunch_x', {R, R, 'a'}, 'argument 3 (n) must hold an integer, it is of class char'
  'KRTrunfile', 'rebunch_x', {R, 5, 2}, 'argument 2 (run file) must hold an object of class KRTrunfile, it is of class double'
  'KRTrunfile', 'remap', {R, R, s}, 'argument 3 (data source) must hold an object of class KRTdata_source, it is of class struct'
  'KRTrunfile', 'populate_dso', dso(KRTaxis(), KRTdatum()), ...
      'argument 9 (detector axis) must hold an object of class KRTaxis, it is of class KRTdatum'
  'KRTrunfile', 'populate_dso', dso(KRTdatum(), KRTaxis()), ...
      'argument 7 (monitor axis) must hold an object of class KRTaxis, it is of class KRTdatum'
  'KRTrunfile', 'remap', {R, R, extend(KRTdata_source(), 0)}, ...
      'argument 3 (data source) must hold an object of class KRTdata_source, it holds 0'
  % The template is of the class of what the operation gives, and is refused before anything else.
  'KRTdataset_1d', 'cos', {D, d1}, 'argument 1 (template) must hold an object of class KRTdataset_1d, it is of class KRTdataset_2d'
  'KRTdataset_1d', 'cos', {KRTmask(), d1}, 'argument 1 (template) must hold an object of class KRTdataset_1d, it is of class KRTmask'
  'KRTdataset_2d', 'expand_listd1d', {D, d2, int32([1 3])}, ...
      'argument 1 (template) must hold an object of class KRTdataset_1d, it is of class KRTdataset_2d'
  'KRTdataset_2d', 'rebunch_x', {KRTmask(), 5, 'a'}, 'argument 1 (template) must hold an object of class KRTdataset_2d, it is of class KRTmask'
  'KRTrunfile', 'tubes_to_spectra', {R, R, KRTmask()}, 'argument 1 (template) must hold an object of class KRTmask, it is of class KRTrunfile'
  % A struct is not an object, whatever its fields.
  'KRTdataset_1d', 'plus', {KRTdataset_1d(), struct('signal', ones(1, 4)), d1}, ...
      'argument 2 (left) must hold objects of class KRTdataset_1d or real numbers, it is of class struct'
  'KRTdataset_1d', 'array_plus', {KRTdataset_1d(), 1:4, struct('signal', ones(1, 4))}, ...
      'argument 3 (right) must hold an object of class KRTdataset_1d or a real array, it is of class struct'
  % A refusal is the one error: no routine runs after it.
  'KRTrunfile', 'corr', {R, d1}, 'argument 2 (run file) must hold an object of class KRTrunfile, it is of class KRTdataset_1d'
  'KRTdataset_1d', 'plus', {KRTdataset_1d(), [1 2; 3 4], d1}, 'argument 2 (left) must hold a row or a column, it is of size 2x2'
  'KRTdataset_1d', 'write', {d1, 'out.nxs', 'd'}, ...
      'argument 2 (file) must hold an object of class KRTfileio holding an open file, it is of class char'
  'KRToptions', 'write', {KRToptions(), KRTfileio(), 'o'}, ...
      'argument 2 (file) must hold an object of class KRTfileio holding an open file, its file is not open'
  % An integer has one rule wherever it is read.
  'KRTdataset_2d', 'rebunch_x', {D, d2, 1e12}, 'argument 3 (n) must hold an integer, its first value has no 32-bit integer'
  'KRTrunfile', 'rebunch_x', {R, R, 1e12}, 'argument 3 (n) must hold an integer, its first value has no 32-bit integer'
};
for k = 1:rows(cases)
  [cls, op, args, refusal] = cases{k, :};
  name = [cls '_' op];
  [out, msg] = vx_console(@() libvemoexc(cls, op, args{:}));
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' name '"'], ['error of ' name]);
  expect_equal(vx_error_lines(out), {['+VEMOEXC-E, ' refusal ' (' name ')']}, [name ': the one error']);
end

% A value of a class its field does not take, in an argument or in an object nested in one, is
% refused with the field, the class given and the classes taken; it is never left out in silence.
m = KRTmask();
m.mask_array = [3 4];
expect_failure(@() libvemoexc('KRTmask', 'create', m), 'KRTmask_create', ...
               {'+VEMOEXC-E, Integer*4 field ''mask_array'' is of class double, not int32 (KRBgetFromBindingPtr_i1)'});
expect_failure(@() libvemoexc('KRTmask', 'create', KRTmask(), struct('mask_array', [1 2])), 'KRTmask_create', ...
               {'+VEMOEXC-E, Integer*4 field ''mask_array'' is of class double, not int32 (KRBgetFromBindingPtr_i1)'});
d = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:4, [1 2 3 4], [0.1 0.1 0.1 0.1]);
I = KRTinstrument();
% {object, field path, value, refusal}
cases = {
  d, {'signal'}, int32([1 2 3 4]), 'Real*8 field ''signal'' is of class int32, not double (KRBgetFromBindingPtr_d1)'
  d, {'title'}, 5, 'Character field ''title'' is of class double, not char or cell (KRBgetFromBindingAlloc_c1)'
  d, {'x_distribution'}, 1, 'Logical field ''x_distribution'' is of class double, not logical (KRBgetFromBinding_l0)'
  d, {'x_axis'}, 5, 'Object field ''x_axis'' is of class double, not KRTaxis, struct or cell (KRBoperationBegin)'
  d, {'x_axis', 'units'}, 5, 'Character field ''units'' is of class double, not char (KRBgetFromBinding_c0)'
  I, {'inst_type'}, true, 'Integer*4 field ''inst_type'' is of class logical, not double or int32 (KRBgetFromBinding_i0)'
  I, {'apertures'}, [1 2], ...
      'Object field ''apertures'' is of class double, not KRTaperture, struct or cell (KRBoperationArray)'
};
for k = 1:rows(cases)
  [object, path, value, refusal] = cases{k, :};
  object = setfield(object, path{:}, value);
  if isa(object, 'KRTinstrument')
    name = 'KRTinstrument_display';
    f = @() libvemoexc('KRTinstrument', 'display', object);
  else
    name = 'KRTdataset_1d_rebunch';
    f = @() libvemoexc('KRTdataset_1d', 'rebunch', KRTdataset_1d(), object, int32(2));
  end
  [out, msg] = vx_console(f);
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' name '"'], ['error of ' strjoin(path, '.')]);
  line = ['+VEMOEXC-E, ' refusal];
  expect_equal(any(strcmp(strsplit(out, "\n"), line)), true, [strjoin(path, '.') ': ' line]);
end
% An empty value of any class is a value not given; an integer may be given as a double.
empty_mask = libvemoexc('KRTmask', 'create', KRTmask(), struct('mask_array', {{}}));
expect_equal(empty_mask.mask_array, [], 'a mask given an empty cell');
d.x_axis = [];
d.x_distribution = '';
two = libvemoexc('KRTdataset_1d', 'rebunch', KRTdataset_1d(), d, int32(2));
expect_equal(two.signal, [3 7], 'a dataset whose x axis and x flag are empty');
I.inst_type = 2;
expect_equal(isempty(strfind(vx_console(@() libvemoexc('KRTinstrument', 'display', I)), '- inst_type =        2')), ...
             false, 'an integer given as a double');

% A MATLAB subclass of the result's class counts as a template, and the result takes its class.
r = libvemoexc('KRTdataset_1d', 'cos', VxDataset1d(), d1);
expect_equal({class(r), r.signal}, {'VxDataset1d', cos([1 2 3 4])}, 'a subclass as the template');
r = libvemoexc('KRTdataset_1d', 'rebunch', KRTdataset_1d(), libvemoexc('KRTdataset_1d', 'cos', VxDataset1d(), d1), 2);
expect_equal(size(r.signal), [1 2], 'a subclass as an operand');
disp('test_argument_refusals: all checks passed');
