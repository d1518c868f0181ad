# SPDX-License-Identifier: GPL-3.0-or-later
"""The three browser engines the page is tested in, behind one small interface.

- chromium: Debian's Chromium, headless, through its WebDriver (chromium-driver) and Selenium, with its
  DevTools protocol for what WebDriver lacks (printing to PDF, downloads, the clipboard's permission,
  slowing the processor).
- firefox: Debian's Firefox ESR over WebDriver BiDi, spoken directly on its websocket (Debian has no
  geckodriver), on the X server in DISPLAY.
- webkit: WebKitGTK's MiniBrowser through WebKitWebDriver (webkit2gtk-driver) and Selenium, on the X
  server in DISPLAY.

Every engine offers the same calls: open a URL, run a script in the page (as WebDriver's Execute
Script: a function body reading `arguments`), click an element as a pointer does, type keys into an
element or hold them, move and press a held mouse button, read the clipboard, save downloads into a
folder, print to PDF, list the page's errors. A call an engine cannot make raises Unsupported, which
the tests turn into a skip with its reason.
"""

import base64
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

NAMES = ("chromium", "firefox", "webkit")
# The size of the page's viewport in CSS pixels, in every engine: the page's windows fit it at scale 1
# at device pixel ratios 1, 1.5 and 2, with room beside them for the full-screen button.
VIEWPORT = (1000, 660)
# WebDriver's modifier keys: held while the other keys of a chord are typed.
MODIFIERS = (Keys.CONTROL, Keys.SHIFT, Keys.ALT, Keys.META)


class Unsupported(unittest.SkipTest):
    """What this engine cannot be asked to do (the reason is the message); a test that asks for it is
    skipped in this engine with that reason."""


def chord_actions(keys):
    """W3C key actions for keys typed as WebDriver's Element Send Keys types them: a modifier stays
    down until the end."""
    down, actions = [], []
    for key in keys:
        for char in ([key] if key in MODIFIERS or len(key) == 1 else list(key)):
            if char in MODIFIERS:
                actions.append({"type": "keyDown", "value": char})
                down.append(char)
            else:
                actions += [{"type": "keyDown", "value": char}, {"type": "keyUp", "value": char}]
    actions += [{"type": "keyUp", "value": k} for k in reversed(down)]
    return actions


CENTRE_OF = ("const e = document.querySelector(arguments[0]); e.scrollIntoView({block: 'nearest', inline: 'nearest'});"
             "const r = e.getBoundingClientRect(); return [Math.floor(r.left + r.width / 2), Math.floor(r.top + r.height / 2)];")


class Engine:
    name = ""
    # Device pixel ratios this engine can be started at.
    ratios = (1,)

    def __init__(self, ratio=1):
        self.ratio = ratio
        self.downloads = tempfile.mkdtemp(prefix="tamrel-downloads-")
        self.version = ""

    # -- what every engine implements
    def get(self, url):
        raise NotImplementedError

    def js(self, script, *args):
        raise NotImplementedError

    def js_async(self, script, *args):
        """The script's last argument is the callback that ends it with its value."""
        raise NotImplementedError

    def keys(self, selector, *keys):
        """Focuses the element and types the keys (a modifier is held to the end)."""
        raise NotImplementedError

    def key_down(self, key):
        raise NotImplementedError

    def key_up(self, key):
        raise NotImplementedError

    def mouse(self, kind, x, y):
        """kind: move, down or up, at viewport coordinates; the button stays held between calls."""
        raise NotImplementedError

    def touch_screen(self, on):
        """Makes the page's screen a touch screen (on) or not, where the engine has to be told."""

    def touch(self, kind, x, y):
        """kind: down, move or up, at viewport coordinates, by one finger that stays on the screen
        between calls (see touch_screen)."""
        raise Unsupported("%s's driver has no touch input" % self.name)

    def quit(self):
        raise NotImplementedError

    def set_viewport(self, width, height):
        """Sizes the page's viewport in CSS pixels (the browser window around it as it needs)."""
        raise NotImplementedError

    def screenshot(self):
        """The viewport as a PNG, in device pixels."""
        raise NotImplementedError

    # -- built on those
    def click(self, selector):
        x, y = self.js(CENTRE_OF, selector)
        self.mouse("move", x, y)
        self.mouse("down", x, y)
        self.mouse("up", x, y)

    def press(self, *keys):
        """Types the keys into whatever has the focus."""
        raise NotImplementedError

    def watch_errors(self):
        """Called after each page is opened, for engines that watch the page from inside."""

    @property
    def title(self):
        return self.js("return document.title;")

    # -- what only some engines can do
    def print_pdf(self):
        raise Unsupported("%s cannot print to PDF through its driver" % self.name)

    def clipboard(self, mime):
        """What the clipboard holds as this type (bytes), or None."""
        raise Unsupported("no clipboard reader for %s" % self.name)

    def put_on_clipboard(self, text):
        """Puts a text on the clipboard, as another program would, in place of what it held."""
        raise Unsupported("no clipboard writer for %s" % self.name)

    def errors(self):
        """The page's errors logged since the last call (refused resources, exceptions)."""
        raise Unsupported("%s does not report the page's console" % self.name)

    def slow_down(self, rate):
        raise Unsupported("only Chromium slows its processor (Emulation.setCPUThrottlingRate)")


def x_clipboard(mime):
    """The clipboard of the X server in DISPLAY as the given type, as another program pastes it."""
    if not os.environ.get("DISPLAY"):
        raise Unsupported("no X server for the clipboard")
    targets = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], capture_output=True, timeout=10)
    if targets.returncode != 0 or mime.encode() not in targets.stdout.split():
        return None
    out = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", mime], capture_output=True, timeout=10)
    return out.stdout if out.returncode == 0 else None


def x_put_on_clipboard(text):
    # xclip keeps serving the text until another program takes the clipboard, then ends.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), check=True, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class SeleniumEngine(Engine):
    """Chromium and WebKit: Selenium over the engine's own WebDriver."""

    def __init__(self, ratio=1):
        super().__init__(ratio)
        self.d = None

    def get(self, url):
        self.d.get(url)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.d.execute_async_script(script, *args)

    def keys(self, selector, *keys):
        self.d.find_element(By.CSS_SELECTOR, selector).send_keys(*keys)

    def press(self, *keys):
        self._key_actions(chord_actions(keys))

    def key_down(self, key):
        self._key_actions([{"type": "keyDown", "value": key}])

    def key_up(self, key):
        self._key_actions([{"type": "keyUp", "value": key}])

    def _key_actions(self, actions):
        builder = ActionBuilder(self.d)
        for a in actions:
            (builder.key_action.key_down if a["type"] == "keyDown" else builder.key_action.key_up)(a["value"])
        builder.perform()

    def mouse(self, kind, x, y):
        builder = ActionBuilder(self.d, mouse=PointerInput(interaction.POINTER_MOUSE, "mouse"))
        builder.pointer_action.move_to_location(int(x), int(y))
        if kind == "down":
            builder.pointer_action.pointer_down()
        elif kind == "up":
            builder.pointer_action.pointer_up()
        builder.perform()

    def click(self, selector):
        self.d.find_element(By.CSS_SELECTOR, selector).click()

    def set_viewport(self, width, height):
        self.d.set_window_size(width, height)
        inner = self.js("return [innerWidth, innerHeight];")
        self.d.set_window_size(2 * width - inner[0], 2 * height - inner[1])

    def screenshot(self):
        return self.d.get_screenshot_as_png()

    def quit(self):
        if self.d:
            self.d.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)


def find_program(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise Unsupported("none of %s on PATH" % ", ".join(names))


class Chromium(SeleniumEngine):
    name = "chromium"
    ratios = (1, 1.5, 2, 3)

    def __init__(self, ratio=1):
        super().__init__(ratio)
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("chromium", "chromium-browser", "google-chrome")
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=%d,%d" % VIEWPORT, "--lang=de-DE",
                     "--force-device-scale-factor=%g" % ratio):
            options.add_argument(flag)
        # Chromium refuses to start as root with its sandbox; the project's users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.profile = tempfile.mkdtemp(prefix="tamrel-chromium-")
        options.add_argument("--user-data-dir=" + self.profile)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        # A German browser: the measured values take the decimal comma.
        options.add_experimental_option("prefs", {"intl.accept_languages": "de-DE,de"})
        self.d = webdriver.Chrome(service=Service(os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")), options=options)
        self.version = "Chromium " + self.d.capabilities.get("browserVersion", "")
        # --window-size is the window's, a little more than its viewport.
        self.set_viewport(*VIEWPORT)
        self.cdp("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.cdp("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads})

    def cdp(self, command, params):
        return self.d.execute_cdp_cmd(command, params)

    def mouse(self, kind, x, y):
        # Straight into the browser's input: ChromeDriver lets go of a button at the end of each action
        # sequence, a hand does not.
        kinds = {"down": "mousePressed", "move": "mouseMoved", "up": "mouseReleased"}
        self.cdp("Input.dispatchMouseEvent", {
            "type": kinds[kind], "x": x, "y": y, "button": "left", "buttons": 0 if kind == "up" else 1,
            "clickCount": 0 if kind == "move" else 1})

    def touch_screen(self, on):
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": on, "maxTouchPoints": 1} if on else {"enabled": False})

    def touch(self, kind, x, y):
        kinds = {"down": "touchStart", "move": "touchMove", "up": "touchEnd"}
        self.cdp("Input.dispatchTouchEvent", {"type": kinds[kind], "touchPoints": [] if kind == "up" else [{"x": x, "y": y}]})

    def print_pdf(self):
        return base64.b64decode(self.cdp("Page.printToPDF", {"preferCSSPageSize": True})["data"])

    def clipboard(self, mime):
        # Headless Chromium keeps a clipboard of its own; the page reads it back with the permission.
        data = self.js_async(
            "const [mime, done] = arguments; navigator.clipboard.read().then(async (items) => {"
            " for (const item of items) if (item.types.includes(mime)) {"
            "  const bytes = new Uint8Array(await (await item.getType(mime)).arrayBuffer()); let s = '';"
            "  for (const b of bytes) s += String.fromCharCode(b); return done(btoa(s)); }"
            " done(null); }, () => done(null));", mime)
        return None if data is None else base64.b64decode(data)

    def put_on_clipboard(self, text):
        if not self.js_async("const [text, done] = arguments; navigator.clipboard.writeText(text).then(() => done(true),"
                             " () => done(false));", text):
            raise RuntimeError("Chromium's clipboard refused the text")

    def errors(self):
        return [e["message"] for e in self.d.get_log("browser") if e["level"] == "SEVERE"]

    def slow_down(self, rate):
        self.cdp("Emulation.setCPUThrottlingRate", {"rate": rate})

    def quit(self):
        super().quit()
        shutil.rmtree(self.profile, ignore_errors=True)


class WebKit(SeleniumEngine):
    name = "webkit"
    # GTK scales its windows by whole numbers only.
    ratios = (1, 2)

    def __init__(self, ratio=1):
        super().__init__(ratio)
        from selenium.webdriver.webkitgtk.options import Options
        if not os.environ.get("DISPLAY"):
            raise Unsupported("WebKitGTK needs an X server (DISPLAY)")
        binary = (glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser") + glob.glob("/usr/lib/*/webkit2gtk-4.0/MiniBrowser")
                  or [None])[0]
        if not binary:
            raise Unsupported("no WebKitGTK MiniBrowser (webkit2gtk-driver)")
        options = Options()
        options.binary_location = binary
        options.add_argument("--automation")
        self.home = tempfile.mkdtemp(prefix="tamrel-webkit-")
        self.log = os.path.join(self.home, "driver.log")
        os.makedirs(os.path.join(self.home, ".config"))
        # The downloads land in the XDG download folder of this private home.
        with open(os.path.join(self.home, ".config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="%s"\n' % self.downloads)
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_DATA_HOME=os.path.join(self.home, ".local"),
                   LANG="de_DE.UTF-8", LANGUAGE="de_DE:de", GDK_SCALE="%d" % ratio, GDK_BACKEND="x11",
                   WEBKIT_DISABLE_COMPOSITING_MODE="1")
        # A German locale of its own (Debian makes only C by default), for the decimal comma.
        locales = os.path.join(self.home, "locale")
        os.makedirs(locales)
        if subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                          capture_output=True).returncode == 0:
            env["LOCPATH"] = locales
        self.env = env
        port = free_port()
        self.console = open(self.log, "wb")
        self.driver_process = subprocess.Popen([find_program("WebKitWebDriver"), "--port=%d" % port], env=env,
                                               stdout=self.console, stderr=subprocess.STDOUT)
        wait_for_port(port, self.driver_process)
        from selenium.webdriver.remote.webdriver import WebDriver as Remote
        self.d = Remote(command_executor="http://127.0.0.1:%d" % port, options=options)
        self.version = "WebKitGTK " + self.d.capabilities.get("browserVersion", "")
        # The outer window so that the viewport is the same size as the other engines'.
        self.set_viewport(*VIEWPORT)

    def set_viewport(self, width, height):
        # The window takes its new size a little later than the driver answers; the viewport is
        # read once it has settled.
        def settled(before):
            end = time.monotonic() + 10
            last = before
            while time.monotonic() < end:
                time.sleep(0.1)
                now = self.js("return [innerWidth, innerHeight];")
                if now == last and now != before:
                    return now
                last = now
            return last
        before = self.js("return [innerWidth, innerHeight];")
        if before == [width, height]:
            return
        self.d.set_window_size(width, height)
        inner = settled(before)
        if inner != [width, height]:
            self.d.set_window_size(2 * width - inner[0], 2 * height - inner[1])
            settled(inner)

    def screenshot(self):
        # WebKitWebDriver of WebKitGTK 2.50 never answers Take Screenshot on the test's X server (at
        # any device pixel ratio, with or without compositing).
        raise Unsupported("WebKitWebDriver does not answer a screenshot here")

    def touch(self, kind, x, y):
        # Measured with WebKitGTK 2.50: W3C actions of a pointer of type "touch" reach the page as a
        # mouse's (pointer events of type "mouse", mouse events, no touch events).
        raise Unsupported("WebKitWebDriver delivers touch actions as a mouse's, so a finger cannot be told from it")

    def clipboard(self, mime):
        return x_clipboard(mime)

    def put_on_clipboard(self, text):
        x_put_on_clipboard(text)

    def print_pdf(self):
        """WebKitWebDriver cannot print: a WebKitGTK view of its own (webkit_print.py) opens the same
        page, shows the simulation window, presses "Drucker" and prints it to a PDF file."""
        try:
            import gi
            gi.require_version("WebKit2", "4.1")
        except (ImportError, ValueError):
            raise Unsupported("no WebKitGTK for Python (gir1.2-webkit2-4.1) to print with")
        url = self.js("return location.href;")
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "print.pdf")
            subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "webkit_print.py"),
                            url, out], check=True, timeout=180,
                           # GTK names its printer to a file in the user's language: in English here.
                           env=dict(self.env, LANG="C.UTF-8", LANGUAGE="", LC_ALL="C.UTF-8"))
            with open(out, "rb") as f:
                return f.read()

    # WebKitWebDriver passes on no console; what the page reports from the moment it was opened is
    # caught inside it: exceptions, rejected promises, refused resources, console.error.
    WATCH = ("if (!window.tamrelErrors) { const list = window.tamrelErrors = [];"
             " addEventListener('error', (e) => list.push(String(e.message || (e.target && e.target.src) || e)), true);"
             " addEventListener('unhandledrejection', (e) => list.push('unhandled rejection: ' + e.reason));"
             " document.addEventListener('securitypolicyviolation', (e) => list.push('refused: ' + e.blockedURI));"
             " const error = console.error; console.error = (...a) => { list.push(a.join(' ')); error.apply(console, a); }; }")

    def watch_errors(self):
        self.js(self.WATCH)

    def errors(self):
        caught = self.js("const list = window.tamrelErrors || []; window.tamrelErrors = []; return list;") or []
        self.js(self.WATCH)
        return caught

    def quit(self):
        try:
            super().quit()
        finally:
            self.driver_process.terminate()
            self.driver_process.wait(timeout=30)
            self.console.close()
            shutil.rmtree(self.home, ignore_errors=True)


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, timeout=60):
    import socket
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if process.poll() is not None:
            raise RuntimeError("the driver ended with %s" % process.returncode)
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.1)
    raise RuntimeError("the driver did not listen on port %d" % port)


class BiDiError(Exception):
    pass


class Firefox(Engine):
    """Firefox ESR spoken to over WebDriver BiDi on its own websocket."""

    name = "firefox"
    # (layout.css.devPixelsPerPx: any ratio)
    ratios = (1, 1.5, 2, 3)

    PREFS = {
        "browser.shell.checkDefaultBrowser": False,
        "intl.accept_languages": "de-DE,de",
        "intl.locale.requested": "de-DE",
        "browser.download.folderList": 2,
        "browser.download.useDownloadDir": True,
        "browser.download.always_ask_before_handling_new_types": False,
        "browser.download.start_downloads_in_tmp_dir": False,
        "browser.download.alwaysOpenPanel": False,
        "browser.download.panel.shown": True,
        "print.always_print_silent": True,
        "ui.prefersReducedMotion": 0,
        "dom.disable_open_during_load": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "browser.aboutwelcome.enabled": False,
        "app.update.disabledForTesting": True,
    }

    def __init__(self, ratio=1):
        super().__init__(ratio)
        import websocket
        if not os.environ.get("DISPLAY"):
            raise Unsupported("Firefox is run on an X server here (DISPLAY), for the clipboard")
        binary = find_program("firefox-esr", "firefox")
        self.profile = tempfile.mkdtemp(prefix="tamrel-firefox-")
        prefs = dict(self.PREFS, **{"browser.download.dir": self.downloads,
                                    "layout.css.devPixelsPerPx": "%g" % ratio})
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        self.log_path = os.path.join(self.profile, "firefox.log")
        log = open(self.log_path, "wb")
        env = dict(os.environ, LANG="de_DE.UTF-8", MOZ_CRASHREPORTER_DISABLE="1", MOZ_DISABLE_CONTENT_SANDBOX="1")
        self.process = subprocess.Popen([binary, "--no-remote", "--profile", self.profile, "--remote-debugging-port=0",
                                         "--width=%d" % VIEWPORT[0], "--height=%d" % VIEWPORT[1], "about:blank"],
                                        stdout=log, stderr=subprocess.STDOUT, env=env)
        log.close()
        url = None
        end = time.monotonic() + 90
        while url is None and time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended with %s" % self.process.returncode)
            with open(self.log_path, "rb") as f:
                m = re.search(rb"WebDriver BiDi listening on (ws://\S+)", f.read())
            if m:
                url = m.group(1).decode()
            time.sleep(0.1)
        if not url:
            raise RuntimeError("Firefox did not open its WebDriver BiDi port")
        self.ws = websocket.create_connection(url + "/session", timeout=300, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.lock = threading.Lock()
        caps = self.call("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True,
                                                                           "unhandledPromptBehavior": {"default": "ignore"}}}})
        self.version = "Firefox " + caps["capabilities"].get("browserVersion", "")
        self.call("session.subscribe", {"events": ["log.entryAdded"]})
        self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
        self.logged = []
        self.set_viewport(*VIEWPORT)

    def call(self, method, params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if message.get("type") == "error":
                    raise BiDiError("%s: %s %s" % (method, message.get("error"), message.get("message")))
                return message["result"]
            if message.get("method") == "log.entryAdded":
                self.logged.append(message["params"])

    def get(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    @staticmethod
    def local(value):
        if value is None:
            return {"type": "null"}
        if isinstance(value, bool):
            return {"type": "boolean", "value": value}
        if isinstance(value, (int, float)):
            return {"type": "number", "value": value}
        if isinstance(value, str):
            return {"type": "string", "value": value}
        if isinstance(value, (list, tuple)):
            return {"type": "array", "value": [Firefox.local(v) for v in value]}
        if isinstance(value, dict):
            return {"type": "object", "value": [[k, Firefox.local(v)] for k, v in value.items()]}
        raise TypeError(value)

    @staticmethod
    def remote(value):
        kind = value["type"]
        if kind in ("undefined", "null"):
            return None
        if kind in ("string", "boolean"):
            return value["value"]
        if kind == "number":
            v = value["value"]
            if isinstance(v, str):
                return {"NaN": float("nan"), "Infinity": float("inf"), "-Infinity": float("-inf"), "-0": -0.0}[v]
            return v
        if kind in ("array", "set"):
            return [Firefox.remote(v) for v in value.get("value", [])]
        if kind in ("object", "map"):
            return {k if isinstance(k, str) else Firefox.remote(k): Firefox.remote(v) for k, v in value.get("value", [])}
        raise BiDiError("cannot read a %s back from the page" % kind)

    def _call_function(self, declaration, args):
        result = self.call("script.callFunction", {
            "functionDeclaration": declaration, "arguments": [self.local(a) for a in args],
            "target": {"context": self.context}, "awaitPromise": True, "resultOwnership": "none",
            "serializationOptions": {"maxObjectDepth": 8}})
        if result["type"] == "exception":
            raise BiDiError("the page's script failed: %s" % result["exceptionDetails"].get("text"))
        return self.remote(result["result"])

    def js(self, script, *args):
        return self._call_function("function () {\n%s\n}" % script, args)

    def js_async(self, script, *args):
        return self._call_function("function (...args) { return new Promise((resolve) => {"
                                   " (function () {\n%s\n}).apply(this, [...args, resolve]); }); }" % script, args)

    def _perform(self, source):
        self.call("input.performActions", {"context": self.context, "actions": [source]})

    def keys(self, selector, *keys):
        self.js("document.querySelector(arguments[0]).focus();", selector)
        self.press(*keys)

    def press(self, *keys):
        self._perform({"type": "key", "id": "keyboard", "actions": chord_actions(keys)})

    def key_down(self, key):
        self._perform({"type": "key", "id": "keyboard", "actions": [{"type": "keyDown", "value": key}]})

    def key_up(self, key):
        self._perform({"type": "key", "id": "keyboard", "actions": [{"type": "keyUp", "value": key}]})

    def mouse(self, kind, x, y):
        actions = [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"}]
        if kind == "down":
            actions.append({"type": "pointerDown", "button": 0})
        elif kind == "up":
            actions.append({"type": "pointerUp", "button": 0})
        self._perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions})

    def touch(self, kind, x, y):
        actions = [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"}]
        if kind == "down":
            actions.append({"type": "pointerDown", "button": 0})
        elif kind == "up":
            actions = [{"type": "pointerUp", "button": 0}]
        self._perform({"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"}, "actions": actions})

    def set_viewport(self, width, height):
        self.call("browsingContext.setViewport", {"context": self.context, "viewport": {"width": width, "height": height}})

    def screenshot(self):
        return base64.b64decode(self.call("browsingContext.captureScreenshot", {"context": self.context})["data"])

    def print_pdf(self):
        return base64.b64decode(self.call("browsingContext.print", {"context": self.context, "background": True})["data"])

    def clipboard(self, mime):
        return x_clipboard(mime)

    def put_on_clipboard(self, text):
        x_put_on_clipboard(text)

    def errors(self):
        # Events that arrived since the last command.
        self.js("return 0;")
        errors = [e.get("text", "") for e in self.logged if e.get("level") == "error"]
        self.logged = []
        return errors

    def quit(self):
        try:
            try:
                self.call("session.end", {})
            except Exception:
                pass
            self.ws.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
            shutil.rmtree(self.downloads, ignore_errors=True)


def start(name, ratio=1):
    """The named engine, started at the device pixel ratio."""
    engine = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[name]
    if ratio not in engine.ratios:
        raise Unsupported("%s cannot be started at device pixel ratio %g here" % (name, ratio))
    return engine(ratio)
