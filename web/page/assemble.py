#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the browser edition together from the compiled program and the page's files.

One file, tamrel.html: the WebAssembly, the scripts, the styles and the fonts inside it, so it runs
from file:// with nothing beside it, and a Content-Security-Policy that lets the page run only what
it holds (by the hashes of its one script and its one style). And the same as a folder for a web
server (site/), where each part is a file of its own and the policy allows only the page's own origin.
"""

import argparse
import base64
import hashlib
import io
import json
import os
import re
import shutil

from fontTools import subset

FONTS = [  # file, weight, style
    ("LiberationSans-Regular.ttf", "normal", "normal"),
    ("LiberationSans-Bold.ttf", "bold", "normal"),
    ("LiberationSans-Italic.ttf", "normal", "italic"),
    ("LiberationSans-BoldItalic.ttf", "bold", "italic"),
]

# The characters the page carries glyphs for: every text the program shows is Latin-1 with a dash
# here and there; the other marks of German typesetting come along for what a user may type. The
# modifier letters are never shown, but FreeType's auto-hinter measures the superscripts' heights on
# them: without them ª, º and the superscript digits would be hinted otherwise than by the whole face.
CHARACTERS = [*range(0x20, 0x7F), *range(0xA0, 0x100), 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D,
              0x201E, 0x2022, 0x2026, 0x20AC, *range(0x02B0, 0x02E5), *range(0x1D2C, 0x1D6B)]


# The page's script, one file per job. The parts go into one function, in this order, so each sees
# the names the others declare; the last builds the page as the program sees it (TamrelPage). The
# desktop painter's circles and lines come before it, the start after it.
PAGE_BEFORE = ["circle_stamps.js", "line_pixels.js"]
PAGE_PARTS = ["page_events.js", "page_canvas.js", "page_captions.js", "page_speed.js", "page_dialogs.js",
              "page_a11y.js", "page_windows.js", "page_export.js", "page_canvas_menu.js", "page_notices.js",
              "page_wiring.js"]
PAGE_AFTER = ["page_start.js"]


# The WebAssembly's bytes from their base64 in the one file: by the browser's own decoder where it has
# one, else by a plain loop over atob's string (a slowed processor takes a tenth of a second longer
# for Uint8Array.from with a function per byte).
BASE64_DECODER = ("(text) => { if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);"
                  " const bytes = atob(text); const out = new Uint8Array(bytes.length);"
                  " for (let i = 0; i < bytes.length; ++i) out[i] = bytes.charCodeAt(i); return out; }")


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def font_faces(source_for):
    return "\n".join(
        '@font-face { font-family: "Liberation Sans"; font-weight: %s; font-style: %s; src: url(%s) format("woff2"); }'
        % (weight, style, source_for(woff2_name(name))) for name, weight, style in FONTS)


def woff2_name(name):
    return os.path.splitext(name)[0] + ".woff2"


def subset_font(path):
    """The face with only CHARACTERS, as WOFF2: the same outlines, hinting, advances and kerning, so
    the texts draw the same pixels at the same widths."""
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.legacy_kern = True
    # FontForge's timestamps, which nothing reads.
    options.drop_tables += ["FFTM"]
    font = subset.load_font(path, options)
    # The same bytes from the same fonts at every build.
    font.recalcTimestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=CHARACTERS)
    subsetter.subset(font)
    out = io.BytesIO()
    subset.save_font(font, out, options)
    return out.getvalue()


def sha256(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")


def no_closing_tags(text, what):
    # Inside one element of the page, nothing may end that element early.
    if "</script" in text.lower() or "</style" in text.lower():
        raise SystemExit("%s holds a closing tag" % what)
    return text


def with_windows(html, fragments):
    """The page's frame with the windows' names and controls in place of its @WINDOW.PART@ marks."""
    def fragment(match):
        if match.group(1) not in fragments:
            raise SystemExit("page.html asks for %s, which the windows' description does not give" % match.group(0))
        return fragments[match.group(1)]
    return re.sub(r"@(\w+\.\w+)@", fragment, html)


def page_script(folder):
    def joined(names):
        return "".join(read(os.path.join(folder, name)) for name in names)
    return "%sconst TamrelPage = (() => {\n'use strict';\n%sreturn page;\n})();\n%s" % (
        joined(PAGE_BEFORE), joined(PAGE_PARTS), joined(PAGE_AFTER))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the folder of page.html, page.css and the page's scripts")
    parser.add_argument("--program", required=True, help="the compiled program's script; its .wasm beside it")
    parser.add_argument("--windows", required=True, help="the windows' controls, made from their description")
    parser.add_argument("--fonts", required=True)
    parser.add_argument("--out", required=True, help="the build folder: tamrel.html and site/ go there")
    args = parser.parse_args()

    windows = json.loads(read(args.windows))
    html = with_windows(read(os.path.join(args.page, "page.html")), windows["fragments"])
    # The controls' fonts, alignment and colours as the description gives them, after the page's own.
    css = read(os.path.join(args.page, "page.css")) + "/* The windows' controls. */\n" + windows["css"]
    page_js = page_script(args.page)
    program_js = read(args.program)
    wasm = read(os.path.splitext(args.program)[0] + ".wasm", "rb")
    fonts = {woff2_name(name): subset_font(os.path.join(args.fonts, name)) for name, _, _ in FONTS}

    # One file.
    style = no_closing_tags(css.replace("@FONTS@", font_faces(
        lambda name: "data:font/woff2;base64," + base64.b64encode(fonts[name]).decode("ascii"))), "the style")
    script = no_closing_tags(
        "var Module = { wasmBinary: (%s)('%s') };\n%s\n%s"
        % (BASE64_DECODER, base64.b64encode(wasm).decode("ascii"), page_js, program_js), "the script")
    csp = ("default-src 'none'; script-src %s 'wasm-unsafe-eval'; style-src %s; font-src data:; img-src data: blob:; "
           "base-uri 'none'; form-action 'none'" % (sha256(script), sha256(style)))
    single = (html.replace("@CSP@", csp)
              .replace("@STYLE@", "<style>%s</style>" % style)
              .replace("@SCRIPT@", "<script>%s</script>" % script))
    write(os.path.join(args.out, "tamrel.html"), single)

    # A folder for a web server.
    site = os.path.join(args.out, "site")
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(os.path.join(site, "fonts"))
    for name, data in fonts.items():
        with open(os.path.join(site, "fonts", name), "wb") as f:
            f.write(data)
    write(os.path.join(site, "tamrel.css"), css.replace("@FONTS@", font_faces(lambda name: "fonts/" + name)))
    write(os.path.join(site, "page.js"), page_js)
    write(os.path.join(site, "tamrel.js"), program_js)
    with open(os.path.join(site, "tamrel.wasm"), "wb") as f:
        f.write(wasm)
    csp = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; font-src 'self'; "
           "img-src 'self' data: blob:; connect-src 'self'; base-uri 'none'; form-action 'none'")
    write(os.path.join(site, "index.html"),
          html.replace("@CSP@", csp)
          .replace("@STYLE@", '<link rel="stylesheet" href="tamrel.css">')
          .replace("@SCRIPT@", '<script src="page.js"></script>\n<script src="tamrel.js"></script>'))


if __name__ == "__main__":
    main()
