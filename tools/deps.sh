# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs, only those that are missing.
# Sourced by run.sh and test.sh: `need_packages PKG...`.

need_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs (Qt's German texts are read at run time; the backdrop
# talks to the X server through libxcb, and asks it for its monitors through libxcb-randr, both found
# by pkg-config).
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libcups2-dev libfontconfig-dev fonts-liberation2
    qt6-translations-l10n libxcb1-dev libxcb-randr0-dev pkg-config)
# What the accessibility tests need: Qt's platform interface, through which the offscreen test
# switches Qt's accessibility on as a screen reader's bridge would, and the real accessibility bus a
# screen reader listens on (the session bus, the AT-SPI registry and its Python client), and the screen
# reader Orca itself (its speech service comes with it; the test runs it without a voice); the dark
# themes the windows are measured under (Adwaita-Dark, qt6ct's colour schemes).
A11Y_TEST_PACKAGES=(qt6-base-private-dev dbus dbus-x11 at-spi2-core python3-pyatspi orca adwaita-qt6 qt6ct)
# What the tests need on top: GoogleTest, a private print spooler and the tools that read its output,
# clang for the fuzzer, what the package test uses to build, check and start the Debian package, the
# private desktop of the X11 tests: a window manager, X tools (a task bar's and a pager's requests
# through wmctrl, RandR monitors through xrandr), a headless Wayland compositor and Qt's
# Wayland plugin, and a desktop's clipboard manager (Xfce's, with a session bus of its own); the German
# locale's sources and the C library's German messages, for the reasons of a failed save; lld, which
# links the test programs in a third of GNU ld's time (the build takes the default linker without it).
TEST_PACKAGES=(lld libgtest-dev cups-daemon cups-client poppler-utils clang libclang-rt-14-dev
    dpkg-dev file desktop-file-utils appstream lintian xvfb xdotool wmctrl x11-xserver-utils openbox x11-utils weston qt6-wayland
    xfce4-settings dbus-daemon locales libc-l10n "${A11Y_TEST_PACKAGES[@]}")
# The desktops the X11 tests run the program under, each with what its session starts first: GNOME's
# mutter (with GNOME's settings through dconf, and Qt's GTK look as GNOME users have it), KWin bare and
# with Plasma's panel (the shell and its shortcut service), xfwm4, IceWM; an xterm as the other program
# open beside it, and a session bus; the Wayland sessions of mutter and KWin with their XWayland. They
# bring a desktop's fonts with them (Noto and others).
DESKTOP_TEST_PACKAGES=(mutter libglib2.0-bin dconf-gsettings-backend qt6-gtk-platformtheme kwin-x11
    plasma-workspace plasma-desktop libkf5globalaccel-bin xfwm4 xfce4-panel icewm xterm dbus-x11 xwayland kwin-wayland)
# What tools/bench.sh needs on top of the build: a virtual X server for start-up, the sweep on a display
# and the pace, the X-Resource extension's library for the school day's count of X resources, and the
# Noto fonts a desktop brings, for the start-up with a desktop's full font set.
BENCH_PACKAGES=(xvfb libxcb-res0-dev fonts-noto-core fonts-noto-ui-core fonts-noto-mono fonts-noto-cjk)
# What tools/mutate.py needs on top of the tests: libclang's Python bindings, which read each file with
# the build's flags, and rsync, which keeps each worker's copy of the tree.
MUTATE_PACKAGES=(python3-clang-14 rsync)
# The browser edition (web/): emscripten with node and the node modules its optimizer loads, the
# GoogleTest sources it compiles for WebAssembly, Python and the Liberation fonts it puts into the
# page, with fontTools and brotli for the fonts' subsets in WOFF2; for its tests the three engines:
# Chromium with its WebDriver and Selenium, Firefox ESR with a websocket client for its WebDriver BiDi,
# WebKitGTK's WebDriver, the last two on a private X server; WebKitGTK for Python to print with (its
# WebDriver cannot), xclip to read back what they copied, poppler's tools to read their printed PDF,
# and the locales' sources for the German locale WebKit takes its language from; for Chromium on the
# accessibility bus, the desktop probe's window manager, key presses and bus, and Orca listening on it.
WEB_PACKAGES=(emscripten nodejs node-acorn googletest python3 fonts-liberation2 ninja-build cmake
    python3-fonttools python3-brotli
    chromium chromium-driver python3-selenium firefox-esr python3-websocket webkit2gtk-driver gir1.2-webkit2-4.1
    python3-gi xvfb xclip poppler-utils locales
    openbox x11-utils xdotool dbus dbus-x11 at-spi2-core python3-pyatspi orca)
