#!/usr/bin/env bash
# How good our DVD picture is for its size. A hard source (1280x720, 24 s: half a Mandelbrot
# zoom, half a moving pattern under film grain) is encoded three ways at each of two bit
# rates: with the encoder command lines our planner gives a run whose fit lands at that rate
# (trovik-cli --dry-run of a long stand-in of the same picture size), with ffmpeg's two-pass
# B-frame/trellis/RD settings at the same bit rate, and with a plain one pass at it. Each is
# scored with SSIM and PSNR against the source scaled to the disc's frame (timestamps reset on
# both sides) and its size is set against the planned size.
# Usage: bench/dvd_quality.sh [rates in kbit/s]   (default: "3000 6000")
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
RATES=${1:-"3000 6000"}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/trovik-cli" ] || scripts/build.sh --target trovik-cli >/dev/null
BIN=$(cd "$BIN" && pwd)

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
cd "$WORK"

echo "Making the source (1280x720, 24 s, noise and motion)..."
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "mandelbrot=size=1280x720:rate=25:maxiter=300:end_scale=0.02:end_pts=400,trim=duration=12" \
  -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=12,rotate=a=t*0.3:fillcolor=gray,noise=alls=14:allf=t+u" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=24" \
  -filter_complex "[0:v][1:v]concat=n=2:v=1,format=yuv420p[v]" -map "[v]" -map 2:a \
  -c:v libx264 -preset veryfast -crf 6 -c:a flac source.mkv
SECONDS_SRC=24

# The planner's budget model (DvdBudget): 2 % pack overhead, a navigation pack every half
# second, 44 MB of file system and menus, two passes aim at 97 % of 4.7e9 bytes, with one
# 224 kbit/s audio track. The stand-in's length that makes it plan `rate` kbit/s of video:
standin_seconds() {
  echo "(0.97 * 4700000000 - 44000000) / ((($1 * 1000 + 224000) / 8) * 1.02 + 4096)" | bc -l | cut -d. -f1
}

score() { # file -> "ssim psnr", against the source scaled to the file's frame
  local s p frame
  frame=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$1" | head -1 | sed "s/x*$//")
  s=$(ffmpeg -hide_banner -nostats -i "$1" -i source.mkv -lavfi \
    "[0:v]setpts=PTS-STARTPTS[a];[1:v]scale=s=$frame,setpts=PTS-STARTPTS[b];[a][b]ssim" -f null - 2>&1 |
    sed -n 's/.*SSIM.* All:\([0-9.]*\).*/\1/p')
  p=$(ffmpeg -hide_banner -nostats -i "$1" -i source.mkv -lavfi \
    "[0:v]setpts=PTS-STARTPTS[a];[1:v]scale=s=$frame,setpts=PTS-STARTPTS[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9.]*\).*/\1/p')
  echo "$s $p"
}

printf '\n%-26s %8s %8s %9s %12s %9s %8s\n' "encoding" "kbit/s" "SSIM" "PSNR dB" "bytes" "of plan" "time s"
for rate in $RATES; do
  secs=$(standin_seconds "$rate")
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=gray:size=1280x720:rate=1:duration=$secs" \
    -c:v libx264 -preset ultrafast standin.mkv
  "$BIN/trovik-cli" convert --format dvd --encoding standard --dry-run "$PWD/standin.mkv" > plan.txt
  planned=$(sed -n 's/.* at \([0-9.]*\) Mbit\/s.*/\1/p' plan.txt)
  # Our passes, the stand-in replaced by the source and the work folder by this one.
  python3 - "$PWD" > ours.sh <<'PY'
import shlex, sys
work = sys.argv[1]
for line in open(work + "/plan.txt"):
    words = shlex.split(line)
    if not words or "-target" not in words:
        continue
    words = [w.replace(work + "/standin.mkv", work + "/source.mkv").replace("./<work folder>", work).replace("<work folder>", work) for w in words]
    print(" ".join(shlex.quote(w) for w in words) + " </dev/null >/dev/null 2>&1")
PY
  passes=$(wc -l < ours.sh)
  vb=$(grep -o -- '-b:v [0-9]*' ours.sh | head -1 | cut -d' ' -f2)
  ab=$(grep -o -- '-ab [0-9]*' ours.sh | head -1 | cut -d' ' -f2)
  plan_bytes=$(echo "(($vb + $ab) * $SECONDS_SRC / 8) * 1.02 + 4096 * $SECONDS_SRC" | bc -l | cut -d. -f1)
  row() { # name file seconds
    local size; size=$(stat -c %s "$2")
    read -r s p < <(score "$2")
    printf '%-26s %8d %8s %9s %12d %8.1f%% %8.1f\n' "$1" "$((vb / 1000))" "$s" "$p" "$size" \
      "$(echo "$size * 100 / $plan_bytes" | bc -l)" "$3"
  }
  echo "-- planned ${planned} Mbit/s for a ${secs} s run (${passes} pass(es)) --"
  t0=$(now); sh ours.sh; t1=$(now)
  row "ours ($passes pass)" 0.mpg "$(echo "$t1 - $t0" | bc -l)"
  mv 0.mpg ours_$rate.mpg
  target=$(grep -o -- '-target [a-z-]*' ours.sh | head -1 | cut -d' ' -f2)
  common=(-hide_banner -loglevel error -y -i source.mkv -target "$target" -b:v "$vb" -c:a ac3 -b:a "$ab")
  t0=$(now)
  ffmpeg "${common[@]}" -bf 2 -trellis 1 -mbd rd -pass 1 -passlogfile ref -an -f dvd /dev/null </dev/null
  ffmpeg "${common[@]}" -bf 2 -trellis 1 -mbd rd -pass 2 -passlogfile ref twopass.mpg </dev/null
  t1=$(now)
  row "two-pass B/trellis/RD" twopass.mpg "$(echo "$t1 - $t0" | bc -l)"
  t0=$(now); ffmpeg "${common[@]}" onepass.mpg </dev/null; t1=$(now)
  row "plain one pass" onepass.mpg "$(echo "$t1 - $t0" | bc -l)"
done
