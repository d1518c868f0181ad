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

// ---- The windows' scale. The windows keep the desktop's layout in logical pixels and are shown as a
// whole at the scale that fits the browser window: smaller on a phone or a zoomed page, larger on a
// projector in full screen. The canvas then has devicePixelRatio × scale device pixels to the
// logical pixel, the largest of the ratios the desktop painter's circles are known at
// (circle_stamps.js) that fits, so it shows the desktop's pixels at that ratio; a window too small
// for the least of them gets the ratio that just fits.
const fit = (() => {
    const ratios = [...new Set(Object.keys(TamrelCircleStamps).map((key) => Number(key.split('/')[1])))]
        .sort((a, b) => a - b);
    // Room between the full-screen button and the window edge.
    const margin = 4;
    let scale = 1;
    let band = 0;
    let simWidth = 0;
    let simHeight = 0;
    const dpr = () => window.devicePixelRatio || 1;
    const onDevicePixels = (v) => Math.round(v * dpr()) / dpr();
    return {
        // The simulation window's size at scale 1, the largest of the windows; measured once laid out.
        measure() {
            const sim = byId('frmTamrel2');
            const wasHidden = sim.hidden;
            sim.style.visibility = 'hidden';
            sim.hidden = false;
            simWidth = sim.offsetWidth;
            simHeight = sim.offsetHeight;
            sim.hidden = wasHidden;
            sim.style.visibility = '';
        },
        choose() {
            const room = (width, height) => Math.min(width / simWidth, height / simHeight);
            let wanted = room(window.innerWidth, window.innerHeight);
            band = 0;
            const button = byId('fullscreen');
            if (!button.hidden) {
                // The button keeps its corner: where the window leaves no margin beside or above
                // it, the window goes below it.
                const box = button.getBoundingClientRect();
                const beside = (window.innerWidth - simWidth * wanted) / 2 >= box.width + 2 * margin;
                const above = (window.innerHeight - simHeight * wanted) / 2 >= box.height + 2 * margin;
                if (!beside && !above) {
                    band = box.bottom + margin;
                    wanted = room(window.innerWidth, window.innerHeight - band);
                }
            }
            const best = dpr() * wanted;
            const fitting = ratios.filter((r) => r <= best + 1e-9);
            // Below the table, a ratio a little smaller than the exact fit leaves room to put the
            // canvas on whole device pixels.
            scale = (fitting.length ? fitting[fitting.length - 1] : Math.floor(best * 32) / 32) / dpr();
            document.documentElement.style.setProperty('--tamrel-scale', String(scale));
        },
        get scale() { return scale; },
        // Where an element inside a window lies, in the browser window's pixels. WebKit still
        // measures a zoomed element in its own, unzoomed units: there the figures are scaled back,
        // as the window itself (not zoomed) and its title bar (zoomed) show.
        rectOf(element) {
            const box = element.getBoundingClientRect();
            const win = element.closest('.window');
            let k = 1;
            if (win && win !== element && scale !== 1) {
                const title = win.querySelector('.titlebar').getBoundingClientRect().width;
                const measured = title > 0 ? (win.getBoundingClientRect().width - 2 * win.clientLeft) / title : 1;
                k = Math.abs(measured - scale) < Math.abs(measured - 1) ? scale : 1;
            }
            return { left: box.left * k, top: box.top * k, right: box.right * k, bottom: box.bottom * k,
                     width: box.width * k, height: box.height * k };
        },
        ratio() { return dpr() * scale; },
        // Centred in the browser window (below the full-screen button's band), on whole device
        // pixels; the simulation window so that its canvas starts on a device pixel.
        centre(element) {
            const width = element.offsetWidth;
            const height = element.offsetHeight;
            let left = onDevicePixels(Math.max(0, (window.innerWidth - width) / 2));
            let top = onDevicePixels(Math.max(band, band + (window.innerHeight - band - height) / 2));
            element.style.left = left + 'px';
            element.style.top = top + 'px';
            const picture = element.querySelector('canvas');
            if (picture) {
                const box = fit.rectOf(picture);
                const step = 1 / dpr();
                left += onDevicePixels(box.left) - box.left;
                top += onDevicePixels(box.top) - box.top;
                if (left < 0) left += step;
                if (top < band) top += step;
                element.style.left = left + 'px';
                element.style.top = top + 'px';
            }
        },
        // A dialog's place in logical pixels from the top left, scaled with the windows and kept in
        // the browser window.
        place(element, left, top) {
            const width = element.offsetWidth;
            const height = element.offsetHeight;
            element.style.left = Math.max(0, Math.min(left * scale, window.innerWidth - width)) + 'px';
            element.style.top = Math.max(0, Math.min(top * scale, window.innerHeight - height)) + 'px';
        },
    };
})();
const centre = (element) => fit.centre(element);
const windows = {
    showMenu() {
        const menu = byId('frmTamrel3');
        menu.hidden = false;
        centre(menu);
        byId('CommandEnde').focus();
        notices.started();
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
    print() {
        canvas.flush();
        // A frame that may not open dialogs (a sandbox without allow-modals) ignores print() without a
        // word; the browser's own print dialog announces itself first, by beforeprint.
        let asked = false;
        const seen = () => { asked = true; };
        window.addEventListener('beforeprint', seen, { once: true });
        window.print();
        setTimeout(() => {
            window.removeEventListener('beforeprint', seen);
            if (!asked) notices.show('noPrint');
        }, 1000);
    },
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
