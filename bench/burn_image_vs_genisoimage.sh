#!/usr/bin/env bash
# Time of writing a DVD-Video folder of about 1 GB to a disc image through the burning
# library (burn-image: size query, image write, read-back, rename into place) against
# genisoimage -dvd-video alone on the same folder. Runs alternate; the medians and their
# ratio are printed (target: at most 1.1; the exit status is 1 above it).
# Usage: bench/burn_image_vs_genisoimage.sh [runs]      (default 5)
# Environment: BUILD_DIR (default build), LIMIT (default 1.1), SIZE_MB (default 1000),
# CLIP_SECONDS (default 60: the clip each title is a copy of).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RUNS=${1:-5}
LIMIT=${LIMIT:-1.1}
SIZE_MB=${SIZE_MB:-1000}
BUILD_DIR=${BUILD_DIR:-build}
BIN=$BUILD_DIR/bin
for tool in ffmpeg dvdauthor genisoimage; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
[ -x "$BIN/burn-image" ] || BUILD_DIR=$BUILD_DIR scripts/build.sh --target burn-image >/dev/null

WORK=$(mktemp -d -p "${BENCH_TMP:-/var/tmp}")
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data

# One clip of about 50 MB, one title per copy, until the folder holds SIZE_MB.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=720x576:rate=25:duration=${CLIP_SECONDS:-60}" \
  -f lavfi -i "sine=duration=${CLIP_SECONDS:-60}" -target pal-dvd -b:v 9000k -maxrate 9000k -minrate 9000k -bufsize 1835k \
  -muxrate 10080000 "$WORK/clip.mpg"
CLIP_MB=$(( ($(stat -c %s "$WORK/clip.mpg") + 999999) / 1000000 ))
COPIES=$(( (SIZE_MB + CLIP_MB - 1) / CLIP_MB ))
FILES=()
# (dvdauthor writes a file named twice only once: each copy gets a link of its own name)
for n in $(seq "$COPIES"); do ln -s clip.mpg "$WORK/clip$n.mpg"; FILES+=(-t -f "$WORK/clip$n.mpg"); done
VIDEO_FORMAT=PAL dvdauthor -o "$WORK/dvd" "${FILES[@]}" >/dev/null 2>&1
VIDEO_FORMAT=PAL dvdauthor -o "$WORK/dvd" -T >/dev/null 2>&1
echo "folder: $(du -sm "$WORK/dvd" | cut -f1) MB"

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
: > "$WORK/layer" ; : > "$WORK/plain"
# Each timing includes a sync, so both pay for getting the image onto the disk; the order
# alternates between runs.
plain() {
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"; sync
  t0=$(now); genisoimage -quiet -dvd-video -input-charset utf-8 -V "Video DVD" -o "$WORK/out/plain.iso" "$WORK/dvd"; sync; t1=$(now)
  echo "$t1 - $t0" | bc -l >> "$WORK/plain"
}
layer() {
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"; sync
  t0=$(now); "$BIN/burn-image" "$WORK/dvd" "$WORK/out" disc 2>/dev/null; sync; t1=$(now)
  echo "$t1 - $t0" | bc -l >> "$WORK/layer"
  [ -f "$WORK/out/disc.iso" ] || { echo "burn-image made no image" >&2; exit 1; }
}
for run in $(seq "$RUNS"); do
  if (( run % 2 )); then plain; layer; else layer; plain; fi
done
PLAIN=$(median < "$WORK/plain")
LAYER=$(median < "$WORK/layer")
RATIO=$(echo "$LAYER / $PLAIN" | bc -l)
printf 'genisoimage alone: %.2f s (median of %d)\n' "$PLAIN" "$RUNS"
printf 'burning library:   %.2f s (median of %d)\n' "$LAYER" "$RUNS"
printf 'ratio: %.3f (target <= %s)\n' "$RATIO" "$LIMIT"
if ! awk -v r="$RATIO" -v l="$LIMIT" 'BEGIN { exit (r <= l) ? 0 : 1 }'; then
  echo "the ratio is above the target $LIMIT" >&2
  exit 1
fi
