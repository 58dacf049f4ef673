#!/usr/bin/env bash
# One short run of every bench in bench/ (tiny inputs, one run each): each must reach its
# result line. Timings are not judged (every limit is lifted); this only keeps the benches
# from breaking unseen. Prints one line per bench and, for a bench that failed, its output.
# Usage: tests/bench/bench_smoke.sh   (BUILD_DIR: the build holding bin/, default build)
set -uo pipefail
cd "$(dirname "$0")/../.."
export BUILD_DIR=${BUILD_DIR:-build}
export LIMIT=1000 JOBS=1
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

# name | command | the result line it must print (an extended regular expression)
benches=(
  "cli_overhead|CLIP_SECONDS=2 HELP_RUNS=2 bench/cli_overhead.sh 1|^ratio, median of the pairs: [0-9.]+"
  "burn_image_vs_genisoimage|CLIP_SECONDS=3 SIZE_MB=8 bench/burn_image_vs_genisoimage.sh 1|^ratio: [0-9.]+"
  "dvd_authoring_vs_dvdauthor|RUNS=1 SECONDS_PER_FILE=2 bench/dvd_authoring_vs_dvdauthor.sh|^ratio, median of the 1 pairs: [0-9.]+"
  "dvd_to_hd|bench/dvd_to_hd.sh 1 16|^DVDtoHD's speed / cp's: [0-9.]+"
  "dvd_read|SIZE_MB=16 bench/dvd_read.sh 1|^ratio folder/cat: [0-9.]+"
  "extract_merge|bench/extract_merge.sh 1 16|^merge speed / cat's speed: [0-9.]+"
  "videolib_vs_ffmpeg|RUNS=1 CLIP_SECONDS=1 bench/videolib_vs_ffmpeg.sh|^dvd: videolib .* time ratio [0-9.]+"
  "preview_vs_ffplay|CLIP_SECONDS=2 bench/preview_vs_ffplay.sh 1|^ratio: [0-9.]+"
)
failed=0
for entry in "${benches[@]}"; do
  IFS='|' read -r name command pattern <<<"$entry"
  log=$LOGS/$name.log
  start=$(date +%s)
  env $command >"$log" 2>&1
  status=$?
  took=$(( $(date +%s) - start ))
  leftover=$(sed -n 's/^bench folder: //p' "$log") # the authoring bench keeps its folder for a look
  [ -n "$leftover" ] && rm -rf "$leftover"
  if [ "$status" -ne 0 ] || ! grep -Eq "$pattern" "$log"; then
    echo "FAILED $name (exit status $status, ${took} s): no line matching /$pattern/"
    sed 's/^/    /' "$log"
    failed=1
  else
    echo "ok     $name (${took} s): $(grep -E "$pattern" "$log" | head -1)"
  fi
done
exit $failed
