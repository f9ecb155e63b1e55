#!/usr/bin/env bash
# The zip a Windows user unpacks, from a cross-build of talvor.exe (README, "Windows"):
# talvor.exe without its debugging symbols, the manual as text and as a web page, the
# README and the copyright, text files with Windows' line ends, in a folder talvor/.
#   tools/windows_zip.sh [the build directory, build-windows by default]
# Needs mingw-w64's binutils, man and col (man-db, bsdextrautils), mandoc and zip.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
for tool in x86_64-w64-mingw32-strip man col mandoc zip; do
  command -v "$tool" >/dev/null || { echo "windows_zip.sh: $tool is not installed" >&2; exit 1; }
done
[ -f "$build/talvor.exe" ] || { echo "windows_zip.sh: no $build/talvor.exe: build it first (README, \"Windows\")" >&2; exit 1; }

dist=$build/dist
rm -rf "$dist" && mkdir -p "$dist/talvor"
x86_64-w64-mingw32-strip -o "$dist/talvor/talvor.exe" "$build/talvor.exe"
MANWIDTH=78 man -l doc/talvor.1 2>/dev/null | col -b | sed 's/$/\r/' >"$dist/talvor/talvor.txt"
mandoc -Thtml doc/talvor.1 >"$dist/talvor/talvor.html"
sed 's/$/\r/' README.md >"$dist/talvor/README.md"
sed 's/$/\r/' doc/copyright >"$dist/talvor/copyright.txt"
version=$(sed -n 's/^project(talvor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip_file=$(realpath "$build")/talvor-$version-windows-x86_64.zip
rm -f "$zip_file"
(cd "$dist" && zip -qrX "$zip_file" talvor)
echo "$zip_file: talvor.exe of $(stat -c %s "$dist/talvor/talvor.exe") bytes (the build's, with its symbols: $(stat -c %s "$build/talvor.exe"))"
