#!/usr/bin/env bash
# Draws the logo at the top of the installer's help pages,
# files/images/doclogo.jpg: a note-like mark and the product name on a
# blue band. Run it again after changing the drawing and commit the result;
# the build packs the committed file as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/files/images/doclogo.jpg
mkdir -p "$(dirname "$out")"
convert -size 240x64 gradient:'#1d3f72-#3b7dd8' \
    -fill '#ffffff' -stroke none \
    -draw 'ellipse 30,44 11,8 0,360' \
    -draw 'rectangle 39,12 43,44' \
    -draw 'polygon 43,12 58,20 58,26 43,18' \
    -font DejaVu-Sans-Bold -pointsize 30 \
    -draw "text 70,43 'Lyrenta'" \
    -strip -quality 85 -sampling-factor 4:2:0 \
    "jpg:$out"
echo "make-doclogo: wrote $out"
