#!/usr/bin/env bash
# Stops AVI and DVD runs of trovik-cli at random moments, with Ctrl-C (SIGINT) and SIGTERM
# alike, and checks after each run that it left
#   - no process (nothing of its session is still running),
#   - no partial output (no temporary-named file; every file under a final name reads back as
#     media and is as long as the source),
#   - nothing in its temporary folder.
# Prints one line per run and a summary; exits 1 when any run left something.
# Usage: tests/stop_stress.sh [runs] [clip seconds]     (defaults: 30 40)
#   BUILD_DIR=build (where bin/trovik-cli is), KEEP=1 keeps the scratch folder.
set -uo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-30}
SECONDS_OF_CLIP=${2:-40}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/trovik-cli" ] || scripts/build.sh --target trovik-cli >/dev/null || exit 2
for tool in ffmpeg ffprobe setsid ps; do
  command -v "$tool" >/dev/null || { echo "stop_stress: $tool is needed" >&2; exit 2; }
done

WORK=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
CLIP=$WORK/clip.mp4
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=$SECONDS_OF_CLIP" \
  -f lavfi -i "sine=frequency=440:duration=$SECONDS_OF_CLIP" -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest \
  "$CLIP" || exit 2
SOURCE_SECONDS=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$CLIP")

# Everything still running in session `sid` (the run was started as its leader). A zombie
# waiting for the system to reap it is not running.
left_processes() {
  ps -e -o pid=,sid=,stat=,comm= | awk -v sid="$1" '$2 == sid && $3 !~ /^Z/ { print $1 "(" $4 ")" }'
}

failures=0
for ((i = 1; i <= RUNS; i++)); do
  format=$([ $((RANDOM % 2)) = 0 ] && echo avi || echo dvd)
  signal=$([ $((RANDOM % 2)) = 0 ] && echo INT || echo TERM)
  delay=$(printf '0.%02d' $((RANDOM % 100)))
  delay=$(echo "$delay * 6 + 0.1" | bc -l) # 0.1 to 6.1 s: before, during and after the encoder
  run=$WORK/run$i
  device=() # a DVD goes to a disc image, never to a recorder this machine may have
  [ "$format" = dvd ] && device=(--device image)
  mkdir -p "$run/home" "$run/tmp" "$run/out" "$run/runtime"
  chmod 700 "$run/runtime" # the session's runtime folder, as a login provides it

  HOME=$run/home TMPDIR=$run/tmp XDG_CONFIG_HOME=$run/home/.config XDG_DATA_HOME=$run/home/.local/share XDG_RUNTIME_DIR=$run/runtime \
    XDG_CACHE_HOME=$run/home/.cache setsid "$BIN/trovik-cli" convert --format "$format" "${device[@]}" --yes \
    --output-folder "$run/out" "$CLIP" </dev/null >"$run/stdout" 2>"$run/stderr" &
  pid=$!
  sleep "$delay"
  kill -s "$signal" "$pid" 2>/dev/null
  status=
  for ((t = 0; t < 300; t++)); do # up to 30 s to wind down
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    status=hung
    kill -s KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  code=$?
  [ -n "$status" ] || status=$code
  for ((t = 0; t < 30; t++)); do # children that were ended with it
    procs=$(left_processes "$pid")
    [ -n "$procs" ] || break
    sleep 0.1
  done

  problems=()
  [ -z "$procs" ] || problems+=("processes left: $procs")
  temp=$(cd "$run/tmp" && find . -mindepth 1 | head -5 | tr '\n' ' ')
  [ -z "$temp" ] || problems+=("temporary folder not empty: $temp")
  while IFS= read -r -d '' file; do
    name=${file##*/}
    case $name in
      .trovik-part-*) problems+=("partial output: $name"); continue ;;
    esac
    if [[ $name == *.iso ]]; then # a DVD image: the length of its one title
      duration=$(lsdvd "$file" 2>/dev/null | sed -n 's/^Title: 01, Length: \([0-9]*\):\([0-9]*\):\([0-9.]*\).*/\1*3600+\2*60+\3/p' | bc -l)
    else
      duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file" 2>/dev/null)
    fi
    if [ -z "$duration" ] || [ "$(echo "$duration < $SOURCE_SECONDS * 0.95" | bc -l)" = 1 ]; then
      problems+=("incomplete output: $name (${duration:-unreadable} of $SOURCE_SECONDS s)")
    fi
  done < <(find "$run/out" -mindepth 1 -print0)
  case $status in
    0 | 130 | 143) ;;
    *) problems+=("exit status $status") ;;
  esac

  # A stop that left files behind: the next start must remove them.
  if [ -n "$temp" ] || find "$run/out" -name '.trovik-part-*' | grep -q .; then
    HOME=$run/home TMPDIR=$run/tmp XDG_CONFIG_HOME=$run/home/.config XDG_DATA_HOME=$run/home/.local/share XDG_RUNTIME_DIR=$run/runtime \
      XDG_CACHE_HOME=$run/home/.cache "$BIN/trovik-cli" convert --output-folder "$run/out" "$run/none.mp4" \
      </dev/null >/dev/null 2>&1
    again=$( (cd "$run/tmp" && find . -mindepth 1); find "$run/out" -name '.trovik-part-*')
    if [ -z "$again" ]; then
      problems+=("(the next start removed it)")
    else
      problems+=("the next start left: $(echo "$again" | head -3 | tr '\n' ' ')")
    fi
  fi

  if [ ${#problems[@]} -eq 0 ]; then
    printf 'run %2d: %-3s SIG%-4s after %4.2fs, exit %s: clean\n' "$i" "$format" "$signal" "$delay" "$status"
  else
    failures=$((failures + 1))
    printf 'run %2d: %-3s SIG%-4s after %4.2fs, exit %s: FAILED\n' "$i" "$format" "$signal" "$delay" "$status"
    for p in "${problems[@]}"; do printf '        %s\n' "$p"; done
  fi
  # Whatever this run left must not be counted against the next one.
  [ -z "$procs" ] || kill -s KILL $(echo "$procs" | sed 's/(.*//') 2>/dev/null
done

echo "stop_stress: $((RUNS - failures)) of $RUNS runs clean"
[ "$failures" -eq 0 ]
