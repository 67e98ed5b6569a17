#!/usr/bin/env bash
# Builds the Debian package of the programs, build/kavren_VERSION_ARCH.deb:
#   bash tools/package.sh              installs what is missing, builds build/, packages it
#   bash tools/package.sh BUILD OUT    packages the build already made in BUILD into OUT
# The version is project()'s in CMakeLists.txt; debian/changelog's newest
# entry must carry the same. Dependencies are those of the shared libraries
# the programs link (dpkg-shlibdeps). Every file's time, and the package's
# own, is SOURCE_DATE_EPOCH, or when that is not set the time of the newest
# debian/changelog entry (as Debian's reproducible builds have it), so the
# same build gives the same package. Install it with
#   sudo apt install ./build/kavren_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)"
fi
case "$SOURCE_DATE_EPOCH" in
  '' | *[!0-9]*) echo "package.sh: SOURCE_DATE_EPOCH must be seconds since 1970 ($SOURCE_DATE_EPOCH)" >&2; exit 1 ;;
esac
export SOURCE_DATE_EPOCH

if [ $# -eq 0 ]; then
  bash "$root/tools/install_packages.sh"
  build="$root/build"
  out="$build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
elif [ $# -eq 2 ]; then
  build="$(cd "$1" && pwd)"
  out="$(cd "$2" && pwd)"
else
  echo "usage: bash tools/package.sh [BUILD OUT]" >&2
  exit 64
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
logged="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
if [ -z "$version" ] || [ "$version" != "$logged" ]; then
  echo "package.sh: the version in CMakeLists.txt ($version) is not the newest in debian/changelog ($logged)" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"
deb="$out/kavren_${version}_${arch}.deb"

stage="$(mktemp -d "$out/kavren-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
tree="$stage/tree"
DESTDIR="$tree" cmake --install "$build" --prefix /usr >/dev/null
# As Debian's own packages are stripped: no symbols, no compiler notes.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$tree"/usr/bin/*

# What Debian keeps beside every package's files: its changelog and copyright.
doc="$tree/usr/share/doc/kavren"
gzip -9n -c "$root/debian/changelog" > "$doc/changelog.gz"
find "$tree" -type d -exec chmod 0755 {} +
find "$tree" -type f -exec chmod 0644 {} +
chmod 0755 "$tree"/usr/bin/* "$tree"/usr/libexec/kavren/*

# dpkg-shlibdeps and dpkg-gencontrol read debian/control from the folder
# they run in; what they write goes to the stage.
mkdir "$tree/DEBIAN"
(
  cd "$root"
  dpkg-shlibdeps -T"$stage/substvars" "$tree"/usr/bin/*
  dpkg-gencontrol -pkavren -v"$version" -T"$stage/substvars" -P"$tree" -f"$stage/files"
)
(cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$tree/DEBIAN/md5sums"
chmod 0644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null
echo "$deb"
