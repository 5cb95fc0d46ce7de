#!/usr/bin/env bash
# with-xvfb.sh SCREEN COMMAND... — runs COMMAND under a private X server.
# The server picks a free display number itself (-displayfd) and reports it back, so display
# tests started side by side never race for a number or for an authority file, as xvfb-run -a
# can. The server listens on its local socket only and ends with the command.
set -euo pipefail
screen="$1"
shift

dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
if ! read -r number <"$dir/display"; then
  echo "with-xvfb: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
