#!/usr/bin/env bash
# Runs the measuring steps of the end-to-end test (the rest of the arguments) and
# judges the ratios it writes to <ratios file>, one per line:
#   name = figure (how it was measured; goal < limit)
# The test itself never fails on a figure (no timed tests); the verdicts live here.
# Exits non-zero when the test failed or a goal was missed.
set -u
ratios=${1:?usage: judge-e2e.sh <ratios file> <command...>}
shift
rm -f "$ratios"
"$@"
status=$?

echo
echo "Goals (figure, goal, verdict):"
missed=0
judged=0
if [ -f "$ratios" ]; then
    while IFS= read -r line; do
        name=${line%% = *}
        figure=$(sed -n 's/^[^=]* = \([0-9.eE+-]*\) .*/\1/p' <<<"$line")
        limit=$(sed -n 's/.*goal \(<=\?\) *\([0-9.]*\).*/\1 \2/p' <<<"$line")
        if [ -z "$limit" ]; then
            printf '  %-66s %10s  (no goal)\n' "$name" "$figure"
            continue
        fi
        judged=$((judged + 1))
        read -r op value <<<"$limit"
        if awk -v f="$figure" -v l="$value" -v op="$op" \
            'BEGIN { exit !(f > 0 && (op == "<" ? f < l : f <= l)) }'; then
            verdict=met
        else
            verdict=MISSED
            missed=$((missed + 1))
        fi
        printf '  %-66s %10s  [%s %s]  %s\n' "$name" "$figure" "$op" "$value" "$verdict"
    done <"$ratios"
fi
if [ "$judged" -eq 0 ]; then
    printf '  %-66s %10s  %s\n' "end-to-end ratios" "not measured" "MISSED"
    judged=1
    missed=1
fi
if [ "$missed" -gt 0 ]; then
    echo "$missed of $judged goals missed"
else
    echo "all $judged goals met"
fi
[ "$status" -eq 0 ] && [ "$missed" -eq 0 ]
