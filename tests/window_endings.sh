#!/usr/bin/env bash
# Ends the window program while it converts to DVD and while it authors the DVD, in every way
# it can end: its display goes away (the X server is killed), SIGTERM, SIGINT and SIGHUP.
# Each run must end within 2 seconds, by itself (no crash, no crash report), and leave no
# process of its session, no temporary or work folder, no half-written output and no run
# journal behind. Stand-ins make the steps last: an encoder that never finishes, and a
# dvdauthor that waits.
# Prints one line per run and a summary; exits 1 when any run failed.
# Usage: tests/window_endings.sh [repetitions]     (default 10 of each ending and step)
#   BUILD_DIR=build (where test-helpers/window-program-helper is), KEEP=1 keeps the scratch,
#   STEPS="encoding authoring" and ENDINGS="display TERM INT HUP" choose the cases.
set -uo pipefail
cd "$(dirname "$0")/.."
REPS=${1:-10}
BUILD=${BUILD_DIR:-build}
HELPER=$BUILD/test-helpers/window-program-helper
[ -x "$HELPER" ] || { echo "window_endings: build the target window-program-helper first" >&2; exit 2; }
for tool in ffmpeg Xvfb setsid ps; do
  command -v "$tool" >/dev/null || { echo "window_endings: $tool is needed" >&2; exit 2; }
done

WORK=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
CLIP=$WORK/clip.mp4
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=2" \
  -f lavfi -i "sine=duration=2" -c:v mpeg4 -c:a aac -shortest "$CLIP" || exit 2

# The stand-ins.
mkdir -p "$WORK/slow-encoder" "$WORK/slow-authoring"
cat >"$WORK/slow-encoder/ffmpeg" <<'EOF'
#!/bin/sh
# Says it is 1 s into the file, again and again, and never finishes.
while true; do printf 'frame=25 fps=25 time=00:00:01.00 bitrate=1000.0kbits/s\r' >&2; sleep 0.2; done
EOF
cat >"$WORK/slow-authoring/dvdauthor" <<'EOF'
#!/bin/sh
exec sleep 600
EOF
chmod +x "$WORK/slow-encoder/ffmpeg" "$WORK/slow-authoring/dvdauthor"

left_processes() { # everything still running in session $1, zombies aside
  ps -e -o pid=,sid=,stat=,comm= | awk -v sid="$1" '$2 == sid && $3 !~ /^Z/ { print $1 "(" $4 ")" }'
}

failures=0
runs=0
display_number=$((200 + $$ % 500))
for step in ${STEPS:-encoding authoring}; do
  for ending in ${ENDINGS:-display TERM INT HUP}; do
    for ((i = 1; i <= REPS; i++)); do
      runs=$((runs + 1))
      run=$WORK/$step-$ending-$i
      mkdir -p "$run/home" "$run/tmp" "$run/runtime"
      chmod 700 "$run/runtime"
      env=(HOME="$run/home" TMPDIR="$run/tmp" XDG_CONFIG_HOME="$run/home/.config"
           XDG_DATA_HOME="$run/home/.local/share" XDG_CACHE_HOME="$run/home/.cache"
           XDG_RUNTIME_DIR="$run/runtime" SDL_AUDIODRIVER=dummy)
      if [ "$step" = encoding ]; then
        env+=(TROVIK_FFMPEG="$WORK/slow-encoder/ffmpeg")
      else
        env+=(PATH="$WORK/slow-authoring:$PATH")
      fi
      xvfb=
      if [ "$ending" = display ]; then
        display_number=$((display_number + 1))
        Xvfb ":$display_number" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
        xvfb=$!
        for ((t = 0; t < 100; t++)); do
          [ -S "/tmp/.X11-unix/X$display_number" ] && break
          sleep 0.05
        done
        env+=(DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb)
      else
        env+=(QT_QPA_PLATFORM=offscreen)
      fi
      env "${env[@]}" setsid "$HELPER" "$CLIP" </dev/null >"$run/stdout" 2>"$run/stderr" &
      pid=$!
      want='status: Converting'
      [ "$step" = authoring ] && want='status: Authoring'
      reached=
      for ((t = 0; t < 600; t++)); do # up to 60 s to get there
        if grep -q "$want" "$run/stdout" 2>/dev/null; then reached=1; break; fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      sleep 0.3
      start=$(date +%s%N)
      if [ "$ending" = display ]; then
        { kill -KILL "$xvfb"; wait "$xvfb"; } 2>/dev/null
      else
        kill -s "$ending" "$pid" 2>/dev/null
      fi
      status=
      for ((t = 0; t < 200; t++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
      done
      took=$((($(date +%s%N) - start) / 1000000))
      if kill -0 "$pid" 2>/dev/null; then
        status=hung
        for ((t = 0; t < 300; t++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
      fi
      wait "$pid" 2>/dev/null
      code=$?
      [ -n "$xvfb" ] && { kill -KILL "$xvfb"; wait "$xvfb"; } 2>/dev/null
      for ((t = 0; t < 30; t++)); do
        procs=$(left_processes "$pid")
        [ -n "$procs" ] || break
        sleep 0.1
      done

      problems=()
      [ -n "$reached" ] || problems+=("never reached $step")
      [ -z "$status" ] || problems+=("still running after 2 s")
      [ "$took" -le 2000 ] || problems+=("took $took ms")
      case $ending in
        display) expected=1 ;;
        TERM) expected=143 ;;
        INT) expected=130 ;;
        HUP) expected=129 ;;
      esac
      [ "$code" = "$expected" ] || problems+=("exit status $code, not $expected")
      [ -z "$procs" ] || problems+=("processes left: $procs")
      reports=$(find "$run/home" -name ERRORLOG.TXT 2>/dev/null | head -3)
      [ -z "$reports" ] || problems+=("crash report: $reports")
      temp=$(cd "$run/tmp" && find . -mindepth 1 | head -5 | tr '\n' ' ')
      [ -z "$temp" ] || problems+=("temporary folder not empty: $temp")
      leftovers=$(find "$run/home" \( -name '.trovik-part-*' -o -name 'TrovikDVDCreatorPro-*' -o -name '*.journal' \) 2>/dev/null | head -5 | tr '\n' ' ')
      [ -z "$leftovers" ] || problems+=("left behind: $leftovers")
      if [ "${#problems[@]}" -eq 0 ]; then
        printf '%-9s %-7s %2d: ok (%d ms)\n' "$step" "$ending" "$i" "$took"
        [ -n "${KEEP:-}" ] && echo "    kept in $run"
      else
        failures=$((failures + 1))
        printf '%-9s %-7s %2d: FAILED: %s\n' "$step" "$ending" "$i" "$(IFS=';'; echo "${problems[*]}")"
        [ -n "${KEEP:-}" ] && echo "    kept in $run"
      fi
    done
  done
done
echo "window_endings: $runs runs, $failures failed"
[ "$failures" -eq 0 ]
