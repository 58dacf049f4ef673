#!/usr/bin/env bash
# How fast the DVD reader moves VOB data compared with plain file reads: authors a DVD-Video
# folder with one title of about 300 MiB (stream copy, no long encode) and its ISO image, then
# reads all VOB files through the reader (folder and image) and with cat, several runs with
# warm caches, and prints the median seconds of each and the reader's ratio to cat
# (target: at most 1.2).
# Usage: [SIZE_MB=300] bench/dvd_read.sh [runs] [blocks-per-run]   (defaults: 7 512)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RUNS=${1:-7}
BLOCKS=${2:-512}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/dvd-read-bench" ] || scripts/build.sh --target dvd-read-bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
make_dvd_folder "$WORK" $((${SIZE_MB:-300} * 1048576))
(cd "$WORK" && genisoimage -quiet -dvd-video -V BENCH -o bench.iso BENCH)

folder=() iso=() plain=()
for ((i = 0; i < RUNS; i++)); do
  folder+=("$("$BIN/dvd-read-bench" "$WORK/BENCH" "$BLOCKS" | cut -d' ' -f1)")
  iso+=("$("$BIN/dvd-read-bench" "$WORK/bench.iso" "$BLOCKS" | cut -d' ' -f1)")
  t0=$(now); cat "$WORK"/BENCH/VIDEO_TS/*.VOB > /dev/null; t1=$(now)
  plain+=("$(echo "$t1 - $t0" | bc -l)")
done
MB=$(du -cm "$WORK"/BENCH/VIDEO_TS/*.VOB | tail -1 | cut -f1)
F=$(median "${folder[@]}") I=$(median "${iso[@]}") C=$(median "${plain[@]}")
printf 'VOB data: %s MiB, %s blocks per run, %s runs\n' "$MB" "$BLOCKS" "$RUNS"
printf 'reader, folder: %.3f s\nreader, image:  %.3f s\ncat:            %.3f s\n' "$F" "$I" "$C"
printf 'ratio folder/cat: %.2f   image/cat: %.2f\n' "$(echo "$F / $C" | bc -l)" "$(echo "$I / $C" | bc -l)"
