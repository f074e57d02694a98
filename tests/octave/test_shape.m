% Shapes of detector elements (KRTshape) through MATLAB: create, display, check, file write and read
% back, and the refusals of bad dimensions.
T = KRTshape();
T0 = T;
E = @(t) ['+VEMOEXC-E, ' t];
expect_equal({T.shape_type, T.dimensions, T.base.valid}, {int32(-25), [], false}, 'default shape');

% Valid shapes of every type: {type, dimensions}, one column per element.
valid = {
  0, [0 0 0]
  1, [1 0.1; 2 0.2; 0.5 0.3]
  1, zeros(3, 1)
  2, [0.0125; 1]
  3, [0.5 1]
  4, [1 2; 1 3; 4 5]
  5, [0; 2; 2; 0; 0; 1; 0.1]
  5, [0; 2; 2; 0; 0; 1]
};
for k = 1:rows(valid)
  [type, dims] = valid{k, :};
  in = vx_with(T, 'shape_type', int32(type), 'dimensions', dims);
  in0 = in;
  what = sprintf('create, case %d', k);
  [out, msg, s] = vx_console(@() libvemoexc('KRTshape', 'create', T, in));
  expect_equal({out, msg, class(s), s.base.valid, s.shape_type, s.dimensions}, {'', '', 'KRTshape', true, int32(type), dims}, what);
  expect_equal(in, in0, [what ': argument unchanged']);
  expect_equal(libvemoexc('KRTshape', 'check', s), int32(0), [what ': check']);
end
box = libvemoexc('KRTshape', 'create', T, vx_with(T, 'shape_type', 1, 'dimensions', [1; 2; 0.5]));
expect_equal(box.shape_type, int32(1), 'a type given as a double is taken');
out = evalc('libvemoexc(''KRTshape'', ''display'', box);');
expect_equal(out, sprintf(' KRTshape\n- base = KRTbase\n- shape_type =        1\n- dimensions[3,1]\n'), 'display');

% Bad shapes: {type, dimensions, console line}; create fails the same way and returns nothing.
invalid = {
  0, [1; 2],                  'Invalid point parameters - failed in KRFcheck_point'
  1, [1; -2; 3],              'Invalid box parameters - failed in KRFcheck_box'
  1, [1 2 3],                 'Invalid box parameters - failed in KRFcheck_box'
  2, [1; 2; 3],               'Invalid cylinder parameters - failed in KRFcheck_cylinder'
  3, -1,                      'Invalid sphere parameters - failed in KRFcheck_sphere'
  4, [2; 1; 1],               'Invalid hollow cylinder parameters - failed in KRFcheck_holcyl'
  5, [0; 1; 0; 0; 1],         'No. verticies must be 3 or greater - failed in KRFcheck_polygon'
  5, [0; 2; 2; 0; 0; 1; -1],  'Thickness must >= 0.0 - failed in KRFcheck_polygon'
  7, 1,                       'Invalid shape type - failed in KRFcheck_shape'
  -25, [],                    'Invalid shape type - failed in KRFcheck_shape'
};
for k = 1:rows(invalid)
  [type, dims, line] = invalid{k, :};
  in = vx_with(T, 'shape_type', int32(type), 'dimensions', dims);
  expect_failure(@() libvemoexc('KRTshape', 'check', in), 'KRTshape_check', {E(line)});
  expect_failure(@() libvemoexc('KRTshape', 'create', T, in), 'KRTshape_create', {E(line)});
end

% An array of shapes: created together; every element is checked.
pair = extend(T, 2);
pair(1) = vx_with(T, 'shape_type', 3, 'dimensions', 1);
pair(2) = box;
two = libvemoexc('KRTshape', 'create', extend(T, 2), pair);
expect_equal({numel(two), two(1).shape_type, two(2).dimensions}, {2, int32(3), [1; 2; 0.5]}, 'array create');
three = extend(T, 3);
three(2) = box;
expect_failure(@() libvemoexc('KRTshape', 'check', three), 'KRTshape_check', ...
               {E('Invalid shape type - failed in KRFcheck_shape'), E('Invalid shape type - failed in KRFcheck_shape')});

% File write and read back, under a name and under the default name "shape".
file = fullfile(tempdir(), sprintf('vx_shape_%d.nxs', getpid()));
tube = libvemoexc('KRTshape', 'create', T, vx_with(T, 'shape_type', 2, 'dimensions', [0.0125 0.0125; 1 0.8]));
tube.base.entry_name = 'tubes';
stores = {'KRTshape', tube, 'tubes', tube; 'KRTshape', box, '', box};
vx_store_write(stores, file, {'shape', 'tubes'});
f = vx_store_read(stores, file);
expect_equal(libvemoexc('KRTshape', 'read', T, f, 5), box, 'a non-text entry name reads "shape"');
f = libvemoexc('KRTfileio', 'close', f);
delete(file);

% Refusals of the standard operations.
expect_failure(@() libvemoexc('KRTshape', 'read', T, KRTfileio()), 'KRTshape_read', ...
               {E('operation read needs 3 argument(s) after the class and operation names, 2 given (KRBcheckArguments)')});
expect_failure(@() libvemoexc('KRTshape', 'display', extend(T, 0)), 'KRTshape_display', ...
               {E('0 size array (KRBdisplay)')});
expect_equal(T, T0, 'template unchanged');
