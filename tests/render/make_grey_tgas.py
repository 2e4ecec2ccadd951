#!/usr/bin/python3
"""Writes grey TGA files with Pillow, and next to each NAME.tga the pixels
Pillow itself reads back from it: NAME.rgba, straight RGBA, top row first.

Usage: make_grey_tgas.py DIRECTORY
"""
import os
import sys

from PIL import Image


def grey_picture(mode, width, height):
    image = Image.new(mode, (width, height))
    for y in range(height):
        for x in range(width):
            level = (x * 37 + y * 91) % 256
            if mode == "L":
                image.putpixel((x, y), level)
            else:
                alpha = (x * 53 + y * 17 + 11) % 256
                if x == 0:
                    alpha = 255 if y % 2 else 0
                image.putpixel((x, y), (level, alpha))
    return image


CASES = [
    # name, mode, width, height, save options
    ("grey8", "L", 7, 5, {}),
    ("grey8-rle", "L", 9, 4, {"compression": "tga_rle"}),
    ("grey8-topdown", "L", 5, 3, {"orientation": 1}),
    ("grey8-wide-rle", "L", 300, 2, {"compression": "tga_rle"}),
    ("greyalpha16", "LA", 6, 6, {}),
    ("greyalpha16-rle", "LA", 8, 3, {"compression": "tga_rle"}),
    ("greyalpha16-topdown", "LA", 4, 4, {"orientation": 1}),
]


def main():
    directory = sys.argv[1]
    for name, mode, width, height, options in CASES:
        path = os.path.join(directory, name + ".tga")
        grey_picture(mode, width, height).save(path, **options)
        with Image.open(path) as written:
            rgba = written.convert("RGBA").tobytes()
        with open(os.path.join(directory, name + ".rgba"), "wb") as out:
            out.write(rgba)
        print(name)


if __name__ == "__main__":
    main()
