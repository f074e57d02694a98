function file = vx_out_of_room_file(folder, mode, name, closed)
  % The file, in a folder of its own, of an object of the out-of-room tests written in that mode and
  % closed or left open.
  file = fullfile(folder, sprintf('mode%d', mode), [name '_' vx_ifelse(closed, 'closed', 'open')], 'object.nxs');
end
