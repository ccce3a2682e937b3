#!/usr/bin/env bash
# Renders the bundle pictures of src/resources/pictures from their SVG sources with librsvg
# (package librsvg2-bin). The PNGs are committed; run this only after changing an SVG.
set -euo pipefail
folder="$(cd "$(dirname "$0")/../../src/resources/pictures" && pwd)"
for source in "$folder"/*.svg; do
    rsvg-convert --format png --output "${source%.svg}.png" "$source"
    echo "rendered $(basename "${source%.svg}.png")"
done
