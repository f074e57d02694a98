function vx_write_lines(file, lines)
  % Writes the texts of the cell array as the lines of a new text file.
  fid = fopen(file, 'w');
  fprintf(fid, '%s\n', lines{:});
  fclose(fid);
end
