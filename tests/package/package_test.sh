#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, then checks what a school computer would get from it:
# the control fields, the installed files, the menu entry, that apt can satisfy the dependencies, and that
# the unpacked program opens its menu window on an X server.
# Usage: package_test.sh BUILD_DIR
# Needs: cmake (cpack), dpkg-dev, file, apt, desktop-file-utils, xvfb, xdotool. Nothing is installed;
# apt only simulates.
set -euo pipefail

bindir=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
title="Tamrel-Quisbo-Experiment"
window_wait_s=20

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps file apt-get desktop-file-validate Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "the tool $tool is missing"
done
[ -f "$bindir/CPackConfig.cmake" ] || fail "$bindir has no CPackConfig.cmake"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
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
stray=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v -e '^\./usr/bin/' -e '^\./usr/share/' -e '/$' || true)
[ -z "$stray" ] || fail "files outside usr/bin and usr/share: $stray"

echo "== desktop entry"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = "$title" ] || fail "Name is '$(entry Name)'"
[ "$(entry Type)" = Application ] || fail "Type is '$(entry Type)'"
[ "$(entry Terminal)" = false ] || fail "Terminal is '$(entry Terminal)'"
[ -x "$root/usr/bin/$(entry Exec)" ] || fail "Exec=$(entry Exec) names no program in usr/bin"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "Icon=$(entry Icon) names no icon"
[[ "$(entry Categories)" == *Education* ]] || fail "Categories lack Education"

echo "== apt-get install --simulate"
if ! LC_ALL=C apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "apt cannot satisfy the dependencies"
fi
grep -q '^Inst tamrel ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install tamrel"; }

echo "== start under Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY
mkdir -m 700 "$work/runtime"

QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$root/usr/bin/tamrel" >"$work/app.log" 2>&1 &
app_pid=$!
shown=""
deadline=$((SECONDS + window_wait_s))
while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        cat "$work/app.log" >&2
        wait "$app_pid" && rc=0 || rc=$?
        app_pid=""
        fail "tamrel ended (exit code $rc) before its menu window \"$title\" was shown"
    fi
    shown=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)
    [ -n "$shown" ] && break
    sleep 0.2
done
[ -n "$shown" ] || { cat "$work/app.log" >&2; fail "no window \"$title\" within $window_wait_s s"; }
echo "window \"$title\" shown: $(xdotool getwindowname "$(head -n1 <<<"$shown")")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

echo "package test passed"
