function vx_before_clear(tag)
  % What a session holds before a clear: a search path named after the tag, and a file object kept
  % (saved as its fields, so that it outlives even clear all) of a file opened to write.
  folder = fullfile(tempdir(), sprintf('vx_kept_%s_%d', tag, getpid()));
  mkdir(folder);
  libvemoexc('KRTpath', 'addpath', KRTpath(), ['kept_' tag], folder);
  f = libvemoexc('KRTfileio', 'open', KRTfileio(), fullfile(folder, 'before.nxs'), 4);
  kept = struct('file_name', f.file_name, 'mode', f.mode, 'file_id', f.file_id);
  save('-binary', fullfile(folder, 'kept.bin'), 'kept');
end
