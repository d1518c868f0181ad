// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as the windows show them: captions with an accelerator, line ends, the decimal separator.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Captions with an accelerator mark: "&Weiter" shows W underlined and answers Alt+W.
function setCaption(element, caption) {
    element.textContent = '';
    const at = caption.indexOf('&');
    if (at < 0 || at + 1 >= caption.length) {
        element.textContent = caption;
        delete element.dataset.mnemonic;
        return;
    }
    element.append(caption.slice(0, at));
    const u = document.createElement('u');
    u.textContent = caption[at + 1];
    element.append(u, caption.slice(at + 2));
    element.dataset.mnemonic = caption[at + 1].toLowerCase();
}
// CR LF and CR end a line.
const displayText = (text) => text.replace(/\r\n/g, '\n').replace(/\r/g, '\n');

// The browser's language's decimal separator, looked up once: making a number format is slow.
const locale = (() => {
    let separator = null;
    const lookUp = () => {
        try {
            const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5).find((p) => p.type === 'decimal');
            return part ? part.value : '.';
        } catch (e) {
            return '.';
        }
    };
    return {
        decimalSeparator() {
            if (separator === null) separator = lookUp();
            return separator;
        },
    };
})();
