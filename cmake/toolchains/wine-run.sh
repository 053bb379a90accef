#!/bin/sh
# wine-run.sh <wineserver> <wine> <program> [<argument>...]
# Runs a Windows program under wine. The server and wine's own services stay
# up for a few seconds after the last program ends; started by the program's
# wine they would hold its output open all that time, and ctest would wait for
# them. So when no server is running (wineserver then starts one and succeeds),
# they are started here first, apart from the program's output.
# XDG_RUNTIME_DIR names a private directory of the build's, made here.
#
# wine-run.sh <wineserver> <wine> --hold | --release
# Around a whole ctest run: a server that stays up until released. One that
# ends on its own, a few seconds after its last program, can end just as the
# next program's wine connects, and that program then fails with "wine client
# error:0: recvmsg: Connection reset by peer". --hold first ends a server that
# an interrupted run may have left. ctest gives these commands no deadline, so
# each has its own; a new prefix takes wineboot some 15 s to make.
wineserver=$1
wine=$2
shift 2
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR" || exit 1
case ${1-} in
--hold)
    timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1
    mkdir -p "$WINEPREFIX" || exit 1
    timeout 60 "$wineserver" -p </dev/null >/dev/null 2>&1 || { echo "wine-run.sh: wineserver -p failed" >&2; exit 1; }
    if ! timeout 300 "$wine" wineboot </dev/null >/dev/null 2>&1; then
        timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1
        echo "wine-run.sh: wineboot failed" >&2
        exit 1
    fi
    exit 0
    ;;
--release)
    timeout 60 "$wineserver" -k </dev/null >/dev/null 2>&1 || { echo "wine-run.sh: wineserver -k failed" >&2; exit 1; }
    exit 0
    ;;
esac
if "$wineserver" </dev/null >/dev/null 2>&1; then
    "$wine" wineboot </dev/null >/dev/null 2>&1
fi
exec "$wine" "$@"
