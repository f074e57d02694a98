% The demo finds everything in the build folder it is given (VX_BUILD_DIR alone: the MEX file, the
% classes, vx_synthetic_raw and the folder it writes in), reduces its runs to an spe file, and stops
% at the first step that fails with a message that names the step.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
demo = fullfile(root, 'matlab', 'demo', 'vemoexc_demo.m');
build = fileparts(fileparts(which('libvemoexc')));
names = {'VX_BUILD_DIR', 'VX_MEX_DIR', 'VX_CLASS_DIR', 'VX_SYNTHETIC_RAW', 'VX_DEMO_DIR'};
saved = cellfun(@getenv, names, 'UniformOutput', false);

% The demo in a workspace of its own, with the environment variables given as name, value pairs and
% the others unset; its console text, and the message it stopped with ('' when it ran to the end).
function [out, msg] = vx_run_demo(demo, names, varargin)
  for k = 1:numel(names)
    unsetenv(names{k});
  end
  for k = 1:2:numel(varargin)
    setenv(varargin{k}, varargin{k + 1});
  end
  out = '';
  msg = '';
  try
    out = evalc('run(demo)');
  catch err
    msg = err.message;
  end
end

work = tempname();
mkdir(work);
unwind_protect
  % A whole run, every setting from the build folder.
  spe = fullfile(build, 'demo', 'reduced.spe');
  if exist(spe, 'file')
    delete(spe);
  end
  [out, msg] = vx_run_demo(demo, names, 'VX_BUILD_DIR', build);
  expect_equal(msg, '', 'the demo runs to the end');
  expect_equal(regexp(out, 'spe file: ([^\n]*)\n$', 'tokens', 'once'), {spe}, 'the spe file ends the output');
  [S, ERR, en] = libvemoexc('KRTutility', 'getspe', spe);
  expect_equal({size(S), size(ERR), en([1 end])}, {[90 20], [90 20], [-20 70]}, 'the spe file of the pairs');
  expect_equal(nnz(isnan(S(:, 3))), 90, 'the pair of the dead detectors is masked');

  % Failing steps: each stops the demo before anything else is written.
  nowhere = fullfile(work, 'nowhere');
  cases = {
    {'VX_BUILD_DIR', nowhere}, ['vemoexc_demo: no libvemoexc.mex in ' fullfile(nowhere, 'mex') ': build it first']
    {'VX_BUILD_DIR', build, 'VX_CLASS_DIR', nowhere}, ['vemoexc_demo: no generated classes in ' nowhere ': build']
    {'VX_BUILD_DIR', build, 'VX_SYNTHETIC_RAW', nowhere}, ['vemoexc_demo: no program ' nowhere ': build it first']
    {'VX_BUILD_DIR', build, 'VX_SYNTHETIC_RAW', '/bin/false'}, ...
        'vemoexc_demo: writing the sample raw file failed (exit code 1): "/bin/false"'
    {'VX_BUILD_DIR', build, 'VX_SYNTHETIC_RAW', '/bin/true'}, ...
        ['vemoexc_demo: no raw file ' fullfile(work, 'RUN00001.RAW') ' after: "/bin/true"']
  };
  for c = 1:rows(cases)
    [~, msg] = vx_run_demo(demo, names, cases{c, 1}{:}, 'VX_DEMO_DIR', work);
    expect_equal(strncmp(msg, cases{c, 2}, numel(cases{c, 2})), true, sprintf('stops with "%s": "%s"', cases{c, 2}, msg));
    expect_equal(isempty(dir(fullfile(work, '*.nxs'))), true, sprintf('nothing after the failed step: %s', cases{c, 2}));
  end
unwind_protect_cleanup
  for k = 1:numel(names)
    if isempty(saved{k})
      unsetenv(names{k});
    else
      setenv(names{k}, saved{k});
    end
  end
  confirm_recursive_rmdir(false);
  rmdir(work, 's');
end_unwind_protect
