#!/usr/bin/env bash
# How fast DVDtoHD copies a DVD-Video folder to a hard disk folder compared with dvdbackup's
# mirror mode (the yardstick: target DVDtoHD's speed at least dvdbackup's) and with cp -r of
# the same VIDEO_TS. Authors a DVD-Video folder of about 1 GB (one clip looped by stream
# copy, no long encode), then copies it several times with warm source caches, syncing
# between runs, each tool in turn, and prints the median seconds of each and DVDtoHD's speed
# as a share of dvdbackup's and of cp's. dd with 1 MiB blocks shows what a copy through a
# user-space buffer costs next to an in-kernel copy.
# Usage: bench/dvd_to_hd.sh [runs] [megabytes]   (defaults: 5 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RUNS=${1:-5}
MB=${2:-1000}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/dvd-to-hd-bench" ] || scripts/build.sh --target dvd-to-hd-bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
make_dvd_folder "$WORK" $((MB * 1000000))

fresh() { rm -rf "$WORK/out"; mkdir -p "$WORK/out/VIDEO_TS"; sync; }
cat "$WORK"/BENCH/VIDEO_TS/* > /dev/null # warm the source
ours=() plain=() backup=() user=()
HAVE_BACKUP=$(command -v dvdbackup || true)
[ -n "$HAVE_BACKUP" ] || echo "dvdbackup is not installed: no comparison with it (scripts/install-deps.sh installs it)" >&2
for ((i = 0; i < RUNS; i++)); do
  fresh
  ours+=("$("$BIN/dvd-to-hd-bench" "$WORK/BENCH" "$WORK/out/VIDEO_TS")")
  fresh
  t0=$(now); cp -r "$WORK/BENCH/VIDEO_TS" "$WORK/out/"; t1=$(now)
  plain+=("$(echo "$t1 - $t0" | bc -l)")
  fresh # a copy through a user-space buffer of 1 MiB, as any reader-based copy makes
  t0=$(now); for f in "$WORK"/BENCH/VIDEO_TS/*; do dd if="$f" of="$WORK/out/VIDEO_TS/${f##*/}" bs=1M status=none; done; t1=$(now)
  user+=("$(echo "$t1 - $t0" | bc -l)")
  if [ -n "$HAVE_BACKUP" ]; then
    fresh
    t0=$(now); dvdbackup -M -i "$WORK/BENCH" -o "$WORK/out" -n COPY >/dev/null 2>"$WORK/dvdbackup.err" || { echo "dvdbackup failed:" >&2; cat "$WORK/dvdbackup.err" >&2; exit 1; }; t1=$(now)
    backup+=("$(echo "$t1 - $t0" | bc -l)")
  fi
done
rm -rf "$WORK/out"
SIZE=$(du -cm "$WORK"/BENCH/VIDEO_TS/* | tail -1 | cut -f1)
O=$(median "${ours[@]}") C=$(median "${plain[@]}")
printf 'VIDEO_TS: %s MiB, %s runs\n' "$SIZE" "$RUNS"
printf 'DVDtoHD:   %.3f s (%.0f MiB/s)\n' "$O" "$(echo "$SIZE / $O" | bc -l)"
printf 'cp -r:     %.3f s (%.0f MiB/s)\n' "$C" "$(echo "$SIZE / $C" | bc -l)"
D=$(median "${user[@]}")
printf 'dd bs=1M:  %.3f s (%.0f MiB/s)\n' "$D" "$(echo "$SIZE / $D" | bc -l)"
if [ -n "$HAVE_BACKUP" ]; then
  B=$(median "${backup[@]}")
  printf 'dvdbackup: %.3f s (%.0f MiB/s)\n' "$B" "$(echo "$SIZE / $B" | bc -l)"
fi
printf "DVDtoHD's speed / cp's: %.2f\n" "$(echo "$C / $O" | bc -l)"
if [ -n "$HAVE_BACKUP" ]; then
  printf "DVDtoHD's speed / dvdbackup's: %.2f (target: at least 1.00)\n" "$(echo "$B / $O" | bc -l)"
fi
