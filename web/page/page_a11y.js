// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Accessibility: a live region for results, the picture as text.
// A sentence is written into a live region once and taken out again a few seconds later, so no
// window or dialog that shows later reads it anew. While a modal dialog is open, everything outside it
// is hidden from a screen reader, the page's own region too: the sentence then goes into the dialog's.
const a11y = (() => {
    let clearing = null;
    const regionNow = () => {
        const dialog = document.querySelector('dialog[open]');
        return (dialog && dialog.querySelector('.live')) || byId('announcer');
    };
    return {
        announce(text) {
            clearTimeout(clearing);
            for (const region of document.querySelectorAll('.live, #announcer')) region.textContent = '';
            // Written a moment later, so a dialog the program opens next has shown first.
            setTimeout(() => {
                const region = regionNow();
                region.textContent = text;
                clearing = setTimeout(() => { region.textContent = ''; }, 5000);
            }, 50);
        },
    setPictureText(text) {
        const box = byId('picture-text');
        box.textContent = '';
        for (const line of text.split('\n')) {
            if (!line.trim()) continue;
            const p = document.createElement('p');
            p.textContent = line;
            box.append(p);
        }
    },
    setShownValues(text) { byId('shown-values').textContent = text; },
    };
})();
