function vx_out_of_room_check(folder, wrote_in, modes, map_file, reason, out_file)
  % The later session of the out-of-room tests: checks the lines of every step of the child that
  % wrote the files (its output in out_file; it wrote them in `wrote_in`, read here in `folder`),
  % reads back every object whose write said ok and the kept object of modes 2 and 3 in every file,
  % checks that the entry of every write that failed is absent or refused in one line (never read as
  % a mixture), and compares h5ls's listing of each file of modes 2 and 3 with what it should hold,
  % every group and dataset in it readable. `reason` is the system's text of the error that a full
  % file meets.
  % Ends with "vx: counts <failed> <ok> <refused>", the writes that failed, those that said ok, and
  % the entries of failed writes that stand marked, their reads refused.
  [objects, kept] = vx_out_of_room_objects(map_file);
  sections = sections_of(fileread(out_file));
  counts = [0 0 0];
  listed = cell(0, 3);
  for mode = modes
    for k = 1:rows(objects)
      for closed = [true false]
        file = vx_out_of_room_file(folder, mode, objects{k, 1}, closed);
        written_as = vx_out_of_room_file(wrote_in, mode, objects{k, 1}, closed);
        where = sprintf('mode %d, %s %s', mode, objects{k, 1}, vx_ifelse(closed, 'closed', 'left open'));
        name = matlab.lang.makeValidName(written_as);
        expect_equal(isfield(sections, name), true, [where ': the child reached the file']);
        [obj_ok, again_ok] = check_steps(sections.(name), written_as, reason, closed, where);
        counts(1 + obj_ok) = counts(1 + obj_ok) + 1;
        entries = {};
        cut = {};
        f = [];
        if mode ~= 4 || libvemoexc('KRTutility', 'filetype', file) == 2
          f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
        end
        if ~isempty(f)
          if mode ~= 4
            vx_expect_same(libvemoexc('KRTdataset_1d', 'read', KRTdataset_1d(), f, 'kept'), kept, [where ': kept']);
            entries = {'kept'};
          end
          written = {'obj', 'again'};
          for e = written([obj_ok, again_ok])
            vx_expect_same(libvemoexc(objects{k, 2}, 'read', feval(objects{k, 2}), f, e{1}), objects{k, 3}, ...
                           [where ': ' e{1}]);
            entries = [entries, e];
          end
          % The entry of a write that failed is not in the file, or stands marked and is refused.
          for e = written(~[obj_ok, again_ok])
            [out, msg] = vx_console(@() libvemoexc(objects{k, 2}, 'read', feval(objects{k, 2}), f, e{1}));
            refusal = sprintf('+VEMOEXC-E, entry %s of %s is not read: its last write did not end (KRFfile_read_%s)', ...
                              e{1}, file, objects{k, 1});
            if strcmp(strtrim(out), refusal)
              cut = [cut, e];
              counts(3) = counts(3) + 1;
            else
              expect_equal(strtok(out, "\n"), sprintf('+VEMOEXC-E, Error in KRBfileOpenGroup of %s class %s', e{1}, ...
                           objects{k, 2}), [where ': the read of ' e{1} ', whose write failed']);
            end
            expect_equal(msg, sprintf('LIBVEMOEXC: error returned from function "%s_read"', objects{k, 2}), ...
                         [where ': the read of ' e{1} ', whose write failed']);
          end
          f = libvemoexc('KRTfileio', 'close', f);
        end
        if mode ~= 4
          listed(end + 1, :) = {file, sort([entries, cut]), where};
        end
      end
    end
  end
  if ~isempty(listed)
    % h5ls of every file at once, recursively: each listing follows a line that names its file and
    % ends with h5ls's exit status; every line of it is a group or a dataset.
    [~, listing] = system(['for f in' sprintf(' ''%s''', listed{:, 1}) '; do echo "== $f"; h5ls -r "$f" 2>&1; ' ...
                           'echo "== status $?"; done']);
    blocks = strsplit(listing, '== /');
    for i = 1:rows(listed)
      lines = strsplit(strtrim(blocks{i + 1}), "\n");
      expect_equal(lines{end}, '== status 0', [listed{i, 3} ': h5ls']);
      body = lines(2:end - 1);
      known = ~cellfun(@isempty, regexp(body, '^/\S*\s+(Group|Dataset \{.*\})$', 'once'));
      expect_equal(body(~known), cell(1, 0), [listed{i, 3} ': h5ls lists groups and datasets alone']);
      tops = regexp(body, '^/(\w+)\s+Group$', 'tokens', 'once');
      tops = tops(~cellfun(@isempty, tops));
      expect_equal(sort(cellfun(@(t) t{1}, tops, 'UniformOutput', false)), listed{i, 2}, [listed{i, 3} ': h5ls']);
    end
  end
  printf('vx: counts %d %d %d\n', counts);
end

% The lines of a child's output that belong to each file, by the file's name.
function sections = sections_of(out)
  sections = struct();
  lines = strsplit(out, "\n");
  starts = find(strncmp(lines, 'vx: file ', 9));
  ends = [starts(2:end) - 1, numel(lines)];
  for i = 1:numel(starts)
    sections.(matlab.lang.makeValidName(lines{starts(i)}(10:end))) = lines(starts(i) + 1:ends(i));
  end
end

% Checks the library's lines of one file's steps and says which writes said ok.
function [obj_ok, again_ok] = check_steps(lines, file, reason, closed, what)
  [loss, refusal, failed_close] = vx_out_of_room_lines(file, reason);
  ours = strncmp(lines, '+VEMOEXC-E', 10) | strncmp(lines, '+VEMOEXC-F', 10) | strncmp(lines, 'LIBVEMOEXC', 10);
  % Each step's lines, up to its own mark.
  step = struct();
  first = 1;
  for m = find(strncmp(lines, 'vx: ', 4))
    words = strsplit(lines{m});
    step.(words{2}) = struct('ok', strcmp(words{end}, 'ok'), 'lines', {lines(find(ours(first:m - 1)) + first - 1)});
    first = m + 1;
  end
  expect_equal(isfield(step, 'open') && step.open.ok, true, [what ': the open']);
  lost = false;
  for name = {'write', 'again'}
    s = step.(name{1});
    if lost
      expect_equal({s.ok, numel(s.lines), strncmp(s.lines{1}, refusal, numel(refusal))}, {false, 2, true}, ...
                   [what ': the ' name{1} ' of a file given up is refused']);
    elseif s.ok
      expect_equal(numel(s.lines), 0, [what ': a ' name{1} ' that says ok prints no error']);
    else
      % The loss first, then the one error of the item that met it: no cascade.
      expect_equal({numel(s.lines), s.lines{1}}, {3, loss}, [what ': the ' name{1} ' that met the limit']);
      lost = true;
    end
  end
  if closed
    if lost
      expect_equal({step.close.ok, step.close.lines{1}}, {false, failed_close}, [what ': the close']);
    else
      expect_equal({step.close.ok, numel(step.close.lines)}, {true, 0}, [what ': the close']);
    end
  end
  expect_equal(isempty(strfind(strjoin(lines, "\n"), 'HDF5 could not close it')), true, [what ': no failed HDF5 close']);
  obj_ok = step.write.ok;
  again_ok = step.again.ok;
end
