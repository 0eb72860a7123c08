#!/usr/bin/env bash
# Draws Torvane Pro's own artwork with ImageMagick: the program icon (app/kelvo.ico, also the
# installer's icon) and the picture of the installer's welcome and finish pages
# (installer/artwork/wizard.bmp). The results are committed; run this only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A shield in the main window's banner blues with a white rim and a white tick, on 256 x 256.
shield() {  # output size
  convert -size 256x256 xc:none \
    \( -size 256x256 gradient:'rgb(52,104,184)-rgb(24,52,112)' \) \
    \( -size 256x256 xc:black -fill white \
       -draw "path 'M 128,12 L 232,48 L 232,120 C 232,184 188,226 128,248 C 68,226 24,184 24,120 L 24,48 Z'" \) \
    -compose over -delete 0 -alpha off -compose copy_opacity -composite \
    -fill none -stroke white -strokewidth 12 \
    -draw "path 'M 128,22 L 222,55 L 222,120 C 222,178 182,216 128,236 C 74,216 34,178 34,120 L 34,55 Z'" \
    -stroke white -strokewidth 26 -draw "stroke-linejoin round stroke-linecap round polyline 78,128 114,166 180,90" \
    -resize "$2x$2" "$1"
}

for size in 16 24 32 48; do shield "$work/shield-$size.png" "$size"; done
convert "$work/shield-16.png" "$work/shield-24.png" "$work/shield-32.png" "$work/shield-48.png" \
  "$root/app/kelvo.ico"

# The welcome and finish pages' picture: 164 x 314, the banner gradient with the shield.
shield "$work/shield-120.png" 120
convert -size 164x314 gradient:'rgb(52,104,184)-rgb(24,52,112)' \
  "$work/shield-120.png" -geometry +22+60 -compose over -composite \
  -type TrueColor BMP3:"$here/wizard.bmp"
