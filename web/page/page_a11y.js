// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Accessibility: a live region for results, the picture as text.
const a11y = {
    announce(text) {
        const region = byId('announcer');
        region.textContent = '';
        setTimeout(() => { region.textContent = text; }, 50);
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
};
