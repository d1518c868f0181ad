// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's own menu.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- The canvas's menu: copy the measured values (with the picture) or the picture alone.
function showContextMenu(x, y) {
    const menu = byId('canvasMenu');
    menu.hidden = false;
    menu.style.left = Math.min(x, window.innerWidth - menu.offsetWidth) + 'px';
    menu.style.top = Math.min(y, window.innerHeight - menu.offsetHeight) + 'px';
    menu.querySelector('button').focus();
}
function hideContextMenu() { byId('canvasMenu').hidden = true; }
