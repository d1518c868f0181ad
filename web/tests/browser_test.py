#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser edition in a real browser: Chromium, Firefox ESR or WebKitGTK (engines.py), each driven
as a user would use it.

Everything a user does goes through the page: clicks, keys, the dialogs' fields and buttons. The
results are read from the page and compared with the same seeded runs of the core (core_trace) and
with the desktop's picture of the same run (render_run). Every check runs in the engine given by
--engine; one that needs what an engine's driver cannot do is skipped there with the reason.

    browser_test.py --engine chromium|firefox|webkit --page build-web/tamrel.html --site build-web/site \
                    --trace "node core_trace.js" [--desktop-render build/tools/render_run]

Firefox and WebKit need an X server in DISPLAY (web/tests/on_xvfb.sh starts a private one).
"""

import argparse
import base64
import functools
import http.server
import json
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

from selenium.webdriver.common.keys import Keys

import engines

ARGS = None
# Bounds for waits on a condition; a run at the fast end of the scroll bar ends in a few seconds.
WAIT = 60
SEED_SECONDS = 36000.25  # the clock core_trace seeds its runs from


def start_browser(scale=1):
    return engines.start(ARGS.engine, scale)


def decode_png(data):
    """Pixels of an 8-bit RGB or RGBA PNG as (r, g, b) tuples, row by row."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, bpp = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 6)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * bpp
    out, prev, i = bytearray(), bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return width, height, [tuple(out[j:j + 3]) for j in range(0, len(out), bpp)]


class Page:
    """The page as a user sees it."""

    def __init__(self, engine):
        self.d = engine

    def open(self, url):
        self.d.get(url)
        self.d.watch_errors()
        self.wait(lambda: self.shown("frmTamrel3"), "the menu")

    def wait(self, condition, what, timeout=WAIT):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            result = condition()
            if result:
                return result
            time.sleep(0.05)
        raise AssertionError("waited %d s for %s" % (timeout, what))

    def wait_through_reload(self, condition, what, timeout=WAIT):
        """As wait, while the page is being replaced by a new one: a call the driver refuses because
        the old page is going away (WebKit's "Callback was not called before the unload event")
        counts as not yet; the last refusal is told if the time runs out."""
        refused = []

        def attempt():
            try:
                return condition()
            except Exception as error:  # each driver has its own kind for a page that went away
                refused[:] = [error]
                return None
        try:
            return self.wait(attempt, what, timeout)
        except AssertionError as error:
            raise AssertionError("%s (last refused: %r)" % (error, refused[0] if refused else None)) from None

    def js(self, script, *args):
        return self.d.js(script, *args)

    def shown(self, element_id):
        return self.js("const e = document.getElementById(arguments[0]); return !!e && !e.hidden && "
                       "getComputedStyle(e).display !== 'none';", element_id)

    def click(self, element_id):
        self.d.click("#" + element_id)

    def value(self, element_id):
        return self.js("return document.getElementById(arguments[0]).value;", element_id)

    def focused(self):
        return self.js("return document.activeElement.id;")

    def dialog(self):
        """The open dialog's title, prompt and answer field, once one is open."""
        return self.wait(lambda: self.js(
            "const d = document.querySelector('dialog[open]'); if (!d) return null;"
            "const i = d.querySelector('input'); return {title: d.querySelector('.titlebar').textContent,"
            "prompt: (d.querySelector('.prompt') || d.querySelector('.text')).textContent,"
            "answer: i ? i.value : null};"), "a dialog")

    def answer(self, text):
        self.d.keys("dialog[open] input", Keys.CONTROL, "a")
        self.d.press(Keys.DELETE)
        if text:
            self.d.press(text)
        self.d.click("dialog[open] .buttons button")
        self.wait(lambda: not self.js("return !!document.querySelector('dialog[open]');") or self.dialog_changed(),
                  "the dialog to close")

    def dialog_changed(self):
        # A dialog asked again is a new element: the answer field is the default again.
        return True

    def cancel(self):
        self.d.click("dialog[open] .buttons button:nth-child(2)")

    def seed_clock(self):
        self.js("TamrelPage.clock.fixedSecondsSinceMidnight = arguments[0];", SEED_SECONDS)

    def fastest(self):
        self.d.keys("#hsbSpeed", Keys.HOME)

    def choose_mode_a_by_script(self):
        """Mode a) chosen by a script's click (WebKit's driver cannot find the middle of a zoomed
        element), once the simulation window is there."""
        self.js("document.getElementById('cmda').click();")
        self.wait(lambda: self.shown("frmTamrel2"), "the simulation window")

    def run_mode_a(self, answers=("10.5", "2", ".3"), fast=True):
        self.click("cmda")
        self.wait(lambda: self.shown("frmTamrel2"), "the simulation window")
        self.seed_clock()
        self.click("cmdStart")
        for text in answers:
            self.dialog()
            self.answer(text)
        if fast:
            self.fastest()

    def run_ended(self):
        return self.wait(lambda: self.shown("txtIA") and self.value("txtIA").startswith("Auffängerstrom Ia: "),
                         "the end of the run")

    def picture_lines(self):
        return self.js("return [...document.querySelectorAll('#picture-text p')].map((e) => e.textContent);")

    def browser_errors(self):
        return self.d.errors()


def texts_of(namespace):
    """The constants of a namespace of the test kit's texts.h, each as the user must hear it."""
    with open(ARGS.texts, encoding="utf-8") as f:
        source = f.read()
    block = re.search(r"^namespace %s \{\n(.*?)^\} // namespace %s$" % (namespace, namespace), source, re.M | re.S)
    string = r'"(?:[^"\\]|\\.)*"'
    return {name: "".join(part[1:-1] for part in re.findall(string, value))
            for name, value in re.findall(r"std::string_view (k\w+) =\s*((?:%s\s*)+);" % string, block.group(1))}


def core_trace():
    out = subprocess.run(shlex.split(ARGS.trace), check=True, capture_output=True, text=True).stdout
    ia = int(re.search(r"^mode a: IA (\d+)", out, re.M).group(1))
    currents = [int(v) for v in re.search(r"^mode b: .* currents ([\d ]+)$", out, re.M).group(1).split()]
    return ia, currents


def chromium_only(test):
    """Skips a check that needs one of Chromium's own DevTools commands (the clipboard's permission)."""
    if test.driver.name != "chromium":
        test.skipTest("needs Chromium's DevTools protocol")


class BrowserTestCase(unittest.TestCase):
    scale = 1
    # The page's viewport in CSS pixels.
    viewport = engines.VIEWPORT

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser(cls.scale)
        if cls.viewport != engines.VIEWPORT:
            cls.driver.set_viewport(*cls.viewport)
            got = tuple(cls.driver.js("return [innerWidth, innerHeight];"))
            if got != tuple(cls.viewport):
                cls.driver.quit()
                raise unittest.SkipTest("%s shows %d x %d, not %d x %d, on this screen" % ((cls.driver.name,) + got + cls.viewport))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def setUp(self):
        self.page = Page(self.driver)
        self.page.open("file://" + os.path.abspath(ARGS.page))

    def tearDown(self):
        errors = self.page.browser_errors()
        self.assertEqual(errors, [], "the page reported errors (a refused resource, an exception)")

    def frames(self, n):
        self.page.d.js_async(
            "const done = arguments[1]; let left = arguments[0];"
            "const next = () => (--left <= 0 ? done() : requestAnimationFrame(next)); requestAnimationFrame(next);", n)


class MenuAndWindows(BrowserTestCase):
    def test_menu_from_the_file_with_its_captions_focus_and_tab_order(self):
        p = self.page
        self.assertEqual(self.driver.title, "Tamrel-Quisbo-Experiment")
        captions = p.js("return ['LabelNummer','LabelTitel','cmda','cmdb','lblTxt','CommandEnde']"
                        ".map((id) => document.getElementById(id).textContent);")
        self.assertEqual(captions, ["Quanten-Niveaus im Atom",
                                    "10.   Tamrel-Quisbo-Experiment  Elektronenstoß  auf Hg-Atome ",
                                    "a) Elektronenlauf  für eine  Beschleunigungsspannung Ub     ",
                                    " b)  Beschleunigungsspannung Ub von 1V ab in Stufen erhöht",
                                    "Klicken Sie auf a) oder  b)", "Hauptmenü ; Ende"])
        self.assertEqual(p.js("return document.activeElement.id;"), "CommandEnde")
        order = []
        for _ in range(3):
            order.append(p.focused())
            self.driver.press(Keys.TAB)
        self.assertEqual(order, ["CommandEnde", "cmda", "cmdb"])
        # Centred over the backdrop, and the client area as the twips say (7500 x 4335).
        box = p.js("const r = document.querySelector('#frmTamrel3 .client').getBoundingClientRect();"
                   "const w = document.getElementById('frmTamrel3').getBoundingClientRect();"
                   "return [r.width, r.height, w.left + w.width / 2 - innerWidth / 2, w.top + w.height / 2 - innerHeight / 2];")
        self.assertEqual(box[:2], [500, 289])
        self.assertLessEqual(abs(box[2]), 1)
        self.assertLessEqual(abs(box[3]), 1)

    def test_the_page_allows_only_what_it_holds(self):
        csp = self.page.js("return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content;")
        self.assertIn("default-src 'none'", csp)
        self.assertNotIn("unsafe-inline", csp)
        self.assertNotIn("unsafe-eval'", csp.replace("'wasm-unsafe-eval'", ""))
        # Nothing outside the file: every resource the page loaded is the file itself or data inside it.
        loaded = self.page.js("return performance.getEntriesByType('resource').map((e) => e.name);")
        self.assertTrue(all(n.startswith("data:") or n.startswith("blob:") for n in loaded), loaded)
        self.assertEqual(self.page.js("return localStorage.length + sessionStorage.length + document.cookie.length;"), 0)

    def test_simulation_window_controls_at_their_rectangles_and_tab_order(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        self.assertEqual(p.js("return document.activeElement.id;"), "cmdStart")
        rects = p.js("const c = document.querySelector('#frmTamrel2 .client').getBoundingClientRect(); const out = {};"
                     "for (const id of ['cmdStart','cmdzuruck','cmdNeu','cmdtext','cmdDruck','hsbSpeed','lblSchnell','txtFR','Picture1']) {"
                     " const r = document.getElementById(id).getBoundingClientRect();"
                     " out[id] = [r.left - c.left, r.top - c.top, r.width, r.height]; } out.client = [c.width, c.height]; return out;")
        self.assertEqual(rects["client"], [758, 573])
        # Canvas units to pixels, rounded: 1.184375 across, 1.4325 down.
        cases = {"cmdStart": (385.01, 346.25, 102.16, 34.21), "cmdzuruck": (385.01, 379.76, 102.16, 17.45),
                 "cmdNeu": (298.05, 346.25, 81.90, 48.87), "cmdtext": (243.17, 346.25, 48.13, 34.21),
                 "cmdDruck": (182.37, 346.25, 54.88, 34.21), "hsbSpeed": (493.09, 368.59, 122.43, 23.04),
                 "lblSchnell": (493.93, 346.25, 122.43, 23.04), "txtFR": (50.66, 341.36, 95.41, 50.96),
                 "Picture1": (171.40, 340.66, 449.18, 56.54)}
        for name, (left, top, width, height) in cases.items():
            want = [round(left * 1.184375), round(top * 1.4325), round(width * 1.184375), round(height * 1.4325)]
            self.assertEqual(rects[name], want, name)
        order = []
        for _ in range(9):
            order.append(p.focused())
            self.driver.press(Keys.TAB)
        # cmdEnde and txtIA are hidden; Picture1 takes no focus.
        self.assertEqual(order, ["cmdStart", "hsbSpeed", "cmdDruck", "lblSchnell", "cmdtext", "cmdNeu", "txtFR",
                                 "cmdzuruck", "cmdStart"])

    def test_both_windows_as_their_description_and_the_texts_say(self):
        # The page's controls are made from the same description as the desktop's widgets: each is
        # there at its pixels, named and described alike, and reached by Tab in its order; the names
        # are those of the test kit's texts.
        with open(ARGS.windows, encoding="utf-8") as f:
            described = json.load(f)["windows"]
        names, descriptions = texts_of("names"), texts_of("descriptions")
        heard = {"frmTamrel3": names["kMenuWindow"], "frmTamrel2": names["kSimWindow"], "canvas": names["kPicture"],
                 "cmdStart": names["kStart"], "cmdzuruck": names["kAgain"], "cmdNeu": names["kLeave"],
                 "cmdtext": names["kHelp"], "cmdDruck": names["kPrint"], "cmdEnde": names["kEnd"],
                 "hsbSpeed": names["kSpeed"], "lblSchnell": names["kSpeedHint"], "txtIA": names["kReadout"],
                 "txtFR": names["kModeText"]}
        told = {"CommandEnde": descriptions["kMenuEnd"], "cmdStart": descriptions["kStart"],
                "cmdzuruck": descriptions["kAgain"], "cmdNeu": descriptions["kLeave"], "cmdEnde": descriptions["kLeave"],
                "cmdtext": descriptions["kHelp"], "cmdDruck": descriptions["kPrint"], "hsbSpeed": descriptions["kSpeed"]}
        p = self.page
        for window in ("frmTamrel3", "frmTamrel2"):
            if window == "frmTamrel2":
                p.click("cmda")
                p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
            want = described[window]
            self.assertEqual(p.js("return document.getElementById(arguments[0]).getAttribute('aria-label');", window),
                             want["accessibleName"])
            self.assertEqual(want["accessibleName"], heard[window])
            self.assertEqual(self.driver.title, want["title"])
            self.assertEqual(p.focused(), want["firstFocus"])
            # Every control of the window, hidden ones shown for the measure, and no control more.
            seen = p.js("""
                const client = document.querySelector('#' + arguments[0] + ' .client');
                const c = client.getBoundingClientRect(); const out = [];
                for (const e of client.children) {
                    const hidden = e.hidden; e.hidden = false;
                    const r = e.getBoundingClientRect();
                    out.push({id: e.id, pixels: [r.left - c.left, r.top - c.top, r.width, r.height], hidden,
                                 name: (e.getAttribute('aria-label') || e.textContent).replace(/\\s+/g, ' ').trim(),
                                 description: e.getAttribute('aria-description') || '',
                                 tab: e.hasAttribute('tabindex') ? Number(e.getAttribute('tabindex')) : null});
                    e.hidden = hidden;
                }
                return {client: [c.width, c.height], controls: out};""", window)
            self.assertEqual(seen["client"], want["client"])
            self.assertEqual([e["id"] for e in seen["controls"]], [c["name"] for c in want["controls"]],
                             "the controls in their stacking order")
            seen = {e["id"]: e for e in seen["controls"]}
            for c in want["controls"]:
                got = seen[c["name"]]
                self.assertEqual(got["pixels"], c["pixels"], c["name"])
                self.assertEqual(got["hidden"], c["hidden"], c["name"])
                if c["name"] != "Picture1":
                    self.assertEqual(got["name"], " ".join(c["accessibleName"].split()), c["name"])
                self.assertEqual(got["description"], c["accessibleDescription"], c["name"])
                if c["name"] in heard:
                    self.assertEqual(c["accessibleName"], heard[c["name"]], c["name"])
                self.assertEqual(c["accessibleDescription"], told.get(c["name"], ""), c["name"])
                self.assertEqual(got["tab"] is not None, c["takesFocus"] and c["tab"] >= 0, c["name"])
            # Tab from the first control reaches the shown ones in the described order, and comes round.
            order = [c["name"] for c in sorted(want["controls"], key=lambda c: c["tab"])
                     if c["takesFocus"] and c["tab"] >= 0 and not c["hidden"]]
            reached = []
            for _ in range(len(order) + 1):
                reached.append(p.focused())
                self.driver.press(Keys.TAB)
            self.assertEqual(reached, order + order[:1])

    def test_end_shows_a_closing_screen_that_starts_again(self):
        p = self.page
        p.click("CommandEnde")
        p.wait(lambda: p.shown("closing"), "the closing screen")
        self.assertFalse(p.shown("frmTamrel3"))
        self.assertIn("Das Programm ist beendet.", p.js("return document.getElementById('closing').innerText;"))
        p.js("window.tamrelBeforeRestart = true;")
        p.click("restart")
        # A new page (the old one's marks are gone) that shows the menu.
        p.wait_through_reload(lambda: p.js("return !window.tamrelBeforeRestart;") and p.shown("frmTamrel3"),
                              "the menu again, on a new page")

    def test_help_box_and_its_ok(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        p.click("cmdtext")
        box = p.dialog()
        self.assertEqual(box["title"], "Hinweise zum Bild (weiter an Start-Taste)")
        self.assertTrue(box["prompt"].startswith("Sie geben ein: a) Beschleunigungsspannung Ub Katode - Gitter   \n\nb) "))
        self.assertTrue(box["prompt"].endswith("Er wird nach jedem Lauf unten ausgegeben."))
        self.driver.click("dialog[open] .buttons button")
        p.wait(lambda: not p.js("return !!document.querySelector('dialog[open]');"), "the help box to close")
        self.assertEqual(p.js("return document.getElementById('cmdStart').innerHTML;"), "<u>W</u>eiter")


class Runs(BrowserTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.IA, cls.currents = core_trace()

    def test_mode_a_seeded_run_gives_the_cores_count(self):
        p = self.page
        p.run_mode_a()
        p.run_ended()
        self.assertEqual(p.value("txtIA"), "Auffängerstrom Ia: %d" % self.IA)
        self.assertTrue(p.shown("cmdzuruck"))
        self.assertTrue(p.js("return !document.getElementById('cmdStart').disabled;"))
        self.assertEqual(p.value("txtFR"), "a) Eine Beschleunigungs-Spannung Ub wählbar")
        # The result is announced, and the picture's text holds the run's values.
        p.wait(lambda: ("Auffängerstrom Ia: %d" % self.IA) in p.js("return document.getElementById('announcer').textContent;"),
               "the announcement")
        lines = p.picture_lines()
        self.assertIn("Ub = 10,5 V, Ug = 2 V, SE = 0,3", lines)
        self.assertIn("Auffängerstrom Ia: %d" % self.IA, lines)

    def test_mode_b_seeded_sweep_gives_the_cores_curve(self):
        p = self.page
        p.click("cmdb")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        p.seed_clock()
        p.click("cmdStart")
        titles = []
        for text in ("1", "2", ".3"):
            titles.append(p.dialog()["title"])
            p.answer(text)
        self.assertEqual(titles, ["Stufen der Beschleunigungs-Spannung ", "Gegen-Spannung Ug", "Stoß-Erwartung SE"])
        p.wait(lambda: not p.shown("cmdStart"), "the curve", timeout=120)
        self.assertFalse(p.shown("cmdzuruck"))
        lines = p.picture_lines()
        rows = lines[lines.index("Messwerte der Kurve, Ub in V und Ia:") + 1:]
        # The run at Ub = k is stored under the next Ub's entry.
        self.assertEqual(rows, ["Ub %d: Ia %d" % (k, self.currents[k + 1]) for k in range(1, 31)])
        announced = p.wait(lambda: p.js("return document.getElementById('announcer').textContent;"), "the announcement")
        self.assertIn("Kurve", announced)

    def test_leaving_mid_run_returns_to_the_menu_and_draws_nothing_more(self):
        p = self.page
        p.run_mode_a(fast=False)
        p.wait(lambda: p.js("return TamrelPage.events.busy;"), "the run")
        p.click("cmdNeu")
        p.wait(lambda: p.shown("frmTamrel3"), "the menu")
        self.assertFalse(p.shown("frmTamrel2"))
        p.wait(lambda: not p.js("return TamrelPage.events.busy;"), "the handler to return")
        before = p.js("return document.getElementById('canvas').toDataURL();")
        p.js("return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")
        self.assertEqual(p.js("return document.getElementById('canvas').toDataURL();"), before)
        # A new visit starts afresh.
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        self.assertEqual(p.js("return document.getElementById('cmdStart').innerHTML;"), "<u>W</u>eiter")
        self.assertFalse(p.shown("txtIA"))

    def test_again_mid_run_asks_for_new_values(self):
        p = self.page
        p.run_mode_a(fast=False)
        p.wait(lambda: p.js("return TamrelPage.events.busy;"), "the run")
        p.click("cmdzuruck")
        self.assertEqual(p.dialog()["title"], "Beschleunigungs-Spannung Ub")
        self.assertFalse(p.shown("txtIA"))

    def test_dialog_answers_as_on_the_desktop(self):
        # answer to D2 -> the Ub the run is made at, or None when D2 is asked again.
        cases = [
            ("letters only read as 0, below 1", "abc", None),
            ("a decimal comma ends the number", "10,5", "10"),
            ("the upper bound is inclusive", "30", "30"),
            ("just above it", "30.5", None),
            ("an exponent", "3e1", "30"),
            ("hexadecimal", "&H1E", "30"),
            ("blanks anywhere are skipped", " 1 0 . 5", "10,5"),
            ("too large for a double", "1e400", None),
        ]
        p = self.page
        for name, answer, ub in cases:
            with self.subTest(name):
                p.open("file://" + os.path.abspath(ARGS.page))
                p.click("cmda")
                p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
                p.click("cmdStart")
                self.assertEqual(p.dialog()["title"], "Beschleunigungs-Spannung Ub")
                p.answer(answer)
                asked = p.dialog()
                if ub is None:
                    self.assertEqual((asked["title"], asked["answer"]), ("Beschleunigungs-Spannung Ub", "10.5"))
                    # A screen reader hears why the dialog came again: in the dialog's own live region,
                    # as everything outside a modal dialog is hidden from it.
                    p.wait(lambda: "Bitte noch einmal eingeben" in p.js(
                        "const r = document.querySelector('dialog[open] .live'); return r ? r.textContent : '';"),
                        "the announcement")
                    continue
                self.assertEqual(asked["title"], "Gegen-Spannung Ug")
                p.answer("2")
                p.dialog()
                p.answer(".3")
                p.fastest()
                p.run_ended()
                self.assertIn("Ub = %s V, Ug = 2 V, SE = 0,3" % ub, p.picture_lines())

    def test_an_empty_answer_or_cancel_leaves_to_the_menu(self):
        p = self.page
        for leave in ("cancel", "empty"):
            with self.subTest(leave):
                p.click("cmda")
                p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
                p.click("cmdStart")
                p.dialog()
                if leave == "cancel":
                    p.cancel()
                else:
                    p.answer("")
                p.wait(lambda: p.shown("frmTamrel3"), "the menu")
                self.assertFalse(p.shown("frmTamrel2"))

    def test_printing_gives_one_page_with_the_whole_window(self):
        p = self.page
        p.run_mode_a()
        p.run_ended()
        pdf = self.driver.print_pdf()
        with tempfile.NamedTemporaryFile(suffix=".pdf") as f:
            f.write(pdf)
            f.flush()
            info = subprocess.run(["pdfinfo", f.name], check=True, capture_output=True, text=True).stdout
        self.assertEqual(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1), "1", info)
        width, height = map(float, re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info, re.M).groups())
        if self.driver.name != "webkit":
            # WebKit ignores the page's wish for landscape; the window is fitted to the portrait page there.
            self.assertGreater(width, height, "landscape")
        self.assertWholeWindowOnPage(pdf)

    def assertWholeWindowOnPage(self, pdf):
        """The picture's yellow read-out box, found on the printed page, at its shape and where the whole
        window around it lies on the page."""
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "print.pdf"), "wb") as f:
                f.write(pdf)
            subprocess.run(["pdftoppm", "-png", "-r", "48", "-singlefile", os.path.join(folder, "print.pdf"),
                            os.path.join(folder, "page")], check=True)
            with open(os.path.join(folder, "page.png"), "rb") as f:
                width, height, pixels = decode_png(f.read())
        yellow = [(i % width, i // width) for i, (r, g, b) in enumerate(pixels) if r > 240 and g > 240 and 170 < b < 215]
        self.assertTrue(yellow, "the read-out box on the page")
        left, right = min(x for x, _ in yellow), max(x for x, _ in yellow) + 1
        top, bottom = min(y for _, y in yellow), max(y for _, y in yellow) + 1
        client = self.page.js("const c = document.querySelector('#frmTamrel2 .client').getBoundingClientRect();"
                              "const r = document.getElementById('Picture1').getBoundingClientRect();"
                              "return [r.left - c.left, r.top - c.top, r.width, r.height, c.width, c.height];")
        x, y, w, h, cw, ch = client
        scale = (right - left) / w
        self.assertAlmostEqual((bottom - top) / scale, h, delta=0.05 * h, msg="the read-out box's shape")
        # The window's edges from the page's edges in mm (48 pixels to the inch): clear of the border a
        # printer cannot print on.
        mm = 25.4 / 48
        edges = {"left": (left - x * scale) * mm, "top": (top - y * scale) * mm,
                 "right": (width - left - (cw - x) * scale) * mm, "bottom": (height - top - (ch - y) * scale) * mm}
        print("\nprinted page %.0f x %.0f mm, the window %.0f %% of its size, %s mm from the edges"
              % (width * mm, height * mm, 100 * scale * 2, ", ".join("%s %.1f" % e for e in edges.items())), file=sys.stderr)
        for edge, distance in edges.items():
            self.assertGreaterEqual(distance, 5, "the window's %s edge on the page" % edge)

    def test_copy_puts_the_measured_values_and_the_picture_on_the_clipboard(self):
        p = self.page
        p.run_mode_a()
        p.run_ended()
        table = "Ub in V\tUg in V\tSE\tIa\n10,5\t2\t0,3\t%d\n" % self.IA

        def from_menu(item):
            # The picture's menu, opened from the keyboard, and its item clicked.
            self.driver.keys("#cmdStart", Keys.SHIFT, Keys.F10)
            p.wait(lambda: p.shown("canvasMenu"), "the picture's menu")
            self.driver.click("#" + item)

        cases = [("Ctrl+C", lambda: self.driver.keys("#cmdStart", Keys.CONTROL, "c"), table),
                 ("Messwerte kopieren", lambda: from_menu("menuCopyValues"), table),
                 ("Bild kopieren", lambda: from_menu("menuCopyPicture"), None)]
        for name, copy, text in cases:
            with self.subTest(name):
                # What another program put there before.
                self.driver.put_on_clipboard("vorher")
                copy()
                png = p.wait(lambda: self.driver.clipboard("image/png"), "the picture on the clipboard")
                width, height, pixels = decode_png(png)
                self.assertEqual((width, height), (758, 573))
                self.assertIn((254, 0, 0), set(pixels), "the run's red circles and tracks")
                held = self.driver.clipboard("text/plain")
                # Firefox hands text to the X clipboard with CR LF line ends; a spreadsheet reads both.
                self.assertEqual(held and held.decode("utf-8").replace("\r\n", "\n"), text)


class Saving(BrowserTestCase):
    def test_ctrl_s_downloads_the_picture_as_a_png(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        self.driver.keys("#cmdStart", Keys.CONTROL, "s")
        path = os.path.join(self.driver.downloads, "Tamrel-Quisbo-Experiment.png")
        p.wait(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the download")
        with open(path, "rb") as f:
            width, height, pixels = decode_png(f.read())
        self.assertEqual((width, height), (758, 573))
        # The idle scene's title is on it, black on white.
        self.assertIn((0, 0, 0), pixels[:40 * width])


class SpeedBarMouse(BrowserTestCase):
    def mouse(self, kind, x, y):
        # One held button across several calls, as a hand holds it.
        self.driver.mouse({"mousePressed": "down", "mouseMoved": "move", "mouseReleased": "up"}[kind], x, y)

    def centre(self, selector):
        return self.page.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                            "return [r.left + r.width / 2, r.top + r.height / 2];", selector)

    def test_an_arrow_held_repeats_while_on_it_and_the_bar_held_steps_once(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        now = lambda: int(p.js("return document.getElementById('hsbSpeed').getAttribute('aria-valuenow');"))
        for arrow, step in (("#hsbSpeed .arrow.right", 1), ("#hsbSpeed .arrow.left", -1)):
            x, y = self.centre(arrow)
            start = now()
            self.mouse("mousePressed", x, y)
            p.wait(lambda: (now() - start) * step >= 5, "%s to repeat" % arrow)
            # Off the arrow, still held, it pauses; back on it, it goes on.
            self.mouse("mouseMoved", x - 40 * step, y)
            off = now()
            # A second of frames: the repeat would have gone on by twenty steps.
            self.frames(60)
            self.assertEqual(now(), off)
            self.mouse("mouseMoved", x, y)
            p.wait(lambda: (now() - off) * step >= 3, "%s to go on" % arrow)
            self.mouse("mouseReleased", x, y)
            let_go = now()
            self.frames(60)
            self.assertEqual(now(), let_go)
        # Held on the bar itself (Kurz-Halt), it takes one step towards the pointer, and no more.
        x, y = self.centre("#hsbSpeed .arrow.right")
        start = now()
        self.mouse("mousePressed", x - 25, y)
        self.frames(60)
        self.assertTrue(p.js("return TamrelPage.controls.speedHeld();"))
        self.mouse("mouseReleased", x - 25, y)
        self.assertEqual(now(), start + 1)


    def test_the_thumb_stands_at_the_value_from_the_moment_the_window_opens(self):
        p = self.page
        # Where the thumb's left edge belongs: beyond the left arrow, its share of the track along.
        place = ("const bar = document.getElementById('hsbSpeed'); const thumb = bar.querySelector('.thumb');"
                 "const b = bar.getBoundingClientRect(); const k = b.width / bar.offsetWidth;"
                 "const left = (thumb.getBoundingClientRect().left - b.left) / k - bar.clientLeft;"
                 "const share = (Number(bar.getAttribute('aria-valuenow')) - 10) / 90;"
                 "return [left, 17 + share * (bar.clientWidth - 50)];")
        for visit in ("first", "again"):
            with self.subTest(visit):
                p.click("cmda")
                p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
                left, want = p.js(place)
                self.assertLess(abs(left - want), 1, "the thumb at value 50")
                self.driver.keys("#hsbSpeed", Keys.HOME)
                p.wait(lambda: p.js(place)[0] < 18, "the thumb at the fast end")
                p.click("cmdNeu")
                p.wait(lambda: p.shown("frmTamrel3"), "the menu")


class Accessibility(BrowserTestCase):
    def test_every_control_has_a_german_name_and_the_picture_a_text(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        unnamed = p.js("return [...document.querySelectorAll('#frmTamrel2 [tabindex]')].filter((e) =>"
                       " !(e.getAttribute('aria-label') || e.textContent.trim())).map((e) => e.id);")
        self.assertEqual(unnamed, [])
        self.assertEqual(p.js("return document.getElementById('hsbSpeed').getAttribute('aria-label');"), "Tempo")
        self.assertEqual(p.js("return document.getElementById('txtIA').getAttribute('aria-label');"), "Auffängerstrom Ia")
        self.assertNotEqual(p.js("return document.getElementById('frmTamrel2').getAttribute('aria-label');"),
                            p.js("return document.getElementById('frmTamrel3').getAttribute('aria-label');"))
        self.assertEqual(p.js("return document.getElementById('canvas').getAttribute('aria-describedby');"), "picture-text")
        self.assertTrue(any("Katode (-)" in line for line in p.picture_lines()), p.picture_lines())
        self.assertEqual(p.js("return document.getElementById('announcer').getAttribute('aria-live');"), "polite")

    def test_arrow_keys_move_the_speed_bar_the_way_its_captions_say(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        now = lambda: int(p.js("return document.getElementById('hsbSpeed').getAttribute('aria-valuenow');"))
        for key, want in ((Keys.ARROW_LEFT, 49), (Keys.ARROW_RIGHT, 50), (Keys.HOME, 10), (Keys.END, 100)):
            self.driver.keys("#hsbSpeed", key)
            p.wait(lambda: now() == want, "the value %d" % want)


class TouchAlone(BrowserTestCase):
    """A class on tablets: every step by a finger, through the engine's touch input (Chromium's touch
    emulation, W3C touch actions elsewhere)."""

    def setUp(self):
        self.driver.touch_screen(True)
        super().setUp()

    def tearDown(self):
        super().tearDown()
        self.driver.touch_screen(False)

    def touch(self, kind, x=0, y=0):
        self.driver.touch({"touchStart": "down", "touchMove": "move", "touchEnd": "up"}[kind], x, y)

    def centre(self, selector):
        # (Whole pixels: not every driver places a finger between them.)
        return self.page.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                            "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];", selector)

    def tap(self, selector):
        x, y = self.centre(selector)
        self.touch("touchStart", x, y)
        self.touch("touchEnd", x, y)

    def menu_shown(self):
        return self.page.shown("canvasMenu")

    def test_a_run_copied_by_touch_alone(self):
        p = self.page
        self.tap("#cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        self.tap("#cmdStart")
        for text in ("10.5", "2", ".3"):
            p.dialog()
            self.driver.keys("dialog[open] input", Keys.CONTROL, "a")
            self.driver.keys("dialog[open] input", text)
            self.tap("dialog[open] .buttons button")
        # The fast end, by a finger held on the left arrow.
        x, y = self.centre("#hsbSpeed .arrow.left")
        self.touch("touchStart", x, y)
        p.wait(lambda: p.js("return document.getElementById('hsbSpeed').getAttribute('aria-valuenow');") == "10",
               "the fast end")
        self.touch("touchEnd")
        p.run_ended()

        # A tap on the picture and a finger that slides away open nothing; a finger held still does.
        x, y = self.centre("#canvas")
        self.tap("#canvas")
        self.frames(45)
        self.assertFalse(self.menu_shown())
        self.touch("touchStart", x, y)
        self.touch("touchMove", x + 30, y)
        self.frames(45)
        self.touch("touchEnd")
        self.assertFalse(self.menu_shown())
        self.touch("touchStart", x, y)
        p.wait(self.menu_shown, "the picture's menu")
        self.touch("touchEnd")
        at = p.js("const r = document.getElementById('canvasMenu').getBoundingClientRect(); return [r.left, r.top];")
        self.assertEqual(at, [x, y])
        self.tap("#menuCopyValues")
        # (Firefox's X clipboard has CR LF line ends, which a spreadsheet reads as well.)
        text = p.wait(lambda: self.driver.clipboard("text/plain"), "the clipboard").decode("utf-8").replace("\r\n", "\n")
        self.assertTrue(text.startswith("Ub in V\tUg in V\tSE\tIa\n10,5\t2\t0,3\t"), text)
        self.assertFalse(self.menu_shown())
        # Saving, which a keyboard does by Ctrl+S.
        self.touch("touchStart", x, y)
        p.wait(self.menu_shown, "the picture's menu")
        self.touch("touchEnd")
        self.tap("#menuSavePicture")
        path = os.path.join(self.driver.downloads, "Tamrel-Quisbo-Experiment.png")
        p.wait(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "the download")

        # The Kurz-Halt by a finger held on the bar, and back to the menu.
        x, y = self.centre("#hsbSpeed")
        self.touch("touchStart", x + 30, y)
        p.wait(lambda: p.js("return TamrelPage.controls.speedHeld();"), "the halt")
        self.touch("touchEnd")
        p.wait(lambda: not p.js("return TamrelPage.controls.speedHeld();"), "the halt to end")
        self.tap("#cmdNeu")
        p.wait(lambda: p.shown("frmTamrel3"), "the menu")


class Keyboard(BrowserTestCase):
    def test_space_held_on_the_speed_bar_holds_the_run_until_it_is_let_go(self):
        p = self.page
        p.js("window.bluePoints = 0; const original = TamrelPage.canvas.point;"
             "TamrelPage.canvas.point = (x, y, span, rgb) => { if (rgb === 0xfe) ++window.bluePoints; original(x, y, span, rgb); };")
        p.run_mode_a(fast=False)
        p.wait(lambda: p.js("return window.bluePoints > 3;"), "the run")
        self.driver.click("#hsbSpeed")
        self.driver.key_down(Keys.SPACE)
        # At most one step can still be under way when the halt begins.
        self.frames(2)
        held = p.js("return window.bluePoints;")
        # Half a second of frames: at scroll value 50 that would be 40 more points.
        self.frames(30)
        self.assertLessEqual(p.js("return window.bluePoints;") - held, 1)
        self.driver.key_up(Keys.SPACE)
        p.wait(lambda: p.js("return window.bluePoints;") > held + 5, "the run to go on")

    def test_alt_and_the_underlined_letter_press_the_button(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        self.driver.press(Keys.ALT, "u")
        p.wait(lambda: p.shown("frmTamrel3"), "the menu")

    def test_enter_presses_the_default_button_from_the_speed_bar(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        self.driver.keys("#hsbSpeed", Keys.ENTER)
        self.assertEqual(p.dialog()["title"], "Beschleunigungs-Spannung Ub")


# Every event listener the page adds from now on and has not taken away again, in any engine: the
# page's own calls, watched through EventTarget. (Listeners that end themselves, `once`, are left out.)
WATCH_LISTENERS = """if (!window.tamrelListeners) {
    const live = window.tamrelListeners = new Map();
    const proto = EventTarget.prototype;
    const add = proto.addEventListener, remove = proto.removeEventListener;
    const capture = (o) => (typeof o === 'boolean' ? o : !!(o && o.capture));
    const find = (list, type, f, c) => list.findIndex((l) => l[0] === type && l[1] === f && l[2] === c);
    proto.addEventListener = function (type, f, o) {
        if (f && !(o && o.once)) {
            const list = live.get(this) || [];
            if (find(list, type, f, capture(o)) < 0) list.push([type, f, capture(o)]);
            live.set(this, list);
        }
        return add.apply(this, arguments);
    };
    proto.removeEventListener = function (type, f, o) {
        const list = live.get(this);
        const at = list ? find(list, type, f, capture(o)) : -1;
        if (at >= 0) list.splice(at, 1);
        return remove.apply(this, arguments);
    };
}"""


class Lesson(BrowserTestCase):
    def counts(self):
        """The listeners the page added since it was watched and still has, the nodes in the
        document itself, and in Chromium its own counters of all nodes and listeners after a full
        garbage collection (None elsewhere)."""
        watched = self.page.js("let n = 0; for (const list of window.tamrelListeners.values()) n += list.length; return n;")
        # (Not the sentence a live region holds for a few seconds after a run or a sweep.)
        in_document = self.page.js("const w = document.createTreeWalker(document); let n = 1;"
                                   "while (w.nextNode()) ++n;"
                                   "for (const r of document.querySelectorAll('.live, #announcer')) n -= r.childNodes.length;"
                                   "return n;")
        if self.driver.name != "chromium":
            return watched, in_document, None, None
        for _ in range(3):
            self.driver.cdp("HeapProfiler.collectGarbage", {})
        self.driver.cdp("Performance.enable", {})
        metrics = {m["name"]: m["value"] for m in self.driver.cdp("Performance.getMetrics", {})["metrics"]}
        return watched, in_document, metrics["JSEventListeners"], metrics["Nodes"]

    def test_a_lesson_of_forty_runs_and_sweeps_leaves_nothing_behind(self):
        p = self.page
        p.js(WATCH_LISTENERS)
        answered = 0

        def visit(mode, runs, answers):
            nonlocal answered
            p.click(mode)
            p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
            p.click("cmdtext")
            p.dialog()
            self.driver.click("dialog[open] .buttons button")
            for _ in range(runs):
                p.click("cmdStart")
                for text in answers:
                    p.dialog()
                    p.answer(text)
                    answered += 1
                p.fastest()
                if mode == "cmda":
                    p.run_ended()
                else:
                    p.wait(lambda: not p.shown("cmdStart"), "the curve", timeout=120)
            p.click("cmdNeu")
            p.wait(lambda: p.shown("frmTamrel3"), "the menu")

        # Eight times four runs and a sweep, the help box read at each visit.
        visit("cmda", 4, ("10.5", "2", ".3"))
        visit("cmdb", 1, ("1", "2", ".3"))
        before, answered_before = self.counts(), answered
        for _ in range(7):
            visit("cmda", 4, ("10.5", "2", ".3"))
            visit("cmdb", 1, ("1", "2", ".3"))
        after = self.counts()
        self.assertEqual(after[:3], before[:3], "listeners the page keeps, the document's nodes, all listeners")
        if after[3] is not None:
            # Chromium's edit history keeps what each typed answer replaced in the field (two text
            # nodes, up to its own bound of steps); beyond that nothing of a dialog may stay.
            self.assertLessEqual(after[3] - before[3], 2 * (answered - answered_before), "nodes")


class Fonts(BrowserTestCase):
    FACES = [("LiberationSans-Regular.ttf", "normal", "normal"), ("LiberationSans-Bold.ttf", "bold", "normal"),
             ("LiberationSans-Italic.ttf", "normal", "italic"), ("LiberationSans-BoldItalic.ttf", "bold", "italic")]

    def test_the_pages_fonts_draw_every_text_as_the_whole_faces_do(self):
        p = self.page
        # Every text the page shows: the windows, the help box, what the canvas draws in the idle
        # scene and in a run, and the characters a user may type.
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        p.click("cmdtext")
        texts = [p.dialog()["prompt"]]
        self.driver.click("dialog[open] .buttons button")
        texts += p.js("""
            const drawn = [];
            const text = TamrelPage.canvas.text;
            TamrelPage.canvas.text = function (t, ...rest) { drawn.push(t); return text.call(this, t, ...rest); };
            try { Module._tamrel_draw_comparison_run(); } finally { TamrelPage.canvas.text = text; }
            return drawn.concat([document.body.innerText]);""")
        texts.append("".join(chr(c) for c in [*range(0x20, 0x7F), *range(0xA0, 0x100)]) + "–—‚‘’„“”•…€")
        faces = []
        for name, weight, style in self.FACES:
            with open(os.path.join(ARGS.fonts, name), "rb") as f:
                faces.append([base64.b64encode(f.read()).decode("ascii"), weight, style])
        # Drawn once with the page's faces and once with the whole ones, line by line at the sizes
        # the program uses: the same advances and the same pixels.
        differ = p.d.js_async("""
            const [faces, texts, done] = arguments;
            const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
            Promise.all(faces.map(([data, weight, style]) =>
                new FontFace('Whole', bytes(data), { weight, style }).load().then((f) => document.fonts.add(f))))
            .then(() => Promise.all(['normal', 'bold', 'italic', 'bold italic'].flatMap((look) =>
                ['"Liberation Sans"', 'Whole'].map((family) => document.fonts.load(look + ' 16px ' + family)))))
            .then(() => {
                const out = [];
                const c = document.createElement('canvas');
                c.width = 2400; c.height = 40;
                const g = c.getContext('2d', { willReadFrequently: true });
                const lines = texts.flatMap((t) => t.split(/[\\r\\n]+/)).filter((l) => l.trim());
                for (const font of ['16px', 'bold 16px', 'italic 16px', 'bold italic 16px', '19px', 'bold 18px', '13px', '11px'])
                    for (const line of lines) {
                        const look = (family) => {
                            g.fillStyle = '#fff'; g.fillRect(0, 0, c.width, c.height);
                            g.fillStyle = '#000'; g.font = font + ' ' + family; g.fillText(line, 2, 28);
                            return [g.measureText(line).width, new Uint32Array(g.getImageData(0, 0, c.width, c.height).data.buffer)];
                        };
                        const [ours, whole] = [look('"Liberation Sans"'), look('Whole')];
                        if (ours[0] !== whole[0] || ours[1].some((v, i) => v !== whole[1][i])) out.push([font, line, ours[0], whole[0]]);
                    }
                done(out);
            }, (e) => done(['the whole faces', String(e)]));""", faces, texts)
        self.assertEqual(differ, [])


class ScreenReader(BrowserTestCase):
    """What a screen reader finds: the speed bar as a slider, the picture's text once, every sentence
    in a live region that is not hidden (also while a dialog is open) and taken out again, and the
    focus after the dialogs on the control the desktop gives it."""

    def live_texts(self):
        # The live regions a screen reader hears now: outside an open modal dialog everything is inert.
        return self.page.js(
            "const d = document.querySelector('dialog[open]');"
            "return [...document.querySelectorAll('[aria-live]')].filter((r) => !d || d.contains(r))"
            ".map((r) => r.textContent).filter((t) => t);")

    def test_the_rejected_answer_is_heard_in_the_dialog_and_the_run_ends_on_the_speed_bar(self):
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        p.seed_clock()
        p.click("cmdStart")
        p.dialog()
        p.answer("99")
        self.assertEqual(p.dialog()["title"], "Beschleunigungs-Spannung Ub")
        rejected = "Die Eingabe liegt nicht zwischen 1 und 30. Bitte noch einmal eingeben."
        p.wait(lambda: self.live_texts() == [rejected], "the reason in the dialog's live region")
        for text in ("10.5", "2", ".3"):
            p.dialog()
            p.answer(text)
        # Start is disabled while the run lasts: the focus goes on to the speed bar, not to the page.
        self.assertEqual(p.focused(), "hsbSpeed")
        self.assertEqual(p.js("return document.getElementById('hsbSpeed').getAttribute('role');"), "slider")
        # The old sentence is gone before the run's result comes.
        p.wait(lambda: self.live_texts() == [], "the reason taken out again", timeout=10)
        p.fastest()
        p.run_ended()
        p.wait(lambda: any(t.startswith("Lauf beendet.") for t in self.live_texts()), "the result announced")
        p.wait(lambda: self.live_texts() == [], "the result taken out again", timeout=10)
        # Back in the menu and in again: nothing is heard anew.
        p.click("cmdNeu")
        p.wait(lambda: p.shown("frmTamrel3"), "the menu")
        self.assertEqual(self.live_texts(), [])

    def test_the_pictures_text_is_read_once_and_the_read_out_tells_its_values(self):
        p = self.page
        p.run_mode_a()
        p.run_ended()
        # The text is the picture's description, and not read a second time on its own.
        hidden = p.js("return document.getElementById('picture-text').closest('[aria-hidden=\"true\"]') !== null;")
        self.assertTrue(hidden)
        self.assertEqual(p.js("return document.getElementById('canvas').getAttribute('aria-describedby');"), "picture-text")
        described = p.js("return document.getElementById('txtIA').getAttribute('aria-describedby');")
        self.assertNotEqual(described, "picture-text")
        values = p.js("return document.getElementById(arguments[0]).textContent;", described)
        self.assertIn("Ub = 10,5 V", values)
        self.assertNotIn("Katode", values)

    def test_forced_colours_keep_every_control_and_text_visible(self):
        if not hasattr(self.driver, "cdp"):
            self.skipTest("the engine's driver cannot emulate forced colours")
        p = self.page
        p.click("cmda")
        p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
        # Each control: its text (or, with none, its frame) differs from what it stands on; the speed
        # bar's arrows and thumb keep a colour of their own. What shows without forced colours shows
        # with them.
        unseen = lambda: p.js("""
                const clear = (c) => c === 'transparent' || /^rgba\(.*,\s*0\)$/.test(c);
                // What an element stands on: its own background or the first one behind it.
                const behind = (e) => {
                    for (let x = e; x; x = x.parentElement) {
                        const b = getComputedStyle(x).backgroundColor;
                        if (!clear(b)) return b;
                    }
                    return 'rgb(255, 255, 255)';
                };
                const differs = (colour, e) => !clear(colour) && colour !== behind(e);
                const out = [];
                for (const e of document.querySelectorAll('#frmTamrel2 .client > :not(canvas):not([hidden])')) {
                    const s = getComputedStyle(e);
                    const text = e.textContent.trim() || (e.value || '').trim();
                    const framed = parseFloat(s.borderTopWidth) > 0 && differs(s.borderTopColor, e.parentElement);
                    if (!(text ? differs(s.color, e) : framed || e.id === 'Picture1')) out.push(e.id);
                }
                const bar = document.getElementById('hsbSpeed');
                const thumb = bar.querySelector('.thumb');
                if (!differs(getComputedStyle(thumb).borderTopColor, bar)) out.push('thumb');
                for (const side of ['left', 'right']) {
                    const arrow = bar.querySelector('.arrow.' + side);
                    const after = getComputedStyle(arrow, '::after');
                    if (!differs(side === 'left' ? after.borderRightColor : after.borderLeftColor, arrow))
                        out.push('arrow ' + side);
                }
                return out;""")
        normally = unseen()
        self.driver.cdp("Emulation.setEmulatedMedia", {"features": [{"name": "forced-colors", "value": "active"}]})
        try:
            self.assertTrue(p.js("return matchMedia('(forced-colors: active)').matches;"))
            self.assertNotEqual(p.js("return getComputedStyle(document.getElementById('cmdStart')).backgroundColor;"),
                                "rgb(232, 232, 232)", "the forced colours are in force")
            self.assertEqual([e for e in unseen() if e not in normally], [])
        finally:
            self.driver.cdp("Emulation.setEmulatedMedia", {"features": []})


class PictureAgreement(BrowserTestCase):
    # The canvas's device pixels to the logical pixel: the device pixel ratio times the windows' scale.
    ratio = 1

    def test_the_same_run_as_the_desktop_differs_only_in_its_texts(self):
        if not ARGS.desktop_render or not os.access(ARGS.desktop_render, os.X_OK):
            self.skipTest("no desktop build to compare with")
        p = self.page
        p.choose_mode_a_by_script()
        self.assertEqual(p.js("return TamrelPage.canvas.ratio();"), self.ratio)
        # Each text's cell in logical pixels, as the page prints it, with a pixel of room around it:
        # the two font renderers may shade and place a glyph's strokes differently, nothing else.
        cells = p.js("""
            const canvas = TamrelPage.canvas;
            const text = canvas.text;
            const cells = [];
            canvas.text = function (t, x, y, pixelSize, rgb) {
                const advance = text.call(this, t, x, y, pixelSize, rgb);
                cells.push([x - 1, y - 1, x + advance + 1, y + canvas.lineSpacing(pixelSize) + 1]);
                return advance;
            };
            try {
                if (Module._tamrel_draw_comparison_run() !== 4) return null;
            } finally {
                canvas.text = text;
            }
            return cells;""")
        self.assertIsNotNone(cells, "the comparison run's count")
        self.assertGreater(len(cells), 0)
        url = p.js("return document.getElementById('canvas').toDataURL('image/png');")
        web = decode_png(base64.b64decode(url.split(",", 1)[1]))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "desktop.png")
            subprocess.run([ARGS.desktop_render, path, "%g" % self.ratio], check=True, capture_output=True)
            with open(path, "rb") as f:
                desktop = decode_png(f.read())
        self.assertEqual(web[:2], desktop[:2])
        width = web[0]
        boxes = [[v * self.ratio for v in cell] for cell in cells]

        def in_text(x, y):
            # A device pixel belongs to a cell when its centre lies inside.
            return any(l <= x + 0.5 < r and t <= y + 0.5 < b for l, t, r, b in boxes)

        in_texts = []
        elsewhere = []
        for i, (a, b) in enumerate(zip(desktop[2], web[2])):
            if a != b:
                x, y = i % width, i // width
                (in_texts if in_text(x, y) else elsewhere).append((x, y))
        total = len(web[2])
        print("\npicture at ratio %g: %d of %d pixels differ (%.3f %%): %d in the texts' cells, %d elsewhere"
              % (self.ratio, len(in_texts) + len(elsewhere), total, 100.0 * (len(in_texts) + len(elsewhere)) / total,
                 len(in_texts), len(elsewhere)), file=sys.stderr)
        # Lines, boxes, circles, points and the background are the same pixels.
        self.assertEqual(elsewhere[:10], [])
        # The texts' glyphs differ only at their edges, not in their shapes.
        self.assertLess(len(in_texts), total * 0.004)


    def test_a_text_over_what_is_not_yet_on_the_canvas_is_drawn_over_it(self):
        # A text puts only the pixels under it on the canvas before the browser draws it; what was
        # drawn just before, not yet shown, must be beneath it as if it had been shown first.
        p = self.page
        p.choose_mode_a_by_script()
        pictures = p.js("""
            const canvas = TamrelPage.canvas;
            const draw = (shownFirst, withText) => {
                canvas.clear();
                for (let y = 10; y < 60; ++y)
                    for (let x = 10; x < 200; x += (y % 3) + 1) canvas.point(x, y, 1, 0xff0000);
                canvas.line(5, 30, 220, 40, 1, 0x0000fe);
                if (shownFirst) canvas.flush();
                if (withText) canvas.text('Ub = 12,5 V', 12 / arguments[0], 14 / arguments[0], 13, 0x000000);
                const element = canvas.element;
                return Array.from(element.getContext('2d').getImageData(0, 0, element.width, 80).data);
            };
            return [draw(false, true), draw(true, true), draw(true, false)];""", self.scale)
        over_unshown, over_shown, without_text = pictures
        self.assertNotEqual(over_shown, without_text, "the text is drawn")
        differing = [i // 4 for i in range(0, len(over_shown), 4) if over_unshown[i:i + 4] != over_shown[i:i + 4]]
        self.assertEqual(differing[:10], [])


    def test_what_is_drawn_after_the_programs_points_lies_over_them(self):
        # The program hands its points to the page in lists of some thousands; whatever is drawn
        # next must lie over them, and they over what was drawn before, as if each point had been
        # put on the canvas at once. (What is drawn over them crosses the last rows of points, the
        # ones still in the program's list.)
        p = self.page
        p.choose_mode_a_by_script()
        pictures = p.js("""
            const canvas = TamrelPage.canvas;
            const k = canvas.ratio();
            const over = {
                text: () => canvas.text('Ub = 12,5 V', 12 / k, 46 / k, 13, 0x000000),
                line: () => canvas.line(5, 50, 220, 60, 1, 0x0000fe),
                box: () => canvas.box(20, 45, 120, 58, 1, 0x00a000),
                circle: () => canvas.circle(60, 45, 150, k, 20 * k, 1, 0x0000fe),
                clear: () => canvas.clear(),
                nothing: () => {},
            };
            const rows = 80;
            const picture = (fromProgram, shownFirst, what) => {
                canvas.clear();
                canvas.line(0, 12, 230, 12, 1, 0x00a000);
                canvas.flush();
                // More points than one list holds.
                if (fromProgram) Module._tamrel_draw_points(10, 10, 200, 60, 0xfe0000);
                else for (let y = 10; y < 60; ++y) for (let x = 10; x < 200; ++x) canvas.point(x, y, 1, 0xfe0000);
                if (shownFirst) canvas.flush();
                over[what]();
                // What the browser shows once the page has flushed, as before each frame.
                canvas.flush();
                const element = document.getElementById('canvas');
                return Array.from(new Uint32Array(element.getContext('2d').getImageData(0, 0, element.width, rows).data.buffer));
            };
            const result = {};
            for (const what in over) result[what] = [picture(true, false, what), picture(false, true, what)];
            return result;""")
        background = pictures["clear"][1]
        for what, (unshown, shown) in pictures.items():
            with self.subTest(what):
                differing = [i for i, (a, b) in enumerate(zip(unshown, shown)) if a != b]
                self.assertEqual(differing[:10], [])
                # (Each case draws something: the points, or what goes over them.)
                if what != "clear":
                    self.assertTrue(shown != background, "the points are drawn")
                if what not in ("clear", "nothing"):
                    self.assertTrue(shown != pictures["nothing"][1], "%s is drawn over them" % what)


class PictureAgreementAtRatioOneAndAHalf(PictureAgreement):
    scale = ratio = 1.5


class PictureAgreementAtRatioTwo(PictureAgreement):
    scale = ratio = 2


class PictureAgreementOnAProjector(PictureAgreement):
    # Full screen on 1920 x 1080: the windows at 1.75, as the desktop's projector view.
    viewport = (1920, 1080)
    ratio = 1.75



# Where an element inside a window is shown, in the viewport's CSS pixels, for the scale in
# arguments[1]: WebKit measures zoomed elements in their own, unzoomed units, which the window (not
# zoomed) and its title bar (zoomed) tell apart.
SHOWN = """const shown = (e) => {
    const r = e.getBoundingClientRect(); const w = e.closest('.window'); const scale = arguments[1]; let k = 1;
    if (w && w !== e && scale !== 1) {
        const m = (w.getBoundingClientRect().width - 2 * w.clientLeft) / w.querySelector('.titlebar').getBoundingClientRect().width;
        if (Math.abs(m - scale) < Math.abs(m - 1)) k = scale;
    }
    return {left: r.left * k, top: r.top * k, right: r.right * k, bottom: r.bottom * k, width: r.width * k, height: r.height * k};
};
"""


class FitEveryScreen(unittest.TestCase):
    """The windows as a whole at the scale that fits the browser window, from the smallest window to
    a projector: everything inside it, the canvas crisp at the device pixel ratio times the scale,
    the pointer where the eye sees it, the dialogs at their places scaled."""

    # name, the browser window in CSS pixels, its device pixel ratio, the canvas's ratio
    CASES = [
        ("a phone upright", (390, 844), 3, 1.5),
        ("a laptop's page zoomed to 200 %", (683, 384), 2, 1.25),
        ("the smallest window", (320, 320), 1, 0.40625),
        ("a projector in full screen", (1920, 1080), 1, 1.75),
    ]

    def test_the_windows_fit_the_browser_window(self):
        for name, viewport, device_ratio, ratio in self.CASES:
            with self.subTest(name):
                # (An engine that cannot be started at the device pixel ratio skips the case.)
                driver = start_browser(device_ratio)
                try:
                    driver.set_viewport(*viewport)
                    self.check_fit(Page(driver), viewport, device_ratio, ratio)
                finally:
                    driver.quit()

    def inside(self, page, selector, scale):
        """The elements of `selector` that are shown and reach out of the browser window, or under
        the full-screen button."""
        return page.js(SHOWN + """
            const out = [];
            const button = document.getElementById('fullscreen').getBoundingClientRect();
            for (const e of document.querySelectorAll(arguments[0])) {
                if (e.offsetParent === null && getComputedStyle(e).position !== 'fixed') continue;
                const r = shown(e);
                if (r.width === 0) continue;
                const under = r.left < button.right && r.right > button.left && r.top < button.bottom && r.bottom > button.top;
                if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.01 || r.bottom > innerHeight + 0.01 || under)
                    out.push([e.id || e.className, r.left, r.top, r.right, r.bottom]);
            }
            return out;""", selector, scale)

    def check_fit(self, p, viewport, device_ratio, ratio):
        p.open("file://" + os.path.abspath(ARGS.page))
        got = p.js("return [innerWidth, innerHeight];")
        if got != list(viewport):
            self.skipTest("%s shows %d x %d, not %d x %d, on this screen" % ((p.d.name,) + tuple(got) + viewport))
        self.assertTrue(p.shown("fullscreen"))
        scale = ratio / device_ratio
        self.assertEqual(self.inside(p, "#frmTamrel3, #frmTamrel3 .client > *", scale), [])
        p.choose_mode_a_by_script()
        self.assertEqual(p.js("return TamrelPage.canvas.ratio();"), ratio)
        self.assertEqual(self.inside(p, "#frmTamrel2, #frmTamrel2 .client > *", scale), [])

        # Crisp: each of the canvas's pixels on one device pixel of the screen (above the controls,
        # which lie over the canvas from 299 units down, and off the edges, which the window's frame
        # and title bar may shade where they end between two device pixels).
        box = p.js(SHOWN + "const c = document.getElementById('canvas'); const r = shown(c);"
                   "return [c.width, c.height, r.left * devicePixelRatio, r.top * devicePixelRatio,"
                   " r.width * devicePixelRatio, r.height * devicePixelRatio];", None, scale)
        self.assertEqual(box[:2], [int(758 * ratio + 0.5), int(573 * ratio + 0.5)])
        # (The layout's own unit is 1/64 pixel.)
        for got, want in zip(box[2:], [round(box[2]), round(box[3]), box[0], box[1]]):
            self.assertAlmostEqual(got, want, delta=1 / 32)
        with self.subTest("the canvas's pixels on the screen's"):
            picture = decode_png(base64.b64decode(p.js("return document.getElementById('canvas').toDataURL();").split(",", 1)[1]))
            screen = decode_png(p.d.screenshot())
            left, top = round(box[2]), round(box[3])
            width = picture[0]
            differ = sum(1 for y in range(2, int(299 * 1.4325 * ratio), 7) for x in range(2, width - 2)
                         if picture[2][y * width + x] != screen[2][(top + y) * screen[0] + left + x])
            self.assertEqual(differ, 0, "pixels of the canvas shown otherwise on the screen")

        # The pointer where the eye sees it: the thumb dragged to where value 70 is drawn.
        # The bar is 145 logical pixels wide: a frame of 1, arrows of 17, a thumb of 16.
        to = p.js(SHOWN + "const r = shown(document.getElementById('hsbSpeed'));"
                  "const thumb = shown(document.querySelector('#hsbSpeed .thumb'));"
                  "const k = arguments[1];"
                  "return [r.left + (1 + 17 + 8 + (143 - 50) * 60 / 90) * k, thumb.left + thumb.width / 2,"
                  " thumb.top + thumb.height / 2, r.width];", None, scale)
        self.assertAlmostEqual(to[3], 145 * scale, delta=0.01)
        p.d.mouse("move", to[1], to[2])
        p.d.mouse("down", to[1], to[2])
        p.d.mouse("move", to[0], to[2])
        p.d.mouse("up", to[0], to[2])
        # Within a step of the pointer, which moves by whole CSS pixels.
        near = 1 + 90 / (93 * scale)
        p.wait(lambda: abs(int(p.js("return document.getElementById('hsbSpeed').getAttribute('aria-valuenow');")) - 70)
               <= near, "the value under the pointer")

        # The first dialog at its twips from the top left (4100, 6500: 273, 433 pixels), scaled.
        p.js("document.getElementById('cmdStart').click();")
        p.dialog()
        self.assertEqual(self.inside(p, "dialog[open]", scale), [])
        placed = p.js("const d = document.querySelector('dialog[open]'); const r = d.getBoundingClientRect();"
                      "const bar = d.querySelector('.titlebar').getBoundingClientRect();"
                      "const own = document.querySelector('#frmTamrel2 .titlebar').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height, bar.height, own.height];")
        # Scaled with the windows: its title bar as tall as the window's.
        self.assertEqual(placed[4], placed[5])
        # (kept inside the browser window by its size in whole pixels)
        self.assertAlmostEqual(placed[0], max(0, min(273 * scale, viewport[0] - placed[2])), delta=1)
        self.assertAlmostEqual(placed[1], max(0, min(433 * scale, viewport[1] - placed[3])), delta=1)
        self.assertEqual(p.browser_errors(), [])

    def test_the_full_screen_button_takes_the_page_into_full_screen_and_out(self):
        driver = start_browser()
        try:
            p = Page(driver)
            p.open("file://" + os.path.abspath(ARGS.page))
            caption = lambda: p.js("return document.getElementById('fullscreen').textContent;")
            p.js("const root = document.documentElement; const ask = root.requestFullscreen;"
                 "root.requestFullscreen = function () { window.fullscreenAsked = true; return ask.apply(this, arguments); };")
            p.click("fullscreen")
            self.assertTrue(p.js("return window.fullscreenAsked === true;"))
            try:
                p.wait(lambda: p.js("return !!document.fullscreenElement;"), "full screen", timeout=10)
            except AssertionError:
                # A browser on a bare X server without a window manager may not go full screen.
                if driver.name == "chromium":
                    raise
                self.skipTest("%s asked for full screen, but does not go there on this display" % driver.name)
            p.wait(lambda: caption() == "Vollbild beenden", "the button's new caption")
            p.click("fullscreen")
            p.wait(lambda: not p.js("return !!document.fullscreenElement;"), "the window again")
            p.wait(lambda: caption() == "Vollbild", "the button's first caption again")
        finally:
            driver.quit()


def serve(folder, headers=()):
    """A web server for the folder on a free port, sending the extra headers with every answer, and
    its address; shut it down when done."""
    class Handler(http.server.SimpleHTTPRequestHandler):
        def end_headers(self):
            for name, value in headers:
                self.send_header(name, value)
            super().end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


class SaysWhyItCannotStart(unittest.TestCase):
    """A page that cannot start shows a German sentence that says what to do, never a bare backdrop."""

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def sentence(self, page):
        """The sentence while it is on screen, else None."""
        return page.js("const s = document.getElementById('starting'); const r = s && s.getBoundingClientRect();"
                       "return s && !s.hidden && r.width > 0 ? document.getElementById('startingText').textContent"
                       " .replace(/\\s+/g, ' ') : null;")

    def test_each_way_of_failing_leaves_a_sentence_that_says_why(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(ARGS.page, "rb") as f:
                whole = f.read()
            for share in (0.1, 0.6):
                with open(os.path.join(folder, "cut%d.html" % (share * 100)), "wb") as f:
                    f.write(whole[:int(len(whole) * share)])
            sites = {}
            for name, change in (("damaged", "tamrel.wasm"), ("no-wasm", "tamrel.wasm"), ("no-js", "tamrel.js")):
                sites[name] = os.path.join(folder, name)
                shutil.copytree(ARGS.site, sites[name])
                if name == "damaged":
                    with open(os.path.join(sites[name], change), "r+b") as f:
                        f.seek(100)
                        f.write(b"\xff" * 64)
                else:
                    os.remove(os.path.join(sites[name], change))
            plain, plain_url = serve(folder)
            strict, strict_url = serve(os.path.abspath(ARGS.site), [("Content-Security-Policy", "default-src 'self'")])
            # what is opened, words the sentence holds
            cases = [
                ("the file cut short in its style", "file://" + os.path.join(folder, "cut10.html"), "tamrel.html selbst"),
                ("the file cut short in its script", "file://" + os.path.join(folder, "cut60.html"), "tamrel.html selbst"),
                ("a damaged WebAssembly", plain_url + "damaged/index.html", "beschädigt"),
                ("site/ without tamrel.wasm", plain_url + "no-wasm/index.html", "fehlt"),
                ("site/ without tamrel.js", plain_url + "no-js/index.html", "fehlt"),
                ("site/index.html opened from a disk", "file://" + os.path.abspath(os.path.join(ARGS.site, "index.html")),
                 "einzelne Datei tamrel.html"),
                ("a server's own policy", strict_url + "index.html", "Content-Security-Policy"),
            ]
            try:
                p = Page(self.driver)
                menu = lambda: p.js("const m = document.getElementById('frmTamrel3'); return !!m && !m.hidden;")
                for name, url, words in cases:
                    with self.subTest(name):
                        self.driver.get(url)
                        # Firefox loads the WebAssembly beside a page from a disk: then the program runs
                        # and its menu replaces the sentence, which the page shows at once on a disk.
                        if "disk" in name and self.driver.name == "firefox":
                            p.wait(menu, "the menu")
                            self.assertIsNone(self.sentence(p))
                            continue
                        p.wait(lambda: words in (self.sentence(p) or ""), "the sentence with '%s'" % words, timeout=20)
                        self.assertFalse(menu())
                # A page that starts puts its menu in the sentence's place.
                p.open("file://" + os.path.abspath(ARGS.page))
                self.assertIsNone(self.sentence(p))
            finally:
                plain.shutdown()
                strict.shutdown()

    def test_printing_where_a_frame_forbids_it_gives_a_notice(self):
        # Served with the sandbox of a learning platform's frame that allows scripts alone.
        server, url = serve(os.path.dirname(os.path.abspath(ARGS.page)), [("Content-Security-Policy", "sandbox allow-scripts")])
        try:
            p = Page(self.driver)
            p.open(url + os.path.basename(ARGS.page))
            p.click("cmda")
            p.wait(lambda: p.shown("frmTamrel2"), "the simulation window")
            self.assertFalse(p.shown("notice"))
            p.click("cmdDruck")
            p.wait(lambda: p.shown("notice"), "the notice")
            self.assertTrue(p.js("return document.getElementById('noticeText').textContent;").startswith(
                "Drucken ist hier nicht erlaubt"))
            p.click("noticeOk")
            self.assertFalse(p.shown("notice"))
        finally:
            server.shutdown()

    def test_copying_with_the_clipboard_refused_gives_a_notice(self):
        chromium_only(self)
        p = Page(self.driver)
        p.open("file://" + os.path.abspath(ARGS.page))
        try:
            self.driver.cdp("Browser.setPermission", {"permission": {"name": "clipboard-write"}, "setting": "denied"})
            p.run_mode_a()
            p.run_ended()
            self.driver.keys("#cmdStart", Keys.CONTROL, "c")
            p.wait(lambda: p.shown("notice"), "the notice")
            self.assertTrue(p.js("return document.getElementById('noticeText').textContent;").startswith(
                "Kopieren ist hier nicht erlaubt"))
        finally:
            self.driver.cdp("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})


class WebServerFolder(unittest.TestCase):
    def test_the_folder_runs_from_a_web_server(self):
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=os.path.abspath(ARGS.site))
        handler.log_message = lambda *a: None
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        driver = start_browser()
        try:
            page = Page(driver)
            page.open("http://127.0.0.1:%d/index.html" % server.server_address[1])
            page.click("cmda")
            page.wait(lambda: page.shown("frmTamrel2"), "the simulation window")
            self.assertEqual(page.browser_errors(), [])
        finally:
            driver.quit()
            server.shutdown()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", choices=engines.NAMES, default="chromium")
    parser.add_argument("--page", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--trace", required=True, help="the command that prints core_trace's output")
    parser.add_argument("--desktop-render", default="")
    parser.add_argument("--fonts", default="/usr/share/fonts/truetype/liberation2", help="the whole faces the page's are made from")
    parser.add_argument("--windows", required=True, help="the windows' description as the page was made from it")
    parser.add_argument("--texts", required=True, help="the test kit's texts.h")
    parser.add_argument("--part", default="1/1",
                        help="K/N: only the K-th of N parts of the test classes, every N-th by name from the K-th")
    ARGS, rest = parser.parse_known_args()
    part, parts = (int(n) for n in ARGS.part.split("/"))
    if parts == 1:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    # Every class of tests (each starts its own browser) in exactly one part, so that the parts
    # together run them all, side by side.
    loader = unittest.TestLoader()
    classes = sorted((value for value in globals().values() if isinstance(value, type)
                      and issubclass(value, unittest.TestCase) and loader.getTestCaseNames(value)),
                     key=lambda cls: cls.__name__)
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(cls) for cls in classes[part - 1::parts])
    print("part %d of %d: %s" % (part, parts, ", ".join(cls.__name__ for cls in classes[part - 1::parts])), flush=True)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)


if __name__ == "__main__":
    main()
