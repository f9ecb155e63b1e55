#!/usr/bin/env bash
# The install and the .deb hold the binary, the gzipped manual page, the package's
# documents and the bash completion, and the installed binary runs; the .deb is laid out as Debian packages are:
# a stripped binary, dependencies from the libraries it links, a changelog entry of its
# version.
#   package_test.sh <build directory> [the emulator that runs a cross-built binary, and its arguments]
set -euo pipefail
build=$1
emulator=("${@:2}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/talvor"
gzip -t "$work/prefix/share/man/man1/talvor.1.gz"
test -f "$work/prefix/share/doc/talvor/copyright"
cmp "$work/prefix/share/bash-completion/completions/talvor" "$(dirname "$0")/../../completion/talvor.bash"
"${emulator[@]}" "$work/prefix/bin/talvor" --version | grep -qx 'talvor [0-9.]*'

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/*.deb)
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/talvor usr/share/man/man1/talvor.1.gz usr/share/doc/talvor/copyright \
            usr/share/doc/talvor/changelog.gz usr/share/bash-completion/completions/talvor \
            usr/share/doc/talvor/examples/talvor.service usr/share/doc/talvor/examples/talvor.timer \
            usr/share/doc/talvor/history.sql; do
  grep -q "\./$path\$" <<<"$contents" || { echo "the package lacks /$path" >&2; exit 1; }
done
dpkg-deb -f "$deb" Package | grep -qx talvor
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= ' || { echo "no dependency on the C library" >&2; exit 1; }

dpkg-deb -x "$deb" "$work/root"
# A binary that keeps a history links SQLite, and the package depends on it.
if readelf -d "$work/root/usr/bin/talvor" | grep -q 'libsqlite3'; then
  dpkg-deb -f "$deb" Depends | grep -q 'libsqlite3-0' || { echo "no dependency on SQLite, which the history links" >&2; exit 1; }
fi
if readelf -S "$work/root/usr/bin/talvor" | grep -qE '\.(symtab|debug_info)'; then
  echo "the packaged binary is not stripped" >&2
  exit 1
fi
# Hardened as distributions build: relocations bound at start, no compilers' notes.
readelf -d "$work/root/usr/bin/talvor" | grep -qE 'FLAGS.*\bNOW\b|BIND_NOW' ||
  { echo "the packaged binary binds its relocations lazily" >&2; exit 1; }
if readelf -S "$work/root/usr/bin/talvor" | grep -q '\.comment'; then
  echo "the packaged binary keeps a .comment section" >&2
  exit 1
fi
version=$(dpkg-deb -f "$deb" Version)
zcat "$work/root/usr/share/doc/talvor/changelog.gz" | head -1 | grep -q "^talvor ($version) " ||
  { echo "doc/changelog has no entry for version $version" >&2; exit 1; }
echo "package ok: $(basename "$deb")"
