#!/usr/bin/env bash
# The example systemd units (examples/talvor.service, examples/talvor.timer) pass
# systemd-analyze verify with no complaint (it also warns of bad values it ignores), and
# the service's command line, pointed at the sample and a scratch directory, writes the
# bulletins. Skipped (status 77) where systemd-analyze is not installed.
#   systemd_units_test.sh <source directory> <talvor binary>
set -euo pipefail
source_dir=$1
talvor=$(realpath "$2")
if ! command -v systemd-analyze >/dev/null; then
  echo "systemd-analyze is not installed (Debian package systemd): the units are not verified"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/units" "$work/text"
# verify wants the command to exist: the build's binary stands in for /usr/bin/talvor.
sed "s|^ExecStart=/usr/bin/talvor |ExecStart=$talvor |" "$source_dir/examples/talvor.service" >"$work/units/talvor.service"
cp "$source_dir/examples/talvor.timer" "$work/units/"
grep -q "^ExecStart=$talvor " "$work/units/talvor.service" || { echo "the service does not run /usr/bin/talvor" >&2; exit 1; }
complaints=$(systemd-analyze verify --man=no "$work/units/talvor.timer" "$work/units/talvor.service" 2>&1) ||
  { echo "systemd-analyze verify failed: $complaints" >&2; exit 1; }
[ -z "$complaints" ] || { echo "systemd-analyze verify complains: $complaints" >&2; exit 1; }

# The command line as the service runs it, the board's directories replaced.
command=$(sed -n 's/^ExecStart=//p' "$work/units/talvor.service")
command=${command//\/bbs\/logs/$source_dir/examples}
command=${command//\/bbs\/text/$work/text}
read -r -a words <<<"$command"
"${words[@]}" </dev/null >"$work/out" 2>&1 || { echo "the service's command failed: $(cat "$work/out")" >&2; exit 1; }
[ ! -s "$work/out" ] || { echo "the service's command printed: $(cat "$work/out")" >&2; exit 1; }
grep -q "from 10-04-93 at 14:49:37" "$work/text/STATS.BBS"
echo "units verified by $(systemd-analyze --version | head -1), the service's command writes the bulletins"
