#!/usr/bin/env bash
# How fast Extract merges a DVD's main-movie VOB files compared with cat writing the same
# files into one file: authors a DVD-Video folder with one title of about 1 GiB (stream copy,
# no long encode; the authoring tool cuts it into VOB files of at most 1 GiB), then merges
# its VOB files over 100 MiB with the Extract merge and with cat into a file beside them,
# several runs with warm caches, and prints the median seconds of each and cat's speed
# relative to the merge's (target: the merge at least 0.9 times cat's speed).
# Usage: bench/extract_merge.sh [runs] [MiB]   (defaults: 7 1100)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
SIZE=${2:-1100}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/extract-merge-bench" ] || scripts/build.sh --target extract-merge-bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25:duration=4 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -target pal-dvd -b:v 8000k -shortest base.mpg
LOOPS=$(( (SIZE * 1048576) / $(stat -c %s base.mpg) ))
ffmpeg -hide_banner -loglevel error -y -stream_loop "$LOOPS" -i base.mpg -c copy -f dvd main.mpg
rm base.mpg
echo '<dvdauthor dest="BENCH"><vmgm/><titleset><titles><video format="pal"/><pgc><vob file="main.mpg"/></pgc></titles></titleset></dvdauthor>' > d.xml
VIDEO_FORMAT=PAL dvdauthor -x d.xml >/dev/null 2>&1
rm main.mpg
cd - >/dev/null

# The files the merge takes: VOB files of more than 100 whole MiB, by part number.
BIG=()
for f in "$WORK"/BENCH/VIDEO_TS/VTS_*_[1-9].VOB; do
  [ $(( $(stat -c %s "$f") / 1048576 )) -gt 100 ] && BIG+=("$f")
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }
merge=() plain=()
for ((i = 0; i < RUNS; i++)); do
  merge+=("$("$BIN/extract-merge-bench" "$WORK/BENCH" "$WORK/merged" | cut -d' ' -f1)")
  rm -f "$WORK/merged"
  t0=$(now); cat "${BIG[@]}" > "$WORK/merged"; t1=$(now)
  rm -f "$WORK/merged"
  plain+=("$(echo "$t1 - $t0" | bc -l)")
done
MB=$(du -cm "${BIG[@]}" | tail -1 | cut -f1)
M=$(median "${merge[@]}") C=$(median "${plain[@]}")
printf 'VOB data merged: %s MiB in %s files, %s runs\n' "$MB" "${#BIG[@]}" "$RUNS"
printf 'merge: %.3f s\ncat:   %.3f s\n' "$M" "$C"
printf "merge speed / cat's speed: %.2f (target: at least 0.90)\n" "$(echo "$C / $M" | bc -l)"
