#!/usr/bin/env bash
# Authoring the same three converted DVD files: our DVD authoring job (menu drawing, menu
# video, button pictures, spumux and dvdauthor included) against dvdauthor alone with an
# equivalent control file (the same titles and a still menu from the same menu video).
# Prints the median wall time of each over RUNS runs and the ratio; target: ratio <= 1.1.
# Also saves the drawn menu as menu.png in the bench folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-5}
SECONDS_PER_FILE=${SECONDS_PER_FILE:-20}
scripts/build.sh --target dvd-authoring-bench >/dev/null
BENCH=$(mktemp -d "${TMPDIR:-/tmp}/dvd-authoring-bench.XXXXXX")
echo "bench folder: $BENCH"
files=()
for i in 1 2 3; do
  f="$BENCH/video $i.mpg"
  ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=720x576:rate=25:duration=$SECONDS_PER_FILE" \
    -f lavfi -i "sine=frequency=$((300 * i)):sample_rate=48000:duration=$SECONDS_PER_FILE" \
    -vf noise=alls=12:allf=t -target pal-dvd -aspect 4:3 -shortest "$f" # noise: a real DVD bit rate
  files+=("$f")
done

ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

ours=()
for r in $(seq "$RUNS"); do
  work=$(mktemp -d "$BENCH/ours.XXXXXX")
  extra=()
  [ "$r" = 1 ] && extra=(--menu-png "$BENCH/menu.png")
  # The program prints the job's own wall time (menu drawing included, Qt start-up not).
  ours+=($("$BUILD_DIR/bin/dvd-authoring-bench" "${extra[@]}" "$work" "${files[@]}" 2>/dev/null))
  [ "$r" = "$RUNS" ] && cp "$work/vizavivura.mpg" "$BENCH/menu.mpg"
  rm -rf "$work"
done

cat >"$BENCH/plain.xml" <<XML
<dvdauthor>
 <vmgm>
  <fpc>jump vmgm menu 1;</fpc>
  <menus><video format="pal" aspect="4:3"/><pgc entry="title"><vob file="$BENCH/menu.mpg" pause="inf"/></pgc></menus>
 </vmgm>
 <titleset><titles><video format="pal" aspect="4:3"/>
  <pgc><vob file="${files[0]}"/><post>call vmgm menu 1;</post></pgc>
  <pgc><vob file="${files[1]}"/><post>call vmgm menu 1;</post></pgc>
  <pgc><vob file="${files[2]}"/><post>call vmgm menu 1;</post></pgc>
 </titles></titleset>
</dvdauthor>
XML
plain=()
for r in $(seq "$RUNS"); do
  work=$(mktemp -d "$BENCH/plain.XXXXXX")
  start=$(ms)
  VIDEO_FORMAT=PAL dvdauthor -o "$work/DVD" -x "$BENCH/plain.xml" >/dev/null 2>&1
  plain+=($(( $(ms) - start )))
  rm -rf "$work"
done

o=$(printf '%s\n' "${ours[@]}" | median)
p=$(printf '%s\n' "${plain[@]}" | median)
echo "authoring job (median of $RUNS): $o ms"
echo "dvdauthor alone (median of $RUNS): $p ms"
awk -v o="$o" -v p="$p" 'BEGIN { printf "ratio: %.2f (target <= 1.10)\n", o / p }'
rm -f "${files[@]}" "$BENCH/menu.mpg" "$BENCH/plain.xml"
echo "menu picture: $BENCH/menu.png (remove $BENCH when done)"
