#!/usr/bin/env bash
# Draws the program's icons into this folder with ImageMagick.
#
# Every icon is drawn on a 256 x 256 unit design grid, rendered four times
# larger than that grid (1024 x 1024 pixels) and box-filtered down to its final
# size, which gives clean anti-aliased edges. The output is 8-bit RGBA PNG with
# a transparent background; metadata chunks carrying dates are left out so that
# running the script twice yields identical files.
#
# Usage: src/resources/icon/image/make_icons.sh
set -euo pipefail
cd "$(dirname "$0")"

if command -v magick >/dev/null 2>&1; then
    IM=(magick)
else
    IM=(convert)
fi

# Linear gradient definition: grad ID X1 Y1 X2 Y2 COLOR1 COLOR2
grad() {
    printf "push gradient '%s' linear %s,%s %s,%s\nstop-color '%s' 0\nstop-color '%s' 1\npop gradient\n" \
        "$1" "$2" "$3" "$4" "$5" "$6" "$7"
}

# render NAME SIZE DRAWING [CUTOUT]
# DRAWING and the optional CUTOUT are drawing commands in design units; the
# cutout's shapes are punched out of the drawing as fully transparent holes.
# A soft drop shadow is laid under the finished shape.
render() {
    local name=$1 size=$2 drawing=$3 cutout=${4:-}
    local args=(-size 1024x1024 xc:none -draw "push graphic-context
scale 4,4
$drawing
pop graphic-context")
    if [[ -n $cutout ]]; then
        args+=('(' -size 1024x1024 xc:none -draw "push graphic-context
scale 4,4
fill black
stroke none
$cutout
pop graphic-context" ')' -compose DstOut -composite -compose Over)
    fi
    # shellcheck disable=SC2054 # the commas belong to the distort arguments
    args+=('(' +clone -channel RGB -evaluate set 0 +channel
        -channel A -evaluate multiply 0.30 +channel
        -channel RGBA -blur 0x10
        -virtual-pixel transparent -distort SRT '0,0 1 0 0,12' ')'
        +swap -compose Over -composite
        -filter Box -resize "${size}x${size}"
        -strip -define png:exclude-chunks=date,time
        "PNG32:$name")
    "${IM[@]}" "${args[@]}"
}

# paint FILL STROKE WIDTH COMMAND...
# Draws the COMMANDs (primitives, or extra settings before them) with the given
# fill, outline colour and outline width in a graphic context of their own. A
# gradient fill or stroke stays in force until its context ends (a later plain
# colour or "none" does not replace it), hence one context per painted group.
paint() {
    printf "push graphic-context\nfill '%s'\nstroke '%s'\nstroke-width %s\n" "$1" "$2" "$3"
    printf "stroke-linejoin round\nstroke-linecap round\n"
    shift 3
    printf '%s\n' "$@"
    printf "pop graphic-context\n"
}

# A sheet of paper with text lines: sheet X0 Y0 X1 Y1 GRADIENT_ID LINE_COLOR
sheet() {
    local x0=$1 y0=$2 x1=$3 y1=$4 g=$5 lc=$6
    paint "url(#$g)" '#6b7c93' 7 "roundrectangle $x0,$y0 $x1,$y1 12,12"
    local y=$((y0 + 34)) last=$((y1 - 26)) w=0 lines=()
    while ((y <= last)); do
        # every third line is shorter, like the end of a paragraph
        local xe=$((x1 - 24))
        ((w % 3 == 2)) && xe=$(((x0 + x1) / 2 + 6))
        lines+=("line $((x0 + 24)),$y $xe,$y")
        y=$((y + 28))
        w=$((w + 1))
    done
    paint none "$lc" 10 "${lines[@]}"
}

# --- Sample1.png: program logo, a protein chain with a glycan on its sequon ---
render Sample1.png 256 "
push defs
$(grad tile 0 12 0 244 '#f7fbff' '#cadcf3')
$(grad bead 0 160 0 220 '#7fd3e3' '#2a8ea6')
$(grad nbead 0 160 0 196 '#ff7a6b' '#c41f1a')
$(grad glcnac 0 86 0 156 '#5b8ff0' '#1f4fb8')
$(grad man 0 26 0 82 '#7ee07a' '#2c9a2c')
pop defs
$(paint 'url(#tile)' '#3a6ea5' 6 'roundrectangle 12,12 244,244 44,44')
$(paint none '#e53935' 46 'stroke-opacity 0.4' 'polyline 126,178 156,188 186,202')
$(paint none '#4b6f99' 9 'polyline 36,208 65,192 96,184 126,178 156,188 186,202 216,194')
$(paint none '#33475e' 7 'line 126,178 126,64' 'line 126,66 90,40' 'line 126,66 162,40' \
    'line 126,140 84,140')
$(paint 'url(#glcnac)' '#17336e' 5 'rectangle 110,124 142,156' 'rectangle 110,86 142,118')
$(paint 'url(#man)' '#1d6b1d' 5 'circle 126,66 126,82' 'circle 90,40 90,55' 'circle 162,40 162,55')
$(paint '#e53935' '#8e1512' 5 'polygon 64,156 98,156 81,126')
$(paint 'url(#bead)' '#1d5f70' 5 'circle 36,208 36,222' 'circle 65,192 65,206' \
    'circle 96,184 96,198' 'circle 156,188 156,202' 'circle 186,202 186,216' \
    'circle 216,194 216,208')
$(paint 'url(#nbead)' '#8e1512' 5 'circle 126,178 126,195')
"

# --- 4030.png: summary, a bar chart ---
render 4030.png 64 "
push defs
$(grad b1 0 138 0 218 '#6aa8ff' '#2259c4')
$(grad b2 0 92 0 218 '#7fe08a' '#24913a')
$(grad b3 0 44 0 218 '#ffc35c' '#e07b12')
pop defs
$(paint 'url(#b1)' '#173f8a' 8 'roundrectangle 60,138 104,218 6,6')
$(paint 'url(#b2)' '#1b6a2b' 8 'roundrectangle 118,92 162,218 6,6')
$(paint 'url(#b3)' '#9a520a' 8 'roundrectangle 176,44 220,218 6,6')
$(paint none '#3d4652' 14 'polyline 36,28 36,224 232,224')
"

# --- 4040.png: details, a magnifier over a page of text ---
render 4040.png 64 "
push defs
$(grad paper 0 14 0 234 '#ffffff' '#dfe7f1')
pop defs
$(sheet 28 14 176 234 paper '#8fa4bf')
$(paint '#bfe0ff' '#34424f' 18 'fill-opacity 0.5' 'circle 146,134 146,192')
$(paint '#ffffff' none 0 'fill-opacity 0.65' 'ellipse 128,114 22,13 0,360')
$(paint none '#4e2f12' 32 'line 192,180 230,220')
$(paint none '#a86c32' 16 'line 192,180 230,220')
"

# --- 4061.png: copy, two overlapping sheets ---
render 4061.png 64 "
push defs
$(grad back 0 12 0 176 '#f4f6f9' '#cfd8e3')
$(grad front 0 78 0 242 '#ffffff' '#dde8f5')
pop defs
$(sheet 20 12 150 176 back '#a3b1c2')
$(sheet 98 78 232 242 front '#5a86c2')
"

# --- 4064.png: paste, a clipboard holding a sheet ---
render 4064.png 64 "
push defs
$(grad board 0 32 0 242 '#d39b5f' '#95602c')
$(grad paper 0 64 0 222 '#ffffff' '#e3eaf3')
$(grad clip 0 14 0 66 '#eef1f4' '#8c96a1')
pop defs
$(paint 'url(#board)' '#6a4219' 7 'roundrectangle 32,32 224,242 18,18')
$(sheet 56 64 200 222 paper '#8fa4bf')
$(paint 'url(#clip)' '#4b545e' 6 'roundrectangle 84,14 172,66 12,12')
$(paint '#4b545e' none 0 'roundrectangle 108,24 148,38 6,6')
"

# --- 4067.png: exit, an open door with an arrow leading out ---
render 4067.png 64 "
push defs
$(grad wood 36 0 112 0 '#d8995a' '#8b5a2b')
$(grad arrow 0 80 0 176 '#ff6b5e' '#c62119')
pop defs
$(paint '#2f2419' '#5b3a1e' 8 'rectangle 36,18 156,238')
$(paint 'url(#wood)' '#5b3a1e' 8 'polygon 36,18 112,38 112,222 36,238')
$(paint '#f2c94c' '#8a6a10' 4 'circle 96,130 96,141')
$(paint 'url(#arrow)' '#8e1512' 7 'polygon 124,108 184,108 184,78 240,128 184,178 184,148 124,148')
"

# --- 4072.png: settings, a gear ---
# Eight trapezoid teeth round a toothed rim, as one polygon (awk has the
# trigonometry the shell lacks); its centre is punched out as the hole.
gear=$(awk 'BEGIN {
    pi = atan2(0, -1)
    for (i = 0; i < 8; i++) {
        c = i * 45
        n = split("86 -14 112 -8 112 8 86 14 86 22.5", v, " ")
        for (k = 1; k < n; k += 2) {
            a = (c + v[k + 1]) * pi / 180
            printf " %.2f,%.2f", 128 + v[k] * sin(a), 128 - v[k] * cos(a)
        }
    }
}')
render 4072.png 64 "
push defs
$(grad steel 0 16 0 240 '#e4e9ef' '#6c7a89')
pop defs
$(paint 'url(#steel)' '#3e4a57' 7 "polygon$gear")
$(paint none '#3e4a57' 8 'circle 128,128 128,94')
$(paint none '#ffffff' 6 'stroke-opacity 0.55' 'circle 128,128 128,72')
" "circle 128,128 128,94"

# --- 4092.png: open file, an open folder ---
render 4092.png 64 "
push defs
$(grad back 0 50 0 220 '#f0b840' '#c98a10')
$(grad front 0 108 0 222 '#ffe38a' '#f2b22a')
$(grad paper 0 60 0 150 '#ffffff' '#e5ebf2')
pop defs
$(paint 'url(#back)' '#9a6a08' 7 "path 'M 18,62 L 18,218 L 214,218 L 214,86 L 112,86 L 94,58 L 26,58 Z'")
$(paint 'url(#paper)' '#8a98a8' 5 'rectangle 44,70 196,160')
$(paint 'url(#front)' '#a8740a' 7 'polygon 52,112 246,112 212,220 18,220')
"

# --- 4285.png: bepaint, a paint brush and its stroke ---
# The brush is drawn upright round its own origin, then turned to lie
# diagonally with its tip at the start of the stroke.
render 4285.png 64 "
push defs
$(grad handle -14 0 14 0 '#e0574a' '#9e1e16')
$(grad ferrule -20 0 20 0 '#f2f4f7' '#8c96a1')
$(grad bristle -22 0 22 0 '#ffd166' '#f08c00')
pop defs
$(paint none '#e53935' 22 "path 'M 44,214 C 84,192 114,234 154,212 S 208,194 232,208'")
push graphic-context
translate 132,122
rotate 45
$(paint 'url(#handle)' '#6e140e' 6 'roundrectangle -14,-124 14,8 12,12')
$(paint 'url(#ferrule)' '#4b545e' 6 'rectangle -20,4 20,44' 'line -20,18 20,18')
$(paint 'url(#bristle)' '#9a5200' 6 \
    "path 'M -22,44 L 22,44 C 24,76 14,98 0,116 C -14,98 -24,76 -22,44 Z'")
$(paint '#e53935' none 0 "path 'M -17,82 C -8,90 8,90 17,82 C 13,98 6,108 0,114 C -6,108 -13,98 -17,82 Z'")
pop graphic-context
"

# --- 1542.png: save, a floppy disk ---
render 1542.png 128 "
push defs
$(grad body 0 16 0 240 '#4f8be0' '#1b4b8f')
$(grad shutter 62 0 190 0 '#f4f6f8' '#9aa4ae')
$(grad label 0 128 0 240 '#ffffff' '#e3e9f1')
pop defs
$(paint 'url(#body)' '#143766' 7 \
    "path 'M 30,16 L 204,16 L 240,52 L 240,226 Q 240,240 226,240 L 30,240 Q 16,240 16,226 L 16,30 Q 16,16 30,16 Z'")
$(paint 'url(#shutter)' '#56606b' 5 'rectangle 62,16 190,92')
$(paint '#2b3a4a' none 0 'roundrectangle 146,28 172,80 4,4')
$(paint 'url(#label)' '#8a98a8' 5 'roundrectangle 42,128 214,236 8,8')
$(paint '#e53935' none 0 'rectangle 45,131 211,148')
$(paint none '#9aaabb' 8 'line 62,176 194,176' 'line 62,204 168,204')
"

# --- 0743.png: about, an information sign ---
render 0743.png 128 "
push defs
$(grad disc 0 16 0 240 '#5fa2f2' '#1a4f9c')
pop defs
$(paint 'url(#disc)' '#143f7d' 8 'circle 128,128 128,16')
$(paint '#ffffff' none 0 'fill-opacity 0.18' 'ellipse 128,74 80,46 0,360')
$(paint '#ffffff' none 0 'circle 128,64 128,87' 'roundrectangle 111,104 145,194 6,6' \
    'roundrectangle 95,104 145,122 4,4' 'roundrectangle 91,182 165,202 6,6')
"

# --- qtcreator_logo_256.png: about the GUI toolkit, a green tile with Qt ---
render qtcreator_logo_256.png 256 "
push defs
$(grad tile 0 16 0 240 '#63d36f' '#2b9a42')
pop defs
$(paint 'url(#tile)' '#21803a' 7 'roundrectangle 16,16 240,240 44,44')
$(paint none '#ffffff' 26 'circle 100,124 100,72' 'line 120,150 150,188')
$(paint none '#ffffff' 22 "path 'M 186,70 L 186,164 Q 186,186 210,186 L 218,186'" 'line 162,108 214,108')
"
