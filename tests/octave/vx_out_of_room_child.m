function vx_out_of_room_child(folder, modes, map_file)
  % The session of the out-of-room tests that meets the limit: for each mode, every object of
  % vx_out_of_room_objects is written as "obj" into a file of its own in a folder of its own,
  % folder/mode<mode>/<name>_closed/object.nxs and .../<name>_open/object.nxs, opened in the mode
  % (the files of modes 2 and 3 are there already), then written once more as "again"; the first
  % file is closed, the second left open for Octave's exit. Each step prints "vx: <step> <file> ok"
  % or "vx: <step> <file> failed", after the lines it printed itself.
  objects = vx_out_of_room_objects(map_file);
  for mode = modes
    for k = 1:rows(objects)
      for closed = [true false]
        file = vx_out_of_room_file(folder, mode, objects{k, 1}, closed);
        disp(['vx: file ' file]);
        f = step('open', file, @() libvemoexc('KRTfileio', 'open', KRTfileio(), file, mode));
        if isempty(f)
          continue;
        end
        step('write', file, @() libvemoexc(objects{k, 2}, 'write', objects{k, 3}, f, 'obj'));
        step('again', file, @() libvemoexc(objects{k, 2}, 'write', objects{k, 3}, f, 'again'));
        if closed
          step('close', file, @() libvemoexc('KRTfileio', 'close', f));
        end
      end
    end
  end
end

function result = step(what, file, call)
  result = [];
  try
    if nargout > 0
      result = call();
    else
      call();
    end
    printf('vx: %s %s ok\n', what, file);
  catch err
    disp(err.message);
    printf('vx: %s %s failed\n', what, file);
  end
end
