#!/usr/bin/env bash
# The install and the .deb hold the binary and the manual page, and the installed
# binary runs.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/talvor"
test -f "$work/prefix/share/man/man1/talvor.1"
"$work/prefix/bin/talvor" --version | grep -qx 'talvor [0-9.]*'

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/*.deb)
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/bin/talvor$' <<<"$contents"
grep -q '\./usr/share/man/man1/talvor\.1' <<<"$contents"
dpkg-deb -f "$deb" Package | grep -qx talvor
echo "package ok: $(basename "$deb")"
