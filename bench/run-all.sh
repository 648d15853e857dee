#!/usr/bin/env bash
# Runs every benchmark executable in the given folder, then fails when any of them
# missed a goal: it exited non-zero (its own verdict), crashed, or printed a goal
# line ending in MISSED (a main() that forgot to return its verdict still counts).
# Everything runs even after a miss, so one run shows every figure.
set -u
dir=${1:?usage: run-all.sh <folder of the built benchmarks>}
export QT_QPA_PLATFORM=offscreen

results=()
failed=0
for bench in "$dir"/bench_*; do
    # Only programs: the build also leaves folders (bench_*_autogen) and other files here.
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    name=$(basename "$bench")
    echo "=== $name"
    log=$(mktemp)
    "$bench" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    missed=$(grep -c 'MISSED$' "$log")
    rm -f "$log"
    if [ "$status" -gt 128 ]; then
        verdict="crashed (signal $((status - 128)))"
    elif [ "$missed" -gt 0 ]; then
        verdict="missed $missed goal(s)"
    elif [ "$status" -ne 0 ]; then
        verdict="failed (exit $status)"
    else
        verdict="met"
    fi
    [ "$verdict" = met ] || failed=1
    results+=("$(printf '  %-28s %s' "$name" "$verdict")")
done

if [ "${#results[@]}" -eq 0 ]; then
    echo "make bench: no benchmark found in $dir"
    exit 1
fi
echo
echo "Benchmarks:"
printf '%s\n' "${results[@]}"
if [ "$failed" -ne 0 ]; then
    echo "make bench: goals missed"
    exit 1
fi
echo "make bench: every goal met"
