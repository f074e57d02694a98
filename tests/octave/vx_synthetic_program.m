function program = vx_synthetic_program()
  % The writer of synthetic raw files: VX_SYNTHETIC_RAW, or the program beside the MEX file's folder.
  program = getenv('VX_SYNTHETIC_RAW');
  if isempty(program)
    program = fullfile(fileparts(fileparts(which('libvemoexc'))), 'vx_synthetic_raw');
  end
end
