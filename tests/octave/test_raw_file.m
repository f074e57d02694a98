% Raw files (KRTraw_file) through MATLAB: open, items by kind and by generic name, the run summary,
% and spectra as datasets. The files come from vx_synthetic_raw (VX_SYNTHETIC_RAW, or the program
% next to the MEX file's folder): 2 periods of spectra 0 to 3, 5 time channels, 4 detectors, 2 user
% tables, the same counts in every layout.
program = vx_synthetic_program();
folder = tempname();
[status, text] = system(sprintf('"%s" "%s" set', program, folder));
expect_equal(status, 0, ['vx_synthetic_raw: ' text]);
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(folder, 's'));
file = @(k) fullfile(folder, sprintf('SYN0000%d.RAW', k));  % 1 v1, 2 v1c, 3 v2, 4 v2c, 5 v2h

t = KRTraw_file();
t.runid = file(3);
t0 = t;

% Create returns the objects as given; check passes.
x = libvemoexc('KRTraw_file', 'create', t);
expect_equal(x, t, 'create returns its input');
expect_equal(libvemoexc('KRTraw_file', 'check', t), int32(0), 'check');

% Open: found and the six counts.
r = libvemoexc('KRTraw_file', 'open', t);
expect_equal({r.found, r.ntc1, r.nsp1, r.ndet, r.nper, r.nmon, r.nuse, r.daeh}, ...
             {true, int32(5), int32(3), int32(4), int32(2), int32(2), int32(2), int32([0 0])}, 'open');
missing = KRTraw_file();
missing.runid = fullfile(folder, 'absent.raw');
expect_failure(@() libvemoexc('KRTraw_file', 'open', missing), 'KRTraw_file_open', ...
               {['+VEMOEXC-E, ' missing.runid ' cannot be opened: No such file or directory (KRFopen_raw_file)'], ...
                ['+VEMOEXC-E, unable to open raw file ' missing.runid]});

% Items by kind.
spec = libvemoexc('KRTraw_file', 'geti', r, 'spec');
expect_equal({class(spec), size(spec)}, {'int32', [1 4]}, 'geti spec');
expect_equal(libvemoexc('KRTraw_file', 'geti', r, 'NTC1'), int32(5), 'geti NTC1');
[out, msg, v] = vx_console(@() libvemoexc('KRTraw_file', 'getr', r, 'NDET'));
expect_equal({out, msg, class(v), size(v), isnan(v)}, {'', '', 'double', [1 1], true}, 'getr of an integer item');
user = libvemoexc('KRTraw_file', 'getc', r, 'USER');
expect_equal({class(user), size(user), deblank(user(5, :))}, {'char', [8 256], 'Institute'}, 'getc USER');
expect_failure(@() libvemoexc('KRTraw_file', 'geti', r, 'UT3'), 'KRTraw_file_geti', ...
               {'+VEMOEXC-E, UT array number: 3, must be less than or equal to  2 (KRFsize_raw_i)'});
expect_failure(@() libvemoexc('KRTraw_file', 'getr', r, 'UT12345'), 'KRTraw_file_getr', ...
               {'+VEMOEXC-E, UT array invalid: UT12345 (KRFsize_raw_i)'});
% An item the file does not have: what comes back is what each getter's help says it gives.
raw_words = regexprep(evalc('help KRTraw_file'), '\s+', ' ');
for op = {'geti', 'getr', 'getc'}
  said = regexp(raw_words, ['KRTraw_file_' op{1} ':.*?an item the file does not have gives (.*?), with no message'], ...
                'tokens', 'once');
  expect_equal(numel(said), 1, ['help KRTraw_file: what ' op{1} ' gives for an item the file does not have']);
  [out, msg, v] = vx_console(@() libvemoexc('KRTraw_file', op{1}, r, 'ZZZZ'));
  if ischar(v) && ~isempty(v) && all(v(:) == ' ')
    given = 'blank texts';
  elseif isnumeric(v) && ~isempty(v) && all(v(:) == 0)
    given = 'zeros';
  elseif isnumeric(v) && ~isempty(v) && all(isnan(v(:)))
    given = 'NaN';
  else
    given = mat2str(v);
  end
  expect_equal({out, msg, given}, {'', '', said{1}}, [op{1} ' of an item the file does not have']);
end
% The notes: every log line, of a version-1 log (20-word lines) and a version-2 log (lines of their
% own length); copies of the version-2 file with NTNL (word L + 1, L in word 29) set to 1 and to 0.
notes = {'First note of the run', '', 'A third, longer line of notes: 0123456789'};
for k = [1 3]
  v = KRTraw_file();
  v.runid = file(k);
  note = libvemoexc('KRTraw_file', 'getc', v, 'NOTE');
  expect_equal({size(note), deblank(cellstr(note))'}, {[3 256], notes}, sprintf('getc NOTE of SYN0000%d', k));
end
for lines = [1 0]
  copy = fullfile(folder, sprintf('NOTES%d.RAW', lines));
  copyfile(file(3), copy);
  fid = fopen(copy, 'r+', 'ieee-le');
  fseek(fid, 28 * 4, 'bof');
  L = fread(fid, 1, 'int32');
  fseek(fid, L * 4, 'bof');
  fwrite(fid, lines, 'int32');
  fclose(fid);
  v = KRTraw_file();
  v.runid = copy;
  [out, msg, note] = vx_console(@() libvemoexc('KRTraw_file', 'getc', v, 'NOTE'));
  want = {notes{1}, ' No notes were made'};
  expect_equal({out, msg, size(note), deblank(note)}, {'', '', [1 256], want{2 - lines}}, ...
               sprintf('getc NOTE of a log of %d lines', lines));
end
tim1 = libvemoexc('KRTraw_file', 'getr', r, 'TIM1');
counts = double(libvemoexc('KRTraw_file', 'geti', r, 'CNT1'));  % every period
expect_equal(size(counts), [1 (3 + 1) * 2 * (5 + 1)], 'CNT1 holds every period');
counts = reshape(counts, 6, 8);  % channel by source-wide spectrum (column s + 1)

% Generic names.
rid = libvemoexc('KRTraw_file', 'get_generic', r, 'RID');
expect_equal({size(rid), deblank(rid)}, {[1 256], 'SYN00003'}, 'RID');
frames = libvemoexc('KRTraw_file', 'get_generic', r, 'TOTAL_FRAMES');
irpb = libvemoexc('KRTraw_file', 'geti', r, 'IRPB');
expect_equal(frames, irpb(11), 'TOTAL_FRAMES');
expect_equal(libvemoexc('KRTraw_file', 'get_generic', r, 'good_charge'), 12.5, 'GOOD_CHARGE');
expect_equal(libvemoexc('KRTraw_file', 'get_generic', r, 'TCHAN1'), tim1, 'TCHAN1');
expect_failure(@() libvemoexc('KRTraw_file', 'get_generic', r, 'NOPE'), 'KRTraw_file_get_generic', ...
               {'+VEMOEXC-E, Invalid raw file parameter: NOPE (KRFget_generic)'});

% The run summary: a line per file, the charge line, a title per file.
out = vx_console(@() libvemoexc('KRTraw_file', 'head', r));
expect_equal(strsplit(out(1:end - 1), "\n"), ...
             {'Run ID : SYN00003        User: A. N. Experimenter    Inst: Institute', ...
              'Protons:    12.50 uAhrs  Date: 01-JAN-2000 10:00:00 to 02-JAN-2000 11:30:00', ...
              'Synthetic run for the reader''s tests'}, 'head of one file');
three = extend(KRTraw_file(), 3);
for k = 1:3
  three(k) = r;
  three(k).runid = file(k);
end
out = vx_console(@() libvemoexc('KRTraw_file', 'head', three));
lines = strsplit(out(1:end - 1), "\n");
expect_equal(numel(lines), 7, 'head of three files');
expect_equal(lines{4}, 'Protons:   37.500 uAhrs  Date: 01-JAN-2000 10:00:00 to 02-JAN-2000 11:30:00', 'summed charge');

% Spectra: spectrum s of period p is source-wide spectrum (p - 1) (nsp1 + 1) + s.
d1 = KRTdataset_1d();
d2 = KRTdataset_2d();
a = libvemoexc('KRTraw_file', 'getspectrum', r, int32(3 + 2), 0, d1);
b = libvemoexc('KRTraw_file', 'getspectrum', r, int32(1), int32(2), d1);
expect_equal(a, b, 'spectrum nsp1 + 2 of period 0 is spectrum 1 of period 2');
width = diff(tim1);
expect_equal({a.x, a.signal, a.error, a.x_axis.code, a.s_axis.code, a.x_distribution}, ...
             {tim1, counts(2:6, 6)' ./ width, sqrt(counts(2:6, 6))' ./ width, '$t', '$cts', true}, 'getspectrum');
expect_failure(@() libvemoexc('KRTraw_file', 'getspectrum', r, int32(3 + 2), 2, d1), 'KRTraw_file_getspectrum', ...
               {'+VEMOEXC-E, period number and spectrum numbers invalid for raw file(KRFget_spectrum_array_d1)'});
expect_failure(@() libvemoexc('KRTraw_file', 'getspectrum', r, int32(1), 3, d1), 'KRTraw_file_getspectrum', ...
               {'+VEMOEXC-E, period number not valid for raw file(KRFget_spectrum_array_d1)'});

s = libvemoexc('KRTraw_file', 'getspectra', r, int32([1 2 3]), int32([1 2]), d2);
expect_equal({class(s), numel(s)}, {'KRTdataset_2d', 2}, 'one dataset per period');
for p = 1:2
  c = counts(2:6, (p - 1) * 4 + (2:4));
  expect_equal({s(p).x, s(p).y, s(p).signal, s(p).error}, {tim1, [1 2 3], c ./ width', sqrt(c) ./ width'}, ...
               sprintf('getspectra period %d', p));
  expect_equal({s(p).x_axis.code, s(p).y_axis.code, s(p).s_axis.code, s(p).x_distribution, s(p).y_distribution}, ...
               {'$t', '$spno', '$cts', true, false}, 'axes of getspectra');
end
expect_failure(@() libvemoexc('KRTraw_file', 'getspectra', r, int32(1), int32([1 3]), d2), 'KRTraw_file_getspectra', ...
               {'+VEMOEXC-E, period number not valid for raw file(KRFget_spectrum_array_d2)'});

% Sumspec: each spectrum's counts between two times of flight.
z = libvemoexc('KRTraw_file', 'sumspec', r, int32([0 1 2 3]), NaN, NaN, int32(1), d1);
expect_equal({z.x, z.signal, z.x_axis.code}, {[0 1 2 3], sum(counts(2:6, 1:4)), '$spno'}, 'sumspec over the whole range');
expect_near(z.error, sqrt(sum(counts(2:6, 1:4))), 'errors of sumspec');
z = libvemoexc('KRTraw_file', 'sumspec', r, int32([1 2]), (tim1(1) + tim1(2)) / 2, tim1(end), 2, d1);
expect_near(z.signal, counts(2, 6:7) / 2 + sum(counts(3:6, 6:7)), 'sumspec from the middle of channel 1');
expect_failure(@() libvemoexc('KRTraw_file', 'sumspec', r, int32(1), tim1(3), tim1(2), 1, d1), 'KRTraw_file_sumspec', ...
               {'+VEMOEXC-E, Lower integration limit greater than upper integration limit (integrate_1d_hist)'});
expect_failure(@() libvemoexc('KRTraw_file', 'sumspec', r, int32(4), NaN, NaN, 1, d1), 'KRTraw_file_sumspec', ...
               {'+VEMOEXC-E, spectrum numbers not valid with period for raw file(KRFget_spectrum_d2)'});

% Every layout of the same counts gives the same datasets (version-1 files have no time offset).
same = {};
for k = 1:5
  o = t;
  o.runid = file(k);
  o = libvemoexc('KRTraw_file', 'open', o);
  same{k} = libvemoexc('KRTraw_file', 'getspectra', o, int32([0 1 2 3]), int32([1 2]), d2);
end
expect_equal(same{2}, same{1}, 'version 1, compressed and plain');
expect_equal({same{4}, same{5}}, {same{3}, same{3}}, 'version 2, compressed, plain and without header');
for p = 1:2
  expect_equal(round(same{1}(p).signal .* diff(same{1}(p).x)'), round(same{3}(p).signal .* diff(same{3}(p).x)'), ...
               'the same counts in both versions');
end

% An advisory message of the reader fails the call: "00000" in characters 4 to 8 of the name.
here = pwd();
cd(folder);
back = onCleanup(@() cd(here));
z = t;
z.runid = 'SYN00000.RAW';
advice = repmat({'+VEMOEXC-F, GETPARIRunid is 00000'}, 1, 6);
expect_failure(@() libvemoexc('KRTraw_file', 'open', z), 'KRTraw_file_open', advice);
cd(here);

% Arguments of the wrong kind are refused.
refusals = {
  'geti',        {r, 5},                                  'argument 2 (item name) must hold a text of at most 256 characters, it is of class double (KRTraw_file_geti)'
  'getspectrum', {r, [1 2], 1, d1},                       'argument 2 (spectrum list) must hold an int32 list, it is of class double (KRTraw_file_getspectrum)'
  'getspectrum', {r, int32(1), true, d1},                 'argument 3 (period) must hold an integer, it is of class logical (KRTraw_file_getspectrum)'
  'getspectra',  {r, int32(1), 1, d2},                    'argument 3 (period list) must hold an int32 list, it is of class double (KRTraw_file_getspectra)'
  'sumspec',     {r, int32(1), int32(1), 2, 1, d1},       'argument 3 (lower limit) must hold a real number, it is of class int32 (KRTraw_file_sumspec)'
  'sumspec',     {r, int32(1), 1, 2, 1},                  'operation sumspec needs 6 argument(s) after the class and operation names, 5 given (KRBcheckArguments)'
  'getspectrum', {r, int32(1), 1},                        'operation getspectrum needs 4 argument(s) after the class and operation names, 3 given (KRBcheckArguments)'
  'geti',        {r},                                     'operation geti needs 2 argument(s) after the class and operation names, 1 given (KRBcheckArguments)'
};
for k = 1:rows(refusals)
  [op, args, text] = refusals{k, :};
  expect_failure(@() libvemoexc('KRTraw_file', op, args{:}), ['KRTraw_file_' op], {['+VEMOEXC-E, ' text]});
end
% A column of spectrum numbers gives every number, as a row does; a matrix is refused.
c = libvemoexc('KRTraw_file', 'getspectrum', r, int32([2; 3]), 1, d1);
expect_equal(c, libvemoexc('KRTraw_file', 'getspectrum', r, int32([2 3]), 1, d1), 'a column as a row');
expect_equal(numel(c), 2, 'a column gives every number');
expect_failure(@() libvemoexc('KRTraw_file', 'getspectrum', r, int32([2 3; 1 2]), 1, d1), 'KRTraw_file_getspectrum', ...
               {'+VEMOEXC-E, argument 2 (spectrum list) must hold a row or a column, it is of size 2x2 (KRTraw_file_getspectrum)'});

expect_equal({t, d1, d2}, {t0, KRTdataset_1d(), KRTdataset_2d()}, 'inputs unchanged');
disp('test_raw_file: all checks passed');
