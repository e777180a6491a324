#!/usr/bin/env bash
# Cold start of the app: from exec to the first painted frame of the window (offscreen), and
# the memory held then. Each run starts the app in a fresh copy of a home. With cache sizes,
# each home is a signed-in user's with that many cached secrets (the timeline is the first
# screen); the size "new" is a new user's home (the splash pages). Several sizes are run
# interleaved (run 1 of every size, then run 2 …), so the machine's drift touches them alike.
# Usage: bench/coldstart.sh BUILD_DIR [RUNS] [SIZE …]     e.g. … 15 1 10000 100000 1000000
set -euo pipefail
build="$(cd "$1" && pwd)"
app="${XJ_APP:-$build/xingjian}"  # XJ_APP: another build of the app (a before figure)
runs=${2:-20}
shift $(( $# >= 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(new)
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in "${sizes[@]}"; do
    mkdir -p "$work/seeded-$size"
    if [ "$size" != new ]; then
        "$build/bench/xj_seed_home" "$work/seeded-$size" "$size" >/dev/null
    fi
done
for i in $(seq 1 "$runs"); do
    for size in "${sizes[@]}"; do
        rm -rf "$work/home"
        cp -r "$work/seeded-$size" "$work/home"
        sync
        start=$(date +%s%6N)
        line=$("$app" --home "$work/home" --tcp-port 9 --startup-probe 2>/dev/null | grep '^first-paint')
        painted=$(sed -E 's/.*epoch-us=([0-9]+).*/\1/' <<<"$line")
        rss=$(sed -E 's/.*rss-kb=([0-9]+).*/\1/' <<<"$line")
        hwm=$(sed -E 's/.*hwm-kb=([0-9]+).*/\1/' <<<"$line")
        echo "$size $(( painted - start )) $rss $hwm" >>"$work/results"
    done
done
for size in "${sizes[@]}"; do
    awk -v size="$size" '$1 == size' "$work/results" | sort -k2 -n | awk -v size="$size" '
        {ms[NR]=$2/1000; rss[NR]=$3; hwm[NR]=$4}
        END { m=int((NR+1)/2);
              printf "%-8s first paint: median %.1f ms, worst %.1f ms over %d runs; ", size, ms[m], ms[NR], NR;
              printf "RSS %.1f MB, peak %.1f MB (median run)\n", rss[m]/1024, hwm[m]/1024 }'
done
