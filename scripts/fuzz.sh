#!/usr/bin/env bash
# Runs the fuzzers of build-sanitize/fuzz (the "sanitize" preset) side by side, each on its
# seed corpus in fuzz/corpus/<name> (with the tokens of fuzz/<name>.dict where there is
# one) for SECONDS (default 30), and fails when any of them
# finds a fault. New inputs go to a scratch corpus, not into the repository; a failing
# input is kept as build-sanitize/fuzz/findings/<name>/crash-*.
#   scripts/fuzz.sh [SECONDS] [NAME...]     e.g. scripts/fuzz.sh 3600 workbook
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
bin=$repo/build-sanitize/fuzz
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(workbook phrase_file send_mode_settings recognition_reply network strip)
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$repo/tests/support/lsan-qt.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

pids=()
for name in "${names[@]}"; do
    findings=$bin/findings/$name
    mkdir -p "$scratch/$name" "$findings"
    dict=()
    [ -f "$repo/fuzz/$name.dict" ] && dict=(-dict="$repo/fuzz/$name.dict")
    # The network may hold up to a gigabyte of values in a run, by design; 4 GB leaves room.
    "$bin/${name}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
        "$scratch/$name" "$repo/fuzz/corpus/$name" >"$scratch/$name.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!names[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/${names[$i]}.log" | grep -o '[0-9]*$') runs, no finding"
    else
        status=1
        echo "fuzz ${names[$i]}: FINDING (input kept in $bin/findings/${names[$i]}/)"
        tail -n 60 "$scratch/${names[$i]}.log"
    fi
done
exit $status
