% The help Octave shows for the library: the MEX file's, each class's with its operations and their
% arguments in order, and the classes folder's contents with the operations of no class.
1;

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
% The information lines of a create from a struct of some fields are named there, and are what it prints.
printed = evalc('libvemoexc(''KRTdatum'', ''create'', KRTdatum(), struct(''val'', 1));');
expect_equal(printed, sprintf('+VEMOEXC-I, Real*8 field ''err'' missing\n'), 'create from a struct of some fields');
expect_in(regexprep(lib, '\s+', ' '), ['"Real*8 field ''width'' missing" (Integer*4, Character, Logical; "array field ' ...
                                      'missing") that a struct given to create lacks the field'], 'help libvemoexc');
expect_error(@() libvemoexc('KRTnope', 'op'), 'LIBVEMOEXC: cannot find external function "KRTnope_op"');

% The words a call accepts are in the help of their classes: the datatypes of a data source, the
% unit codes of an axis, the switches of the options; packed values say what each element is.
expect_in(evalc('help KRTdata_source'), 'rawfile', 'help KRTdata_source');
expect_in(evalc('help KRTdata_source'), 'chop_inst', 'help KRTdata_source');
expect_in(evalc('help KRTaxis'), 'energy transfer (meV)', 'help KRTaxis');
expect_in(evalc('help KRToptions'), 'd_rebin', 'help KRToptions');
expect_in(evalc('help KRTrunfile'), 'ei(1): the incident energy in meV', 'help KRTrunfile');
expect_in(evalc('help KRTdataset_1d'), 'not their boundaries', 'help KRTdataset_1d');
% The files a user writes are laid out in the help of the class that reads them, and the data
% source's datatypes point there.
source_words = regexprep(evalc('help KRTdata_source'), '\s+', ' ');
expect_in(source_words, 'map file of the detectors; none means a one-to-one map. Object name: not used. Read by: run-file population. Its layout and an example: help KRTmap.', 'help KRTdata_source');
expect_in(source_words, 'Its layout and an example: help KRTmask.', 'help KRTdata_source');
for cls = {'KRTmap', 'KRTmask', 'KRTdetector', 'KRTspectra'}
  expect_equal(isempty(vx_help_example(cls{1})), false, ['the example of help ' cls{1}]);
end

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

% What an operation does, and what it needs first, in the words of its section of the help.
function words = section_words(help_text, joined)
  at = strfind(help_text, ['  ' joined ':']);
  if isempty(at)
    error('section_words: %s is not in the help', joined);
  end
  rest = help_text(at(1) + 2:end);
  next = regexp(rest, '\n\s+KRT\w+:', 'once');
  if ~isempty(next)
    rest = rest(1:next);
  end
  words = regexprep(rest, '\s+', ' ');
end
solid = section_words(runfile_help, 'KRTrunfile_solid');
expect_in(solid, 'The white-beam normalisation', 'solid');
expect_in(solid, 'The white beam must be integrated to one x bin with integrate_x_det first', 'solid');
expect_in(solid, 'a plain divide of a run by the integrated white beam fails on their x distribution flags', 'solid');
expect_in(section_words(runfile_help, 'KRTrunfile_corr'), 'The efficiency correction of energy transfer', 'corr');
expect_in(section_words(runfile_help, 'KRTrunfile_getdetdata'), ...
          'libvemoexc(''KRTutility'', ''putspe'', file, d.signal, d.error, d.x) writes the spe file', 'getdetdata');
expect_in(section_words(runfile_help, 'KRTrunfile_diag'), 'Gives a mask of the bad workspaces', 'diag');
expect_in(section_words(runfile_help, 'KRTrunfile_getei'), 'Gives the energy in meV and, as a second output', 'getei');
expect_in(section_words(runfile_help, 'KRTrunfile_populate_dso'), ...
          'A chopper run needs at least rawfile, chop_inst (its path is not read), fermi_chopper and moderator', ...
          'populate_dso');
expect_in(section_words(runfile_help, 'KRTrunfile_tubes_to_spectra'), 'must be numbered 1 to n in order', ...
          'tubes_to_spectra');
raw_help = evalc('help KRTraw_file');
expect_in(section_words(raw_help, 'KRTraw_file_sumspec'), 'one point per listed spectrum, not a summed spectrum', 'sumspec');
expect_in(section_words(raw_help, 'KRTraw_file_head'), 'Gives nothing.', 'head');
% The steps of a reduction in help libvemoexc, in order, each with its operations, which the help of
% their class lists.
steps = {
  'populate from a raw file',    {'KRTrunfile populate_dso'}
  'monitor normalisation',       {'KRTrunfile mon_norm'}
  'incident energy',             {'KRTrunfile getei'}
  'energy transfer',             {'KRTrunfile unitsrebin'}
  'diagnosis of the white beam', {'KRTrunfile integrate_x_det, then diag'}
  'remapping',                   {'KRTrunfile remap'}
  'white-beam normalisation',    {'KRTrunfile solid'}
  'vanadium normalisation',      {'KRTrunfile integrate_x_det, then monovan, then absolute_norm'}
  'spe file',                    {'KRTrunfile getdetdata, then KRTutility putspe'}
};
lib_lines = strsplit(lib, "\n");
at = 0;
for k = 1:rows(steps)
  found = find(strncmp(strtrim(lib_lines(at + 1:end)), [steps{k, 1} '  '], numel(steps{k, 1}) + 2), 1);
  if isempty(found)
    error('help libvemoexc: the step "%s" is not after the steps before it:\n%s', steps{k, 1}, lib);
  end
  at = at + found;
  expect_in(lib_lines{at}, steps{k, 2}{1}, ['help libvemoexc: ' steps{k, 1}]);
  for op = regexp(steps{k, 2}{1}, '(?<=KRTrunfile |then )(?!KRT)\w+', 'match')
    expect_in(runfile_help, ['  KRTrunfile_' op{1} ':'], ['help KRTrunfile, from the step ' steps{k, 1}]);
  end
end
expect_in(evalc('help Contents'), 'KRTutility_putspe:', 'help Contents');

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

% What the help says of a field: its kind and unit, then what it holds, where a user would be misled
% without it. Each row: the class, and the words of its help (blanks joined).
field_words = {
  % a fixed unit, after the kind
  'KRTfermi_chopper', 'frequency real, in Hz'
  'KRTfermi_chopper', 'slit_width real, in metres'
  'KRTfermi_chopper', 'energy real, in meV'
  'KRTmoderator',     'distance real, in metres'
  'KRTdetector',      'L2 real row, in metres'
  'KRTdetector',      'delay_time real row, in microseconds'
  'KRTdetector',      'theta real row, in degrees'
  'KRTrunfile',       'total_charge real, in microampere-hours'
  % what a counter counts and what the check needs of it
  'KRTpath',     'counter int32 the number of directories; the check (and so create) needs a list (not []) and counter equal to its number of texts'
  'KRTraw_file', 'ntc1 int32 the number of time channels of a spectrum: a spectrum read has ntc1 bins between ntc1 + 1 time-of-flight boundaries'
  'KRTraw_file', 'nsp1 int32 the highest spectrum number of one period'
  % what create needs of it; a field no computation reads
  'KRTattenuator',    'attenuation KRTdataset_1d object its attenuation: the signal at each x, x being whatever quantity its x_axis names'
  'KRTattenuator',    'create and check need it to be a valid dataset, passing the KRTdataset_1d check'
  'KRTfermi_chopper', 'slit_spacing real carried with the object; no computation reads it'
  'KRTspectra',       'spec_lookup int32 row spec_lookup(s) is the position of spectrum number s in spec_no'
  % what the check needs; the layout of an array; the values whose unit the library leaves open
  'KRTinstrument',  'inst_type int32 the kind of instrument, one of the list below; the check needs exactly one of ci and di valid and inst_type naming it: 1 with ci, 0 with di'
  'KRTmoderator',   'pulse_pars real row the parameters of the pulse-shape model, as many as it takes, in its own order; carried with the object, no computation reads them'
  'KRTsample',      'xcoh real the coherent scattering cross-section; carried with the object, no computation reads it'
  'KRTtranslation', 'vector real array of 2 dimensions 3 by n, one column per element: vector(:, i) is the position (x; y; z) of element i'
  % the layout of a signal, what a map's arrays index, what a mask does with numbers the run lacks
  'KRTdataset_3d', 'signal real array of 3 dimensions nx by ny by nz: signal(i, j, k) is x bin (or x point) i, y bin j and z bin k'
  'KRTmap',        'spec_ind int32 row where each workspace''s spectra begin in spec_no, counting from 1'
  'KRTmask',       'spectrum numbers that the run does not hold are ignored, with no message'
  'KRTdataset_1d', 'title list of texts the title lines; the check needs a title, if only {}: the [] of a new object fails it'
  % the unit that nothing fixes, and where a raw file's values come from
  'KRTdetector', 'dead_time real row each detector''s dead time, in no unit the library fixes: carried with the object, no computation reads it; from a raw file its eleventh user table UT11'
  'KRTdetector', 'phi real row, in degrees each detector''s azimuthal angle; from a raw file its first user table UT01, copied unconverted'
  'KRTshape',    'its lengths are in the unit of the positions (a geometry''s translation vectors, from a definition file the file''s own unit): no unit is fixed'
  'KRTsample',   'psi real an angle of the sample''s orientation, in degrees or radians as the user keeps it: no computation reads it, so the library fixes neither'
  'KRTsample',   'omega real an angle of the sample''s orientation, in degrees or radians as the user keeps it'
  'KRTrunfile',  'title text of up to 256 characters the run''s title, as free text: a population leaves it as the run file given to it held it ("title" in a new one)'
  % what a population and a remap refuse of a map made by hand
  'KRTmap', 'a spectrum may stand in several workspaces, each of which sums it'
  'KRTmap', 'total_spec does not add up to the length of spec_no: "total_spec and spec_no arrays incompatible (KRFcheck_ws_bridge)"'
  'KRTmap', 'A population alone: the spectra of a workspace do not begin where those of the one before end (spec_ind(i + 1) is not spec_ind(i) + total_spec(i)): "the spectra of workspaces i and i + 1 do not follow one another in the bridge (KRFpopulate_data)"; a remap takes such a map.'
  'KRTmap', 'A remap compares no number with the raw file: a map with a spectrum that is not alone in a workspace of the run (0 or a negative number among them) prints "old workspace-spectra mapping is incomensurate with new remapping"'
  % what reads a moderator's distance, what a group tree made in Octave holds, a bridge's order after
  % a remap by hand, how an effective detector's values are averaged (the calls are checked below)
  'KRTmoderator', 'the primary flight path L1, from the moderator to the sample. getei, peak_norm and moncorr read it, looking for the monitors'' counts at flight times over L1 plus each monitor''s L2; so does a population with the ei switch on, for its monitor peaks and incident energy. units and unitsrebin read it for a diffraction instrument, and a population''s unit conversions for its monitors, and for its detectors with the ei switch off.'
  'KRTmoderator', 'A chopper run''s units and unitsrebin from time-of-flight take the path and the time origin from monitor 2 instead (its distance from the sample, its peak''s time), and a population''s detector conversion with the ei switch on from its first reference monitor (mon_info(1)): the distance changes none of them. From any other code a chopper run''s conversions need only a distance above 0, except one to $t, which counts its times from the moderator over it'
  'KRTgroups',    'A new object made in Octave, KRTgroups(), holds no places (list is []): the first call of the library that takes it reads it as 100 places never used, and the object a call gives back holds all 100'
  'KRTws_bridge', 'in the order of the map the bridge was built from: workspace after workspace from a map the library reads or makes, but as a map made by hand holds them after a remap by one whose spec_ind does not ascend, its spec_ind and total_spec kept too'
  'KRTdetector',  'delay_time real row, in microseconds each detector''s time offset on the time-of-flight axis; an effective detector''s is the mean of its members'' weighted by their omega'
  'KRTdetector',  'theta real row, in degrees each detector''s scattering angle; an effective detector''s as phi says'
  'KRTdetector',  'An effective detector''s is the mean of its members'' weighted by their omega, as are its theta and L2, except where its members are alike (one group_index, one det_type whose det_solid or det_he3 rows are equal, one shape entry of the geometry; members of kind 3 are never alike): then the three are worked out from the first member''s position in the geometry, its translation vector (L2 its length, theta its angle from the z axis, phi the angle of its x-y projection from the x axis), not copied from that member''s own theta, phi and L2'
};
for k = 1:rows(field_words)
  expect_in(regexprep(evalc(['help ' field_words{k, 1}]), '\s+', ' '), field_words{k, 2}, ['help ' field_words{k, 1}]);
end
% What a field holds is wrapped under its kind, in the kind's column, as Octave shows the help.
runfile_lines = strsplit(runfile_help, "\n");
at = find(strncmp(runfile_lines, '   start_time ', 14));
kind_column = regexp(runfile_lines{at}, 'start_time\s+\S', 'end', 'once');
for k = at + (1:2)
  expect_equal(regexp(runfile_lines{k}, '\S', 'once'), kind_column, ['help KRTrunfile: ' runfile_lines{k}]);
end
% A reference detector file: what it holds and how to write one, with the entry the population reads.
expect_in(source_words, 'A reference detector file is a NeXus file that holds the KRTdetector of a whole instrument under the entry name "full_reference_detector"', 'help KRTdata_source');
expect_in(source_words, 'f = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''reference.nxs'', 4); libvemoexc(''KRTdetector'', ''write'', d, f, ''full_reference_detector'')', 'help KRTdata_source');
% Every population says that the warning of a missing source is harmless.
for op = {'populate_mon', 'populate_det', 'populate_dso'}
  expect_in(section_words(runfile_help, ['KRTrunfile_' op{1}]), ...
            'every population warns "KRTsource file not defined in data_source (KRFpopulate_file_source)", which is harmless: no computation reads the instrument''s source', op{1});
end
chopper_help = regexprep(evalc('help KRTfermi_chopper'), '\s+', ' ');
expect_in(chopper_help, 'the neutron energies in meV', 'help KRTfermi_chopper');

% createxyze takes a signal nx by ny; one laid the other way is refused by the lines its help quotes,
% each for an axis that fits neither way.
no_data = @(axis) ['neither histogram or point data defined along ' axis '-axis (KRFcheck_dataset_2d)'];
expect_in(section_words(evalc('help KRTdataset_2d'), 'KRTdataset_2d_createxyze'), ...
          ['a signal laid the other way, ny by nx, is refused with "' no_data('x') '" when x has neither as many values as its rows nor one more, and "' ...
           no_data('y') '" when y has neither as many as its columns nor one more.'], 'help KRTdataset_2d');
xyze = @(x, y, s) libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), x, y, s, s);
expect_equal(size(xyze(1:6, 1:3, ones(5, 3)).signal), [5 3], 'createxyze of a signal nx by ny');
expect_failure(@() xyze(1:6, 1:3, ones(3, 5)), 'KRTdataset_2d_createxyze', ...
               {['+VEMOEXC-E, ' no_data('x')], ['+VEMOEXC-E, ' no_data('y')]});
expect_failure(@() xyze(1:4, 1:3, ones(3, 4)), 'KRTdataset_2d_createxyze', {['+VEMOEXC-E, ' no_data('y')]});
% The medians of monovan and diag, of an even count, are the lower middle value (test_runfile checks it).
for op = {'monovan', 'diag'}
  expect_in(section_words(runfile_help, ['KRTrunfile_' op{1}]), ...
            'median is the lower middle value, not the mean of the two', op{1});
end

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

% A position is a column, as the translation's help says: the check takes one and refuses a row and [].
t = KRTtranslation();
for v = {[0.5; 0; 2], [0.5 0 2], []}
  t.vector = v{1};
  what = sprintf('check of a translation of %d by %d', size(v{1}));
  if rows(v{1}) == 3
    expect_equal(libvemoexc('KRTtranslation', 'check', t), int32(0), what);
  else
    expect_failure(@() libvemoexc('KRTtranslation', 'check', t), 'KRTtranslation_check', ...
                   {'+VEMOEXC-E, translation+vector is wrong shape must be 3*n array (KRFcheck_translation)'});
  end
end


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
expect_in(words, ['at most 63 characters, the most a NeXus name holds, with no ''/'' and neither ''.'' nor ''..'', ' ...
                  'which a NeXus path takes as its own (any other name is refused)'], 'help KRTdatum');

% What an operation does and gives stands under its call line, and the calls do so: check gives 0
% or fails; signal(i, j) is x bin i of y value j (the help says it of a data object's datasets too,
% whose layout test_runfile_arith checks on a populated run); an array of one-dimensional datasets
% holds one per y value of point data, ny + 1 of histogram data.
% The call fails with exactly these error lines.
function expect_refused(f, operation, errors)
  [out, msg] = vx_console(f);
  expect_equal({msg, vx_error_lines(out)}, {['LIBVEMOEXC: error returned from function "' operation '"'], errors}, ...
               ['refusal of ' operation]);
end
% n one-dimensional datasets over the dataset's x, dataset k of the signal 100 k.
function a = spectra(n)
  a = extend(KRTdataset_1d(), n);
  for k = 1:n
    a(k) = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), [0 1 2 3], 100 * k * [1 1 1], [0 0 0]);
  end
end
d2 = regexprep(evalc('help KRTdataset_2d'), '\s+', ' ');
expect_in(d2, 'check'', objects) Runs the class''s check on every object: gives 0 when every object passes, otherwise the call fails and says why.', 'help KRTdataset_2d');
expect_in(d2, 'signal and error are nx by ny, x along the rows: one row per x bin (or x point), one column per y value', 'help KRTdataset_2d');
expect_in(d2, 'one KRTdataset_1d for each y value of point data along y, ny + 1 for histogram data along y (the last is not used)', 'help KRTdataset_2d');
expect_in(regexprep(evalc('help KRTdata'), '\s+', ' '), 'its signal and error are nx by ny, one row per x bin, one column per workspace', 'help KRTdata');
dataset = @(y) libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), [0 1 2 3], y, [1 2; 3 4; 5 6], 0.1 * ones(3, 2));
points = dataset([10 20]);
expect_equal(libvemoexc('KRTdataset_2d', 'check', points), int32(0), 'check of a created dataset');
bad = points;
bad.x = 0:5;
expect_refused(@() libvemoexc('KRTdataset_2d', 'check', bad), 'KRTdataset_2d_check', ...
               {'+VEMOEXC-E, neither histogram or point data defined along x-axis (KRFcheck_dataset_2d)'});
expect_equal(size(points.signal), [3 2], 'signal of 3 x bins by 2 y values');
sums = libvemoexc('KRTdataset_2d', 'integrate_x', KRTdataset_1d(), points, NaN, NaN);
expect_equal({sums.x, sums.signal}, {[10 20], [9 12]}, 'one integral over x per y value, each of a column');
% Points are integrated by the trapezoid rule, as the help of every integration says: the first and
% last count half, so that over a run's workspaces the integral is not their sum.
for op = {'KRTdataset_1d_integrate', 'KRTdataset_2d_integrate_x', 'KRTdataset_2d_integrate_y', 'KRTdataset_2d_integrate_xy', ...
          'KRTrunfile_integrate_x', 'KRTrunfile_integrate_x_mon', 'KRTrunfile_integrate_x_det'}
  cls = regexp(op{1}, '^KRT[a-z0-9_]+?(?=_integrate)', 'match', 'once');
  expect_in(section_words(evalc(['help ' cls]), op{1}), ...
            'points by the trapezoid rule, on the straight lines between neighbouring points (at a limit the value between its two neighbours), so that the first and last points count half: 1, 1, 1 at x = 0, 1, 2 integrate to 2, not 3', op{1});
end
for op = {'KRTdataset_2d_integrate_y', 'KRTdataset_2d_integrate_xy'}
  expect_in(section_words(evalc('help KRTdataset_2d'), op{1}), 'the integral over all of them is not their sum: each workspace counts with half the distance between its neighbours'' numbers, so of workspaces 1 to n the first and the last count half', op{1});
end
flat = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:2, [1 1 1], [0 0 0]);
expect_equal(libvemoexc('KRTdataset_1d', 'integrate', KRTdatum(), flat, NaN, NaN).val, 2, 'the integral of 1, 1, 1 at x = 0, 1, 2');
workspaces = libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), [0 1 2 3], 1:3, [1 2 4; 1 2 4; 1 2 4], zeros(3));
expect_equal(libvemoexc('KRTdataset_2d', 'integrate_y', KRTdataset_1d(), workspaces, NaN, NaN).signal, [4.5 4.5 4.5], ...
             'workspaces 1 to 3 integrated over y: the first and the last count half');
expect_equal(libvemoexc('KRTdataset_2d', 'integrate_xy', KRTdatum(), workspaces, NaN, NaN, NaN, NaN).val, 13.5, ...
             'workspaces 1 to 3 integrated over x and y: not the sum 21');
% display shows an array field's name and extents alone, its value only for one element.
shown = strsplit(evalc('libvemoexc(''KRTdataset_1d'', ''display'', flat);'), "\n");
expect_equal(shown(find(strcmp(shown, '- signal[3]')) + (0:1)), {'- signal[3]', '- error[3]'}, 'display of an array of 3');
one = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), [0 1], 5, 0.5);
shown = strsplit(evalc('libvemoexc(''KRTdataset_1d'', ''display'', one);'), "\n");
expect_equal(shown(find(strcmp(shown, '- signal[1]')) + (0:2)), {'- signal[1]', '   5.00', '- error[1]'}, 'display of an array of 1');
expect_in(section_words(evalc('help KRTdatum'), 'KRTdatum_display'), ...
          'an array field, a list of texts too, with its name and extents alone (signal[3], dimensions[3,2]), its value only when it holds one element; an array the object does not hold as <undefined>; a nested object, or an array of them, by its class alone (base = KRTbase), not its fields', 'display');
% The synthetic runs' help says which flight times, and so which energies, their channels span.
[st, usage] = system(sprintf('"%s" --help', vx_synthetic_program()));
expect_equal(st, 0, 'vx_synthetic_raw --help');
expect_in(regexprep(usage, '\s+', ' '), 'equal channels of a whole number of 1/32 us from 0.7 times the earliest elastic arrival time', 'vx_synthetic_raw --help');
expect_in(regexprep(usage, '\s+', ' '), 'a detector at 4 m sees the elastic line (at 3200.8 us) and energy transfers up to', 'vx_synthetic_raw --help');
% getc and get_generic name NOTE, the run's log, one row per line; the synthetic runs' help quotes
% the notes their files carry, which both give back, of a named variant and of an instrument run.
expect_in(section_words(raw_help, 'KRTraw_file_getc'), ...
          'NOTE gives the run''s log, one row per line (the one row " No notes were made" when it has none)', 'getc');
expect_in(section_words(raw_help, 'KRTraw_file_get_generic'), 'NOTE: the run''s log, one row per line', 'get_generic');
quoted = regexp(usage, 'carries (\d+) notes in its log\n\(the raw-file item NOTE gives them, one row per line\):\n((?:  "[^\n]*"\n)+)', ...
                'tokens', 'once');
expect_equal(numel(quoted), 2, 'vx_synthetic_raw --help quotes the notes of its files');
quoted_notes = regexp(quoted{2}, '  "([^\n]*)"\n', 'tokens');
quoted_notes = [quoted_notes{:}];
expect_equal(numel(quoted_notes), str2double(quoted{1}), 'vx_synthetic_raw --help: as many notes as it says');
noted = tempname();
mkdir(noted);
for made = {{'NOT00001.RAW', 'v1'}, {'NOT00002.RAW', '--detectors 3'}}
  name = fullfile(noted, made{1}{1});
  [st, text] = system(sprintf('"%s" "%s" %s', vx_synthetic_program(), name, made{1}{2}));
  expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
  v = KRTraw_file();
  v.runid = name;
  for op = {'getc', 'get_generic'}
    given = libvemoexc('KRTraw_file', op{1}, v, 'NOTE');
    expect_equal(deblank(cellstr(given))', quoted_notes, [op{1} ' NOTE of ' made{1}{1} ', as vx_synthetic_raw --help says']);
  end
end
confirm_recursive_rmdir(false);
rmdir(noted, 's');
% {y of the dataset, one-dimensional datasets, accepted}
cases = {
  [10 20],    2, true    % point data: one per y value
  [10 20],    3, false
  [10 20 30], 2, false   % histogram data: ny + 1, the last not used
  [10 20 30], 3, true
};
for k = 1:rows(cases)
  [y, n, accepted] = cases{k, :};
  what = sprintf('arraydataset_1d_plus with %d y values and %d datasets', numel(y), n);
  call = @() libvemoexc('KRTdataset_2d', 'arraydataset_1d_plus', KRTdataset_2d(), dataset(y), spectra(n));
  if accepted
    r = expect_success(call, what);
    expect_equal(r.signal, [101 202; 103 204; 105 206], [what ': element j with column j']);
  else
    % The console shows "%" as "+".
    expect_refused(call, 'KRTdataset_2d_arraydataset_1d_plus', ...
                   {'+VEMOEXC-E, length ofdataset_1d array must be size of dataset_2d+y'});
  end
end

% The title as the help says: a new object's [] fails the check, {} passes.
untitled = KRTdataset_1d();
untitled.x = 0:2;
untitled.signal = [1 2];
untitled.error = [0.1 0.1];
expect_refused(@() libvemoexc('KRTdataset_1d', 'create', KRTdataset_1d(), untitled), 'KRTdataset_1d_create', ...
               {'+VEMOEXC-E, dataset_1d+title array must be allocated (KRFcheck_dataset_1d)'});
untitled.title = {};
expect_equal(libvemoexc('KRTdataset_1d', 'create', KRTdataset_1d(), untitled).base.valid, true, 'a dataset titled {}');

% ---------------------------------------------------------------------------------------------
% The help's words on ranges, group trees, division, slice and cut files and a run's momentum
% transfers, and the calls doing what they say. Files go to a folder of their own.
scratch = tempname();
mkdir(scratch);
E = @(t) ['+VEMOEXC-E, ' t];
kInvalidRange = 'ERROR: Invalid range of input and/or output units (KRFunits_get_len_arr)';

% The spellings of a range in map and mask files.
map_help = regexprep(evalc('help KRTmap'), '\s+', ' ');
for words = {map_help, regexprep(evalc('help KRTmask'), '\s+', ' ')}
  expect_in(words{1}, 'A range is two integers joined by "-" or ">", with or without blanks beside the mark: "3-12", "3 - 12", "3- 12" and "3>12" each stand for every number from 3 to 12', 'the ranges of map and mask files');
  expect_in(words{1}, 'But a "-" after a blank and directly before a number is its sign: "3 -12" is two numbers, 3 and -12', 'the ranges of map and mask files');
  expect_in(words{1}, '("6x", "12!", "3-12-15", a "3-" at the end of the line): that item and the rest of the line are not read', 'the ranges of map and mask files');
end
expect_in(map_help, 'A workspace whose lines hold fewer numbers than its count (a range written "3 -12", a list that ends early) takes the rest from the lines after it, the next workspace''s among them', 'help KRTmap');
% {a line of a mask file, the mask it gives}
spellings = {
  '3-12',      3:12
  '3 - 12',    3:12
  '3- 12',     3:12
  '3>12',      3:12
  '8-5',       5:8
  '3 -12',     [-12 3]
  '3-12-15',   []
  '2 3-',      2
  '2 3- ! 4',  2
};
mask_file = fullfile(scratch, 'one.msk');
for k = 1:rows(spellings)
  vx_write_lines(mask_file, spellings(k, 1));
  m = expect_success(@() libvemoexc('KRTmask', 'fileread', KRTmask(), KRTmask(), mask_file), ['a mask of ' spellings{k, 1}]);
  expect_equal(double(m.mask_array(:)'), reshape(spellings{k, 2}, 1, []), ['the mask of "' spellings{k, 1} '"']);
end
% In a map, "3 -12" gives a workspace of two spectra two numbers; of more, it takes the next
% workspace's lines and the file ends first.
map_file = fullfile(scratch, 'short.map');
vx_write_lines(map_file, {'1', '7', '2', '3 -12'});
m = expect_success(@() libvemoexc('KRTmap', 'fileread', KRTmap(), KRTmap(), map_file), 'a map of "3 -12"');
expect_equal(m.spec_no, int32([-12 3]), 'the spectra of "3 -12"');
vx_write_lines(map_file, {'2', '7', '10', '3 -12', '8', '2', '5 6'});
expect_refused(@() libvemoexc('KRTmap', 'fileread', KRTmap(), KRTmap(), map_file), 'KRTmap_fileread', ...
               {E('Error reading ASCII MAP file (KRFread_mapfile)')});

% A group tree made in Octave holds no places; the first call gives it its 100, never used.
expect_equal(size(KRTgroups().list), [0 0], 'the places of KRTgroups()');
tree = expect_success(@() libvemoexc('KRTgroups', 'create', KRTgroups(), KRTgroups()), 'create of KRTgroups()');
last = tree.list(100);
expect_equal({size(tree.list), last.id, last.parent, tree.n}, {[1 100], int32(-1), int32(-1), int32(0)}, ...
             'the places create gives KRTgroups()');

% Division by zero as every divide's help says: NaN for 0/0, Inf or -Inf for another x/0, no warning
% or error.
by_zero = 'Where a divisor is 0, 0/0 gives NaN and any other x/0 gives Inf or -Inf, the error Inf or NaN, with no warning or error: the call succeeds.';
for op = {'KRTdatum_divide', 'KRTdataset_1d_divide', 'KRTdataset_1d_array_divide', 'KRTdataset_2d_divide', 'KRTrunfile_divide'}
  cls = regexp(op{1}, '^KRT[a-z0-9_]+?(?=_(array_)?divide)', 'match', 'once');
  expect_in(section_words(evalc(['help ' cls]), op{1}), by_zero, op{1});
end
a = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:3, [0 2 -2], [0.1 0.2 0.3]);
b = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:3, [0 0 0], [0 0.1 0]);
quotients = {
  @() libvemoexc('KRTdataset_1d', 'divide', KRTdataset_1d(), a, b),                  '[NaN Inf -Inf]'
  @() libvemoexc('KRTdataset_1d', 'divide', KRTdataset_1d(), a, 0),                  '[NaN Inf -Inf]'
  @() libvemoexc('KRTdataset_1d', 'array_divide', KRTdataset_1d(), a, [0 0 0]),      '[NaN Inf -Inf]'
};
for k = 1:rows(quotients)
  [q, out] = expect_success(quotients{k, 1}, 'a division by zero');
  expect_equal({mat2str(q.signal), out}, {quotients{k, 2}, ''}, 'a division by zero');
end

% Errors keep the sign of their formula, as the help of every times, divide and power says: a number or
% a plain value without errors scales them as it stands, and two values with errors give them the sign
% of their product or quotient.
times_exact = 'A factor f without errors makes each error f e, not |f| e: a negative factor gives negative errors.';
times_errors = ['Of two values with errors, neither of them 0, the error is their product multiplied by their ' ...
                'relative errors combined in quadrature, so it has the product''s sign.'];
divide_exact = ['A divisor d without errors makes each error e / d, and a value s without errors divided by a ' ...
                'value v with errors makes it s e / v^2, not their absolute values: a negative d or s gives ' ...
                'negative errors.'];
divide_errors = ['Of two values with errors, neither of them 0, the error is their quotient multiplied by ' ...
                 'their relative errors combined in quadrature, so it has the quotient''s sign.'];
power_exact = ['An exponent n without errors makes each error n v^(n-1) e, negative for a negative n where v is ' ...
               'positive; a base b without errors makes it ln(b) b^v e, negative where b is below 1.'];
% {classes, operations, the words in the help of each, words of another form that it must not hold}
binary = {'KRTdatum', 'KRTdatum_array', 'KRTdataset_1d', 'KRTdataset_2d', 'KRTrunfile'};
plain = {'KRTdataset_1d', 'KRTdataset_2d'};
sign_words = {
  binary,            {'times'},                                             {times_exact, times_errors},   {}
  binary,            {'divide'},                                            {divide_exact, divide_errors}, {}
  binary,            {'power'},                                             {power_exact},                 {}
  plain,             {'array_times'},                                       {times_exact},                 {times_errors}
  plain,             {'array_divide'},                                      {divide_exact},                {divide_errors}
  plain,             {'array_power'},                                       {power_exact},                 {}
  {'KRTdataset_2d'}, {'array_X_times', 'array_Y_times'},                    {times_exact},                 {times_errors}
  {'KRTdataset_2d'}, {'array_X_divide', 'array_Y_divide'},                  {divide_exact},                {divide_errors}
  {'KRTdataset_2d'}, {'dataset_1d_X_times', 'arraydataset_1d_times'},       {times_errors},                {times_exact}
  {'KRTdataset_2d'}, {'dataset_1d_Y_divide', 'arraydataset_1d_divide'},     {divide_errors},               {divide_exact}
  {'KRTdataset_2d'}, {'dataset_1d_X_power', 'arraydataset_1d_power'},       {},                            {power_exact}
};
for k = 1:rows(sign_words)
  [classes, ops, present, absent] = sign_words{k, :};
  for c = classes
    class_help = evalc(['help ' c{1}]);
    for op = ops
      joined = [c{1} '_' op{1}];
      words = section_words(class_help, joined);
      for w = present
        expect_in(words, w{1}, joined);
      end
      for w = absent
        expect_equal(isempty(strfind(words, w{1})), true, [joined ': the words of another form']);
      end
    end
  end
end
% The calls do as the words say.
a = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:3, [1 2 -4], [0.1 0.2 0.4]);
b = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:3, [-2 2 2], [0.2 0.2 0.2]);
d2 = libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), [0 2 4], [0 3 4], [1 3; 2 -4], [0.1 0.3; 0.2 0.4]);
along_x = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), [0 2 4], [-2 2], [0.2 0.2]);
along_x3 = extend(along_x, 3);
for k = 1:3
  along_x3(k) = along_x;
end
run_of_d2 = vx_with(KRTrunfile(), 'det_data', vx_with(KRTdata(), 'datasets', d2));
run_of_d2.det_data.base.valid = true;
run_of_d2.base.valid = true;
datum = vx_with(KRTdatum(), 'val', 3, 'err', 0.5);
err_1d = @(op, varargin) getfield(libvemoexc('KRTdataset_1d', op, KRTdataset_1d(), varargin{:}), 'error');
err_2d = @(op, varargin) getfield(libvemoexc('KRTdataset_2d', op, KRTdataset_2d(), varargin{:}), 'error');
err_datum = @(op, varargin) getfield(libvemoexc('KRTdatum', op, KRTdatum(), varargin{:}), 'err');
err_run = @(op, varargin) getfield(getfield(libvemoexc('KRTrunfile', op, KRTrunfile(), varargin{:}), 'det_data'), ...
                                   'datasets').error;
r2 = sqrt(0.02);  % the relative errors of a and b, and of d2 and along_x, in quadrature
% {call, the errors it gives}
signed = {
  @() err_1d('times', a, -2),                          [-0.2 -0.4 -0.8]
  @() err_1d('times', -2, a),                          [-0.2 -0.4 -0.8]
  @() err_1d('divide', a, -2),                         [-0.05 -0.1 -0.2]
  @() err_1d('divide', -2, a),                         [-0.2 -0.1 -0.05]
  @() err_1d('times', a, b),                           [-2 4 -8] * r2
  @() err_1d('divide', a, b),                          [-0.5 1 -2] * r2
  @() err_1d('power', a, -2),                          [-0.2 -0.05 0.0125]
  @() err_1d('power', 0.5, a),                         log(0.5) * [0.5 0.25 16] .* [0.1 0.2 0.4]
  @() err_1d('array_times', a, [-2 2 -2]),             [-0.2 0.4 -0.8]
  @() err_1d('array_times', [-2 2 -2], a),             [-0.2 0.4 -0.8]
  @() err_1d('array_divide', a, [-2 2 -2]),            [-0.05 0.1 -0.2]
  @() err_1d('array_divide', [-2 2 -2], a),            [-0.2 0.1 -0.05]
  @() err_2d('times', d2, -2),                         [-0.2 -0.6; -0.4 -0.8]
  @() err_2d('array_times', d2, [-1 1; 1 -1]),         [-0.1 0.3; 0.2 -0.4]
  @() err_2d('array_X_divide', d2, [-2 2]),            [-0.05 -0.15; 0.1 0.2]
  @() err_2d('array_Y_times', d2, [-1 1]),             [-0.1 0.3; -0.2 0.4]
  @() err_2d('dataset_1d_X_times', d2, along_x),       [-2 -6; 4 -8] * r2
  @() err_2d('arraydataset_1d_divide', d2, along_x3),  [-0.5 -1.5; 1 -2] * r2
  @() err_datum('times', datum, -2),                   -1
  @() err_datum('divide', -2, datum),                  -2 * 0.5 / 9
  @() err_run('times', run_of_d2, -2),                 [-0.2 -0.6; -0.4 -0.8]
  @() err_run('divide', -2, run_of_d2),                -2 * [0.1 0.3; 0.2 0.4] ./ [1 9; 4 16]
};
for k = 1:rows(signed)
  what = sprintf('the signs of errors, call %d', k);
  expect_near(expect_success(signed{k, 1}, what), signed{k, 2}, what);
end

% Slice and cut files: the counts and row 1 of the pixels written as whole numbers, every other value
% to 5 significant digits; the header's last four values carried through.
contents_of = @(op) section_words(contents, ['KRTutility_' op]);
expect_in(contents_of('getslice'), 'Gives the header (6 values: header(1) and header(2) two counts whose product is the number of bins, header(3) to header(6) four values that the library carries through and reads nowhere)', 'getslice');
expect_in(contents_of('getslice'), 'the pixels (7 rows, a column per pixel line in file order; the library reads none of their values: the tool that made the file gives them their meaning)', 'getslice');
expect_in(contents_of('putslice'), 'The header''s two counts, npix and row 1 of the pixels are written as whole numbers (the nearest, halves away from zero), every other value with 5 significant digits, so that 0.123456 reads back as 0.12346.', 'putslice');
expect_in(contents_of('putslice'), 'the counts must make as many bins as x holds', 'putslice');
expect_in(contents_of('putslice'), '7 rows, a column per pixel line, those of each bin after those of the bin before; the library reads none of their values', 'putslice');
expect_in(contents_of('putcut'), 'The number of points, npix and row 1 of the pixels are written as whole numbers', 'putcut');
expect_in(contents_of('getcut'), 'the pixels (6 rows, a column per pixel line in file order; the library reads none of their values', 'getcut');
pixels = [3.5 2.4 -7; 0.123456 1 2; 3 4 5; 6 7 8; 9 10 11; 12 13 14; 1e-7 123456789 0.5];
slice_file = fullfile(scratch, 'two.slc');
expect_success(@() libvemoexc('KRTutility', 'putslice', slice_file, [1.5 1 0.123456 7 8 9], [1.5 2.5], [3 4], ...
                              [5 6], [7 8], [1.6 0.5], pixels, {'a footer'}), 'putslice');
[header, ~, ~, ~, ~, npix, p] = libvemoexc('KRTutility', 'getslice', slice_file);
expect_equal({header, npix, p(1, :), p(2, 1), p(7, :)}, {[2 1 0.12346 7 8 9], [2 1], [4 2 -7], 0.12346, [1e-7 123460000 0.5]}, ...
             'a slice file read back');
expect_refused(@() libvemoexc('KRTutility', 'putslice', slice_file, [2.5 1 0 0 0 0], [1.5 2.5], [3 4], [5 6], [7 8], ...
                              [2 1], pixels, {''}), 'KRTutility_putslice', ...
               {E('error writing slice file: the header''s counts 3 and 1 multiply to 3, but the length of x is 2 (KRFput_slice)')});
cut_file = fullfile(scratch, 'two.cut');
expect_success(@() libvemoexc('KRTutility', 'putcut', cut_file, [1.5 2.5], [3 4], [5 6], [2 1], pixels(1:6, :), {''}), 'putcut');
[~, ~, ~, npix, p] = libvemoexc('KRTutility', 'getcut', cut_file);
expect_equal({npix, p(1, :), p(2, 1)}, {[2 1], [4 2 -7], 0.12346}, 'a cut file read back');

% A direct-geometry run of 12 detectors at 5 to 135 degrees and 100 meV, converted to momentum
% transfer as the help of the unit codes says: each workspace keeps its branch's boundaries, and one
% with none fails the whole call.
codes_help = regexprep(evalc('help KRTaxis'), '\s+', ' ');
expect_in(codes_help, 'each code takes one side: $q, $q+, $sq and $sq+ the energy transfers from Ei sin(theta)^2 up to Ei, $q- and $sq- those below Ei sin(theta)^2, energy gains included. Beyond 90 degrees there is one branch only: $q- and $sq- take every energy transfer below Ei, $q, $q+, $sq and $sq+ none.', 'help KRTaxis');
expect_in(codes_help, 'In indirect geometry (emode 2, which no kind of instrument here has) $q, $q+, $sq and $sq+ take the energy transfers above -Ef sin(theta)^2', 'help KRTaxis');
expect_in(codes_help, ['drops the others from the ends without a line: at 9.9 degrees $q- keeps only the energy transfers below 0.03 Ei. A workspace left with fewer than two boundaries fails the whole call, whatever the others hold: "' ...
                      kInvalidRange '". So a run with detectors beyond 90 degrees converts only to $q- or $sq-'], 'help KRTaxis');
for op = {'units', 'unitsrebin', 'populate_dso'}
  expect_in(section_words(runfile_help, ['KRTrunfile_' op{1}]), 'help KRTaxis lists the codes, and which energy transfers each momentum transfer keeps', op{1});
end
% The x of each workspace of a run, and the number of boundaries of each that pass the test.
function x = workspace_x(r)
  x = cell(1, numel(r.det_data.datasets));
  for k = 1:numel(x)
    x{k} = r.det_data.datasets(k).x;
  end
end
function n = counted(x, pass)
  n = zeros(1, numel(x));
  for k = 1:numel(x)
    n(k) = sum(pass(x{k}, k));
  end
end
% The run remapped by a map file of the lines.
function r = remapped_by(r, folder, lines)
  file = fullfile(folder, 'remap.map');
  vx_write_lines(file, lines);
  r = libvemoexc('KRTrunfile', 'remap', KRTrunfile(), r, vx_source_of({file, 'detmapfile'}));
end
raw = fullfile(scratch, 'WRD00001.RAW');
[st, text] = system(sprintf('"%s" "%s" --detectors 12 --channels 400 --kind sample', vx_synthetic_program(), raw));
expect_equal(st, 0, ['vx_synthetic_raw: ' text]);
R = KRTrunfile();
code = @(c) libvemoexc('KRTaxis', 'create_code', KRTaxis(), c);
% populate_dso of the raw file with the instrument, the ei switch, and d_axis on when the axis has
% a unit code.
populate = @(instrument, ei_on, axis) libvemoexc('KRTrunfile', 'populate_dso', R, R, ...
    vx_source_of([{raw, 'rawfile'}; instrument]), 1, [100 0], int32([1 2 1]), KRTaxis(), [], axis, [], [], [], ...
    libvemoexc('KRToptions', 'create', KRToptions(), vx_with(KRToptions(), 'ei', ei_on, 'd_axis', ~strcmp(axis.code, '$'))), ...
    int32([0 0]));
near = vx_chopper_instrument(scratch, 10, 100);
run = expect_success(@() populate(near, true, code('$')), 'populate_dso');
convert = @(r, c) libvemoexc('KRTrunfile', 'units', R, r, code(c));
w = expect_success(@() convert(run, '$w'), 'units to $w');
ei = w.inst.ci.monochromator.energy;
theta = w.det_data.workspace.eff_det.theta;
% $q- keeps the energy transfers up to where Q is smallest, every one beyond 90 degrees; $q none
% beyond 90 degrees.
low = expect_success(@() convert(w, '$q-'), 'units to $q-');
expect_equal(counted(workspace_x(low), @(x, k) true(size(x))), ...
             counted(workspace_x(w), @(x, k) x <= ei * sind(theta(k)) ^ 2 | theta(k) > 90), 'the boundaries $q- keeps');
for c = {'$q', '$q+', '$sq'}
  expect_refused(@() convert(w, c{1}), 'KRTrunfile_units', {E(kInvalidRange)});
end
% Remapped to detectors below 90 degrees: $q keeps the energy transfers from there on, and one
% workspace whose energy transfers all lie below it (spectrum 8, at 64 degrees) fails the call.
ahead = expect_success(@() convert(remapped_by(run, scratch, {'3', '1', '1', '3', '2', '1', '4', '3', '1', '5'}), '$w'), ...
                       'units of three low detectors');
high = expect_success(@() convert(ahead, '$q'), 'units to $q below 90 degrees');
theta = ahead.det_data.workspace.eff_det.theta;
expect_equal(counted(workspace_x(high), @(x, k) true(size(x))), ...
             counted(workspace_x(ahead), @(x, k) x >= ei * sind(theta(k)) ^ 2), 'the boundaries $q keeps');
beyond = expect_success(@() convert(remapped_by(run, scratch, {'2', '1', '1', '3', '2', '1', '8'}), '$w'), ...
                        'units of a detector at 64 degrees');
expect_refused(@() convert(beyond, '$q'), 'KRTrunfile_units', {E(kInvalidRange)});
% Of the three workspaces below 90 degrees: $q- and $sq- give the bins below the branch point in
% descending energy transfer, $q and $sq those above it in ascending, each per unit of its x (the
% counts, signal times width, stay those of the bin in energy transfer); the bin that straddles the
% branch point is in neither.
expect_in(codes_help, 'The bin that straddles the branch point falls in neither branch: its counts are in neither conversion. $q- and $sq- give their boundaries in descending energy transfer, so that |Q| (Q^2) ascends, as it does in every code; the converted signal is per unit of |Q| (Q^2 for the $sq codes): a bin''s counts, its signal times its width, are those of its bin in energy transfer.', 'help KRTaxis');
bin_counts = @(d) d.signal(:)' .* diff(d.x);
converted = struct();
for c = {'$q', '$q-', '$sq', '$sq-'}
  converted.(strrep(strrep(c{1}(2:end), '-', '_low'), '+', '')) = expect_success(@() convert(ahead, c{1}), ['units to ' c{1}]);
end
for k = 1:numel(theta)
  dw = ahead.det_data.datasets(k);
  below = sum(dw.x <= ei * sind(theta(k)) ^ 2);
  counts = bin_counts(dw);
  what = sprintf('workspace %d', k);
  for c = {'q', 'sq'}
    low = converted.([c{1} '_low']).det_data.datasets(k);
    up = converted.(c{1}).det_data.datasets(k);
    expect_equal({all(diff(low.x) > 0), all(diff(up.x) > 0)}, {true, true}, [what ': $' c{1} ' ascends in both branches']);
    expect_near(bin_counts(low), fliplr(counts(1:below - 1)), [what ': $' c{1} '- in descending energy transfer'], 1e-9 * max(counts));
    expect_near(bin_counts(up), counts(below + 1:end), [what ': $' c{1} ' in ascending energy transfer'], 1e-9 * max(counts));
  end
end

% An effective detector of alike members (one group, one solid-detector row, one shape entry) takes
% L2, theta and phi from its first member's translation vector; of members of kind 3 it takes the
% means weighted by omega, whatever their group and shape.
sp = run.inst.spectra;
rows_of = @(s) sp.det_no(sp.det_index(sp.spec_lookup(s)) + (0:sp.ndet(sp.spec_lookup(s)) - 1));
members = [rows_of(3), rows_of(4)];
plain = run.inst.detector;
n_det = numel(plain.det_type);
plain.group_index = int32(7 * ones(1, n_det));
plain.geometry.translation.vector = repmat([1; 0; 1], 1, n_det);
v = [0.5; 0.5; 2];
plain.geometry.translation.vector(:, members(1)) = v;
plain.theta = 10 * (1:n_det);
plain.phi = 1:n_det;
plain.L2 = 4 + (1:n_det);
plain.omega = ones(1, n_det);
solid = vx_with(plain, 'det_type', int32(ones(1, n_det)), 'type_index', int32(ones(1, n_det)), 'det_solid', ...
                libvemoexc('KRTdet_solid', 'create', KRTdet_solid(), struct('checksum', int32(0), 'macro_xs', 0.5)));
from_vector = [norm(v), acosd(v(3) / norm(v)), atan2d(v(2), v(1))];
means = [mean(plain.L2(members)), mean(plain.theta(members)), mean(plain.phi(members))];
for c = {'kind 1', solid, from_vector; 'kind 3', plain, means}'
  [what, detector, want] = c{:};
  pair = remapped_by(vx_with(run, 'inst', vx_with(run.inst, 'detector', detector)), scratch, {'1', '1', '2', '3 4'});
  e = pair.det_data.workspace.eff_det;
  expect_near([e.L2, e.theta, e.phi], want, ['L2, theta and phi of an effective detector of two members of ' what], 1e-9);
end

% The moderator's distance: units from time-of-flight take monitor 2 instead, from $w the distance
% only has to be above 0, and to $t it counts.
with_distance = @(r, d) vx_with(r, 'inst', vx_with(r.inst, 'moderator', vx_with(r.inst.moderator, 'distance', d)));
for d = [20 0]
  expect_equal(workspace_x(expect_success(@() convert(with_distance(run, d), '$w'), 'units to $w')), workspace_x(w), ...
               sprintf('$t to $w at a distance of %g', d));
end
expect_equal(isequal(workspace_x(convert(with_distance(w, 20), '$t')), workspace_x(convert(w, '$t'))), false, ...
             '$w to $t at another distance');
expect_refused(@() convert(with_distance(w, 0), '$q-'), 'KRTrunfile_units', ...
               {E('ERROR: Check the parameters: emode, delta, x1, x2, twotheta, efix (KRFunits_get_len_arr)')});
% A population's conversion with the ei switch on takes the first reference monitor, with it off the
% distance.
mkdir(fullfile(scratch, 'far'));
far = vx_chopper_instrument(fullfile(scratch, 'far'), 10.5, 100);
for ei_on = [true false]
  what = sprintf('populate_dso to $w at two distances, the ei switch %d', ei_on);
  at_near = expect_success(@() populate(near, ei_on, code('$w')), what);
  at_far = expect_success(@() populate(far, ei_on, code('$w')), what);
  expect_equal(isequal(workspace_x(at_near), workspace_x(at_far)), ei_on, what);
end

% A remap by a map made by hand whose spec_ind does not ascend keeps its order in the bridge.
hand = libvemoexc('KRTmap', 'create', KRTmap(), vx_with(KRTmap(), 'work_no', int32([1 2 3]), 'total_spec', int32([2 1 2]), ...
                                                         'spec_ind', int32([4 1 2]), 'spec_no', int32([5 6 7 8 9])));
hand_file = fullfile(scratch, 'hand.nxs');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), hand_file, 4);
vx_console(@() libvemoexc('KRTmap', 'write', hand, f, ''));
libvemoexc('KRTfileio', 'close', f);
remapped = expect_success(@() libvemoexc('KRTrunfile', 'remap', R, run, vx_source_of({hand_file, 'detmapfile'})), ...
                          'a remap by hand');
bridge = remapped.det_data.bridge.ws_bridge;
expect_equal({bridge.spec_no, bridge.spec_ind, bridge.total_spec}, {int32([5 6 7 8 9]), int32([4 1 2]), int32([2 1 2])}, ...
             'the bridge of a remap by a map made by hand');
% Workspace 1 sums spectra 8 and 9, workspaces 6 and 7 of the one-to-one run.
signal = run.det_data.datasets.signal;
expect_equal(remapped.det_data.datasets.signal(:, 1), signal(:, 6) + signal(:, 7), 'workspace 1 of the remap by hand');

% A run divided by zero: NaN where it counted nothing, Inf elsewhere.
[q, out] = expect_success(@() libvemoexc('KRTrunfile', 'divide', R, run, 0), 'a run divided by 0');
expect_equal({isnan(q.det_data.datasets.signal), vx_error_lines(out)}, {signal == 0, {}}, 'a run divided by 0');

% Every text writer says what it refuses in a shared folder, which names are judged and what becomes
% of a pipe; the open of a NeXus file says that it follows the same rule.
shared = ['In a sticky folder that everyone may write (as /tmp is), a link, a file, a pipe or a device of ' ...
          'another user, neither the caller nor the folder''s owner, is not followed, replaced or opened'];
judged = ['Only the last part of the name and each link that a chain of links reaches are judged so, not ' ...
          'links among the folders of the path, as the system judges them.'];
pipe = 'A pipe is written only when a process reads it: otherwise the call fails at once, naming it';
writers = {'Contents', 'KRTutility_putspe'; 'Contents', 'KRTutility_putslice'; 'Contents', 'KRTutility_putcut'; ...
           'KRTdetector', 'KRTdetector_filecreator'; 'KRTspectra', 'KRTspectra_filecreator'};
for k = 1:rows(writers)
  words = section_words(evalc(['help ' writers{k, 1}]), writers{k, 2});
  for part = {shared, judged, pipe}
    expect_in(words, part{1}, writers{k, 2});
  end
end
open_words = section_words(evalc('help KRTfileio'), 'KRTfileio_open');
expect_in(open_words, ['a link of another user, neither the caller nor the folder''s owner, is not followed in any ' ...
                       'mode, and a create (mode 4) does not open a file, a pipe or a device of another user there'], ...
          'KRTfileio_open');
expect_in(open_words, judged, 'KRTfileio_open');
expect_in(open_words, 'A pipe, which cannot hold a NeXus file, fails the call at once in every mode.', 'KRTfileio_open');
% What the shared-folder tests of the NeXus open show of the file type.
expect_in(section_words(evalc('help Contents'), 'KRTutility_filetype'), ...
          ['1 otherwise (a text file, a missing file, a pipe, or a name that KRTfileio open refuses: in a sticky ' ...
           'folder that everyone may write, a link of another user, neither the caller nor the folder''s owner)'], ...
          'KRTutility_filetype');
% What test_readme shows of a write over an entry; the lines such a write prints, counted here: one for
% each group that is there already, 98 for a new run file and 8 more for each dataset of its data, as
% the help of every write and help libvemoexc say; the call succeeds.
E = @(t) ['+VEMOEXC-E, ' t];
made = 'Error in KRBfileMakeGroup of ';
over_words = ['Over an entry that the file holds (mode 2 or 3) the entry is replaced: it reads back as the object ' ...
              'written into a new file, whatever stood there: an item that cannot take the new data (a longer text, ' ...
              'a larger array, another type or rank, a group in its place), and an item or a group of another class ' ...
              'where an object''s group belongs, are made anew. Each group of the object that is there already prints ' ...
              'one line, "' made '<group> type <class>" (98 for a new run file, 8 more for each dataset of its data), ' ...
              'and the write goes on: the call succeeds.'];
for cls = {'KRTworkspace', 'KRTrunfile', 'KRTdataset_2d'}
  expect_in(section_words(evalc(['help ' cls{1}]), [cls{1} '_write']), over_words, [cls{1} '_write']);
end
expect_in(regexprep(lib, '\s+', ' '), ['E an error: the call ends in an Octave error after its messages, but for the ' ...
                                       'lines of a write over an entry that the file holds: one "' made '<group> type ' ...
                                       '<class>" for each group that is there already (98 for a new run file, 8 more ' ...
                                       'for each dataset of its data), after which the write goes on and the call ' ...
                                       'succeeds;'], 'help libvemoexc');
counted = fullfile(tempdir(), sprintf('vx_help_counted_%d.nxs', getpid()));
run = KRTrunfile();
cells = reshape(1:6, 3, 2);
held = vx_with(KRTdata(), 'datasets', libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), 0:3, 1:2, cells, cells));
held.base.valid = true;
for datasets = 0:1
  if datasets == 1
    run.det_data = held;
  end
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), counted, 4);
  evalc('libvemoexc(''KRTrunfile'', ''write'', run, f, ''run'');');
  clear err
  printed = strsplit(evalc('try, libvemoexc(''KRTrunfile'', ''write'', run, f, ''run''); catch err, end'), "\n");
  f = libvemoexc('KRTfileio', 'close', f);
  expect_equal({exist('err', 'var'), sum(strncmp(printed, E(made), numel(E(made)))), sum(strncmp(printed, '+VEMOEXC-E', 10))}, ...
               {0, 98 + 8 * datasets, 98 + 8 * datasets}, sprintf('the lines of a run file of %d datasets written over', datasets));
end
% The refusal of an entry whose last write did not end (its group marked, as such a write leaves it)
% and the line that names the class an entry holds are those the help of every read quotes.
f = libvemoexc('KRTfileio', 'open', KRTfileio(), counted, 1);
out = vx_console(@() libvemoexc('KRTuser', 'read', KRTuser(), f, 'run'));
expect_equal(strtok(out, "\n"), E(['entry run of ' counted ' holds a KRTrunfile, not a KRTuser (KRFfile_read_user)']), ...
             'a run file read as a user');
f = libvemoexc('KRTfileio', 'close', f);
alter = fullfile(fileparts(fileparts(which('libvemoexc'))), 'vx_alter_nexus');
[st, why] = system(sprintf('"%s" "%s" /run "@write_not_ended=text12"', alter, counted));
expect_equal({st, why}, {0, ''}, 'a mark put on the entry');
f = libvemoexc('KRTfileio', 'open', KRTfileio(), counted, 1);
expect_failure(@() libvemoexc('KRTrunfile', 'read', KRTrunfile(), f, 'run'), 'KRTrunfile_read', ...
               {E(['entry run of ' counted ' is not read: its last write did not end (KRFfile_read_runfile)'])});
f = libvemoexc('KRTfileio', 'close', f);
delete(counted);
expect_in(section_words(evalc('help KRTuser'), 'KRTuser_read'), ...
          ['An entry whose last write did not end is not read, and the call fails with "entry <name> of <file> is not ' ...
           'read: its last write did not end"; of an entry of another class the first line names the class it holds ' ...
           '("entry mod of run.nxs holds a KRTuser, not a KRTmoderator"), before those of the groups and items that ' ...
           'are not read.'], 'KRTuser_read');
% What test_left_open shows of a file whose object was lost, and of an object kept over a clear.
expect_in(section_words(evalc('help KRTfileio'), 'KRTfileio_close'), ...
          ['A file whose object was lost stays open until the library is let go (clear libvemoexc, clear ' ...
           'functions, clear all, or the end of the session), which closes every open file with all that was ' ...
           'written to it. A file object kept over such a clear names no file, even once other files are open: ' ...
           'a read, a write or a close through it fails.'], 'KRTfileio_close');
% What the C++ tests of live sources show of a connection over a clear.
expect_in(section_words(evalc('help KRTraw_file'), 'KRTraw_file_open'), ...
          ['A connection stays open until the library is let go (clear libvemoexc, clear functions, clear all, ' ...
           'or the end of the session), which ends every connection. A live object kept over such a clear names ' ...
           'no connection, even once others are open: its reads fail.'], 'KRTraw_file_open');

confirm_recursive_rmdir(false);
rmdir(scratch, 's');

disp('test_help: all checks passed');
