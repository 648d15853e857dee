#!/usr/bin/env bash
# Runs every fuzz target in the given folder for a while, starting from the seeds in
# fuzz/corpus/<target>/ (the tests' own examples; see seeds-from-tests.py). New inputs
# go to <folder>/corpus/<target>/, so the seeds in the source tree stay as committed
# and a later run starts from everything found so far. Fails when a target fails.
set -u
dir=${1:?usage: run-all.sh <folder of the built fuzz targets> [seconds per target]}
seconds=${2:-60}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus

results=()
failed=0
for target in "$dir"/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    found="$dir/corpus/$name"
    mkdir -p "$found" "$dir/crashes"
    corpora=("$found")
    [ -d "$seeds/$name" ] && corpora+=("$seeds/$name")
    echo "=== $name (${seconds} s, seeds: $(ls "$seeds/$name" 2>/dev/null | wc -l))"
    log=$(mktemp)
    # A slow input is a hang: the parsers are linear.
    "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$dir/crashes/$name-" "${corpora[@]}" 2>&1 | tee "$log" | grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|ERROR|SUMMARY'
    status=${PIPESTATUS[0]}
    coverage=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    rm -f "$log"
    if [ "$status" -eq 0 ]; then
        results+=("$(printf '  %-28s ok, %s edges' "$name" "${coverage:-?}")")
    else
        failed=1
        results+=("$(printf '  %-28s FAILED (exit %s), see %s' "$name" "$status" "$dir/crashes/")")
    fi
done

echo
echo "Fuzz targets:"
printf '%s\n' "${results[@]}"
[ "$failed" -eq 0 ]
