#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser edition's figures, measured side by side in one run (tools/bench-web.sh):

- opening tamrel.html until the menu has been painted, against an empty page in the same browser, in
  Chromium as it is and with its processor slowed 4x;
- the size of tamrel.html;
- a full mode-b sweep in Chromium against the desktop's (sweep_seconds);
- the pace of a mode-a run: region-1 points per second at scroll values 20, 50 and 100 against
  4000 / v, in one-second windows, in each engine as the machine is and beside one busy process per
  processor, and in Chromium with its processor slowed 6x.

Prints one table; exits with 0 when every target is met. Firefox and WebKit need an X server in
DISPLAY (tools/bench-web.sh starts a private one).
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
import engines  # noqa: E402

TURNS = 7
SPEEDS = (20, 50, 100)
SIZE_LIMIT = 600 * 1000


def open_times(page, url, mark, slowing):
    page.d.get("about:blank")
    if slowing:
        page.d.slow_down(slowing)
    page.d.get(url)
    at = page.wait(lambda: page.js("const m = performance.getEntriesByName(arguments[0]); "
                                   "return m.length ? m[0].startTime : null;", mark), mark)
    if slowing:
        page.d.slow_down(1)
    return at


def measure_opening(page, file_url, empty_url, slowing):
    menu, empty = [], []
    for _ in range(TURNS):
        empty.append(open_times(page, empty_url, "painted", slowing))
        menu.append(open_times(page, file_url, "tamrel-menu-shown", slowing))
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


def pace(page, file_url, speed, slowing=0, windows=6):
    """Region-1 points in each of `windows` one-second windows, as a share of 4000 / speed."""
    page.open(file_url)
    if slowing:
        page.d.slow_down(slowing)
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
    if slowing:
        page.d.slow_down(1)
    page.click("cmdNeu")
    if not points:
        return [0.0] * windows
    start = points[0]
    expected = 4000.0 / speed
    counts = [sum(1 for t in points if start + k * 1000 <= t < start + (k + 1) * 1000) for k in range(windows)]
    return [c / expected for c in counts]


class BusyProcesses:
    """One busy process per processor this one may run on, for as long as the object is open."""

    def __enter__(self):
        count = int(BUSY.split()[1])
        self.processes = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]
        return self

    def __exit__(self, *exc):
        for p in self.processes:
            p.terminate()
        for p in self.processes:
            p.wait()


class Quiet:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pass


# Where the pace is measured: engine, condition, slowing, what runs beside it.
BUSY = "beside %d busy processes" % (len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count())
PACE_CONDITIONS = [
    ("chromium", "as it is", 0, Quiet),
    ("chromium", "slowed 6x", 6, Quiet),
    ("chromium", BUSY, 0, BusyProcesses),
    ("firefox", "as it is", 0, Quiet),
    ("firefox", BUSY, 0, BusyProcesses),
    ("webkit", "as it is", 0, Quiet),
    ("webkit", BUSY, 0, BusyProcesses),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native-sweep", required=True, help="the desktop's sweep_seconds")
    parser.add_argument("--engines", default=",".join(engines.NAMES), help="the engines whose pace is measured")
    args = parser.parse_args()
    bt.ARGS = argparse.Namespace(engine="chromium", page=args.page, site="", trace="", desktop_render="")
    file_url = "file://" + os.path.abspath(args.page)
    chosen = args.engines.split(",")

    rows, ok = [], True

    def row(figure, value, reference, target, met):
        nonlocal ok
        ok = ok and met
        rows.append((figure, value, reference, target, "" if met else "MISSED"))
        print("  ".join(str(c) for c in rows[-1]).rstrip(), file=sys.stderr, flush=True)

    folder = tempfile.mkdtemp(prefix="tamrel-bench-")
    empty = os.path.join(folder, "empty.html")
    with open(empty, "w") as f:
        f.write("<!DOCTYPE html><title>leer</title><script>requestAnimationFrame(() => performance.mark('painted'));</script>")

    size = os.path.getsize(args.page)
    row("tamrel.html, one file", "%.0f KB" % (size / 1000), "", "<= %d KB" % (SIZE_LIMIT / 1000), size <= SIZE_LIMIT)

    engine = engines.start("chromium")
    try:
        page = bt.Page(engine)
        for slowing in (0, 4):
            menu, blank = measure_opening(page, file_url, "file://" + empty, slowing)
            row("open to the menu painted, Chromium %s (median of %d)" % ("slowed %dx" % slowing if slowing else "as it is",
                                                                          TURNS),
                "%.0f ms" % menu, "empty page %.0f ms" % blank, "<= empty + 300 ms", menu - blank <= 300)

        native = subprocess.run([args.native_sweep, "5"], check=True, capture_output=True, text=True,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout.split("\n")
        native_seconds = float(native[0])
        native_counts = [int(v) for v in native[1].split()]
        seconds, counts = browser_sweep(page, file_url)
        same = counts == native_counts
        row("full step-1 sweep (Ug 2, SE 0.3), last answer to the curve, Chromium",
            "%.3f s (%.2f x)" % (seconds, seconds / native_seconds), "desktop %.3f s" % native_seconds,
            "<= 2 x, same counts", seconds <= 2 * native_seconds and same)
        if not same:
            print("counts differ:\n  browser %s\n  desktop %s" % (counts, native_counts), file=sys.stderr)
    finally:
        engine.quit()

    for name, condition, slowing, beside in PACE_CONDITIONS:
        if name not in chosen:
            continue
        engine = engines.start(name)
        try:
            page = bt.Page(engine)
            for speed in SPEEDS:
                with beside():
                    ratios = pace(page, file_url, speed, slowing)
                row("mode-a pace at %d, %s %s: region-1 points per second / (4000 / %d)" % (speed, engine.version, condition, speed),
                    "median %.3f, windows %.3f..%.3f" % (statistics.median(ratios), min(ratios), max(ratios)),
                    "%.0f per second" % (4000 / speed), "every window 0.9..1.1",
                    all(0.9 <= r <= 1.1 for r in ratios))
        finally:
            engine.quit()

    print("load average before the table: %s" % " ".join("%.2f" % v for v in os.getloadavg()))
    widths = [max(len(r[i]) for r in rows + [("figure", "measured", "reference", "target", "")]) for i in range(5)]
    for r in [("figure", "measured", "reference", "target", "")] + rows:
        print("  ".join(cell.ljust(w) for cell, w in zip(r, widths)).rstrip())
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
