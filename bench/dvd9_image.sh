#!/usr/bin/env bash
# A DVD-9 run end to end, made cheap: a stand-in of 8.5 hours (too long for a DVD-5 at any
# rate worth making) goes through `trovik-cli convert --disc-size dvd9 --device image`, with an
# encoder stand-in (TROVIK_FFMPEG) that writes a real DVD MPEG of the source's length by
# looping a 4 s clip at 1.6 Mbit/s (stream copy, no encoding). The image, over 4.7 GB, is then
# read by lsdvd. Needs about 20 GB free in the temporary folder.
# Usage: bench/dvd9_image.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/trovik-cli" ] || scripts/build.sh --target trovik-cli >/dev/null
BIN=$(cd "$BIN" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
cd "$WORK"
HOURS_S=30600
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=4 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -target pal-dvd -b:v 1600k -shortest base.mpg
ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=navy:size=320x240:rate=1:duration=$HOURS_S \
  -c:v libx264 -preset ultrafast long.mkv
cat > encoder <<SH
#!/bin/sh
for a; do last=\$a; done
case " \$* " in *" -pass 1 "*) exit 0 ;; esac
exec ffmpeg -hide_banner -loglevel error -stats -y -stream_loop $((HOURS_S / 4 - 1)) -i "$WORK/base.mpg" -c copy -f dvd "\$last"
SH
chmod +x encoder
echo "DVD-5 (expected: refused):"
"$BIN/trovik-cli" convert --format dvd --disc-size dvd5 --dry-run "$WORK/long.mkv" | grep Total || true
echo "DVD-9:"
"$BIN/trovik-cli" convert --format dvd --disc-size dvd9 --dry-run "$WORK/long.mkv" | grep Total
t0=$(date +%s)
TROVIK_FFMPEG=$WORK/encoder "$BIN/trovik-cli" convert --yes --format dvd --disc-size dvd9 --device image \
  --output-folder "$WORK/out" "$WORK/long.mkv" > run.txt 2>&1 || { cat run.txt; exit 1; }
iso=$(ls "$WORK"/out/*.iso)
echo "image: $(stat -c %s "$iso") bytes ($(( $(date +%s) - t0 )) s)"
lsdvd "$iso" 2>/dev/null | head -20
