#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser edition's figures, measured side by side in one run (tools/bench-web.sh):

- opening tamrel.html until the menu has been painted, against an empty page in the same browser;
- the size of tamrel.html;
- a full mode-b sweep in the browser against the desktop's (sweep_seconds);
- the pace of a mode-a run: region-1 points per second at scroll values 20, 50 and 100 against
  4000 / v, in one-second windows.

Prints one table; exits with 0 when every target is met.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import browser_test as bt  # noqa: E402  (the same browser and page helpers as the tests)

TURNS = 7


def open_times(page, url, mark):
    page.d.get(url)
    return page.wait(lambda: page.js("const m = performance.getEntriesByName(arguments[0]); "
                                     "return m.length ? m[0].startTime : null;", mark), mark)


def measure_opening(page, file_url, empty_url):
    menu, empty = [], []
    for _ in range(TURNS):
        empty.append(open_times(page, empty_url, "painted"))
        menu.append(open_times(page, file_url, "tamrel-menu-shown"))
    return statistics.median(menu), statistics.median(empty)


def browser_sweep(page, file_url):
    page.open(file_url)
    times, rows = [], None
    for _ in range(5):
        page.click("cmdb")
        page.wait(lambda: page.shown("frmTamrel2"), "the simulation window")
        page.seed_clock()
        page.click("cmdStart")
        for answer in ("1", "2"):
            page.dialog()
            page.answer(answer)
        page.dialog()
        page.js("window.sweepStart = null; window.sweepEnd = null;"
                "const start = document.getElementById('cmdStart');"
                "new MutationObserver(() => { if (start.hidden && window.sweepEnd === null) window.sweepEnd = performance.now(); })"
                ".observe(start, {attributes: true});"
                "document.querySelector('dialog[open] .buttons button').addEventListener('click',"
                " () => { window.sweepStart = performance.now(); }, {capture: true});")
        page.answer(".3")
        page.wait(lambda: page.js("return window.sweepEnd !== null;"), "the curve", timeout=300)
        times.append(page.js("return (window.sweepEnd - window.sweepStart) / 1000;"))
        lines = page.picture_lines()
        rows = [int(line.split("Ia ")[1]) for line in lines[lines.index("Messwerte der Kurve, Ub in V und Ia:") + 1:]]
        page.click("cmdNeu")
        page.wait(lambda: page.shown("frmTamrel3"), "the menu")
    return statistics.median(times), rows


def pace(page, file_url, speed, windows=6):
    page.open(file_url)
    page.js("window.bluePoints = []; const original = TamrelPage.canvas.point;"
            "TamrelPage.canvas.point = (x, y, span, rgb) => {"
            " if (rgb === 0xfe) window.bluePoints.push(performance.now()); original(x, y, span, rgb); };")
    page.run_mode_a(fast=False)
    page.wait(lambda: page.js("return window.bluePoints.length > 0;"), "the run")
    key = bt.Keys.ARROW_RIGHT if speed > 50 else bt.Keys.ARROW_LEFT
    for _ in range(abs(speed - 50)):
        page.d.keys("#hsbSpeed", key)
    page.wait(lambda: int(page.js("return document.getElementById('hsbSpeed').getAttribute('aria-valuenow');")) == speed,
              "the scroll value")
    # A second to settle, then the windows.
    time.sleep(1.0)
    page.js("window.bluePoints = [];")
    time.sleep(windows + 0.5)
    points = page.js("return window.bluePoints;")
    start = points[0]
    expected = 4000.0 / speed
    counts = [sum(1 for t in points if start + k * 1000 <= t < start + (k + 1) * 1000) for k in range(windows)]
    page.click("cmdNeu")
    return [c / expected for c in counts]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native-sweep", required=True, help="the desktop's sweep_seconds")
    args = parser.parse_args()
    bt.ARGS = argparse.Namespace(engine="chromium", page=args.page, site="", trace="", desktop_render="")
    file_url = "file://" + os.path.abspath(args.page)

    rows, ok = [], True

    def row(figure, value, reference, target, met):
        nonlocal ok
        ok = ok and met
        rows.append((figure, value, reference, target, "" if met else "MISSED"))

    folder = tempfile.mkdtemp(prefix="tamrel-bench-")
    empty = os.path.join(folder, "empty.html")
    with open(empty, "w") as f:
        f.write("<!DOCTYPE html><title>leer</title><script>requestAnimationFrame(() => performance.mark('painted'));</script>")

    driver = bt.start_browser()
    try:
        page = bt.Page(driver)
        menu, blank = measure_opening(page, file_url, "file://" + empty)
        row("open to the menu painted (median of %d)" % TURNS, "%.0f ms" % menu, "empty page %.0f ms" % blank,
            "<= empty + 300 ms", menu - blank <= 300)
        size = os.path.getsize(args.page)
        row("tamrel.html, one file", "%.2f MB" % (size / 1e6), "", "", True)

        native = subprocess.run([args.native_sweep, "5"], check=True, capture_output=True, text=True,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout.split("\n")
        native_seconds = float(native[0])
        native_counts = [int(v) for v in native[1].split()]
        seconds, counts = browser_sweep(page, file_url)
        same = counts == native_counts
        row("full step-1 sweep (Ug 2, SE 0.3), last answer to the curve", "%.3f s (%.2f x)" % (seconds, seconds / native_seconds),
            "desktop %.3f s" % native_seconds, "<= 2 x, same counts", seconds <= 2 * native_seconds and same)
        if not same:
            print("counts differ:\n  browser %s\n  desktop %s" % (counts, native_counts), file=sys.stderr)

        for speed in (20, 50, 100):
            ratios = pace(page, file_url, speed)
            row("mode-a pace at %d: region-1 points per second / (4000 / %d)" % (speed, speed),
                "median %.3f, windows %.3f..%.3f" % (statistics.median(ratios), min(ratios), max(ratios)),
                "%.0f per second" % (4000 / speed), "every window 0.9..1.1",
                all(0.9 <= r <= 1.1 for r in ratios))
    finally:
        driver.quit()

    widths = [max(len(r[i]) for r in rows + [("figure", "measured", "reference", "target", "")]) for i in range(5)]
    for r in [("figure", "measured", "reference", "target", "")] + rows:
        print("  ".join(cell.ljust(w) for cell, w in zip(r, widths)).rstrip())
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
