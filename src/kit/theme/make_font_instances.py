#!/usr/bin/python3
"""Writes the static font files the app registers at start.

Qt 6.4 cannot set a variable font's axes, so every weight class the text styles use gets
its own static file: Geist and Geist Mono ship them; Shantell Sans is cut from its variable
font at INFM 16, BNCE 0, SPAC 0 for 400, 500, 600 and 700.
"""
import argparse
import hashlib
import os
import shutil
import sys
import tempfile

import fontTools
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


def inputs(geist, shantell_dir):
    """Every file the instances are made from, so the cache key changes with any of them."""
    paths = [os.path.abspath(__file__)]
    for root in (os.path.join(geist, "dist", "fonts"), os.path.join(shantell_dir, "files")):
        for folder, _, names in os.walk(root):
            paths += [os.path.join(folder, n) for n in names]
    return sorted(paths)


def cache_key(geist, shantell_dir):
    digest = hashlib.sha256()
    digest.update(fontTools.version.encode())
    for path in inputs(geist, shantell_dir):
        digest.update(os.path.basename(path).encode())
        with open(path, "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    return digest.hexdigest()[:32]


def make(geist, shantell_dir, out):
    fonts = os.path.join(geist, "dist", "fonts")
    copy_static(os.path.join(fonts, "geist-sans"), "Geist", out)
    copy_static(os.path.join(fonts, "geist-mono"), "GeistMono", out)
    tabular_geist(out)
    pixel = os.path.join(fonts, "geist-pixel", "GeistPixel-Square.woff2")
    if os.path.exists(pixel):
        shutil.copyfile(pixel, os.path.join(out, "GeistPixel-Square.woff2"))
    files = os.path.join(shantell_dir, "files")
    shantell(os.path.join(files, "shantell-sans-latin-full-normal.woff2"), out, italic=False)
    shantell(os.path.join(files, "shantell-sans-latin-full-italic.woff2"), out, italic=True)


def default_cache():
    base = os.environ.get("TUVO_CACHE")
    if not base:
        xdg = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        base = os.path.join(xdg, "tuvo-notes")
    return os.path.join(base, "fonts")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--geist", required=True, help="the geist package folder")
    parser.add_argument("--shantell", required=True, help="the shantell-sans package folder")
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp", required=True)
    parser.add_argument("--cache", default=os.environ.get("TUVO_FONT_CACHE") or default_cache(),
                        help="folder of instances made before; empty to make them anew")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    # Cutting the instances takes about a minute of one core; every build folder and clone
    # would repeat it, so finished sets are kept by a key over their inputs.
    cached = os.path.join(args.cache, cache_key(args.geist, args.shantell)) if args.cache else ""
    if cached and os.path.isdir(cached):
        for name in os.listdir(cached):
            shutil.copyfile(os.path.join(cached, name), os.path.join(args.out, name))
    else:
        make(args.geist, args.shantell, args.out)
        if cached:
            staging = ""
            try:
                os.makedirs(args.cache, exist_ok=True)
                staging = tempfile.mkdtemp(dir=args.cache)
                for name in os.listdir(args.out):
                    shutil.copyfile(os.path.join(args.out, name), os.path.join(staging, name))
                os.rename(staging, cached)
            except OSError:
                # Another build stored the same set first, or the cache is read-only.
                if staging:
                    shutil.rmtree(staging, ignore_errors=True)
    with open(args.stamp, "w", encoding="utf-8") as stamp:
        stamp.write("\n".join(sorted(os.listdir(args.out))) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
