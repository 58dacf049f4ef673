#!/usr/bin/env bash
# Screenshots of the program's window, driven the way a user drives it, on a virtual X
# display: the start with a clip named on the command line, files added through Add File
# and the line that says how they fit a DVD and a VCD, the preview playing, the empty Clone
# and Extract lists with their hint, a DVD folder dragged onto the Clone list and cloned to
# an image (the success dialog names it), a conversion running and its success dialog, the
# settings sheet and the folder dialog over the window, and the About box. The program runs with a private home, so
# the user's own settings and log are not touched; it is closed with its Close button at
# the end and must exit with status 0.
#
# Usage: scripts/screenshots.sh OUTPUT_FOLDER
#   BUILD_DIR picks the build folder (default: build); build the targets trovik-dvd-creator
#   and drag-source (a small window the drag starts from).
# Needs Xvfb, xdotool, ImageMagick (import, convert), ffmpeg and dvdauthor (scripts/install-deps.sh).
# Runs under the openbox window manager when it is installed (WM=none: without one), so
# dialogs and drop-down lists are placed as a desktop places them.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTPUT_FOLDER" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
app=$root/${BUILD_DIR:-build}/bin/trovik-dvd-creator
drag_source=$root/${BUILD_DIR:-build}/test-helpers/drag-source
for program in "$app" "$drag_source"; do
  if [ ! -x "$program" ]; then
    echo "no $program: build the targets trovik-dvd-creator and drag-source first" >&2
    exit 1
  fi
done
for tool in Xvfb xdotool import convert ffmpeg iconv dvdauthor; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
drag_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; fi
  if [ -n "$drag_pid" ] && kill -0 "$drag_pid" 2>/dev/null; then kill "$drag_pid"; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A private home for the program's settings, log, output folder and temporary files.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb

# Two clips to work with.
videos=$work/videos
mkdir -p "$videos"
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=20 -f lavfi -i sine=frequency=440:duration=20 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$videos/Beach walk.mp4"
ffmpeg -v error -y -f lavfi -i smptehdbars=size=320x240:rate=30:duration=8 -f lavfi -i sine=frequency=220:duration=8 \
  -c:v mpeg4 -c:a libmp3lame -shortest "$videos/Birthday party.avi"
# A small DVD-Video folder to clone (one 4 s title).
. "$root/bench/lib.sh"
make_dvd_folder "$videos" 1000000
mv "$videos/BENCH" "$videos/HOLIDAY"

# The virtual display: the first free number from 90.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
wm=${WM:-openbox}
if [ "$wm" != none ] && command -v "$wm" >/dev/null; then
  "$wm" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
fi

# Helpers. Coordinates are window pixels of the skin's layout (the centres of the controls).
window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
wait_window() { # $1: title pattern, $2: tenths of a second to wait (default 150)
  local id
  for _ in $(seq "${2:-150}"); do
    id=$(window_id "$1")
    if [ -n "$id" ]; then echo "$id"; return; fi
    sleep 0.1
  done
  echo "window '$1' did not appear" >&2
  exit 1
}
wait_gone() {
  for _ in $(seq 150); do [ -z "$(window_id "$1")" ] && return; sleep 0.1; done
  echo "window '$1' did not close" >&2
  exit 1
}
rest_mouse() { xdotool mousemove 1279 1023; }
click() {
  xdotool mousemove --window "$main" "$1" "$2" click 1
  rest_mouse
  sleep "${3:-0.6}"
}
# Saves the area of the main window as $1.png, with whatever is over it (a dialog, a drag).
shot_main() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$1.png"
  echo "$out/$1.png"
}
# Saves the area of the window named $1 as $2.png.
shot() { # $3: tenths of a second to wait for the window
  local id X Y WIDTH HEIGHT SCREEN WINDOW
  id=$(wait_window "$1" "${3:-150}")
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$2.png"
  echo "$out/$2.png"
}
# Presses a key in the window named $1.
key_in() {
  local id
  id=$(wait_window "$1")
  xdotool windowfocus --sync "$id"
  xdotool key --clearmodifiers "$2"
  wait_gone "$1"
}
title='^TrovikSoft Video Converter Pro$'

cd "$videos" # the Add File dialog opens here
"$app" "$videos/Beach walk.mp4" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window "$title")
sleep 2

# 1. The start: the command-line clip in the list and paused in the preview.
shot "$title" 01-convert-start
# 2. Add File: both clips through the file dialog.
click 88 315 1
shot '^Open$' 02-add-file-dialog
dialog=$(wait_window '^Open$')
xdotool windowfocus --sync "$dialog"
xdotool type --delay 15 '"Beach walk.mp4" "Birthday party.avi"'
xdotool key Return
wait_gone '^Open$'
sleep 1.5
shot "$title" 03-convert-files
# The line under the list: three files on one DVD (the format at start), then on VCD (the
# second file selected, as a VCD takes one file).
click 321 393 0.6
click 200 174 0.8
shot "$title" 03b-convert-files-vcd
click 264 393 0.6
# 3. Play the selected file, then pause it.
click 485 378 2.5
shot "$title" 04-preview-playing
# 4. The other tabs (the preview pauses) with their empty lists' hint, and Extract without a
# DVD source.
click 226 79 1
shot "$title" 05-clone
click 366 79 1
shot "$title" 06-extract
click 686 521 1
shot '^Message$' 07-extract-no-dvd
key_in '^Message$' Return
# A DVD folder dragged from another window over the Clone list (it lights up), dropped, and
# cloned to the image target: the success dialog names the image.
click 226 79 1
"$drag_source" "$videos/HOLIDAY" >"$work/drag.log" 2>&1 &
drag_pid=$!
source_window=$(wait_window '^drag source$')
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$source_window" | sed 's/^/SRC_/')"
eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
xdotool mousemove $((SRC_X + 80)) $((SRC_Y + 40)) mousedown 1
sleep 0.3
steps=12
for i in $(seq $steps); do
  xdotool mousemove $((SRC_X + 80 + (MAIN_X + 229 - SRC_X - 80) * i / steps)) \
    $((SRC_Y + 40 + (MAIN_Y + 184 - SRC_Y - 40) * i / steps))
  sleep 0.08
done
sleep 0.8
shot_main 05b-clone-drag-over
xdotool mouseup 1
sleep 1.5
rest_mouse
kill "$drag_pid" 2>/dev/null || true
wait "$drag_pid" 2>/dev/null || true
drag_pid=
shot "$title" 05c-clone-source-added
click 686 521 0.5
shot '^Successful conversion.$' 05d-clone-success 600
key_in '^Successful conversion.$' Escape
sleep 0.5
click 86 79 1
# 5. The settings sheet on the page of the current format, alone and over the window.
click 368 427 1.5
shot '^Output file format settings$' 08-settings
shot_main 08-settings-centred
# The drop-down lists open at their boxes, readable (the sheet opens on the DVD page, the
# current format): TV standard, video bit rate and the disc device, one after the other.
settings=$(wait_window '^Output file format settings$')
list_shot() { # $1: the picture's name; the settings sheet with room around it for the list
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$settings")"
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$((WIDTH + 200))x$((HEIGHT + 240))+$((X > 100 ? X - 100 : 0))+$((Y > 100 ? Y - 100 : 0))" +repage "$out/$1.png"
  echo "$out/$1.png"
}
open_list() { # $1 $2: the box's centre in the sheet, $3: the picture's name
  xdotool mousemove --window "$settings" "$1" "$2" click 1
  sleep 0.7
  xdotool mousemove --window "$settings" "$1" "$(($2 + 46))" # hover the second item below
  sleep 0.4
  list_shot "$3"
  xdotool key --clearmodifiers Escape
  sleep 0.4
}
open_list 255 145 08a-settings-tv-standard-open
open_list 255 181 08b-settings-video-bitrate-open
open_list 422 405 08c-settings-dvd-device-open
key_in '^Output file format settings$' Escape
# The folder dialog opens over the middle of the window too.
click 368 460 1.5
wait_window '^Choose an output folder.$' >/dev/null
sleep 0.5
shot_main 08d-folder-dialog-centred
key_in '^Choose an output folder.$' Escape
# 6. Remove the two added files (the clip named at start stays), choose AVI and convert it.
click 200 174 0.8
click 220 315 0.8
click 200 174 0.8
click 220 315 0.8
click 35 393 0.5
shot "$title" 09-convert-avi-ready
click 686 521 1.2
shot "$title" 10-converting
shot '^Successful conversion.$' 11-success 1800
key_in '^Successful conversion.$' Escape
sleep 0.5
shot "$title" 12-convert-done
# 7. The About box from the system menu (right click in the top band).
xdotool mousemove --window "$main" 520 40 click 3
sleep 0.8
xdotool key a
shot '^About' 13-about
key_in '^About' Escape

# 8. Close: the program must end with status 0 and log its exit.
click 737 21 0.5
status=0
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid" || status=$?
app_pid=
log=$XDG_DATA_HOME/TrovikDVDCreatorPro/TrovikDVDCreatorPro_log.txt
if [ "$status" -ne 0 ]; then
  echo "the program exited with status $status" >&2
  exit 1
fi
if ! iconv -f UTF-16 -t UTF-8 "$log" | tail -n 3 | grep -q "Exit application"; then
  echo "the log does not end with \"Exit application\"" >&2
  exit 1
fi
echo "closed with status 0; screenshots in $out"
