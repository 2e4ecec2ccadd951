#!/usr/bin/python3
"""Writes PNG textures of the kinds models bring with Pillow, and next to each
NAME.png the pixels Pillow itself reads back from it: NAME.rgba, straight
RGBA, top row first.

Usage: make_textures.py DIRECTORY
"""
import os
import struct
import sys

from PIL import Image, PngImagePlugin


def picture(width, height):
    image = Image.new("RGBA", (width, height))
    for y in range(height):
        for x in range(width):
            image.putpixel((x, y), ((x * 37 + y * 11) % 256, (x * 5 + y * 91) % 256,
                                    (x * 71 + y * 3 + 40) % 256, (x * 53 + y * 17 + 11) % 256))
    return image


def gamma_chunk(gamma):
    info = PngImagePlugin.PngInfo()
    info.add(b"gAMA", struct.pack(">I", round(gamma * 100000)))
    return {"pnginfo": info}


def main():
    folder = sys.argv[1]
    # Odd sizes, so a row's length is no multiple of anything convenient.
    base = picture(37, 23)
    cases = {
        "rgb": (base.convert("RGB"), {}),
        "rgba": (base, {}),
        # sRGB's own gamma: nothing to correct.
        "rgba_srgb_gamma": (base, gamma_chunk(1 / 2.2)),
        "palette": (base.convert("RGB").quantize(64), {}),
        "grey": (base.convert("L"), {}),
        "grey_alpha": (base.convert("LA"), {}),
        "rgb_colour_key": (base.convert("RGB"), {"transparency": base.convert("RGB").getpixel((3, 4))}),
    }
    for name, (image, options) in cases.items():
        path = os.path.join(folder, name + ".png")
        image.save(path, **options)
        with Image.open(path) as back:
            with open(os.path.join(folder, name + ".rgba"), "wb") as out:
                out.write(back.convert("RGBA").tobytes())


if __name__ == "__main__":
    main()
