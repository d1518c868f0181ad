// SPDX-License-Identifier: GPL-3.0-or-later
// The menu, the simulation window and the closing screen, and the controls the program sets.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// The controls the Start handler reaches, by the number of the program's Control enum.
const controlIds = ['cmdStart', 'cmdzuruck', 'txtIA', 'txtFR', 'hsbSpeed'];
const byId = (id) => document.getElementById(id);

// The focus on from a control that cannot keep it (disabled or hidden): to the next one in its
// window's tab order that can take it, as the desktop moves it when the focused control is disabled.
const focusOnFrom = (control) => {
    const usable = (e) => e && !e.disabled && !e.hidden && e.offsetParent !== null;
    if (usable(control)) { control.focus(); return; }
    const window = control && control.closest('.window');
    if (!window) return;
    const chain = [...window.querySelectorAll('[tabindex]')]
        .sort((a, b) => Number(a.getAttribute('tabindex')) - Number(b.getAttribute('tabindex')));
    const from = chain.indexOf(control);
    for (let i = 1; i <= chain.length; ++i) {
        const next = chain[(from + i) % chain.length];
        if (usable(next)) { next.focus(); return; }
    }
};

const controls = {
    setText(control, text) {
        const element = byId(controlIds[control]);
        if (element.tagName === 'BUTTON') setCaption(element, text);
        else element.value = displayText(text);
    },
    setVisible(control, visible) { byId(controlIds[control]).hidden = !visible; },
    setEnabled(control, enabled) {
        const element = byId(controlIds[control]);
        if (element.tagName === 'BUTTON') {
            const focused = document.activeElement === element;
            element.disabled = !enabled;
            if (focused && !enabled) focusOnFrom(element);
        }
        else element.setAttribute('aria-disabled', String(!enabled));
    },
    setSpeedValue(v) { speed.set(v); },
    speedHeld() { return speed.held; },
};

// ---- The windows.
const centre = (element) => {
    element.style.left = Math.max(0, Math.floor((window.innerWidth - element.offsetWidth) / 2)) + 'px';
    element.style.top = Math.max(0, Math.floor((window.innerHeight - element.offsetHeight) / 2)) + 'px';
};
const windows = {
    showMenu() {
        const menu = byId('frmTamrel3');
        menu.hidden = false;
        centre(menu);
        byId('CommandEnde').focus();
        requestAnimationFrame(() => performance.mark('tamrel-menu-shown'));
    },
    hideMenu() { byId('frmTamrel3').hidden = true; },
    // Every visit starts with the controls as the page was made with them.
    resetSim() {
        setCaption(byId('cmdStart'), byId('cmdStart').dataset.caption);
        byId('cmdStart').disabled = false;
        byId('cmdStart').hidden = false;
        byId('cmdzuruck').hidden = false;
        byId('txtIA').value = byId('txtIA').defaultValue;
        byId('txtIA').hidden = true;
        byId('txtFR').value = byId('txtFR').defaultValue;
        byId('lblSchnell').value = byId('lblSchnell').defaultValue;
    },
    showSim() {
        const sim = byId('frmTamrel2');
        sim.hidden = false;
        centre(sim);
        byId('cmdStart').focus();
    },
    hideSim() { byId('frmTamrel2').hidden = true; hideContextMenu(); },
    showClosing() {
        byId('closing').hidden = false;
        byId('restart').focus();
    },
    print() { canvas.flush(); window.print(); },
};

// The controls at their places: data-units in the canvas's units, data-twips in twips.
function layOut() {
    const pxX = (u) => Module._tamrel_pixels_x(u);
    const pxY = (u) => Module._tamrel_pixels_y(u);
    const tw = (t) => Module._tamrel_twips_to_pixels(t);
    for (const element of document.querySelectorAll('[data-units]')) {
        const [left, top, width, height] = element.dataset.units.split(',').map(Number);
        Object.assign(element.style, { left: pxX(left) + 'px', top: pxY(top) + 'px', width: pxX(width) + 'px',
                                       height: pxY(height) + 'px' });
    }
    for (const element of document.querySelectorAll('[data-twips]')) {
        const [left, top, width, height] = element.dataset.twips.split(',').map(Number);
        Object.assign(element.style, { left: tw(left) + 'px', top: tw(top) + 'px', width: tw(width) + 'px',
                                       height: tw(height) + 'px' });
    }
}
