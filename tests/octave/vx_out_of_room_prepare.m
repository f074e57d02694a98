function vx_out_of_room_prepare(folders, modes, map_file)
  % Fresh folders for the files of the out-of-room tests (vx_out_of_room_file), holding in modes 2
  % and 3 a file of the kept object (vx_out_of_room_objects) as "kept"; in the other folders only
  % the files' folders.
  [objects, kept] = vx_out_of_room_objects(map_file);
  confirm_recursive_rmdir(false, 'local');
  for i = 1:numel(folders)
    if exist(folders{i}, 'dir')
      rmdir(folders{i}, 's');
    end
    for mode = modes
      for k = 1:rows(objects)
        for closed = [true false]
          file = vx_out_of_room_file(folders{i}, mode, objects{k, 1}, closed);
          mkdir(fileparts(file));
          if mode ~= 4 && i == 1
            f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
            libvemoexc('KRTdataset_1d', 'write', kept, f, 'kept');
            f = libvemoexc('KRTfileio', 'close', f);
          end
        end
      end
    end
  end
end
