% Memory a call keeps: after a warm-up, each loop of calls keeps next to nothing per call in the
% process's resident set, failing calls included (the precise figures: benchmarks/kept_bytes.m).
loops = vx_kept_loops();
for i = 1:numel(loops)
  loop = loops(i);
  [~, msg] = vx_console(loop.call);
  expect_equal(isempty(msg), ~loop.fails, [loop.name ': fails as it should']);
  bytes = vx_kept_bytes(loop, 1000, 50);
  if bytes >= 200
    error('test_kept_bytes: %s keeps %.0f bytes a call', loop.name, bytes);
  end
end
disp('test_kept_bytes: all checks passed');
