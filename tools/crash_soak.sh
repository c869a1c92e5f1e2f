#!/usr/bin/env bash
# Runs the programs that open and leave screens while their loads run, over
# and over under a CPU hog, for a while: the screen churn (every shard), the
# drawer and mandi screen tests, and the gallery's point-of-sale pictures.
# A crash prints its backtrace; the log of every run that did not pass is kept.
#
#   tools/crash_soak.sh [BUILD_DIR] [SECONDS] [HOGS] [CHURN_ROUNDS]
#
# BUILD_DIR defaults to build, SECONDS to 600, HOGS (busy processes beside
# the runs) to the number of cores, CHURN_ROUNDS (rounds of each way per
# screen and run) to 2. Exits non-zero when any run failed.
set -uo pipefail
build=${1:-build}
seconds=${2:-600}
hogs=${3:-$(nproc)}
rounds=${4:-2}
logs=$(mktemp -d "${TMPDIR:-/tmp}/crash-soak.XXXXXX")
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'

hog_pids=()
stop_hogs() {
    for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null; done
}
trap stop_hogs EXIT
for _ in $(seq "$hogs"); do
    yes > /dev/null &
    hog_pids+=($!)
done

runs=0
failed=0
# name, then the command
run_one() {
    local name=$1
    shift
    local log="$logs/$name.$runs.log"
    if "$@" > "$log" 2>&1; then
        rm -f "$log"
    else
        echo "FAILED ($?): $name, log $log"
        return 1
    fi
}

end=$((SECONDS + seconds))
while ((SECONDS < end)); do
    pids=()
    for shard in 0 1 2 3 4 5; do
        KESTRO_CHURN_SHARD=$shard/6 KESTRO_CHURN_ROUNDS=$rounds run_one "churn$shard" "$build/tests/tst_screen_churn" &
        pids+=($!)
    done
    run_one drawer_enter "$build/tests/tst_drawer_enter" &
    pids+=($!)
    run_one mandi_screens "$build/tests/tst_mandi_screens" &
    pids+=($!)
    if [[ -x "$build/kestro_gallery" ]]; then
        run_one gallery_pos "$build/kestro_gallery" "$logs/pictures" pos_ &
        pids+=($!)
    fi
    for pid in "${pids[@]}"; do
        runs=$((runs + 1))
        wait "$pid" || failed=$((failed + 1))
    done
    echo "$(date +%T) runs: $runs, failed: $failed, load: $(cut -d' ' -f1-3 /proc/loadavg)"
done
rm -rf "$logs/pictures"
echo "$runs runs, $failed failed; logs of the failed in $logs"
((failed == 0))
