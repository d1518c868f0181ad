#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser edition followed through the real accessibility bus (AT-SPI), by keyboard alone, as
the desktop's probe follows the program (tests/x11/a11y_probe.py): Chromium, with its accessibility
on, shows the page; the keys are real X key presses. Checked: the names of the windows and controls
as Chromium gives them to a screen reader, the focus after each step, the rejected answer heard
while its dialog is open, the run's result heard once, and the focus on the speed bar after the last
dialog. With Orca listening (A11Y_PROBE_ORCA_LOG), what counts as heard is what Orca says.

Usage: screen_reader_probe.py PAGE   (DISPLAY and the session bus are set up by a11y_probe.sh)
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi
from gi.repository import GLib

# The way through the run is walked as the desktop's probe walks it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "x11"))
from probe_walk import elapsed, end_process, fail, keys, patience, walk  # noqa: E402

# Bounds on a quiet machine, grown by the load as the probe goes (probe_walk.patience): the whole run,
# and how long something told at once may take to arrive.
TIMEOUT_S = 120
PATIENCE_S = 10
TITLE = "Tamrel-Quisbo-Experiment"
MENU = "Menü – Tamrel-Quisbo-Experiment"
SIMULATION = "Versuch – Tamrel-Quisbo-Experiment"
REJECTED = "Die Eingabe liegt nicht zwischen 1 und 30. Bitte noch einmal eingeben."
ORCA_LOG = os.environ.get("A11Y_PROBE_ORCA_LOG")

# The texts the live regions of the page put on the bus, with the dialog open at the time (or None).
heard = []


def find(root, test, depth=40):
    if root is None or depth == 0:
        return None
    try:
        if test(root):
            return root
        children = list(root)
    except (GLib.GError, LookupError):
        return None
    for child in children:
        found = find(child, test, depth - 1)
        if found is not None:
            return found
    return None


# The object that has the focus, as Chromium last told of it.
focus = [None]
# How many times Chromium has told of a new focus.
focus_told = [0]


def on_focus(event):
    if event.detail1:
        focus[0] = event.source
        focus_told[0] += 1


def window_of(accessible):
    """The dialog (a window of the page or a modal dialog) the accessible lies in."""
    while accessible is not None:
        if accessible.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
            return accessible
        accessible = accessible.parent
    return None


def focused_in(name_part):
    """The focused object while it lies in the window or dialog with the name (None otherwise)."""
    current = focus[0]
    if current is None:
        return None
    window = window_of(current)
    return current if window is not None and name_part in (window.name or "") else None


def within(accessible, ancestor):
    while accessible is not None:
        if accessible == ancestor:
            return True
        accessible = accessible.parent
    return False


def live(accessible):
    """Whether the accessible lies in a live region: Chromium says so in its object attributes."""
    while accessible is not None:
        try:
            attributes = dict(a.split(":", 1) for a in accessible.getAttributes() if ":" in a)
        except (GLib.GError, LookupError):
            return False
        if attributes.get("live", "off") != "off" or attributes.get("container-live", "off") != "off":
            return True
        accessible = accessible.parent
    return False


def on_text_inserted(event):
    text = event.any_data
    if not text or not text.strip():
        return
    try:
        if not live(event.source):
            return
        dialog = window_of(focus[0])
        inside = dialog is not None and dialog.name not in (MENU, SIMULATION) and within(event.source, dialog)
    except (GLib.GError, LookupError):
        return
    heard.append((text.strip(), inside))


def orca_lines():
    with open(ORCA_LOG, encoding="utf-8", errors="replace") as log:
        return [line for line in log if "SPEECH OUTPUT: '" in line or "MESSAGE OUTPUT: " in line]


def orca_said(text, since=0):
    """The lines of what Orca has said (spoken or given as a message) that hold the text, from the
    line since on."""
    return [line for line in orca_lines()[since:] if text in line]


def patiently(condition, failure):
    """The condition, failing with the text when it has not held within the patience."""
    waited = elapsed(PATIENCE_S * patience())

    def check():
        value = condition()
        if not value and waited():
            fail(failure() if callable(failure) else failure)
        return value
    return check


def orca_tells(text, since, what, asked=None):
    """Waits, as a listener does, for Orca to tell of the text (from its line since on). Orca 43 moves
    its focus without a word where the place it read last went away with the same change (the page's
    starting sentence when the menu comes, a closed dialog's field): the listener then asks Orca where
    the focus is (its where-am-I, the keypad's Enter), and the answer must hold the text asked (the
    text itself unless given)."""
    waited = elapsed(PATIENCE_S * patience())
    told = yield lambda: orca_said(text, since) or (waited() and ["(nothing)"])
    if told != ["(nothing)"]:
        return
    asked = asked or text
    mark = len(orca_lines())
    keys("KP_Enter")
    yield patiently(lambda: orca_said(asked, mark), lambda: "Orca told nothing of %s, nor when asked where it was: %r" % (
        what, [line.strip() for line in orca_lines()[since:]]))
    print("screen_reader_probe: Orca did not tell of %s by itself; asked where it was, it said %r" % (
        what, orca_said(asked, mark)[0].strip()), flush=True)


def answer_field(title):
    """The focused answer field of the dialog with the title, once it holds no typed 99."""
    return (lambda f: f if f is not None and f.getRole() == pyatspi.ROLE_ENTRY
            and "99" not in f.queryText().getText(0, -1) else None)(focused_in(title))


def steps():
    # The menu opens with the focus on its end button; the tab key leads on to a).
    yield lambda: (lambda f: f is not None and f.name == "Hauptmenü ; Ende")(focused_in(MENU))
    if ORCA_LOG:
        yield from orca_tells(MENU, 0, "the menu", asked="Hauptmenü ; Ende")
    keys("Tab")
    yield lambda: (lambda f: f is not None and f.name.startswith("a)"))(focused_in(MENU))
    keys("Tab")
    yield lambda: (lambda f: f is not None and f.name.startswith(" b)"))(focused_in(MENU))
    keys("shift+Tab")
    yield lambda: (lambda f: f is not None and f.name.startswith("a)"))(focused_in(MENU))
    said_before = len(orca_lines()) if ORCA_LOG else 0
    keys("Return")

    start = yield lambda: (lambda f: f if f is not None and f.name == "Weiter" else None)(focused_in(SIMULATION))
    if start.getRole() != pyatspi.ROLE_PUSH_BUTTON:
        fail("Weiter reads as %s" % start.getRoleName())
    sim = window_of(start)
    if find(sim, lambda o: o.name == "Bild des Versuchs") is None:
        fail("the picture is not named on the bus")
    if ORCA_LOG:
        yield from orca_tells(SIMULATION, said_before, "the simulation window", asked="Weiter")
    keys("Return")

    first = "Beschleunigungs-Spannung Ub"
    yield lambda: answer_field(first)
    if ORCA_LOG:
        yield patiently(lambda: orca_said(first), "Orca did not tell of the dialog %r" % first)
    told_before = focus_told[0]
    said_before = len(orca_lines()) if ORCA_LOG else 0
    keys("ctrl+a", "9", "9", "Return")
    # The reason is told at once, in the dialog that comes again; the dialog takes the focus anew, so
    # a screen reader tells of it again.
    asked_again = lambda: focus_told[0] > told_before and answer_field(first)
    waited = elapsed(PATIENCE_S * patience())
    yield lambda: (any(text == REJECTED for text, _ in heard) and asked_again()) or waited()
    if not any(text == REJECTED and inside for text, inside in heard):
        fail("the rejected answer did not reach the bus inside the open dialog: %r" % heard)
    if not asked_again():
        fail("the dialog asked again after the rejected answer took no new focus (the focus: %r)" % (
            focus[0] and (focus[0].getRoleName(), focus[0].name),))
    # The three dialogs, each confirmed with its recommended value once it has the focus.
    for title in ("Beschleunigungs-Spannung Ub", "Gegen-Spannung Ug", "Stoß-Erwartung SE"):
        yield lambda: answer_field(title)
        if ORCA_LOG:
            # As a listener does: each dialog answered once Orca has told of it (the first once more,
            # after the reason), so that Orca does not fall behind the keys.
            yield patiently(lambda: orca_said(title, said_before),
                            lambda: "Orca did not tell of the dialog %r; it said since: %r" % (
                                title, [line.strip() for line in orca_lines()[said_before:]]))
            said_before = len(orca_lines())
        keys("Return")
        yield lambda: focused_in(title) is None

    # After the last dialog the focus is on the speed bar, a slider, not on the page.
    bar = yield lambda: (lambda f: f if f is not None and f.getRole() == pyatspi.ROLE_SLIDER else None)(
        focused_in(SIMULATION))
    if bar.name != "Tempo":
        fail("the speed bar is named %r" % bar.name)
    if ORCA_LOG:
        yield from orca_tells("Tempo", said_before, "the speed bar after the dialogs")
    keys("Home")
    yield lambda: any(text.startswith("Lauf beendet.") for text, _ in heard)
    yield elapsed(2.0)
    told = [text for text, _ in heard if text.startswith("Lauf beendet.")]
    if len(told) != 1:
        fail("the run's end reached the bus %d times: %r" % (len(told), heard))
    if len([text for text, _ in heard if text == REJECTED]) != 1:
        fail("the rejected answer reached the bus more than once: %r" % heard)
    print("screen_reader_probe: heard on the bus: %r" % [text for text, _ in heard], flush=True)
    if ORCA_LOG:
        yield patiently(lambda: orca_said(told[0]), "Orca did not say the run's end %r" % told[0])
        yield elapsed(2.0)
        for text in (REJECTED, told[0]):
            if len(orca_said(text)) != 1:
                fail("Orca said %r %d times: %r" % (text, len(orca_said(text)), orca_said(text)))
        print("screen_reader_probe: Orca said each once: %r" % [
            orca_said(text)[0].strip() for text in (REJECTED, told[0])], flush=True)
    yield None


def main():
    page = os.path.abspath(sys.argv[1])
    pyatspi.Registry.registerEventListener(on_text_inserted, "object:text-changed:insert")
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # Names, states and children are cached on this side, and Chromium tells of a change only to
    # those listening for it, as a screen reader does: without this the page reads as it first loaded.
    for kind in ("object:property-change:accessible-name", "object:state-changed", "object:children-changed"):
        pyatspi.Registry.registerEventListener(lambda event: None, kind)
    profile = tempfile.mkdtemp(prefix="tamrel-chromium-")
    flags = ["--force-renderer-accessibility", "--no-first-run", "--disable-gpu", "--user-data-dir=" + profile,
             "--lang=de-DE", "--window-size=1100,800", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-features=Translate",
             "--app=file://" + page]
    # Chromium refuses to start as root with its sandbox; the project's users are not root.
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")
    # A German browser, as the page is German: no offer to translate it comes up.
    browser = subprocess.Popen([shutil.which("chromium") or "chromium", *flags], env=dict(os.environ, LANGUAGE="de"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        failure = walk(steps(), lambda: TIMEOUT_S * patience(), 200, lambda: "heard: %r" % heard)
    finally:
        end_process(browser)
        shutil.rmtree(profile, ignore_errors=True)
    if failure:
        print("screen_reader_probe: FAIL: " + failure, flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
