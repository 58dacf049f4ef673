#!/usr/bin/env bash
# How fast Extract merges a DVD's main-movie VOB files compared with cat writing the same
# files into one file: authors a DVD-Video folder with one title of about 1 GiB (stream copy,
# no long encode; the authoring tool cuts it into VOB files of at most 1 GiB), then merges
# its title VOB files (the main title set's) with the Extract merge and with cat into a file beside them,
# several runs with warm caches, and prints the median seconds of each and cat's speed
# relative to the merge's (target: the merge at least 0.9 times cat's speed).
# Usage: bench/extract_merge.sh [runs] [MiB]   (defaults: 7 1100)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RUNS=${1:-7}
SIZE=${2:-1100}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/extract-merge-bench" ] || scripts/build.sh --target extract-merge-bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
make_dvd_folder "$WORK" $((SIZE * 1048576))

# The files the merge takes: the title VOB files of the one title set, by part number.
BIG=("$WORK"/BENCH/VIDEO_TS/VTS_01_[1-9].VOB)

BIG_BYTES=$(stat -c %s "${BIG[@]}" | awk '{ s += $1 } END { print s }')
merge=() plain=()
for ((i = 0; i < RUNS; i++)); do
  read -r seconds bytes < <("$BIN/extract-merge-bench" "$WORK/BENCH" "$WORK/merged")
  rm -f "$WORK/merged"
  # Both sides must move the same files, or the ratio means nothing.
  [ "$bytes" = "$BIG_BYTES" ] || { echo "the merge took $bytes bytes, cat $BIG_BYTES: not the same files" >&2; exit 1; }
  merge+=("$seconds")
  t0=$(now); cat "${BIG[@]}" > "$WORK/merged"; t1=$(now)
  rm -f "$WORK/merged"
  plain+=("$(echo "$t1 - $t0" | bc -l)")
done
MB=$(du -cm "${BIG[@]}" | tail -1 | cut -f1)
M=$(median "${merge[@]}") C=$(median "${plain[@]}")
printf 'VOB data merged: %s MiB in %s files, %s runs\n' "$MB" "${#BIG[@]}" "$RUNS"
printf 'merge: %.3f s\ncat:   %.3f s\n' "$M" "$C"
printf "merge speed / cat's speed: %.2f (target: at least 0.90)\n" "$(echo "$C / $M" | bc -l)"
