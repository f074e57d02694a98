#!/usr/bin/env bash
# octave-cli as the project's scripts start it: no window, no startup files, no banner, and no command
# history, since Octave 7 fails to save it where ~/.local/share/octave is missing and then ends the
# session with "error: ignoring const execution_exception& while preparing to exit".
exec octave-cli --no-gui --norc -q --no-history "$@"
