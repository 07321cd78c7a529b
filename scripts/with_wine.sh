#!/usr/bin/env bash
# Runs a command with a Wine of its own: a new Wine prefix in a temporary folder, quiet (no
# debug output, no Mono or Gecko installers), its server started and the prefix made before
# the command starts, and both gone afterwards, however the command ends.
#   bash scripts/with_wine.sh COMMAND [ARGUMENTS...]
# Making the prefix first matters: Wine's services, started from within a test, would hold
# CTest's output pipes open. With the server running, a Windows program starts in about
# 0.3 s instead of 4 s.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

wineserver -p
wineboot -i >/dev/null 2>&1
"$@"
