#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows packages from a Windows build: BUILD/vrtulnik-VERSION-win64-setup.exe (NSIS, vrtulnik.nsi) and
# BUILD/vrtulnik-VERSION-win64.zip (the portable folder), both holding the same files: the two programs and
# the window module (stripped), any other DLL beside them, README.txt, LICENSE.txt and the third-party
# licences of the libraries linked in (build-windows-deps/prefix/licenses/).
# Usage: packaging/windows/package.sh [BUILD] [DEPS_PREFIX]   (defaults: build-windows, build-windows-deps/prefix)
# VERSION is the project's version in CMakeLists.txt. Every file is dated SOURCE_DATE_EPOCH (default: the
# last commit's time), and the zip lists its files in a fixed order, so that the same build gives the same
# bytes.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
prefix=${2:-${VRTULNIK_WINDOWS_PREFIX:-$root/build-windows-deps/prefix}}
here=$root/packaging/windows
strip=${STRIP:-x86_64-w64-mingw32-strip}

version=$(sed -n 's/^project(vrtulnik VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no version in $root/CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1767225600)
fi
export SOURCE_DATE_EPOCH TZ=UTC

for program in vrtulnik.exe vrtulnikw.exe vrtulnik-window.dll; do
  [ -f "$build/$program" ] || { echo "package: $build/$program is missing: run make windows" >&2; exit 1; }
done
[ -d "$prefix/licenses" ] || { echo "package: no licences in $prefix/licenses: run make windows-deps" >&2; exit 1; }
command -v makensis >/dev/null || { echo "package: makensis is missing (scripts/install-deps.sh windows)" >&2; exit 1; }
command -v zip >/dev/null || { echo "package: zip is missing (scripts/install-deps.sh windows)" >&2; exit 1; }

name=vrtulnik-$version-win64
work=$build/package
stage=$work/$name
rm -rf "$work"
mkdir -p "$stage/licenses"

# The programs stripped, as a player gets them; the build keeps its own copies with their symbols. The strip
# changes the window module after the build stamped it, so its stamp (the size and checksum vrtulnik.exe
# checks before it loads it) is written again on the stripped file.
for file in "$build/vrtulnik.exe" "$build/vrtulnikw.exe" "$build"/*.dll; do
  "$strip" -o "$stage/$(basename "$file")" "$file"
done
python3 -S "$root/cmake/stamp_module.py" "$stage/vrtulnik-window.dll"
# Text files with Windows line ends, so that Notepad of any age shows them as lines.
sed 's/$/\r/' "$root/README.md" >"$stage/README.txt"
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
cp -r "$prefix/licenses/." "$stage/licenses/"
find "$stage" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# What the installer installs and its uninstaller removes: one File line and one Delete line a file, then
# the folders it made, deepest first.
files=$work/files.nsh
{
  echo "!ifdef INSTALL_FILES"
  (cd "$stage" && find . -type d | LC_ALL=C sort) | while read -r dir; do
    rel=${dir#./}
    [ "$rel" = "." ] && rel=
    echo "  SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\""
    (cd "$stage/$dir" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r file; do
      echo "  File \"$stage/${rel:+$rel/}${file#./}\""
    done
  done
  echo "!endif"
  echo "!ifdef UNINSTALL_FILES"
  (cd "$stage" && find . -type f | LC_ALL=C sort) | while read -r file; do
    rel=${file#./}
    echo "  Delete \"\$INSTDIR\\${rel//\//\\}\""
  done
  echo "!endif"
  echo "!ifdef UNINSTALL_FOLDERS"
  (cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
    rel=${dir#./}
    echo "  RMDir \"\$INSTDIR\\${rel//\//\\}\""
  done
  echo "!endif"
} >"$files"

icon=()
ico=$(find "$build" -maxdepth 3 -name 'vrtulnik.ico' -print -quit)
[ -n "$ico" ] && icon=(-DICON="$ico")
size_kb=$(du -sk "$stage" | cut -f1)

setup=$build/$name-setup.exe
zipfile=$build/$name.zip
rm -f "$setup" "$zipfile"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" -DFILES="$files" \
  -DSIZE_KB="$size_kb" "${icon[@]}" "$here/vrtulnik.nsi"
touch -d "@$SOURCE_DATE_EPOCH" "$setup"
(cd "$work" && find "$name" | LC_ALL=C sort | zip -q -X -D -9 "$zipfile" -@)
touch -d "@$SOURCE_DATE_EPOCH" "$zipfile"
echo "package: $setup ($(stat -c %s "$setup") bytes)"
echo "package: $zipfile ($(stat -c %s "$zipfile") bytes)"
