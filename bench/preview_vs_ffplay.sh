#!/usr/bin/env bash
# CPU time (user + system) of previewing a 30 s 640x360 h264 + aac clip through the
# preview player (preview-bench, a headless driver whose surface only keeps the pictures)
# against ffplay playing the same clip in a 151 x 113 window until its end. Both run under
# Xvfb with SDL's dummy sound driver; runs alternate, the medians are compared and their
# ratio printed (target: at most 1.5; the exit status is 1 above it).
# Usage: bench/preview_vs_ffplay.sh [runs]      (default 3)
# Environment: BUILD_DIR (default build), LIMIT (default 1.5), CLIP_SECONDS (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RUNS=${1:-3}
LIMIT=${LIMIT:-1.5}
BUILD_DIR=${BUILD_DIR:-build}
BIN=$BUILD_DIR/bin
for tool in ffmpeg ffplay Xvfb /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$BIN/preview-bench" ] || BUILD_DIR=$BUILD_DIR JOBS=${JOBS:-1} scripts/build.sh --target preview-bench >/dev/null

WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

CLIP=$WORK/clip.mp4
CLIP_SECONDS=${CLIP_SECONDS:-30}
echo "Making a $CLIP_SECONDS s 640x360 h264 + aac clip..."
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i testsrc2=size=640x360:rate=25:duration=$CLIP_SECONDS \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=$CLIP_SECONDS \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$CLIP"

# A private X server on a free display number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -n1 "$WORK/display")
export SDL_AUDIODRIVER=dummy

# Prints the CPU seconds (user + system) of the command; stops the bench when it fails.
cpu_seconds() {
  if ! /usr/bin/time -f "%U %S" -o "$WORK/cpu" "$@" >"$WORK/run.log" 2>&1; then
    echo "failed: $*" >&2
    cat "$WORK/run.log" >&2
    exit 1
  fi
  awk 'END { print $1 + $2 }' "$WORK/cpu"
}

player=() ffplay_cpu=()
for ((i = 1; i <= RUNS; i++)); do
  p=$(cpu_seconds "$BIN/preview-bench" "$CLIP")
  f=$(cpu_seconds ffplay -hide_banner -loglevel error -nostats -x 151 -y 113 -autoexit "$CLIP")
  echo "run $i: preview player $p s, ffplay $f s"
  player+=("$p")
  ffplay_cpu+=("$f")
done
MP=$(median "${player[@]}")
MF=$(median "${ffplay_cpu[@]}")
RATIO=$(awk -v p="$MP" -v f="$MF" 'BEGIN { printf "%.3f", (f > 0 ? p / f : 0) }')
printf 'CPU time, median of %d runs\npreview player: %s s\nffplay:         %s s\nratio: %s (target <= %s)\n' \
  "$RUNS" "$MP" "$MF" "$RATIO" "$LIMIT"
awk -v r="$RATIO" -v l="$LIMIT" 'BEGIN { exit (r <= l ? 0 : 1) }'
