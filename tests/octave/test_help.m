% The help Octave shows for the library: the MEX file's, each class's with its operations and their
% arguments in order, and the classes folder's contents with the operations of no class.
1;

function expect_in(text, part, what)
  if isempty(strfind(text, part))
    error('expect_in: %s lacks "%s":\n%s', what, part, text);
  end
end

% The argument lines under an operation's line of a class's help: the line of "CLASS_OP:" and the
% indented, numbered lines that follow it.
function [form, n] = operation_lines(help_text, joined)
  lines = strsplit(help_text, "\n");
  at = find(strncmp(strtrim(lines), [joined ':'], numel(joined) + 1), 1);
  if isempty(at)
    error('operation_lines: %s is not in the help:\n%s', joined, help_text);
  end
  line = strtrim(lines{at});
  form = strtrim(line(numel(joined) + 2:end));
  % What the operation does (indented by four), then the argument lines, each numbered, and under
  % some what its values mean (indented deeper, no number), up to the next operation.
  n = 0;
  for k = at + 1:numel(lines)
    if n == 0 && ~isempty(regexp(lines{k}, '^\s{4,5}[^\s\d]', 'once'))
      continue;
    elseif ~isempty(regexp(lines{k}, '^\s+\d+\s+\S', 'once'))
      n = n + 1;
      got = sscanf(lines{k}, '%d', 1);
      if got ~= n
        error('operation_lines: argument line %d of %s is numbered %d', n, joined, got);
      end
    elseif isempty(regexp(lines{k}, '^\s{6,}\S', 'once'))
      break;
    end
  end
end

% The MEX file's help, and the MEX file still answers calls.
lib = evalc('help libvemoexc');
expect_in(lib, 'libvemoexc(CLASS, OPERATION, arguments...)', 'help libvemoexc');
expect_in(lib, 'a fresh object of the result''s class first', 'help libvemoexc');
expect_in(lib, 'KRTutility takes no object', 'help libvemoexc');
expect_in(lib, 'Integer arrays must be int32', 'help libvemoexc');
expect_in(lib, 'A list of numbers may be a row or a column', 'help libvemoexc');
expect_in(lib, 'mode 1 read, 2 or 3 read and write, 4 create', 'help libvemoexc');
expect_in(lib, 'evalc', 'help libvemoexc');
expect_in(lib, 'help Contents', 'help libvemoexc');
expect_error(@() libvemoexc('KRTnope', 'op'), 'LIBVEMOEXC: cannot find external function "KRTnope_op"');

% The words a call accepts are in the help of their classes: the datatypes of a data source, the
% unit codes of an axis, the switches of the options; packed values say what each element is.
expect_in(evalc('help KRTdata_source'), 'rawfile', 'help KRTdata_source');
expect_in(evalc('help KRTdata_source'), 'chop_inst', 'help KRTdata_source');
expect_in(evalc('help KRTaxis'), 'energy transfer (meV)', 'help KRTaxis');
expect_in(evalc('help KRToptions'), 'd_rebin', 'help KRToptions');
expect_in(evalc('help KRTrunfile'), 'ei(1): the incident energy in meV', 'help KRTrunfile');
expect_in(evalc('help KRTdataset_1d'), 'not their boundaries', 'help KRTdataset_1d');

% A class's help: purpose, fields, and every operation with its call form.
runfile_help = evalc('help KRTrunfile');
expect_in(runfile_help, 'KRTrunfile  a run file', 'help KRTrunfile');
expect_in(runfile_help, 'det_data', 'help KRTrunfile');
expect_in(runfile_help, 'KRTdata object', 'help KRTrunfile');
[form, n] = operation_lines(runfile_help, 'KRTrunfile_populate_dso');
expect_in(form, 'libvemoexc(''KRTrunfile'', ''populate_dso''', 'populate_dso call form');
expect_equal(n, 14, 'populate_dso argument lines');
expect_equal(numel(strfind(form, ',')) - 1, 14, 'populate_dso call form arguments');
[form, n] = operation_lines(runfile_help, 'KRTrunfile_diag');
expect_in(form, 'libvemoexc(''KRTrunfile'', ''diag''', 'diag call form');
% The template, the run file and 21 parameters: 23 inputs.
expect_equal(n, 23, 'diag argument lines');
expect_equal(numel(strfind(form, ',')) - 1, 23, 'diag call form arguments');
% The standard operations are documented by the families they come from.
[form, n] = operation_lines(runfile_help, 'KRTrunfile_write');
expect_equal(form, 'libvemoexc(''KRTrunfile'', ''write'', objects, file, entry)', 'write call form');
expect_equal(n, 3, 'write argument lines');
expect_in(runfile_help, 'an object of class KRTfileio', 'help KRTrunfile');

% The help is the classdef's own: the class still constructs and extends.
expect_equal(class(KRTrunfile()), 'KRTrunfile', 'constructed class');
expect_equal(numel(extend(KRTdatum(), 3)), 3, 'extended objects');

% The classes folder's contents and the operations of no class.
contents = evalc('help Contents');
expect_in(contents, 'KRTrunfile', 'help Contents');
expect_in(contents, 'KRTdataset_2d', 'help Contents');
expect_in(contents, 'libvemoexc(''KRTutility'', ''getspe''', 'help Contents');
[form, n] = operation_lines(contents, 'KRTutility_filetype');
expect_in(form, 'libvemoexc(''KRTutility'', ''filetype''', 'filetype call form');
% Every KRT*.m of the classes folder is a class.
files = dir(fullfile(fileparts(which('KRTbase')), 'KRT*.m'));
for k = 1:numel(files)
  expect_equal(exist(files(k).name(1:end - 2), 'class'), 8, files(k).name);
end

% evalc keeps a call's console lines and still sets its results, as the help says.
out = evalc('a = libvemoexc(''KRTaxis'', ''create'', KRTaxis());');
expect_in(out, '+VEMOEXC-I, ', 'the console lines of a create');
expect_equal(class(a), 'KRTaxis', 'class of the quiet call''s result');

% A failing call keeps its lines when the try stands inside the text evalc runs, as the help says;
% evalc around the call alone ends in the error and loses them.
d = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:2, [1 2], [0.1 0.1]);
failing = 'libvemoexc(''KRTdataset_1d'', ''rebunch'', d, int32(2))';
clear err
out = evalc(['try, r = ' failing '; catch err, end']);
expect_equal(exist('err', 'var'), 1, 'err set by the failing call');
expect_in(err.message, 'error returned from function "KRTdataset_1d_rebunch"', 'the failing call''s error');
expect_in(out, '+VEMOEXC-E, operation rebunch needs 3 argument(s)', 'the lines of the failing call');
lost = '';
try
  lost = evalc(['r = ' failing ';']);
catch
end
expect_equal(lost, '', 'what evalc alone keeps of a failing call');

% Fields of a fixed unit give it after what they hold.
units = {
  'KRTfermi_chopper', 'frequency real, in Hz'
  'KRTfermi_chopper', 'slit_width real, in metres'
  'KRTfermi_chopper', 'energy real, in meV'
  'KRTmoderator',     'distance real, in metres'
  'KRTdetector',      'L2 real row, in metres'
  'KRTdetector',      'delay_time real row, in microseconds'
  'KRTdetector',      'theta real row, in degrees'
  'KRTrunfile',       'total_charge real, in microampere-hours'
};
for k = 1:rows(units)
  expect_in(regexprep(evalc(['help ' units{k, 1}]), '\s+', ' '), units{k, 2}, ['help ' units{k, 1}]);
end
chopper_help = regexprep(evalc('help KRTfermi_chopper'), '\s+', ' ');
expect_in(chopper_help, 'the neutron energies in meV', 'help KRTfermi_chopper');

% The shape types: a box takes a column of three, as its help says, and refuses a row.
shape_help = regexprep(evalc('help KRTshape'), '\s+', ' ');
expect_in(shape_help, '1 box 3 rows: the full extents along x, y and z', 'help KRTshape');
expect_in(shape_help, 'A box of one element is a column, dimensions = [0.01; 0.3; 0.02]', 'help KRTshape');
s = KRTshape();
s.shape_type = int32(1);
s.dimensions = [0.01; 0.3; 0.02];
box = libvemoexc('KRTshape', 'create', KRTshape(), s);
expect_equal({box.base.valid, size(box.dimensions)}, {true, [3 1]}, 'a box of one column');
expect_equal(libvemoexc('KRTshape', 'check', box), 0, 'check of a box of one column');
s.dimensions = [0.01 0.3 0.02];
clear err
out = evalc('try, r = libvemoexc(''KRTshape'', ''create'', KRTshape(), s); catch err, end');
expect_equal(exist('err', 'var'), 1, 'a box of one row is refused');
expect_in(out, '+VEMOEXC-E, Invalid box parameters', 'the refusal of a box of one row');
s.shape_type = int32(3);
spheres = libvemoexc('KRTshape', 'create', KRTshape(), s);
expect_equal(size(spheres.dimensions), [1 3], 'a row of radii: a sphere per element');

disp('test_help: all checks passed');

% Read and write of the classes not stored in object files say that they touch no file, with the
% line they print.
unstored = {
  'KRTdata_source', 'write', ' Invalid path : error Writing data_source from file'
  'KRTdata_source', 'read',  ' Invalid path: error reading data source from file'
  'KRTpath',        'write', ' Invalid path : error Writing KRTpath from file'
  'KRTpath',        'read',  ' Invalid path: error reading KRTpath from file'
  'KRThistory',     'write', ' Invalid path : error Writing history from file'
  'KRThistory',     'read',  ' Invalid path: error reading history from file'
};
for k = 1:rows(unstored)
  [cls, op, line] = unstored{k, :};
  words = regexprep(evalc(['help ' cls]), '\s+', ' ');
  verb = 'stores';
  if strcmp(op, 'read'), verb = 'reads'; end
  expect_in(words, sprintf('%s_%s: libvemoexc(''%s'', ''%s'', objects, file, entry) Objects of this class are not stored in object files: touches no file, %s nothing and prints the line "%s"; the call succeeds', ...
                           cls, op, cls, op, verb, regexprep(line, '\s+', ' ')), ['help ' cls]);
end
words = regexprep(evalc('help KRTdatum'), '\s+', ' ');
expect_in(words, 'at most 63 characters, the most a NeXus name holds (a longer one is refused)', 'help KRTdatum');
