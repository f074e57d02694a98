% Bytes kept per call: for each loop of calls (tests/octave/vx_kept_loops.m), the bytes the
% process's resident set keeps per call over many calls after a warm-up. Run by
% tools/run_octave_benchmarks.sh; VX_KEPT_CALLS sets the number of calls (default 10000).
calls = str2double(getenv('VX_KEPT_CALLS'));
if isnan(calls)
  calls = 10000;
end
loops = vx_kept_loops();
printf('%-40s %14s\n', sprintf('bytes kept per call, %d calls', calls), 'bytes/call');
for i = 1:numel(loops)
  printf('%-40s %14.1f\n', loops(i).name, vx_kept_bytes(loops(i), calls, 1000));
end
