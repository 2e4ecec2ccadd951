#!/bin/sh
# Renders the picture strip of the README: the default character idling,
# in three of its actions and in two outfits, side by side on a soft
# background with a caption under each. Every panel is a headless snapshot
# of the real renderer (plimbo --snapshot), composed with ImageMagick.
#
# usage: make-docs-strip.sh [PLIMBO [OUTPUT]]
#   PLIMBO  the program (default: build/release/src/main/plimbo)
#   OUTPUT  the PNG to write (default: docs/plimbo-strip.png)
# Paths are taken relative to the source tree's root.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
plimbo=${1:-build/release/src/main/plimbo}
output=${2:-docs/plimbo-strip.png}
case $plimbo in /*) ;; *) plimbo=$root/$plimbo ;; esac
case $output in /*) ;; *) output=$root/$output ;; esac

for tool in convert montage; do
    command -v "$tool" >/dev/null || { echo "$0: needs ImageMagick's $tool" >&2; exit 1; }
done
[ -x "$plimbo" ] || { echo "$0: no program at $plimbo (build the plimbo target)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Drawn at one and a half times the window size with 4 samples, then scaled
# down to the window size: smoother edges than the window itself shows.
size=360x480
window=240x320
# The window keeps room above the character for jumps, hats and hearts;
# the strip leaves out the part of it that no panel uses.
panel=240x262
top=58
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
fontOption=
[ -n "$font" ] && fontOption="-font $font"

# frame, caption, then equipment items (names as the equipment menu shows them)
n=0
shoot() {
    frame=$1
    caption=$2
    shift 2
    n=$((n + 1))
    raw=$work/raw$n.png
    set -- --snapshot "$raw" --frame "$frame" --size "$size" --samples 4 \
        $(for item in "$@"; do printf -- '--equipment %s ' "$item"; done)
    (cd "$root/assets/default" && "$plimbo" "$@" data.glj) 2>"$work/log$n" ||
        { cat "$work/log$n" >&2; exit 1; }
    # shellcheck disable=SC2086
    convert -size "$panel" gradient:'#fdf3e1-#f3d9c8' \
        \( "$raw" -resize "$window" -crop "$panel+0+$top" +repage \) -composite \
        -gravity south -background '#fdf3e1' -splice 0x26 \
        $fontOption -pointsize 15 -fill '#6b4a2f' -annotate +0+5 "$caption" \
        "$work/panel$n.png"
}

shoot 40 "idle"
shoot 146 "wave"
shoot 229 "jump"
shoot 770 "a pat on the head"
shoot 1 "beret and glasses" "ベレーぼう" "めがね"
shoot 1 "crown and scarf" "おうかん" "マフラー"

mkdir -p "$(dirname "$output")"
montage "$work"/panel1.png "$work"/panel2.png "$work"/panel3.png "$work"/panel4.png \
    "$work"/panel5.png "$work"/panel6.png \
    -tile 6x1 -geometry +6+6 -background '#fffaf2' "$work/strip.png"
# No timestamps or other chunks that change from run to run.
convert "$work/strip.png" -strip -define png:exclude-chunks=date,time "$output"
echo "$output"
