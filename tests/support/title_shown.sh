#!/usr/bin/env bash
# title_shown.sh DISPLAY: succeeds when the screen of a 640 x 480 X display shows the game's title card and
# nothing else: white everywhere but the card's rectangle, which holds the green name and dark text. With a
# second argument, the screen read is kept in that file. The package tests call it.
set -euo pipefail
display=$1
shot=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
screen=$scratch/screen.png
import -display "$display" -window root "png:$screen" 2>/dev/null || exit 1
[ -z "$shot" ] || cp "$screen" "$shot"
[ "$(identify -format '%wx%h' "$screen")" = 640x480 ] || exit 1
# The card spans x 192-447 and y 176-303 from the top, the same from the bottom.
outside=$(convert "$screen" -fill white -draw 'rectangle 192,176 447,303' -channel RGB -separate \
  -evaluate-sequence min -format '%[fx:minima]' info:)
green=$(convert "$screen" -crop 256x128+192+176 -fx 'g > 0.8 && r < 0.3 && b < 0.3' -format '%[fx:mean]' info:)
dark=$(convert "$screen" -crop 256x128+192+176 -fx 'r < 0.25 && g < 0.25 && b < 0.25' -format '%[fx:mean]' info:)
awk -v o="$outside" -v g="$green" -v d="$dark" 'BEGIN { exit !(o > 0.96 && g > 0.05 && d > 0.005) }'
