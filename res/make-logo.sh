#!/usr/bin/env bash
# Draws the setup's artwork from shapes and text with ImageMagick:
#   logo.bmp     297 x 90, 8-bit palette BMP, run-length encoded by
#                pack-rle8.py with only the colours it uses (bitmap 113 of
#                the language and welcome pages): under a third of the plain
#                size, read back by Windows to the same pixels
#   ../tests/gui/dialogs/logo-uncompressed.bmp
#                the same drawing unencoded, which the dialog tests compare
#                the loaded resource with
#   lyrenta.ico  the program icon, 32 and 16 pixels: the setup is not
#                DPI-aware, so its title bar and task bar button always show
#                the 32-pixel image (scaled for the small icon), and the
#                file's icon in a folder list is the 16-pixel one. Its images
#                are stored as PNG (Windows reads them so since Vista; the
#                setup and the uninstaller carry them): half the bytes of
#                32-bit bitmaps, the same pixels
#   ../tests/gui/dialogs/icon-bitmaps.ico
#                the same images as 32-bit bitmaps, which the dialog tests
#                compare the loaded icon with
# The results are committed; run this again after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Little-endian fields of an icon file's header.
byte() { printf "\\x$(printf %02x "$1")"; }
le16() { byte $(($1 & 255)); byte $(($1 >> 8 & 255)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }

# png_icon FROM TO: the icon file FROM (square 32-bit images below 256
# pixels) written to TO with each image stored as PNG, in the same order.
png_icon() {
  local from=$1 to=$2 count index size offset
  count=$(identify "$from" | wc -l)
  for ((index = 0; index < count; ++index)); do
    convert "$from[$index]" -define png:compression-level=9 \
      -define png:exclude-chunks=all "png32:$tmp/image-$index.png"
  done
  offset=$((6 + 16 * count))
  {
    le16 0; le16 1; le16 "$count"
    for ((index = 0; index < count; ++index)); do
      size=$(stat -c %s "$tmp/image-$index.png")
      width=$(identify -format %w "$tmp/image-$index.png")
      # width, height, colour count, reserved, planes, bits, bytes, offset
      byte "$width"; byte "$width"; byte 0; byte 0
      le16 1; le16 32; le32 "$size"; le32 "$offset"
      offset=$((offset + size))
    done
    for ((index = 0; index < count; ++index)); do
      cat "$tmp/image-$index.png"
    done
  } > "$to"
}

# The emblem: a lyre (two arms, a crossbar and three strings) in white on a
# transparent 256 x 256 canvas, scaled down for each use. Each arm rises from
# the base, swells outwards and curls out at its top.
convert -size 256x256 xc:none -fill none -stroke white -strokewidth 16 \
    -draw "stroke-linecap round path 'M 128,214 C 70,206 46,164 70,120 C 86,90 70,56 40,40'" \
    -draw "stroke-linecap round path 'M 128,214 C 186,206 210,164 186,120 C 170,90 186,56 216,40'" \
    -strokewidth 12 -draw "stroke-linecap round line 70,84 186,84" \
    -strokewidth 6 \
    -draw "line 106,84 106,198" -draw "line 128,84 128,206" -draw "line 150,84 150,198" \
    -fill white -stroke none -draw "circle 128,228 128,240" \
    "$tmp/emblem.png"

# Logo: a card with a left-to-right gradient from indigo to teal on a plain
# indigo field, a light disc holding the emblem, the product name and a
# sub-title. The field is one colour on every edge: the language page centres
# the bitmap, and Windows fills any room around it with the corner's colour.
field='#1b2550'
convert -size 82x289 gradient:'#24357a-#1c8a8f' -rotate -90 \
    \( -size 289x82 xc:none -fill white -draw "roundrectangle 0,0 288,81 10,10" \) \
    -compose DstIn -composite "$tmp/card.png"
convert -size 297x90 xc:"$field" "$tmp/card.png" -geometry +4+4 -composite \
    -fill '#ffffff30' -stroke '#ffffff90' -strokewidth 2 -draw "circle 45,45 45,12" \
    \( "$tmp/emblem.png" -resize 52x52 \) -geometry +19+17 -composite \
    -fill white -stroke none -font DejaVu-Sans-Bold -pointsize 38 \
    -annotate +92+54 'Lyrenta' \
    -fill '#d8f0f0' -font DejaVu-Sans -pointsize 12 \
    -annotate +95+74 'media player  ·  setup' \
    +dither -colors 256 -type Palette -depth 8 -compress none BMP3:"$tmp/logo.bmp"
# ImageMagick's own run-length encoding keeps all 256 palette entries and
# splits rows greedily: 15% larger.
./pack-rle8.py "$tmp/logo.bmp" "$tmp/logo-rle.bmp"
mv "$tmp/logo.bmp" ../tests/gui/dialogs/logo-uncompressed.bmp
mv "$tmp/logo-rle.bmp" logo.bmp

# Icon: the emblem on a rounded square in the logo's colours.
convert \( -size 256x256 gradient:'#2a3d80-#1c8a8f' \) \
    \( -size 256x256 xc:none -fill white -draw "roundrectangle 8,8 247,247 48,48" \) \
    -compose DstIn -composite -compose Over \
    \( -size 256x256 xc:none -fill none -stroke '#00000040' -strokewidth 6 \
       -draw "roundrectangle 10,10 245,245 46,46" \) -composite \
    \( "$tmp/emblem.png" -resize 200x200 \) -geometry +28+24 -composite \
    "$tmp/icon256.png"
convert "$tmp/icon256.png" -define icon:auto-resize=32,16 "$tmp/icon-bitmaps.ico"
png_icon "$tmp/icon-bitmaps.ico" lyrenta.ico
mv "$tmp/icon-bitmaps.ico" ../tests/gui/dialogs/icon-bitmaps.ico
