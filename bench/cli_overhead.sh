#!/usr/bin/env bash
# How much the program adds to the encoder's own time: converts the same generated clip
# through trovik-cli and through ffmpeg run directly with the identical arguments, several
# runs alternating, and prints the median of each and the median of the pairs' ratios
# (target: at most 1.02); pairing keeps a machine whose speed drifts from favouring either.
# First the start-up alone: the median of `trovik-cli --help` (target: under 40 ms) and the
# number of shared libraries it loads.
# Usage: [CLIP_SECONDS=60] [HELP_RUNS=21] bench/cli_overhead.sh [runs] [format]   (defaults: 7 avi)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RUNS=${1:-7}
FORMAT=${2:-avi}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/trovik-cli" ] || scripts/build.sh --target trovik-cli >/dev/null

help_times=()
for ((i = 0; i < ${HELP_RUNS:-21}; i++)); do
  t0=$(now); "$BIN/trovik-cli" --help >/dev/null; t1=$(now)
  help_times+=("$(echo "$t1 - $t0" | bc -l)")
done
printf 'trovik-cli --help median: %.1f ms (target < 40 ms), %d shared libraries\n' \
  "$(echo "$(median "${help_times[@]}") * 1000" | bc -l)" "$(ldd "$BIN/trovik-cli" | wc -l)"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
CLIP=$WORK/clip.mp4
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=${CLIP_SECONDS:-60} \
  -f lavfi -i sine=frequency=440:duration=${CLIP_SECONDS:-60} -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$CLIP"

# Record the arguments the program gives the encoder, once.
cat > "$WORK/record" <<REC
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/args"
exec "$(command -v ffmpeg)" "\$@"
REC
chmod +x "$WORK/record"
TROVIK_FFMPEG=$WORK/record "$BIN/trovik-cli" convert --format "$FORMAT" --output-folder "$WORK/out" "$CLIP" >/dev/null
mapfile -t ARGS < "$WORK/args"
OUT_INDEX=$((${#ARGS[@]} - 1))
# The program hands the encoder its output as a descriptor (-f FORMAT -y /dev/fd/N); the
# direct run writes a file of its own instead, in the same format.
[ "${ARGS[$OUT_INDEX - 1]:-}" = "-y" ] || { echo "cli_overhead.sh: the recorded arguments do not end in -y OUTPUT: ${ARGS[*]}" >&2; exit 1; }
OUT_NAME=${ARGS[$OUT_INDEX]##*/}
case $OUT_NAME in *.*) DIRECT=$WORK/out/direct.${OUT_NAME##*.} ;; *) DIRECT=$WORK/out/direct.out ;; esac
for a in "${ARGS[@]:0:OUT_INDEX}"; do
  case $a in /dev/fd/*|pipe:*) echo "cli_overhead.sh: the recorded arguments use a descriptor of the program ($a): ${ARGS[*]}" >&2; exit 1 ;; esac
done
ARGS[$OUT_INDEX]=$DIRECT

cli_times=() ff_times=() ratios=()
for ((i = 0; i < RUNS; i++)); do
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"
  t0=$(now); "$BIN/trovik-cli" convert --format "$FORMAT" --output-folder "$WORK/out" "$CLIP" >/dev/null; t1=$(now)
  ls "$WORK/out"/* >/dev/null 2>&1 || { echo "cli_overhead.sh: trovik-cli wrote nothing into $WORK/out" >&2; exit 1; }
  cli_times+=("$(echo "$t1 - $t0" | bc -l)")
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"
  t0=$(now)
  ffmpeg "${ARGS[@]}" </dev/null >/dev/null 2>"$WORK/ffmpeg.err" || { echo "cli_overhead.sh: ffmpeg ${ARGS[*]} failed:" >&2; cat "$WORK/ffmpeg.err" >&2; exit 1; }
  t1=$(now)
  [ -s "$DIRECT" ] || { echo "cli_overhead.sh: ffmpeg wrote nothing to $DIRECT" >&2; exit 1; }
  ff_times+=("$(echo "$t1 - $t0" | bc -l)")
  ratios+=("$(echo "${cli_times[-1]} / ${ff_times[-1]}" | bc -l)")
done
MC=$(median "${cli_times[@]}")
MF=$(median "${ff_times[@]}")
MR=$(median "${ratios[@]}")
printf 'format %s, %d runs in turn\ntrovik-cli median: %.3f s\nffmpeg median:     %.3f s\nratio, median of the pairs: %.4f (target <= 1.02)\n' \
  "$FORMAT" "$RUNS" "$MC" "$MF" "$MR"
