#!/usr/bin/env bash
# The Debian package as the README makes it: a release build, `cpack -G DEB` in it, and
# rolvane_VERSION_ARCH.deb holding the programs, the manual, the about text, the man
# page and the README, depending on the packages of the ncurses (and any ICU) libraries
# the program links; unpacked anywhere, its rolvane finds its manual.
set -euo pipefail
source_dir="$1"
build="$2/package"
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DROLVANE_TESTS=OFF \
  -DROLVANE_BENCH=OFF >/dev/null
cmake --build "$build" --target rolvane rvconvert >/dev/null
rm -f "$build"/rolvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^project(rolvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
deb="$build/rolvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$build"/*.deb 2>/dev/null)"
echo "ok: $(basename "$deb")"

files="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in ./usr/bin/rolvane ./usr/bin/rvconvert ./usr/share/doc/rolvane/rolvane.man \
  ./usr/share/doc/rolvane/about_rv.txt ./usr/share/doc/rolvane/README.md ./usr/share/man/man1/rolvane.1; do
  grep -qx -- "$file" <<<"$files" || fail "the package lacks $file"
done
echo "ok: the programs, the two texts, the README and the man page are in it"

depends="$(dpkg-deb -f "$deb" Depends)"
# Each ncurses or ICU library the program links, by the Debian package that holds it.
linked=0
while read -r library path; do
  package=""
  for candidate in "$path" "$(readlink -f "$path")"; do  # /lib or /usr/lib, as dpkg knows it
    [ -n "$package" ] || package="$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 || true)"
  done
  [ -n "$package" ] || fail "no package holds $path"
  grep -qw -- "$package" <<<"$depends" || fail "Depends ($depends) does not name $package, which holds $library"
  linked=$((linked + 1))
done < <(ldd "$build/rolvane" | awk '/libncurses|libtinfo|libicu/ {print $1, $3}')
[ "$linked" -gt 0 ] || fail "rolvane links no ncurses library"
echo "ok: Depends names the packages of the $linked libraries linked: $depends"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$unpacked/usr/bin/rolvane" --version | grep -qx "rolvane 2.1(E)" || fail "the packaged rolvane does not run"
echo "ok: the packaged rolvane runs"
