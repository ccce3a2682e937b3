#!/usr/bin/env bash
# Renders the application icon's PNG sizes for the hicolor theme from its SVG with librsvg
# (package librsvg2-bin). The PNGs are committed; run this only after changing the SVG.
set -euo pipefail
folder="$(cd "$(dirname "$0")" && pwd)"
source="$folder/com.tesselwaresolutions.lorebook.svg"
for size in 16 22 24 32 48 64 128 256 512; do
    mkdir -p "$folder/${size}x${size}"
    rsvg-convert --format png --width "$size" --height "$size" \
        --output "$folder/${size}x${size}/com.tesselwaresolutions.lorebook.png" "$source"
done
echo "rendered the icon in $(ls -d "$folder"/*x* | wc -l) sizes"
