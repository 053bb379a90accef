#!/bin/sh
# wine-run.sh <wineserver> <wine> <program> [<argument>...]
# Runs a Windows program under wine. The server and wine's own services stay
# up for a few seconds after the last program ends; started by the program's
# wine they would hold its output open all that time, and ctest would wait for
# them. So when no server is running (wineserver then starts one and succeeds),
# they are started here first, apart from the program's output.
# XDG_RUNTIME_DIR names a private directory of the build's, made here.
wineserver=$1
wine=$2
shift 2
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR" || exit 1
if "$wineserver" </dev/null >/dev/null 2>&1; then
    "$wine" wineboot </dev/null >/dev/null 2>&1
fi
exec "$wine" "$@"
