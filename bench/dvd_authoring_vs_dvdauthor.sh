#!/usr/bin/env bash
# Authoring the same three converted DVD files: our DVD authoring job (menu drawing, menu
# video, button pictures, spumux and dvdauthor included) against dvdauthor alone with an
# equivalent control file (the same titles and a still menu from the same menu video).
# Prints the median wall time of each over RUNS paired runs and the median of the pairs'
# ratios; target: ratio <= 1.1.
# Also saves the drawn menu as menu.png in the bench folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-15}
SECONDS_PER_FILE=${SECONDS_PER_FILE:-20}
[ -x "$BUILD_DIR/bin/dvd-authoring-bench" ] || BUILD_DIR=$BUILD_DIR scripts/build.sh --target dvd-authoring-bench >/dev/null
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

# The control file of dvdauthor alone: the same titles and a still menu from our menu video
# (made once, by a first run of ours that is not counted).
work=$(mktemp -d "$BENCH/first.XXXXXX")
"$BUILD_DIR/bin/dvd-authoring-bench" --menu-png "$BENCH/menu.png" "$work" "${files[@]}" >/dev/null 2>&1
cp "$work/vizavivura.mpg" "$BENCH/menu.mpg"
rm -rf "$work"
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

# The two run in turn, so a machine that speeds up or slows down during the bench weighs on
# both alike; the ratio is the median of the pairs' ratios.
ours=() plain=() ratios=()
for r in $(seq "$RUNS"); do
  work=$(mktemp -d "$BENCH/ours.XXXXXX")
  sync # the last run's writes go to disk now, not during this one
  # The program prints the job's own wall time (menu drawing included, Qt start-up not).
  o1=$("$BUILD_DIR/bin/dvd-authoring-bench" "$work" "${files[@]}" 2>/dev/null)
  rm -rf "$work"
  work=$(mktemp -d "$BENCH/plain.XXXXXX")
  sync
  start=$(ms)
  VIDEO_FORMAT=PAL dvdauthor -o "$work/DVD" -x "$BENCH/plain.xml" >/dev/null 2>&1
  p1=$(( $(ms) - start ))
  rm -rf "$work"
  ours+=("$o1") plain+=("$p1")
  ratios+=("$(awk -v o="$o1" -v p="$p1" 'BEGIN { printf "%.4f", o / p }')")
done

o=$(printf '%s\n' "${ours[@]}" | median)
p=$(printf '%s\n' "${plain[@]}" | median)
echo "authoring job (median of $RUNS): $o ms"
echo "dvdauthor alone (median of $RUNS): $p ms"
ratio=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
printf 'ratio, median of the %d pairs: %.2f (target <= 1.10)\n' "$RUNS" "$ratio"
echo "pairs (ours/alone ms): $(for i in "${!ours[@]}"; do printf "%s/%s " "${ours[$i]}" "${plain[$i]}"; done)"
rm -f "${files[@]}" "$BENCH/menu.mpg" "$BENCH/plain.xml"
echo "menu picture: $BENCH/menu.png (remove $BENCH when done)"
