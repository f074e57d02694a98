% A write of an object file that runs out of room, in a child octave-cli whose files cannot grow
% past 64 KiB (SIGXFSZ ignored, as on a full disc): the write fails, the file takes nothing more,
% its close fails naming it, other files work as usual, and the session ends with exit status 0,
% whether the file was closed or left open (HDF5's clean-up at Octave's exit crashed before). A file
% opened to read and write keeps the objects it held, readable by the library and by h5ls.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
mexdir = fileparts(which('libvemoexc'));
classdir = fileparts(which('KRTfileio'));
E = @(t) ['+VEMOEXC-E, ' t];

% The child's console text and exit status; `body` is the child's script after the paths.
function [status, out] = vx_child(root, mexdir, classdir, body)
  script = fullfile(pwd(), 'vx_child_run.m');
  fid = fopen(script, 'w');
  fprintf(fid, 'addpath(''%s''); addpath(''%s'');\n%s\n', mexdir, classdir, body);
  fclose(fid);
  [status, out] = system(sprintf('bash -c "trap '''' XFSZ; exec prlimit --fsize=65536 ''%s'' ''%s''" 2>&1', ...
                                 fullfile(root, 'tools', 'octave_cli.sh'), script));
end

small = libvemoexc('KRTdataset_1d', 'createxye', KRTdataset_1d(), 0:4, 1:4, [0.1 0.1 0.1 0.1]);
big = ['d = libvemoexc(''KRTdataset_1d'', ''createxye'', KRTdataset_1d(), 0:200000, 1:200000, ones(1, 200000));' ...
       'try, libvemoexc(''KRTdataset_1d'', ''write'', d, f, ''big''); disp(''written''); catch err, disp(err.message), end;'];
close_it = 'try, f = libvemoexc(''KRTfileio'', ''close'', f); disp(''closed''); catch err, disp(err.message), end;';
% After the loss, another file is written, read back and closed as usual.
other = ['s = libvemoexc(''KRTdataset_1d'', ''createxye'', KRTdataset_1d(), 0:2, [5 6], [1 1]);' ...
         'g = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''other.nxs'', 4);' ...
         'libvemoexc(''KRTdataset_1d'', ''write'', s, g, ''s''); g = libvemoexc(''KRTfileio'', ''close'', g);' ...
         'g = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''other.nxs'', 1);' ...
         'b = libvemoexc(''KRTdataset_1d'', ''read'', KRTdataset_1d(), g, ''s''); g = libvemoexc(''KRTfileio'', ''close'', g);' ...
         'if isequal(b.signal, [5 6]), disp(''other file read back''), end;'];

for mode = [4 2 3]
  for closed = [true false]
    file = fullfile(pwd(), 'full.nxs');
    if exist(file, 'file')
      delete(file);
    end
    if mode ~= 4
      f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 4);
      libvemoexc('KRTdataset_1d', 'write', small, f, 'kept');
      f = libvemoexc('KRTfileio', 'close', f);
    end
    body = [sprintf('f = libvemoexc(''KRTfileio'', ''open'', KRTfileio(), ''%s'', %d);', file, mode) big ...
            'try, libvemoexc(''KRTdataset_1d'', ''write'', d, f, ''again''); catch err, disp(err.message), end;' other];
    if closed
      body = [body close_it close_it];
    end
    what = sprintf('mode %d, %s', mode, vx_ifelse(closed, 'closed', 'left open'));
    [status, out] = vx_child(root, mexdir, classdir, body);
    expect_equal(status, 0, ['exit status, ' what]);
    lines = strsplit(out, "\n");
    loss = E(['cannot write to ' file ' (File too large): the file takes no more reads or writes; close it']);
    refusal = E([file ' takes no more reads or writes since a write to it failed (File too large); close it ' ...
                 '(KRFfile_write_dataset_1d)']);
    failed_close = E(['Error in KRFfile_close of ' file ': a write to it failed (File too large), so what was ' ...
                      'written since it was opened is not in the file']);
    % The lines of the library, in order: the loss, the item that met it, the refusal of the next
    % write, the other file's success, and the two closes.
    ours = lines(strncmp(lines, '+VEMOEXC', 8) | strncmp(lines, 'LIBVEMOEXC', 10) | strcmp(lines, 'other file read back'));
    expected = {loss, E('Error in KRBfileWrite of ''signal'''), ...
                'LIBVEMOEXC: error returned from function "KRTdataset_1d_write"', refusal, ...
                'LIBVEMOEXC: error returned from function "KRTdataset_1d_write"', 'other file read back'};
    if closed
      expected = [expected, {failed_close, 'LIBVEMOEXC: error returned from function "KRTfileio_close"', ...
                             E('no open file in KRTfileio (KRFfile_close)'), E('Error in KRFfile_close'), ...
                             'LIBVEMOEXC: error returned from function "KRTfileio_close"'}];
    end
    expect_equal(ours, expected, ['the library''s lines, ' what]);
    expect_equal(isempty(strfind(out, 'cannot close HDF file')), true, ['no failed HDF5 close, ' what]);
    if mode ~= 4
      f = libvemoexc('KRTfileio', 'open', KRTfileio(), file, 1);
      back = libvemoexc('KRTdataset_1d', 'read', KRTdataset_1d(), f, 'kept');
      f = libvemoexc('KRTfileio', 'close', f);
      expect_equal(back.signal, small.signal, ['the earlier object reads back, ' what]);
      [st, listing] = system(sprintf('h5ls "%s"', file));
      expect_equal({st, strtrim(listing)}, {0, 'kept                     Group'}, ['h5ls lists the earlier object, ' what]);
    end
  end
end
disp('test_out_of_room: all checks passed');
