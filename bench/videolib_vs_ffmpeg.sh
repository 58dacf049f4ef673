#!/bin/sh
# Times the in-process video library (videolib-convert) against the ffmpeg program
# converting the same clip to the same MPEG-2 targets with equivalent settings.
# Runs alternate between the two; prints the median times and their ratio per target.
# The library should need at most 1.15 x ffmpeg's time; the exit status is 1 when a
# target exceeds it.
#
# Environment: BUILD_DIR (default build) or VIDEOLIB_CONVERT (the tool's path),
# RUNS (default 7), CLIP_SECONDS (default 20), LIMIT (default 1.15).
# Build the tool first: BUILD_DIR=build scripts/build.sh --target videolib-convert
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
case ${BUILD_DIR:-build} in
    /*) BUILD=$BUILD_DIR ;;
    *) BUILD=$ROOT/${BUILD_DIR:-build} ;;
esac
TOOL=${VIDEOLIB_CONVERT:-$BUILD/bin/videolib-convert}
if [ ! -x "$TOOL" ] && [ -z "${VIDEOLIB_CONVERT:-}" ]; then
    BUILD_DIR=$BUILD "$ROOT/scripts/build.sh" --target videolib-convert >/dev/null || true
fi
RUNS=${RUNS:-7}
CLIP_SECONDS=${CLIP_SECONDS:-20}
LIMIT=${LIMIT:-1.15}

if [ ! -x "$TOOL" ]; then
    echo "videolib-convert not found at $TOOL (build the videolib-convert target)" >&2
    exit 2
fi
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 2; }

WORK=$(mktemp -d)
# A bench that stops before its result lines says so (set -e ends it without a word).
trap 'rc=$?; rm -rf "$WORK"; [ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || echo "videolib_vs_ffmpeg.sh: stopped (exit status $rc)" >&2' EXIT
trap 'exit 130' INT TERM

CLIP=$WORK/clip.mp4
echo "Making a ${CLIP_SECONDS} s 1280x720 h264 + aac clip..."
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$CLIP_SECONDS" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$CLIP_SECONDS" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$CLIP"

# Appends "<wall seconds> <cpu seconds>" of the command in "$@" to the file $1
# (output discarded; a failure stops the bench). CPU time (user + system, from GNU
# time when installed) is printed too: on a shared machine it is the steadier figure.
time_run() {
    out=$1
    shift
    start=$(date +%s%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%U %S" -o "$WORK/cpu" "$@" >"$WORK/run.log" 2>&1 || fail=1
    else
        echo "0 0" >"$WORK/cpu"
        "$@" >"$WORK/run.log" 2>&1 || fail=1
    fi
    end=$(date +%s%N)
    if [ "${fail:-0}" = 1 ]; then
        echo "failed: $*" >&2
        cat "$WORK/run.log" >&2
        exit 2
    fi
    awk -v s="$start" -v e="$end" '{ printf "%.3f %.3f\n", (e - s) / 1e9, $1 + $2 }' "$WORK/cpu" >>"$out"
}

# median of column $2 of file $1
median() { awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0

# bench NAME "LIBRARY ARGS" "FFMPEG OUTPUT ARGS"
bench() {
    name=$1
    lib_args=$2
    ff_args=$3
    : >"$WORK/lib.times"
    : >"$WORK/ff.times"
    i=1
    while [ "$i" -le "$RUNS" ]; do
        # shellcheck disable=SC2086
        if [ $((i % 2)) -eq 1 ]; then
            time_run "$WORK/lib.times" "$TOOL" $lib_args "$CLIP" "$WORK/lib.mpg"
            time_run "$WORK/ff.times" ffmpeg -hide_banner -loglevel error -y -i "$CLIP" $ff_args "$WORK/ff.mpg"
        else
            time_run "$WORK/ff.times" ffmpeg -hide_banner -loglevel error -y -i "$CLIP" $ff_args "$WORK/ff.mpg"
            time_run "$WORK/lib.times" "$TOOL" $lib_args "$CLIP" "$WORK/lib.mpg"
        fi
        i=$((i + 1))
    done
    lib=$(median "$WORK/lib.times" 1)
    ff=$(median "$WORK/ff.times" 1)
    lib_cpu=$(median "$WORK/lib.times" 2)
    ff_cpu=$(median "$WORK/ff.times" 2)
    ratio=$(awk -v a="$lib" -v b="$ff" 'BEGIN { printf "%.3f", a / b }')
    cpu_ratio=$(awk -v a="$lib_cpu" -v b="$ff_cpu" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "n/a" }')
    if awk -v r="$ratio" -v l="$LIMIT" 'BEGIN { exit !(r <= l) }'; then verdict=OK; else verdict="TOO SLOW"; status=1; fi
    echo "$name: videolib ${lib} s, ffmpeg ${ff} s (medians of $RUNS): time ratio $ratio (limit $LIMIT) $verdict;" \
        "CPU ${lib_cpu} s vs ${ff_cpu} s, ratio $cpu_ratio"
}

# MPEG-2 program stream at the source size (decoded pictures go to the encoder as they are).
bench mpeg2 \
    "--type mpeg2 --vbitrate 5000 --abitrate 224 --fps 25 --channels 2" \
    "-c:v mpeg2video -b:v 5000k -g 15 -bf 2 -r 25 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f vob"

# PAL DVD: 16:9 scaled and letterboxed into 720x576 shown as 4:3, AC-3 audio.
bench dvd \
    "--type dvd --pal --vbitrate 5000" \
    "-vf scale=720:432,pad=720:576:0:72,setsar=16/15 -c:v mpeg2video -b:v 5000k -maxrate 9000k -bufsize 1835008 -g 15 -bf 2 -r 25 -c:a ac3 -b:a 224k -ar 48000 -ac 2 -f dvd -muxrate 10080000 -packetsize 2048"

exit $status
