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
