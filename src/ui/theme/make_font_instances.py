#!/usr/bin/python3
"""Writes the static font files the app registers at start.

Qt 6.4 cannot set a variable font's axes, so every weight class the text styles use gets
its own static file: Geist and Geist Mono ship them; Shantell Sans is cut from its variable
font at INFM 16, BNCE 0, SPAC 0 for 400, 500, 600 and 700.
"""
import argparse
import os
import shutil
import sys

from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

GEIST_WEIGHTS = ["Regular", "Medium", "SemiBold", "Bold"]
SHANTELL_WEIGHTS = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold"}


def copy_static(src_dir, prefix, out_dir):
    for style in GEIST_WEIGHTS + [w + "Italic" for w in GEIST_WEIGHTS if w != "Regular"] + ["Italic"]:
        src = os.path.join(src_dir, f"{prefix}-{style}.ttf")
        if os.path.exists(src):
            shutil.copyfile(src, os.path.join(out_dir, os.path.basename(src)))


def set_names(font, family, style, weight):
    name = font["name"]
    for record in list(name.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 25):
            name.removeNames(nameID=record.nameID)
    ps_family = family.replace(" ", "")
    full = f"{family} {style}"
    for name_id, text in ((1, family), (2, "Italic" if "Italic" in style else "Regular"), (3, f"{ps_family}-{style}"),
                          (4, full), (6, f"{ps_family}-{style}"), (16, family), (17, style)):
        name.setName(text, name_id, 3, 1, 0x409)
    font["OS/2"].usWeightClass = weight
    if "STAT" in font:
        del font["STAT"]


def shantell(src, out_dir, italic):
    for weight, style in SHANTELL_WEIGHTS.items():
        font = TTFont(src)
        static = instancer.instantiateVariableFont(font, {"wght": weight, "INFM": 16, "BNCE": 0, "SPAC": 0})
        full_style = (style + "Italic") if italic else style
        if italic and style == "Regular":
            full_style = "Italic"
        set_names(static, "Shantell Sans", full_style, weight)
        static.flavor = None
        static.save(os.path.join(out_dir, f"ShantellSans-{full_style}.ttf"))


def tabular_geist(out_dir):
    """Qt 6.4 cannot switch on "tnum": a "Geist Tabular" family has the tabular digits in
    place of the proportional ones."""
    for weight, style in SHANTELL_WEIGHTS.items():
        src = os.path.join(out_dir, f"Geist-{style}.ttf")
        if not os.path.exists(src):
            continue
        font = TTFont(src)
        gsub = font["GSUB"].table
        lookups = set()
        for record in gsub.FeatureList.FeatureRecord:
            if record.FeatureTag == "tnum":
                lookups.update(record.Feature.LookupListIndex)
        mapping = {}
        for index in sorted(lookups):
            lookup = gsub.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:
                    sub = sub.ExtSubTable
                mapping.update(getattr(sub, "mapping", {}) or {})
        for table in font["cmap"].tables:
            for cp, glyph in list(table.cmap.items()):
                if glyph in mapping:
                    table.cmap[cp] = mapping[glyph]
        set_names(font, "Geist Tabular", style, weight)
        font.save(os.path.join(out_dir, f"GeistTabular-{style}.ttf"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--geist", required=True, help="the geist package folder")
    parser.add_argument("--shantell", required=True, help="the shantell-sans package folder")
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    fonts = os.path.join(args.geist, "dist", "fonts")
    copy_static(os.path.join(fonts, "geist-sans"), "Geist", args.out)
    copy_static(os.path.join(fonts, "geist-mono"), "GeistMono", args.out)
    tabular_geist(args.out)
    pixel = os.path.join(fonts, "geist-pixel", "GeistPixel-Square.woff2")
    if os.path.exists(pixel):
        shutil.copyfile(pixel, os.path.join(args.out, "GeistPixel-Square.woff2"))
    files = os.path.join(args.shantell, "files")
    shantell(os.path.join(files, "shantell-sans-latin-full-normal.woff2"), args.out, italic=False)
    shantell(os.path.join(files, "shantell-sans-latin-full-italic.woff2"), args.out, italic=True)
    with open(args.stamp, "w", encoding="utf-8") as stamp:
        stamp.write("\n".join(sorted(os.listdir(args.out))) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
