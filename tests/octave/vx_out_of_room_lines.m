function [loss, refusal, failed_close] = vx_out_of_room_lines(file, reason)
  % The console lines of a file given up after a write met `reason` (the system's text of the
  % error): the loss, the refusal of a later object up to the routine's name, which follows it in
  % parentheses, and the close that fails.
  E = @(t) ['+VEMOEXC-E, ' t];
  loss = E(['cannot write to ' file ' (' reason '): the file takes no more reads or writes; close it']);
  refusal = E([file ' takes no more reads or writes since a write to it failed (' reason '); close it ']);
  failed_close = E(['Error in KRFfile_close of ' file ': a write to it failed (' reason '), so the object of ' ...
                    'that write is not in the file']);
end
