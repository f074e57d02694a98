function bytes = vx_kept_bytes(loop, calls, warm)
  % Bytes the process's resident set keeps per call of the loop: calls calls, after warm calls that
  % bring the caches the call fills to their size. A failing call's messages are swallowed.
  f = loop.call;
  if loop.fails
    f = @() vx_console(loop.call);
  end
  resident_bytes();  % the first reading loads what the reading itself needs
  % One loop for both, so that nothing Octave makes for a new loop is counted.
  for k = 1:warm + calls
    if k == warm + 1
      before = resident_bytes();
    end
    f();
  end
  bytes = (resident_bytes() - before) / calls;
end

function r = resident_bytes()
  status = fileread('/proc/self/status');
  r = 1024 * str2double(regexp(status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end
