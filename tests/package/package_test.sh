#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from a configured and built tree, then checks what a school computer would get from it:
# the control fields, the installed files, the menu entry and its projector action, the software-centre
# entry, the licence, Debian's own checks (lintian), that apt can satisfy the dependencies, and that the
# unpacked program opens its menu window on an X server, twice as large through the projector action.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
# Needs: cmake (cpack), dpkg-dev (also dpkg-architecture), file, binutils (readelf), apt, desktop-file-utils, appstream, lintian, xvfb, xdotool.
# Nothing is installed; apt only simulates.
set -euo pipefail

usage="usage: package_test.sh BUILD_DIR SOURCE_DIR"
bindir=$(cd "${1:?$usage}" && pwd)
srcdir=$(cd "${2:?$usage}" && pwd)
. "$srcdir/tools/xvfb.sh"
title="Tamrel-Quisbo-Experiment"
window_wait_s=20

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-architecture dpkg-shlibdeps dpkg-parsechangelog file readelf apt-get desktop-file-validate appstreamcli \
    lintian gzip Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "the tool $tool is missing"
done
[ -f "$bindir/CPackConfig.cmake" ] || fail "$bindir has no CPackConfig.cmake"

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    stop_xvfb
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "== cpack -G DEB"
if ! cpack -G DEB --config "$bindir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
fi
shopt -s nullglob
debs=("$work"/out/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, cpack made ${#debs[@]}"
deb=${debs[0]}
echo "built $(basename "$deb")"

echo "== control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tamrel ] || fail "package name is '$(field Package)'"
[ "$(field Section)" = education ] || fail "section is '$(field Section)'"
[[ "$(field Maintainer)" =~ \<[^@\>]+@[^\>]+\.invalid\>$ ]] || fail "maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
echo "Depends: $depends"
# libqt6widgets6 is only there when dpkg-shlibdeps has read the program; libc6 alone would not show that.
for dep in fonts-liberation2 qt6-translations-l10n libqt6widgets6 libc6; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep"
done

echo "== files"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
[ -x "$root/usr/bin/tamrel" ] || fail "usr/bin/tamrel is missing or not executable"
file -b "$root/usr/bin/tamrel" | grep -q '^ELF .*executable' || fail "usr/bin/tamrel is no ELF program"
desktop=$root/usr/share/applications/tamrel.desktop
[ -f "$desktop" ] || fail "usr/share/applications/tamrel.desktop is missing"
svg=$root/usr/share/icons/hicolor/scalable/apps/tamrel.svg
grep -q '<svg' "$svg" 2>/dev/null || fail "the scalable icon is missing or no SVG"
for size in 16 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/tamrel.png
    [ -f "$png" ] || fail "icon ${size}x${size} is missing"
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "icon ${size}x${size} is $(file -b "$png")"
done
# Printing is a module of the program's own, loaded on the first print from beside the program; the
# program itself does not need Qt's print support or CUPS, dpkg-shlibdeps still reads the module.
module=$root/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tamrel/tamrel-print.so
file -b "$module" 2>/dev/null | grep -q '^ELF .*shared object' || fail "${module#"$root"/} is missing or no ELF module"
needed=$(readelf -d "$root/usr/bin/tamrel" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
! grep -q -e '^libQt6PrintSupport' -e '^libcups' <<<"$needed" || fail "usr/bin/tamrel itself needs printing's libraries"
for dep in libqt6printsupport6 libcups2; do
    [[ ", $depends," == *", $dep "* || ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep (of the print module)"
done
stray=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v -x -F ".${module#"$root"}" |
    grep -v -e '^\./usr/bin/' -e '^\./usr/share/' -e '/$' || true)
[ -z "$stray" ] || fail "files outside usr/bin, usr/share and the print module: $stray"

echo "== desktop entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
# KEY's value in the group GROUP of the menu entry (the action groups have keys of the same names).
group_key() { awk -v group="[$1]" -v key="$2" '
    /^\[/ { in_group = ($0 == group); next }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$desktop"; }
entry() { group_key "Desktop Entry" "$1"; }
[ "$(entry Name)" = "$title" ] || fail "Name is '$(entry Name)'"
[ "$(entry Type)" = Application ] || fail "Type is '$(entry Type)'"
[ "$(entry Terminal)" = false ] || fail "Terminal is '$(entry Terminal)'"
[ -x "$root/usr/bin/$(entry Exec)" ] || fail "Exec=$(entry Exec) names no program in usr/bin"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "Icon=$(entry Icon) names no icon"
[[ "$(entry Categories)" == *Education* ]] || fail "Categories lack Education"

# The projector action: found by its name, so that the check does not depend on the group's id.
beamer=""
IFS=';' read -r -a actions <<<"$(entry Actions)"
for action in "${actions[@]}"; do
    [ "$(group_key "Desktop Action $action" Name)" = "Großansicht (Beamer)" ] && beamer=$action
done
[ -n "$beamer" ] || fail "no action \"Großansicht (Beamer)\" among Actions=$(entry Actions)"
beamer_exec=$(group_key "Desktop Action $beamer" Exec)
read -r -a beamer_argv <<<"$beamer_exec"
[ "${#beamer_argv[@]}" -eq 3 ] && [ "${beamer_argv[0]}" = env ] && [ "${beamer_argv[2]}" = "$(entry Exec)" ] ||
    fail "the projector action runs '$beamer_exec', not env VARIABLE=VALUE $(entry Exec)"
beamer_env=${beamer_argv[1]}
[ "$beamer_env" = TAMREL_PROJECTOR=1 ] || fail "the projector action sets $beamer_env, not TAMREL_PROJECTOR=1"

echo "== software-centre entry"
shopt -s nullglob
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
shopt -u nullglob
[ ${#metainfos[@]} -eq 1 ] || fail "expected one file in usr/share/metainfo, found ${#metainfos[@]}"
metainfo=${metainfos[0]}
# validate-tree also checks the entry against the menu entry and the icons beside it.
appstreamcli validate-tree --no-net --explain "$root" || fail "appstreamcli rejects the installed tree"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli rejects $(basename "$metainfo")"
# The first value of ELEMENT whose attributes match ATTRS (a regular expression; empty for none).
xml_value() { sed -n "s|^ *<$1$2>\\(.*\\)</$1>\$|\\1|p" "$metainfo" | head -n1; }
id=$(xml_value id '')
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") is not named after its id $id"
[ "$(xml_value launchable ' type="desktop-id"')" = "$(basename "$desktop")" ] ||
    fail "the entry launches '$(xml_value launchable ' type="desktop-id"')', not the menu entry"
for lang in '' ' xml:lang="en"'; do
    for element in name summary; do
        [ -n "$(xml_value $element "$lang")" ] || fail "no <$element$lang>"
    done
done
[ "$(xml_value name '')" = "$title" ] || fail "the German name is '$(xml_value name '')'"
grep -q '<content_rating type="oars-1\.[01]"' "$metainfo" || fail "no OARS content rating"
release=$(sed -n 's|^ *<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n1)
[ "$release" = "$(field Version | sed 's/-[^-]*$//')" ] || fail "newest release $release is not the package's version"
# The screenshot is shipped in the package; the address the entry names ends in its file name, so that
# serving the package's folder at that address is all it takes.
image=$(sed -n 's|^ *<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(.*\)</image>$|\1 \2 \3|p' \
    "$metainfo")
read -r image_width image_height image_url <<<"$image"
[ -n "$image_url" ] || fail "no source screenshot with its size"
shipped=$root/usr/share/tamrel/screenshots/$(basename "$image_url")
[ -f "$shipped" ] || fail "the screenshot $(basename "$image_url") is not in usr/share/tamrel/screenshots"
file -b "$shipped" | grep -q "^PNG image data, $image_width x $image_height," ||
    fail "the screenshot is $(file -b "$shipped"), the entry says $image_width x $image_height"

echo "== licence"
copyright=$root/usr/share/doc/tamrel/copyright
[ -f "$copyright" ] || fail "usr/share/doc/tamrel/copyright is missing"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
# The licence of "Files: *", the paragraph that covers the program itself.
program_license=$(awk '/^Files: \*$/ { found = 1 } found && /^License: / { print $2; exit }' "$copyright")
[ "$program_license" = "GPL-3+" ] || fail "the program's licence in the copyright file is '$program_license'"
[ "$(xml_value project_license '')" = "GPL-3.0-or-later" ] ||
    fail "the entry's project licence is '$(xml_value project_license '')', the copyright file says $program_license"
cmp -s "$srcdir/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL version 3"

echo "== changelog and manual page"
changelog=$root/usr/share/doc/tamrel/changelog.Debian.gz
gzip -t "$changelog" || fail "changelog.Debian.gz is not a gzip file"
changelog_version=$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$(field Version)" ] ||
    fail "the changelog's newest entry is $changelog_version, the package is $(field Version)"
manpage=$root/usr/share/man/man1/tamrel.1.gz
gzip -t "$manpage" || fail "usr/share/man/man1/tamrel.1.gz is missing or not a gzip file"
gzip -dc "$manpage" | grep -q '^\.TH TAMREL 1 ' || fail "the manual page has no section 1 header"

echo "== lintian"
# Infos (I:) are shown for the record; an error or a warning fails. (With --show-overrides lintian would
# also fail on the overridden tags, whose reasons stand in the package's override file.)
lintian --fail-on error,warning --display-info "$deb" 2>&1 | tee "$work/lintian.log" ||
    fail "lintian finds errors or warnings"
! grep -q '^[EW]: ' "$work/lintian.log" || fail "lintian finds errors or warnings"
# Only an info to lintian, but the package strips these sections and should go on doing so.
! grep -q ' binary-has-unneeded-section ' "$work/lintian.log" || fail "the program keeps sections nothing reads"

echo "== apt-get install --simulate"
if ! LC_ALL=C apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "apt cannot satisfy the dependencies"
fi
grep -q '^Inst tamrel ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install tamrel"; }

echo "== start under Xvfb"
start_xvfb "$work" 1280x1024 || fail "Xvfb did not start"
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"

# Starts the unpacked program with the env(1) arguments given, waits for its menu window, sets
# window_size to the window's width and height, then ends the program.
menu_window_size() {
    env "$@" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$root/usr/bin/tamrel" >"$work/app.log" 2>&1 &
    app_pid=$!
    local shown="" deadline=$((SECONDS + window_wait_s)) rc
    while [ $SECONDS -lt $deadline ]; do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            cat "$work/app.log" >&2
            wait "$app_pid" && rc=0 || rc=$?
            app_pid=""
            fail "tamrel ($*) ended (exit code $rc) before its menu window \"$title\" was shown"
        fi
        shown=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)
        [ -n "$shown" ] && break
        sleep 0.2
    done
    [ -n "$shown" ] || { cat "$work/app.log" >&2; fail "no window \"$title\" within $window_wait_s s ($*)"; }
    echo "window \"$(xdotool getwindowname "$(head -n1 <<<"$shown")")\" shown ($*)"
    # Qt may show the window before it has its final size; read it until two readings agree.
    local size="" last=""
    for _ in $(seq 25); do
        size=$(xdotool getwindowgeometry --shell "$(head -n1 <<<"$shown")" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | xargs)
        [ -n "$size" ] && [ "$size" = "$last" ] && break
        last=$size
        sleep 0.2
    done
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    window_size=$size
}

# The ordinary start, with any scale of the test's own environment taken away.
menu_window_size -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR
read -r width height <<<"$window_size"
echo "menu window ${width}x$height"
echo "== the projector action: $beamer_exec"
menu_window_size "$beamer_env"
read -r big_width big_height <<<"$window_size"
echo "menu window ${big_width}x$big_height"
# The largest quarter step at which the simulation window (758 x 573) and a frame fit this screen.
factor=1.5
# Qt rounds the scaled size to whole pixels.
awk -v w="$width" -v h="$height" -v bw="$big_width" -v bh="$big_height" -v f="$factor" \
    'BEGIN { d1 = bw - w * f; d2 = bh - h * f; exit !(w > 0 && h > 0 && d1 * d1 <= 1 && d2 * d2 <= 1) }' ||
    fail "the projector action gives a ${big_width}x$big_height menu window, $factor times ${width}x$height expected"

echo "package test passed"
