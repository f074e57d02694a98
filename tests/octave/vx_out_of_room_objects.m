function [objects, kept] = vx_out_of_room_objects(map_file)
  % The objects that the out-of-room tests write, the same in every session: {name, class, object}
  % rows of a large run file, a 2-D dataset, a detector of many elements, an options object and a
  % large map (read from map_file, which is written first when it is missing); and the small
  % dataset that files of modes 2 and 3 hold before.
  values = @(n, m) reshape(mod(0:n * m - 1, 1009) + 0.5, n, m);
  dataset = @(n, m) libvemoexc('KRTdataset_2d', 'createxyze', KRTdataset_2d(), 0:n, 1:m, values(n, m), ...
                               sqrt(values(n, m)));

  run = vx_with(KRTrunfile(), 'title', 'Kestrel sweep run', 'run_number', int32(4711));
  run.det_data = vx_with(KRTdata(), 'datasets', dataset(600, 1000));
  run.det_data.base.valid = true;
  run.mon_data = vx_with(KRTdata(), 'datasets', dataset(50, 2));
  run.mon_data.base.valid = true;
  run.base.valid = true;

  n = 3000;
  tr = libvemoexc('KRTtranslation', 'create', KRTtranslation(), vx_with(KRTtranslation(), 'vector', reshape(1:3 * n, 3, n)));
  rot = libvemoexc('KRTorientation', 'create', KRTorientation(), vx_with(KRTorientation(), 'rotmat', repmat(eye(3), [1 1 n])));
  sh = libvemoexc('KRTshape', 'create', KRTshape(), vx_with(KRTshape(), 'shape_type', int32(0), 'dimensions', zeros(1, n)));
  g = libvemoexc('KRTgeometry', 'create', KRTgeometry(), vx_with(KRTgeometry(), 'translation', tr, 'orientation', rot, ...
                 'elmt_to_shape', int32(ones(1, n)), 'elmt_to_index', int32(1:n), 'shape', sh));
  solid = libvemoexc('KRTdet_solid', 'create', KRTdet_solid(), vx_with(KRTdet_solid(), 'checksum', int32(1), 'macro_xs', 0.5));
  detector = libvemoexc('KRTdetector', 'create', KRTdetector(), vx_with(KRTdetector(), 'checksum', int32(ones(1, n)), ...
                        'det_no', int32(1:n), 'geometry', g, 'delay_time', 0.5 * ones(1, n), 'dead_time', zeros(1, n), ...
                        'theta', mod(1:n, 170), 'L2', 2.5 + mod(1:n, 7) / 10, 'phi', mod(1:n, 360) - 180, ...
                        'group_index', int32(ones(1, n)), 'det_type', int32(ones(1, n)), 'det_solid', solid, ...
                        'type_index', int32(ones(1, n)), 'omega', 0.01 * ones(1, n)));

  options = libvemoexc('KRToptions', 'create', KRToptions(), KRToptions());

  if ~exist(map_file, 'file')
    workspaces = 5000;
    fid = fopen(map_file, 'w');
    fprintf(fid, '%d\n', workspaces);
    fprintf(fid, '%d\n4\n%d %d %d %d\n', [1:workspaces; reshape(1:4 * workspaces, 4, workspaces)]);
    fclose(fid);
  end
  map = libvemoexc('KRTmap', 'fileread', KRTmap(), KRTmap(), map_file);

  kept = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:4, 1:4, [0.1 0.1 0.1 0.1]);
  objects = {'runfile', 'KRTrunfile', run; 'dataset_2d', 'KRTdataset_2d', dataset(400, 800); ...
             'detector', 'KRTdetector', detector; 'options', 'KRToptions', options; 'map', 'KRTmap', map};
end
