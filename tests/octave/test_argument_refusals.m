% A mistaken argument is refused in one form by the operations on one object and by the run file's
% operations alike: its position and role, what it must hold, what it is, the operation.
D = KRTdataset_2d();
R = KRTrunfile();
s = struct('x', 1, 'signal', 2);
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
};
for k = 1:rows(cases)
  [cls, op, args, refusal] = cases{k, :};
  name = [cls '_' op];
  [out, msg] = vx_console(@() libvemoexc(cls, op, args{:}));
  expect_equal(msg, ['LIBVEMOEXC: error returned from function "' name '"'], ['error of ' name]);
  line = ['+VEMOEXC-E, ' refusal ' (' name ')'];
  expect_equal(any(strcmp(strsplit(out, "\n"), line)), true, [name ': ' line]);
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
