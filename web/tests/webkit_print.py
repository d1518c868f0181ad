#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the page's simulation window in WebKitGTK to a PDF file, as "Drucker" prints it, since
WebKitWebDriver cannot print.

    webkit_print.py URL OUT.pdf

Opens the page in a WebKitGTK view of its own (on the X server in DISPLAY), chooses mode a, presses
"Drucker" and prints what the page hands to the browser's print on an A4 page, portrait, as a printer
set up in Germany has it; the print dialog is answered by printing to the file.
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

TIMEOUT_SECONDS = 120


def main():
    url, out = sys.argv[1], sys.argv[2]
    window = Gtk.OffscreenWindow()
    window.set_default_size(1280, 1000)
    view = WebKit2.WebView()
    window.add(view)
    window.show_all()
    result = {"status": 1}

    def finish(status):
        result["status"] = status
        Gtk.main_quit()

    def run(script, then=None):
        view.evaluate_javascript(script, -1, None, None, None,
                                 (lambda v, r: then(v.evaluate_javascript_finish(r).to_boolean())) if then else None)

    def on_print(_view, operation):
        settings = Gtk.PrintSettings()
        settings.set(Gtk.PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf")
        settings.set(Gtk.PRINT_SETTINGS_OUTPUT_URI, GLib.filename_to_uri(out, None))
        settings.set_printer("Print to File")
        setup = Gtk.PageSetup()
        setup.set_paper_size(Gtk.PaperSize.new(Gtk.PAPER_NAME_A4))
        setup.set_orientation(Gtk.PageOrientation.PORTRAIT)
        operation.set_print_settings(settings)
        operation.set_page_setup(setup)
        operation.connect("finished", lambda *_: finish(0))
        operation.connect("failed", lambda _op, error: (print(error, file=sys.stderr), finish(1)))
        operation.print_()
        return True

    def poll(condition, then):
        def check(done):
            if done:
                then()
            else:
                GLib.timeout_add(50, lambda: (run(condition, check), False)[1])
        run(condition, check)

    def loaded(_view, event):
        if event != WebKit2.LoadEvent.FINISHED:
            return
        poll("!!document.getElementById('frmTamrel3') && !document.getElementById('frmTamrel3').hidden",
             lambda: (run("document.getElementById('cmda').click()"),
                      poll("!document.getElementById('frmTamrel2').hidden",
                           lambda: run("document.getElementById('cmdDruck').click()"))))

    view.connect("print", on_print)
    view.connect("load-changed", loaded)
    GLib.timeout_add_seconds(TIMEOUT_SECONDS, lambda: (print("nothing was printed", file=sys.stderr), finish(1)))
    view.load_uri(url)
    Gtk.main()
    return result["status"]


if __name__ == "__main__":
    sys.exit(main())
