#!/usr/bin/env bash
# How fast the DVD reader moves VOB data compared with plain file reads: authors a DVD-Video
# folder with one title of about 300 MiB (stream copy, no long encode) and its ISO image, then
# reads all VOB files through the reader (folder and image) and with cat, several runs with
# warm caches, and prints the median seconds of each and the reader's ratio to cat
# (target: at most 1.2).
# Usage: bench/dvd_read.sh [runs] [blocks-per-run]   (defaults: 7 512)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
BLOCKS=${2:-512}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/dvd-read-bench" ] || scripts/build.sh --target dvd-read-bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25:duration=4 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -target pal-dvd -b:v 8000k -shortest base.mpg
LOOPS=$(( (300 * 1048576) / $(stat -c %s base.mpg) ))
ffmpeg -hide_banner -loglevel error -y -stream_loop "$LOOPS" -i base.mpg -c copy -f dvd main.mpg
rm base.mpg
echo '<dvdauthor dest="BENCH"><vmgm/><titleset><titles><video format="pal"/><pgc><vob file="main.mpg"/></pgc></titles></titleset></dvdauthor>' > d.xml
VIDEO_FORMAT=PAL dvdauthor -x d.xml >/dev/null 2>&1
rm main.mpg
genisoimage -quiet -dvd-video -V BENCH -o bench.iso BENCH
cd - >/dev/null

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }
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
