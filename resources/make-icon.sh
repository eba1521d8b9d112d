#!/usr/bin/env bash
# Redraws tarnwick.ico (a tank on a steel-blue badge) with ImageMagick. The .ico is committed;
# run this only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
  -fill '#2f4f6f' -draw 'roundrectangle 8,8 248,248 40,40' \
  -fill '#d9c27a' -draw 'roundrectangle 40,150 216,196 20,20' \
  -fill '#3b3b3b' -draw 'roundrectangle 52,190 204,214 12,12' \
  -fill '#e8d9a0' -draw 'roundrectangle 78,108 170,156 16,16' \
  -fill '#e8d9a0' -draw 'rectangle 160,122 230,136' \
  -fill '#3b3b3b' -draw 'circle 72,202 72,210' -draw 'circle 104,202 104,210' \
  -draw 'circle 136,202 136,210' -draw 'circle 168,202 168,210' \
  -fill '#e8d9a0' -font DejaVu-Sans-Bold -pointsize 64 -gravity north -annotate +0+18 'T' \
  "$tmp/icon.png"
convert "$tmp/icon.png" -define icon:auto-resize=256,64,48,32,16 tarnwick.ico
