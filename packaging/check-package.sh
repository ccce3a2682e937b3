#!/usr/bin/env bash
# check-package.sh BUILD_DIR: builds the Debian package from a finished build, lists what it
# holds, checks that the program, the desktop entry, the icons and the metainfo are in it, runs
# lintian (which fails on errors), and starts the packaged program for its version.
set -euo pipefail
build="$(cd "$1" && pwd)"
app="com.tesselwaresolutions.lorebook"

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
package="$(ls "$build"/package/lorebook_*.deb)"
echo "== $(basename "$package")"
dpkg-deb --field "$package"
contents="$(dpkg-deb --contents "$package" | awk '{print $6}')"
echo "$contents"

for file in ./usr/bin/lorebook \
    "./usr/share/applications/$app.desktop" \
    "./usr/share/metainfo/$app.metainfo.xml" \
    "./usr/share/icons/hicolor/scalable/apps/$app.svg" \
    "./usr/share/icons/hicolor/48x48/apps/$app.png" \
    "./usr/share/icons/hicolor/256x256/apps/$app.png" \
    ./usr/share/doc/lorebook/copyright ./usr/share/doc/lorebook/changelog.Debian.gz; do
    grep -qxF "$file" <<<"$contents" || { echo "missing from the package: $file"; exit 1; }
done
if grep -q '^\./usr/local/\|^\./home/\|^\./root/' <<<"$contents"; then
    echo "the package installs outside /usr"
    exit 1
fi

echo "== lintian"
# lintian's exit status is non-zero when it reports an error.
status=0
lintian --tag-display-limit 0 "$package" >"$build/package/lintian.txt" 2>&1 || status=$?
grep -v "running with root privileges" "$build/package/lintian.txt" || true
[ "$status" -eq 0 ] || { echo "lintian reports errors"; exit 1; }

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
file "$root/usr/bin/lorebook" | grep -q "stripped" && ! file "$root/usr/bin/lorebook" | grep -q "not stripped" ||
    { echo "the packaged program is not stripped"; exit 1; }
version="$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/lorebook" --version)"
echo "== the packaged program says: $version"
[ "$version" = "Lorebook 1.0.1 (BUILD 15)" ] || { echo "unexpected version"; exit 1; }
echo "package checks passed"
