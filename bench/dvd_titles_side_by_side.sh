#!/usr/bin/env bash
# A 4-title DVD job with its titles encoded one after another (TROVIK_ENCODES=1) and side by
# side (as the machine's cores allow): the encoders' wall time (first start to last end) set
# against their CPU time over the machine's cores (1.00 would be every core busy throughout).
# Usage: [CLIP_SECONDS=20] bench/dvd_titles_side_by_side.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/trovik-cli" ] || scripts/build.sh --target trovik-cli >/dev/null
BIN=$(cd "$BIN" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
SECS=${CLIP_SECONDS:-20}
CORES=$(nproc)
for i in 1 2 3 4; do
  ffmpeg -hide_banner -loglevel error -y -f lavfi \
    -i "testsrc2=size=1280x720:rate=25:duration=$SECS,noise=alls=10:allf=t,hue=H=t*$i" \
    -f lavfi -i "sine=frequency=$((300 + 100 * i)):duration=$SECS" -c:v libx264 -preset ultrafast -crf 14 \
    -c:a aac -shortest "$WORK/title$i.mp4"
done
# The encoder through a wrapper that notes its start, end and CPU seconds.
cat > "$WORK/encoder" <<SH
#!/bin/sh
start=\$(date +%s.%N)
/usr/bin/time -f "%U %S" -a -o "$WORK/cpu.txt" "$(command -v ffmpeg)" "\$@"
rc=\$?
echo "\$start \$(date +%s.%N)" >> "$WORK/span.txt"
exit \$rc
SH
chmod +x "$WORK/encoder"
printf '%-14s %9s %12s %14s %8s\n' "titles" "wall s" "encoders CPU" "CPU / cores s" "ratio"
for mode in "one after another:1" "side by side:"; do
  name=${mode%%:*} n=${mode##*:}
  rm -f "$WORK/cpu.txt" "$WORK/span.txt"; rm -rf "$WORK/out"
  TROVIK_ENCODES=$n TROVIK_FFMPEG=$WORK/encoder "$BIN/trovik-cli" convert --yes --format dvd --device image \
    --output-folder "$WORK/out" "$WORK"/title{1,2,3,4}.mp4 > "$WORK/run.txt" 2>&1 || { cat "$WORK/run.txt"; exit 1; }
  cpu=$(awk '{s += $1 + $2} END {print s}' "$WORK/cpu.txt")
  wall=$(awk 'NR == 1 || $1 < a {a = $1} NR == 1 || $2 > b {b = $2} END {print b - a}' "$WORK/span.txt")
  per=$(echo "$cpu / $CORES" | bc -l)
  printf '%-14s %9.1f %12.1f %14.1f %8.2f\n' "$name" "$wall" "$cpu" "$per" "$(echo "$wall / $per" | bc -l)"
done
