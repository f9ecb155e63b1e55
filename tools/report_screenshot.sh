#!/bin/sh
# Regenerates doc/report.png, the README's picture of the board's report: the report of
# the bundled sample log, its top as headless Chromium draws it.
#
#   tools/report_screenshot.sh [built talvor] [PNG to write]
#
# Without arguments: build/talvor, and doc/report.png. Needs Debian's chromium.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
talvor=${1:-$root/build/talvor}
out=${2:-$root/doc/report.png}
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "report_screenshot.sh: chromium is not installed" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$talvor" --report "$scratch/report.html" "$root/examples" "$scratch/B" </dev/null >/dev/null
# A profile of its own, no sandbox (CI runs as root), no GPU; the size of a laptop's
# window, the top of the page: the bulletin, the month at a glance and the days.
HOME=$scratch "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --user-data-dir="$scratch/profile" --force-device-scale-factor=1 --window-size=960,1600 \
    --screenshot="$out" "file://$scratch/report.html" >"$scratch/browser.log" 2>&1 ||
    { cat "$scratch/browser.log" >&2; exit 1; }
[ -s "$out" ] || { echo "report_screenshot.sh: no screenshot written" >&2; exit 1; }
