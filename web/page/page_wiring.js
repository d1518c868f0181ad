// SPDX-License-Identifier: GPL-3.0-or-later
// The page's controls tied to the program's events, and the page as the program sees it (TamrelPage).
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

function wire() {
    canvas.attach(byId('canvas'));
    speed.attach(byId('hsbSpeed'));
    const click = (id, event) => byId(id).addEventListener('click', () => events.post(event));
    click('cmda', Event.ChooseA);
    click('cmdb', Event.ChooseB);
    click('CommandEnde', Event.EndClick);
    click('cmdStart', Event.StartClick);
    click('cmdzuruck', Event.AgainClick);
    click('cmdNeu', Event.LeaveClick);
    click('cmdEnde', Event.LeaveClick);
    click('cmdtext', Event.HelpClick);
    click('cmdDruck', Event.PrintClick);
    byId('restart').addEventListener('click', () => window.location.reload());
    byId('menuCopyValues').addEventListener('click', () => { hideContextMenu(); events.post(Event.CopyValues); });
    byId('menuCopyPicture').addEventListener('click', () => { hideContextMenu(); events.post(Event.CopyPicture); });
    // Ctrl+S for a hand without a keyboard.
    byId('menuSavePicture').addEventListener('click', () => { hideContextMenu(); events.post(Event.SavePicture); });
    byId('canvas').addEventListener('contextmenu', (e) => { e.preventDefault(); showContextMenu(e.clientX, e.clientY); });
    openMenuOnLongPress(byId('canvas'));
    notices.attach();
    byId('canvasMenu').addEventListener('keydown', (e) => { if (e.key === 'Escape') hideContextMenu(); });
    document.addEventListener('pointerdown', (e) => { if (!e.target.closest('#canvasMenu')) hideContextMenu(); });

    const sim = byId('frmTamrel2');
    sim.addEventListener('keydown', (e) => {
        const focused = document.activeElement;
        const inText = focused && (focused.tagName === 'TEXTAREA' || focused.tagName === 'INPUT');
        if (e.altKey && !e.ctrlKey && e.key.length === 1) {
            const target = [...sim.querySelectorAll('button[data-mnemonic]')]
                .find((b) => b.dataset.mnemonic === e.key.toLowerCase() && !b.hidden && !b.disabled);
            if (target) { e.preventDefault(); target.click(); }
            return;
        }
        if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'c') {
            const selected = inText && focused.selectionStart !== focused.selectionEnd;
            if (!selected) { e.preventDefault(); events.post(Event.CopyValues); }
            return;
        }
        if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') {
            e.preventDefault();
            events.post(Event.SavePicture);
            return;
        }
        if ((e.shiftKey && e.key === 'F10') || e.key === 'ContextMenu') {
            e.preventDefault();
            const box = fit.rectOf(byId('canvas'));
            showContextMenu(box.left + box.width / 2, box.top + box.height / 2);
            return;
        }
        if (e.key === 'Enter' && !(focused && focused.tagName === 'TEXTAREA')) {
            // Enter presses the focused button, or else the default button.
            if (focused && focused.tagName === 'BUTTON' && sim.contains(focused)) return;
            e.preventDefault();
            const start = byId('cmdStart');
            if (!start.hidden && !start.disabled) start.click();
        }
    });
    const menu = byId('frmTamrel3');
    menu.addEventListener('keydown', (e) => {
        if (e.altKey && e.key.length === 1) {
            const target = [...menu.querySelectorAll('button[data-mnemonic]')].find((b) => b.dataset.mnemonic === e.key.toLowerCase());
            if (target) { e.preventDefault(); target.click(); }
        }
    });

    // Tab and Shift+Tab go round within the window, as between a window's controls on the desktop.
    for (const id of ['frmTamrel3', 'frmTamrel2']) {
        const win = byId(id);
        win.addEventListener('keydown', (e) => {
            if (e.key !== 'Tab' || e.altKey || e.ctrlKey) return;
            const stops = [...win.querySelectorAll('[tabindex]')]
                .filter((el) => el.tabIndex > 0 && !el.hidden && !el.disabled && el.offsetParent !== null)
                .sort((a, b) => a.tabIndex - b.tabIndex);
            if (!stops.length) return;
            const first = stops[0];
            const last = stops[stops.length - 1];
            if (!e.shiftKey && document.activeElement === last) { e.preventDefault(); first.focus(); }
            else if (e.shiftKey && document.activeElement === first) { e.preventDefault(); last.focus(); }
        });
    }

    // Full screen for a projector, where the browser offers it (the button hides where it does not).
    const full = byId('fullscreen');
    const root = document.documentElement;
    if (document.fullscreenEnabled && root.requestFullscreen) {
        full.hidden = false;
        full.addEventListener('click', () => {
            if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
            else root.requestFullscreen().catch(() => {});
        });
        document.addEventListener('fullscreenchange', () => {
            full.textContent = document.fullscreenElement ? 'Vollbild beenden' : 'Vollbild';
        });
    }

    // A new size of the browser window, another zoom or screen: the windows take the scale that fits.
    window.addEventListener('resize', () => {
        fit.choose();
        for (const id of ['frmTamrel3', 'frmTamrel2']) if (!byId(id).hidden) centre(byId(id));
        events.post(Event.RatioChanged);
    });
    for (const button of document.querySelectorAll('button[data-caption]')) setCaption(button, button.dataset.caption);
}

const page = {
    Event, events, canvas, controls, dialogs, a11y, windows, exports: exportsOf, locale, clock, notices,
    ready: false,
    start() {
        layOut();
        fit.measure();
        wire();
        fit.choose();
        page.ready = true;
        events.post(Event.MenuLoad);
    },
};
