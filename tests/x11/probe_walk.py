# SPDX-License-Identifier: GPL-3.0-or-later
"""What the probes that follow a run through the accessibility bus share (a11y_probe.py here, the
browser edition's screen_reader_probe.py in web/tests): the user's way as a generator of conditions,
walked inside the bus's event loop, and the end of the process the probe started."""
import os
import subprocess
import time

import pyatspi
from gi.repository import GLib


class ProbeFailure(Exception):
    pass


def fail(message):
    raise ProbeFailure(message)


def keys(*names):
    """Real X key presses, one after the other."""
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def elapsed(seconds):
    """A condition that holds once the seconds have passed."""
    end = time.monotonic() + seconds
    return lambda: time.monotonic() >= end


def patience():
    """How many times longer than on a quiet machine a wait may take: the load per usable core, as
    tools/patience.sh reckons it (1 to 8)."""
    return min(8, max(1, os.getloadavg()[0] / len(os.sched_getaffinity(0))))


def walk(steps, bound, interval_ms, waiting_note=lambda: "", step_begins=lambda: None):
    """Walks the steps inside the bus's event loop, which delivers the events the probe listens to
    between the looks: each yield of the generator gives a condition, looked at every interval; its
    first true value is sent back into the generator (step_begins() is called before), and a yield of
    None ends the walk. Returns why it failed (None when it did not): a ProbeFailure, the probe's own
    fault, or the whole walk taking longer than bound() seconds, reckoned again at every look (a load
    that rises makes it longer), with the line it waited at and waiting_note()."""
    began = time.monotonic()
    pending = [next(steps)]
    result = {"failure": None}

    # Runs inside the event loop, which would swallow an exception: every end stops the loop itself.
    def tick():
        try:
            if time.monotonic() - began > bound():
                fail("timed out after %.0f s waiting at line %d of the probe; %s" % (
                    time.monotonic() - began, pending[0].__code__.co_firstlineno, waiting_note()))
            value = pending[0]()
            if value:
                step_begins()
                pending[0] = steps.send(value)
                if pending[0] is None:
                    pyatspi.Registry.stop()
                    return False
        except (GLib.GError, LookupError):
            pass  # an object came or went while it was read: look again
        except Exception as error:  # ProbeFailure, or the probe's own fault: both end it as failed
            result["failure"] = "%s: %s" % (type(error).__name__, error)
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(interval_ms, tick)
    pyatspi.Registry.start()
    return result["failure"]


def end_process(process):
    """Asks the process to end, and makes it end when it does not within ten seconds."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
