function instrument = vx_chopper_instrument(folder, distance, energy)
  % Writes a methane moderator and a 600 Hz Fermi chopper "mono", both at the distance and the
  % chopper at the energy, into NeXus files in the folder; gives the rows {path, datatype} of a
  % chopper instrument made of them, for a data source.
  moderator_file = fullfile(folder, 'moderator.nxs');
  chopper_file = fullfile(folder, 'chopper.nxs');
  objects = {moderator_file, 'KRTmoderator', vx_with(KRTmoderator(), 'name', 'ch4', 'distance', distance)
             chopper_file, 'KRTfermi_chopper', vx_with(KRTfermi_chopper(), 'name', 'mono', 'distance', distance, ...
                                                       'frequency', 600, 'period', 1 / 600, 'energy', energy)};
  for k = 1:rows(objects)
    o = libvemoexc(objects{k, 2}, 'create', feval(objects{k, 2}), objects{k, 3});
    vx_console(@() write_object(objects{k, 1}, objects{k, 2}, o));
  end
  instrument = {moderator_file, 'moderator'; chopper_file, 'fermi_chopper'; 'not used', 'chop_inst'};
end

function write_object(file, cls, object)
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
  libvemoexc(cls, 'write', object, f, '');
  libvemoexc('KRTfileio', 'close', f);
end
