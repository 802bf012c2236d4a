#!/usr/bin/env bash
# Makes the Photoshop fixtures of tests/data/psd once (they are committed; the tests only read
# them): ImageMagick's layered files, GIMP's (groups, layer masks, opacity, blend modes, hidden
# layers, Unicode names) and psd-tools' (additional layer information and text layers, through
# make-psd-fixtures.py). Needs imagemagick, gimp, python3-psd-tools and python3-fonttools.
#     tests/tools/make-psd-fixtures.sh [OUTPUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/tests/data/psd}
mkdir -p "$out"

# ImageMagick writes the first image as the merged one and the rest as layers; layers keep 8-bit
# samples and their own alpha (its writer garbles the blend keys of layers without alpha).
convert -size 40x30 xc:'#f0a060' \
  \( -size 20x12 -seed 3 plasma:fractal -depth 8 -repage +5+4 -alpha set \) \
  \( -size 9x7 gradient:red-blue -depth 8 -repage +28+2 -alpha set -channel A -evaluate set 50% +channel \) \
  \( -size 16x16 gradient:green-lime -depth 8 -repage +20+12 -alpha set \) \
  -depth 8 -compress RLE "$out/imagemagick-layers-rle.psd"
convert -size 24x16 xc:'#2040a0' \
  \( -size 10x10 -seed 5 plasma:fractal -depth 8 -repage +2+3 -alpha set \) \
  \( -size 6x5 gradient:yellow-orange -depth 8 -repage +15+8 -alpha set \) \
  -depth 8 -compress None "$out/imagemagick-layers-raw.psd"

# GIMP: a group with two layers inside, a layer mask, opacity, blend modes, a hidden layer and
# a Unicode name, saved by its PSD plug-in.
gimp -i -n -d -f -b - <<SCM
(let* ((image (car (gimp-image-new 32 24 RGB)))
       (base (car (gimp-layer-new image 32 24 RGB-IMAGE "Background" 100 LAYER-MODE-NORMAL)))
       (group (car (gimp-layer-group-new image)))
       (inner (car (gimp-layer-new image 12 10 RGBA-IMAGE "Inner mul" 60 LAYER-MODE-MULTIPLY)))
       (screen (car (gimp-layer-new image 10 8 RGBA-IMAGE "Écran ☆" 100 LAYER-MODE-SCREEN)))
       (hidden (car (gimp-layer-new image 8 8 RGBA-IMAGE "Hidden" 100 LAYER-MODE-NORMAL)))
       (masked (car (gimp-layer-new image 16 12 RGBA-IMAGE "Masked" 80 LAYER-MODE-OVERLAY))))
  (gimp-image-insert-layer image base 0 0)
  (gimp-context-set-foreground '(40 90 200))
  (gimp-drawable-fill base FILL-FOREGROUND)
  (gimp-item-set-name group "Group")
  (gimp-image-insert-layer image group 0 0)
  (gimp-image-insert-layer image inner group 0)
  (gimp-layer-set-offsets inner 3 4)
  (gimp-context-set-foreground '(250 120 10))
  (gimp-drawable-fill inner FILL-FOREGROUND)
  (gimp-image-insert-layer image screen group 0)
  (gimp-layer-set-offsets screen 14 9)
  (gimp-context-set-foreground '(10 200 30))
  (gimp-drawable-fill screen FILL-FOREGROUND)
  (gimp-image-insert-layer image hidden 0 0)
  (gimp-drawable-fill hidden FILL-WHITE)
  (gimp-item-set-visible hidden FALSE)
  (gimp-image-insert-layer image masked 0 0)
  (gimp-layer-set-offsets masked 10 6)
  (gimp-context-set-foreground '(200 20 120))
  (gimp-drawable-fill masked FILL-FOREGROUND)
  (let ((mask (car (gimp-layer-create-mask masked ADD-MASK-WHITE))))
    (gimp-layer-add-mask masked mask)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 12 8 6 5)
    (gimp-context-set-foreground '(0 0 0))
    (gimp-drawable-edit-fill mask FILL-FOREGROUND)
    (gimp-selection-none image))
  (file-psd-save RUN-NONINTERACTIVE image base "$out/gimp-groups-masks.psd" "gimp-groups-masks.psd" 1 0))
(gimp-quit 0)
SCM

/usr/bin/python3 "$root/tests/tools/make-psd-fixtures.py" "$out"
