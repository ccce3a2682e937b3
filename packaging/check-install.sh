#!/usr/bin/env bash
# check-install.sh BUILD_DIR APP_ID: installs the build into a throw-away prefix and checks that
# the desktop entry, the metainfo and the icons are there and pass their validators.
set -euo pipefail
build="$1"
app="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

share="$prefix/share"
for file in bin/lorebook \
    "share/applications/$app.desktop" \
    "share/metainfo/$app.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app.svg" \
    share/man/man1/lorebook.1.gz share/doc/lorebook/copyright share/doc/lorebook/changelog.Debian.gz; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for size in 16 22 24 32 48 64 128 256 512; do
    icon="$share/icons/hicolor/${size}x${size}/apps/$app.png"
    [ "$(file -b "$icon" | grep -o "[0-9]* x [0-9]*")" = "$size x $size" ] ||
        { echo "icon of the wrong size or missing: $icon"; exit 1; }
done
grep -qx "Exec=lorebook %u" "$share/applications/$app.desktop"
grep -qx "MimeType=x-scheme-handler/lorebook;" "$share/applications/$app.desktop"
grep -qx "Icon=$app" "$share/applications/$app.desktop"

desktop-file-validate "$share/applications/$app.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/$app.metainfo.xml"
echo "installed files are complete and valid"
