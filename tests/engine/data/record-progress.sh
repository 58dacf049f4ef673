#!/usr/bin/env bash
# Records the progress of a real trovik-cli run for the time-left replay test: runs the command
# with its output on a pipe (one status line per change), stamps every line with the seconds
# since the start, and keeps the lines the replay needs:
#   begin T        the job's steps were planned (the merge starts; the conversion run starts)
#   T BAR          the bar (the status line's "Completed:" percentage) at T
#   end T          the job ended ("created successfully")
# The plan line ("plan extract BYTES SECONDS" or "plan dvd SHARE BYTES BURN SECONDS...") is
# taken from the run's log ("Time left plan: ...").
# Usage: tests/engine/data/record-progress.sh OUT.txt trovik-cli extract ...
set -euo pipefail
out=$1
shift
start=$(date +%s%N)
"$@" 2>&1 | while IFS= read -r line; do
    printf '%s\t%s\n' "$(( ($(date +%s%N) - start) / 1000000 ))" "$line"
done | awk -F '\t' '
    function secs(ms) { return sprintf("%.3f", ms / 1000) }
    $2 ~ /^(Merge DVD video files into one file\.\.\.|Completed: 0\.00%)$/ && !begun { print "begin", secs($1); begun = 1; next }
    $2 ~ /Completed: [0-9.]+%/ {
        match($2, /Completed: [0-9.]+%/); bar = substr($2, RSTART + 11, RLENGTH - 12) + 0
        # A status that runs ahead of the bar and back (the conversion'"'"'s own 100 % before the
        # DVD job takes the bar on from 75) is not the bar.
        if (pending != "" && bar < last) { pending = ""; last = prev }
        if (bar - last >= 0.5) { if (pending != "") print pending; pending = secs($1) " " bar; prev = last; last = bar }
        next
    }
    $2 ~ /created successfully/ { if (pending != "") print pending; pending = ""; print "end", secs($1) }
' > "$out"
log=${XDG_DATA_HOME:-$HOME/.local/share}/TrovikDVDCreatorPro/TrovikDVDCreatorPro_log.txt
iconv -f UTF-16LE -t UTF-8 "$log" | tr -d '\r' | sed -n 's/.*Time left plan: \(.*\)$/plan \1/p' | tail -n 1 |
    cat - "$out" > "$out.tmp" && mv "$out.tmp" "$out"
