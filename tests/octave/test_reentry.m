% Nested calls and MATLAB errors inside a call, on the real host.
warning('off', 'backtrace');
lastwarn('');
% One constructor call for the template object, one inside extend, one per element.
out = evalc('o = vx_reentry_fixture(''KRTfix'', ''construct'', ''VxNested'', 2);');
expect_equal(size(o), [1 2], 'size of the constructed array');
expect_equal(class(o), 'VxNested', 'class of the constructed array');
expect_equal(numel(strfind(out, 'LIBVEMOEXC: Possible attempt to make re-entrant call')), 4, 'first warnings');
expect_equal(numel(strfind(out, ...
  'LIBVEMOEXC: This is often caused by a matlab class constructor not checking for nargin > 0')), 4, ...
  'second warnings');
expect_equal(numel(strfind(out, '+VEMOEXC-W, only a warning (warn)')), 4, 'status lines of the nested calls');

% After the nested calls, a plain call draws no warning.
out = evalc('vx_reentry_fixture(''KRTfix'', ''warn'');');
expect_equal(out, sprintf('+VEMOEXC-W, only a warning (warn)\n'), 'a later call');

% A constructor that fails inside the call: the error is reported and the call ends normally.
out = evalc('try, vx_reentry_fixture(''KRTfix'', ''construct'', ''VxFailing''); catch err, msg = err.message; end');
expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTfix_construct"', 'failing constructor');
expect_equal(isempty(strfind(out, '+VEMOEXC-E, KRBcreateClassObject: error in vexCallMATLAB')), false, ...
             'status line of the failing constructor');
out = evalc('vx_reentry_fixture(''KRTfix'', ''warn'');');
expect_equal(isempty(strfind(out, 're-entrant')), true, 'no warning after the failed call');

% A C++ failure inside a gateway becomes an error of the call.
out = evalc('try, vx_reentry_fixture(''KRTfix'', ''throw''); catch err, msg = err.message; end');
expect_equal(msg, 'LIBVEMOEXC: error returned from function "KRTfix_throw"', 'exception in a gateway');
expect_equal(out, sprintf('+VEMOEXC-F, out of memory in KRTfix_throw (domatlabcall)\n'), 'status line of the exception');
disp('test_reentry: all checks passed');
