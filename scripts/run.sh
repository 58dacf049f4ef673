#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Arguments are passed on
# (a video file to preview). With no display, the command-line front end's help is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BIN=${BUILD_DIR:-build}/bin
if [ -x "$BIN/trovik-dvd-creator" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$BIN/trovik-dvd-creator" "$@"
elif [ -x "$BIN/trovik-cli" ]; then
  echo "No display found: starting the command-line front end." >&2
  exec "$BIN/trovik-cli" "${@:---help}"
else
  echo "Built. The program's window and command-line front end are not part of this build yet." >&2
fi
