% The entry point as MATLAB code sees it: names, argument checks, varargin expansion, messages.
expect_error(@() libvemoexc('KRTnope', 'op'), 'LIBVEMOEXC: cannot find external function "KRTnope_op"');
expect_error(@() libvemoexc('KRTnope'), ...
             'LIBVEMOEXC: At least two arguments ("class", "class operation") are required');
expect_error(@() libvemoexc(), 'LIBVEMOEXC: At least two arguments ("class", "class operation") are required');
expect_error(@() libvemoexc(1, 'op'), 'LIBVEMOEXC: cannot read argument 1 (class name)');
expect_error(@() libvemoexc(repmat('a', 1, 64), 'op'), 'LIBVEMOEXC: cannot read argument 1 (class name)');
expect_error(@() libvemoexc(repmat('a', 1, 63), 'op'), ...
             ['LIBVEMOEXC: cannot find external function "' repmat('a', 1, 63) '_op"']);
expect_error(@() libvemoexc('KRTbase', {1}), 'LIBVEMOEXC: cannot read argument 2 (class operation name)');

% 99 inputs are accepted, 100 are not; an expansion that reaches 100 entries is refused too.
args = repmat({1}, 1, 97);
expect_error(@() libvemoexc('KRTnope', 'op', args{:}), 'LIBVEMOEXC: cannot find external function "KRTnope_op"');
args = repmat({1}, 1, 98);
expect_error(@() libvemoexc('KRTnope', 'op', args{:}), 'LIBVEMOEXC: too many varargin arguments');
expect_error(@() libvemoexc('KRTnope', 'op_varargin', repmat({1}, 1, 98)), 'LIBVEMOEXC: too many varargin arguments');

% The suffix is cut in any case and the name keeps the caller's spelling.
expect_error(@() libvemoexc('KRTnope', 'op_VARARGIN', {1, 2}, {}), ...
             'LIBVEMOEXC: cannot find external function "KRTnope_op"');

% An operation that refuses its arguments reports through the status and fails normally.
out = evalc('try, libvemoexc(''krtrunfile'', ''PLUS''); catch err, msg = err.message; end');
expect_equal(msg, 'LIBVEMOEXC: error returned from function "krtrunfile_PLUS"', 'error text');
expect_equal(out, sprintf(['+VEMOEXC-E, operation plus needs 3 argument(s) after the class and ' ...
                          'operation names, 0 given (KRBcheckArguments)\n']), ...
             'console text');

% The library stays usable after failures.
expect_error(@() libvemoexc('KRTnope', 'op'), 'LIBVEMOEXC: cannot find external function "KRTnope_op"');
disp('test_entry: all checks passed');
