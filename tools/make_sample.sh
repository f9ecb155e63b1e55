#!/bin/sh
# Regenerates examples/CALLERS.LOG, the bundled sample caller log, byte for byte:
# four nodes, about 400 calls from 10-04-93 to 11-03-93.
#
#   tools/make_sample.sh [built make_callers_log]
#
# Without an argument the generator is compiled from tools/make_callers_log.cpp into a
# temporary folder (with $CXX, or c++).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
generator=${1:-}
if [ -z "$generator" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    "${CXX:-c++}" -std=c++20 -O2 -o "$scratch/make_callers_log" "$root/tools/make_callers_log.cpp"
    generator=$scratch/make_callers_log
fi

"$generator" --seed 1 --size 170000 --nodes 4 --start 10-04-93 --days 30 -o "$root/examples/CALLERS.LOG"
