#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One mode-a run by keyboard alone, followed the way a screen reader follows it: through the
accessibility bus (AT-SPI). The keys are real X key presses; what the run gave is read from the
announcement the program makes at its end and from the picture's text.

Usage: a11y_probe.py PROGRAM   (DISPLAY and the session bus are set up by a11y_probe.sh)
"""
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import time

import pyatspi

from probe_walk import elapsed, end_process, fail, keys, patience, walk

# Time enough for a slow machine: the run itself takes seconds at the fast end of the speed bar. On
# a busy machine more: grown by the load per usable core, as tools/patience.sh reckons it, reckoned
# again as the run goes (a load that rises makes the bound longer).
TIMEOUT_S = 90

MENU = "Menü – Tamrel-Quisbo-Experiment"
SIMULATION = "Versuch – Tamrel-Quisbo-Experiment"

heard = []
ORCA_LOG = os.environ.get("A11Y_PROBE_ORCA_LOG")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "tamrel":
            return app
    return None


def top_level(name_part):
    app = application()
    if app is None:
        return None
    for window in app:
        if window is not None and name_part in window.name and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def find(root, test):
    if root is None:
        return None
    if test(root):
        return root
    for child in root:
        found = find(child, test)
        if found is not None:
            return found
    return None


def focused(window):
    return find(window, lambda o: o.getState().contains(pyatspi.STATE_FOCUSED))


def on_showing(event):
    # What Orca says of a notification as it is shown: the labels inside it that do not merely repeat
    # its own name.
    source = event.source
    if event.detail1 and source.getRole() == pyatspi.ROLE_NOTIFICATION:
        labels = [child.name for child in source
                  if child is not None and child.getRole() == pyatspi.ROLE_LABEL
                  and child.getState().contains(pyatspi.STATE_SHOWING) and child.name != source.name]
        heard.append(" ".join(labels))


_x11 = None


def screen(extents):
    """The pixels of a part of the screen, as bytes (read from the X server through Xlib)."""
    global _x11
    if _x11 is None:
        lib = ctypes.CDLL(ctypes.util.find_library("X11"))
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.c_void_p
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        display = lib.XOpenDisplay(None)
        _x11 = (lib, display, lib.XDefaultRootWindow(display))
    lib, display, root = _x11
    all_planes, z_pixmap = 0xFFFFFFFF, 2
    image = lib.XGetImage(display, root, extents.x, extents.y, extents.width, extents.height, all_planes, z_pixmap)
    if not image:
        fail("the screen could not be read")

    # XImage: width, height, xoffset, format, data, ... bytes_per_line at a fixed place after them.
    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int)]

    header = XImage.from_address(image)
    pixels = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    lib.XFree(header.data)
    lib.XFree(ctypes.c_void_p(image))
    return pixels


def orca_lines():
    with open(ORCA_LOG, encoding="utf-8", errors="replace") as log:
        return log.readlines()


def orca_log_after(text):
    """Orca's log after it sent the text to speech, as lines; None while it has not."""
    with open(ORCA_LOG, encoding="utf-8", errors="replace") as log:
        lines = log.readlines()
    for i, line in enumerate(lines):
        if "SPEECH OUTPUT: '" in line and text in line:
            return lines[i + 1:]
    return None


def orca_said(text):
    """Whether Orca has sent the text to speech."""
    return any("SPEECH OUTPUT: '" in line and text in line
               for line in open(ORCA_LOG, encoding="utf-8", errors="replace"))


def review_picture(window, picture):
    """The picture's lines as reviewing the screen finds them, the way Orca's flat review does: each
    line of its text (by the line boundaries of the bus) whose extents lie within the window. They
    must be the lines the picture draws, at their places: inside the picture, one below the other;
    the values behind the picture (the count among them) are not on show."""
    text = picture.queryText()
    area = picture.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    clip = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    inside = lambda box, outer: (outer.x <= box[0] and box[0] + box[2] <= outer.x + outer.width
                                 and outer.y <= box[1] and box[1] + box[3] <= outer.y + outer.height)
    whole = text.getText(0, -1)
    lines, offset = [], 0
    while offset < text.characterCount:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if start != offset or line != whole[start:end] or not line.endswith("\n"):
            fail("the line at %d reads %r from %d to %d" % (offset, line, start, end))
        lines.append((line.rstrip("\n"), start))
        offset = end
    drawn, above = [], None
    for line, start in lines:
        boxes = [text.getCharacterExtents(start + i, pyatspi.DESKTOP_COORDS) for i in range(len(line))]
        shown = [inside(box, clip) for box in boxes]
        if any(shown) != all(shown):
            fail("the line %r lies partly on show: %r" % (line, boxes))
        if not all(shown):
            continue
        if not all(inside(box, area) for box in boxes):
            fail("the line %r is not inside the picture %r: %r" % (line, area, boxes))
        if any(box[2] <= 0 or box[3] <= 0 for box, char in zip(boxes, line) if char != " "):
            fail("a character of the line %r has no size: %r" % (line, boxes))
        if above is not None and boxes[0][1] <= above:
            fail("the line %r does not stand below the one before it" % line)
        above = boxes[0][1]
        drawn.append(line)
    if not drawn:
        fail("no line of the picture is on show: %r" % whole)
    if any(line.startswith("Auffängerstrom Ia:") for line in drawn):
        fail("a value the picture does not draw is on show: %r" % drawn)
    return drawn


def steps():
    """The user's way through one run; each yield waits until its condition holds."""
    menu = yield lambda: top_level(MENU)
    # The menu opens with the focus on its end button; the tab key leads on to a).
    if menu.getRole() != pyatspi.ROLE_FRAME:
        fail("the menu reads as %s, not as a window" % menu.getRoleName())
    yield lambda: focused(menu)
    keys("Tab")
    yield lambda: (focused(menu) or menu).name.startswith("a)")
    keys("Return")

    sim = yield lambda: top_level(SIMULATION)
    yield lambda: (focused(sim) or sim).name == "Weiter"
    keys("Return")
    # An answer out of range: the first dialog comes again, and the listener is told why.
    first = "Beschleunigungs-Spannung Ub"
    yield lambda: (lambda d: d if d is not None and focused(d) is not None else None)(top_level(first))
    if ORCA_LOG:
        # A listener answers once the dialog has been read out. Typing into a dialog Orca has not yet
        # caught up with floods its queue, and in a flood Orca drops the showing of anything that is
        # not the focus: the announcement among them.
        yield lambda: orca_said(first)
    keys("9", "9", "Return")
    yield lambda: any(h.startswith("Die Eingabe liegt nicht") for h in heard)
    rejected = [h for h in heard if h.startswith("Die Eingabe liegt nicht")][0]
    if rejected != "Die Eingabe liegt nicht zwischen 1 und 30. Bitte noch einmal eingeben.":
        fail("the rejected answer was told as %r" % rejected)
    # The dialog is back once its field has the focus with the recommended value in it again.
    yield lambda: (lambda d: (lambda f: f is not None and f.getRole() == pyatspi.ROLE_TEXT and "99" not in
                              f.queryText().getText(0, -1))(focused(d)) if d is not None else False)(top_level(first))
    if ORCA_LOG:
        # Orca speaks the reason and then the dialog that came again. Anything that stops speech
        # before the user's next key press (which may: that is the user's own choice) cuts the reason
        # short, as the queue is dropped with what is being said.
        after = yield lambda: (lambda rest: rest if rest is not None and any(
            "SPEECH OUTPUT: '" in line and first in line for line in rest) else None)(orca_log_after(rejected))
        if any("Interrupting presentation" in line for line in after):
            fail("Orca cut the rejected answer's reason short: %r" % [
                line.strip() for line in after if "SPEECH OUTPUT" in line or "Interrupting" in line])
    # The three dialogs, each confirmed with its recommended value.
    for title in ("Beschleunigungs-Spannung Ub", "Gegen-Spannung Ug", "Stoß-Erwartung SE"):
        yield lambda: top_level(title)
        if ORCA_LOG and title != first:
            # As a listener does: each dialog answered once it has been read out (the first was,
            # when it came again), so that Orca does not fall behind the keys.
            yield lambda: orca_said(title)
        keys("Return")
        yield lambda: top_level(title) is None

    # Start is disabled while the run lasts: the focus is on the speed bar, which says what it is.
    bar = yield lambda: (lambda f: f if f is not None and f.getRole() == pyatspi.ROLE_SCROLL_BAR else None)(focused(sim))
    if bar.name != "Tempo":
        fail("the speed bar is named %r" % bar.name)
    before = bar.queryValue().currentValue
    told_before_left = len(orca_lines()) if ORCA_LOG else 0
    keys("Left")
    yield lambda: bar.queryValue().currentValue == before - 1
    if ORCA_LOG:
        # A Tab during the run is spoken soon after the key: measured and printed (a figure, not a
        # check: a loaded machine takes longer). Pressed once Orca has told of the speed bar's new
        # value, as a listener presses the next key once the last one has been answered.
        yield lambda: any("SPEECH OUTPUT: '" in line and str(int(before) - 1) in line
                          for line in orca_lines()[told_before_left:])
        yield elapsed(1.0)
        mark = len(orca_lines())
        pressed = time.monotonic()
        keys("Tab")
        yield lambda: any("SPEECH OUTPUT: '" in line and "push button" in line for line in orca_lines()[mark:])
        print("a11y_probe: a Tab during the run was spoken after %.2f s (the key's sending included)"
              % (time.monotonic() - pressed), flush=True)
        keys("shift+Tab")
        yield lambda: (lambda f: f is not None and f.getRole() == pyatspi.ROLE_SCROLL_BAR)(focused(sim))
    # The Kurz-Halt by the space bar, in every try: the picture stands still while it is held.
    picture = find(sim, lambda o: o.name == "Bild des Versuchs")
    extents = picture.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    for attempt in range(3):
        subprocess.run(["xdotool", "keydown", "space"], check=True)
        yield elapsed(0.5)
        before_hold = screen(extents)
        yield elapsed(0.7)
        still = screen(extents) == before_hold
        subprocess.run(["xdotool", "keyup", "space"], check=True)
        if not still:
            fail("the run went on while the space bar was held (try %d of 3)" % (attempt + 1))
        yield elapsed(0.3)
    # The left end is the fast one: the rest of the run goes as fast as the machine allows.
    keys("Home")
    yield lambda: bar.queryValue().currentValue == bar.queryValue().minimumValue

    yield lambda: any(h.startswith("Lauf beendet.") for h in heard)
    told = [h for h in heard if h.startswith("Lauf beendet.")]
    if len(told) != 1:
        fail("the end of the run was told %d times: %r" % (len(told), heard))
    match = re.search(r"Auffängerstrom Ia: (\d+)\.", told[0])
    if not match:
        fail("the announcement has no count: %r" % told[0])
    count = match.group(1)

    picture = find(sim, lambda o: o.name == "Bild des Versuchs")
    if picture is None:
        fail("no picture in the simulation window")
    text = picture.queryText().getText(0, -1)
    if ("Auffängerstrom Ia: %s\n" % count) not in text:
        fail("the picture's text does not hold the count %s: %r" % (count, text))
    readout = find(sim, lambda o: o.name == "Auffängerstrom Ia")
    if readout is None or readout.queryText().getText(0, -1) != "Auffängerstrom Ia: " + count:
        fail("the read-out does not show the count %s" % count)
    print("a11y_probe: the run was told: %r; the picture's text holds Ia %s" % (told[0], count), flush=True)
    drawn = review_picture(sim, picture)
    print("a11y_probe: reviewing the screen finds the picture's lines %r" % drawn, flush=True)
    if ORCA_LOG:
        yield lambda: orca_log_after(told[0]) is not None
        print("a11y_probe: Orca said it", flush=True)
        # Orca's flat review (the keypad's 8 reads the line, its 7 goes a line up) from the focus
        # reaches the picture's line and reads it.
        for attempt in range(8):
            mark = len(orca_lines())
            keys("KP_Up" if attempt == 0 else "KP_Home")
            # A key Orca has nothing to say to is given up on after a while, longer on a busy machine.
            waited = elapsed(3.0 * patience())
            said = yield lambda: [line for line in orca_lines()[mark:] if "MESSAGE OUTPUT: " in line] or (
                waited() and ["(nothing)"])
            if any(drawn[-1] in line for line in said):
                print("a11y_probe: Orca's flat review read %s" % said[-1].strip(), flush=True)
                break
        else:
            fail("Orca's flat review did not read the picture's line %r" % drawn[-1])
    yield None


def main():
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    # Names are cached on this side and the program tells of a new name only to those listening for
    # it, as a screen reader does: without this the second announcement reads with the first one's text.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    program = subprocess.Popen([sys.argv[1]])
    # How far Orca's log had come when the step waited for began: what Orca did during the wait.
    step_began = [len(orca_lines()) if ORCA_LOG else 0]

    def step_begins():
        step_began[0] = len(orca_lines()) if ORCA_LOG else 0

    def waiting_note():
        if not ORCA_LOG:
            return "heard: %r" % heard
        lines = orca_lines()[step_began[0]:]
        pruned = sum("Pruning event queue" in line for line in lines)
        said = [line.strip() for line in lines if "SPEECH OUTPUT" in line or "MESSAGE OUTPUT" in line]
        return "heard: %r; while it waited, Orca pruned its event queue in a flood %d times and said %r" % (
            heard, pruned, said[-4:])

    try:
        failure = walk(steps(), lambda: TIMEOUT_S * patience(), 100, waiting_note, step_begins)
    finally:
        end_process(program)
    if failure:
        print("a11y_probe: FAIL: " + failure, flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
