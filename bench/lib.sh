# Shared by the bench scripts (sourced, not run).

# A bench that stops before its result line says where and why, instead of ending silently
# under set -e: the failing command, its line and its exit status, on stderr.
set -E
trap 'bench_status=$?; echo "${0##*/}: stopped at line $LINENO: $BASH_COMMAND (exit status $bench_status)" >&2' ERR

# make_dvd_folder DIR BYTES: DIR/BENCH, a DVD-Video folder with one title of about BYTES
# (a 4 s clip at 8 Mbit/s repeated by stream copy: no long encode).
make_dvd_folder() {
  local dir=$1 bytes=$2
  (
    cd "$dir"
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x576:rate=25:duration=4 \
      -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -target pal-dvd -b:v 8000k -shortest base.mpg
    ffmpeg -hide_banner -loglevel error -y -stream_loop $((bytes / $(stat -c %s base.mpg))) -i base.mpg \
      -c copy -f dvd main.mpg
    rm base.mpg
    echo '<dvdauthor dest="BENCH"><vmgm/><titleset><titles><video format="pal"/><pgc><vob file="main.mpg"/></pgc></titles></titleset></dvdauthor>' > d.xml
    VIDEO_FORMAT=PAL dvdauthor -x d.xml >/dev/null 2>&1
    rm main.mpg d.xml
  )
}

# The median of the arguments (the lower middle one for an even count).
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }
