// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's own menu.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- The canvas's menu: copy the measured values (with the picture) or the picture alone, or save
// the picture.
// It opens where it was asked for (in the browser window's pixels), kept inside the browser window.
function showContextMenu(x, y) {
    const menu = byId('canvasMenu');
    menu.hidden = false;
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
    const box = menu.getBoundingClientRect();
    menu.style.left = Math.max(0, Math.min(x, window.innerWidth - box.width)) + 'px';
    menu.style.top = Math.max(0, Math.min(y, window.innerHeight - box.height)) + 'px';
    menu.querySelector('button').focus();
}
function hideContextMenu() { byId('canvasMenu').hidden = true; }

// A finger (or pen) held still on the picture opens its menu, where a mouse has its right button.
function openMenuOnLongPress(element) {
    const holdMs = 500;
    // How far a finger may stray and still be held still, in the browser window's pixels.
    const slack = 10;
    let press = null;
    const cancel = () => {
        if (!press) return;
        clearTimeout(press.timer);
        press = null;
    };
    element.addEventListener('pointerdown', (e) => {
        if (e.pointerType === 'mouse') return;
        cancel();
        const x = e.clientX;
        const y = e.clientY;
        press = { id: e.pointerId, x, y, timer: setTimeout(() => { press = null; showContextMenu(x, y); }, holdMs) };
    });
    element.addEventListener('pointermove', (e) => {
        if (press && e.pointerId === press.id && Math.hypot(e.clientX - press.x, e.clientY - press.y) > slack) cancel();
    });
    for (const type of ['pointerup', 'pointercancel']) element.addEventListener(type, cancel);
}
