% Live sources from Octave without a server: the open fails at once, keys that name no connection
% are refused by every reader, and the class operations work on live objects.
live = KRTraw_file();
live.runid = 'DAE:127.0.0.1';
started = tic();
expect_failure(@() libvemoexc('KRTraw_file', 'open', live), 'KRTraw_file_open', ...
               {'+VEMOEXC-E, unable to open raw file DAE:127.0.0.1'});
expect_equal(toc(started) < 10, true, 'a refused connection fails at once');
lower = live;
lower.runid = 'dae:127.0.0.1';
% In lower case it is the name of a file, which is not there.
expect_failure(@() libvemoexc('KRTraw_file', 'open', lower), 'KRTraw_file_open', ...
               {'+VEMOEXC-E, dae:127.0.0.1 cannot be opened: No such file or directory (KRFopen_raw_file)', ...
                '+VEMOEXC-E, unable to open raw file dae:127.0.0.1'});

% Keys that name no open connection: zero, forged, and one altered from a plausible form.
forged = live;
forged.found = true;
forged.ntc1 = int32(5);
forged.nsp1 = int32(3);
forged.ndet = int32(4);
forged.nper = int32(2);
forged.nmon = int32(2);
forged.nuse = int32(2);
d1 = KRTdataset_1d();
d2 = KRTdataset_2d();
calls = {
  'geti',        {'SPEC'},                                 'KRFget_par_i1'
  'getr',        {'TIM1'},                                 'KRFget_par_d1'
  'getc',        {'USER'},                                 'KRFget_par_c1'
  'get_generic', {'GOOD_CHARGE'},                          'KRFget_par_d1'
  'getspectra',  {int32([1 2]), int32(1), d2},             'KRFget_spectrum_array_d2'
  'getspectrum', {int32(1), int32(1), d1},                 'KRFget_spectrum_array_d1'
  'sumspec',     {int32([1 2]), NaN, NaN, int32(1), d1},   'KRFsumspec_raw_file'
};
for key = {int32([0 0]), int32([1 2]), int32([65 -12345])}
  forged.daeh = key{1};
  for k = 1:rows(calls)
    [op, args, routine] = calls{k, :};
    expect_failure(@() libvemoexc('KRTraw_file', op, forged, args{:}), ['KRTraw_file_' op], ...
                   {['+VEMOEXC-E, no open connection in KRTraw_file (' routine ')']});
  end
  % The summary prints its lines with what the readers left, after the refusal.
  [out, msg] = vx_console(@() libvemoexc('KRTraw_file', 'head', forged));
  lines = strsplit(out(1:end - 1), "\n");
  expect_equal({msg, lines{1}, numel(lines)}, ...
               {'LIBVEMOEXC: error returned from function "KRTraw_file_head"', ...
                '+VEMOEXC-E, no open connection in KRTraw_file (KRFget_par_c0)', 4}, 'head of a forged key');
end

% Create, check and display take a live object as it is.
made = libvemoexc('KRTraw_file', 'create', forged);
expect_equal(made, forged, 'create of a live object');
libvemoexc('KRTraw_file', 'check', forged);
out = vx_console(@() libvemoexc('KRTraw_file', 'display', forged));
expect_equal(isempty(strfind(out, 'DAE:127.0.0.1')), false, 'display of a live object');
disp('test_raw_file_live: all checks passed');
