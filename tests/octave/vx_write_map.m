function vx_write_map(file, spectra_per_workspace)
  % A map file: workspace k holds the spectrum numbers of cell k.
  lines = {sprintf('%d', numel(spectra_per_workspace))};
  for k = 1:numel(spectra_per_workspace)
    s = spectra_per_workspace{k};
    lines = [lines, {sprintf('%d', k), sprintf('%d', numel(s)), strtrim(sprintf('%d ', s))}];
  end
  vx_write_lines(file, lines);
end
