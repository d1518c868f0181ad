// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialogs: the input box and the message box.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Modal dialogs, placed like the desktop's at a position in pixels from the top left.
const dialogs = (() => {
    const make = (title) => {
        const dialog = document.createElement('dialog');
        dialog.className = 'tamrel-dialog';
        const bar = document.createElement('div');
        bar.className = 'titlebar';
        // A title bar shows one line: the leading CRs of some titles go.
        bar.textContent = title.replace(/[\r\n]/g, '');
        bar.id = 'dialog-title-' + Math.random().toString(36).slice(2);
        dialog.setAttribute('aria-labelledby', bar.id);
        // What is announced while the dialog is open (a11y.announce).
        const live = document.createElement('div');
        live.className = 'live visually-hidden';
        live.setAttribute('role', 'status');
        live.setAttribute('aria-live', 'polite');
        live.setAttribute('aria-atomic', 'true');
        dialog.append(bar, live);
        return dialog;
    };
    // A closed dialog gives the focus back to the control that had it, or on from it where it has
    // been disabled or hidden meanwhile, as on the desktop; never to the page.
    const giveFocusBack = (control) => focusOnFrom(control);
    const place = (dialog, left, top) => {
        const width = dialog.offsetWidth;
        const height = dialog.offsetHeight;
        dialog.style.left = Math.max(0, Math.min(left, window.innerWidth - width)) + 'px';
        dialog.style.top = Math.max(0, Math.min(top, window.innerHeight - height)) + 'px';
    };
    const buttonRow = (...buttons) => {
        const row = document.createElement('div');
        row.className = 'buttons';
        row.append(...buttons);
        return row;
    };
    const button = (caption) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = caption;
        return b;
    };
    return {
        inputBox(prompt, title, answer, left, top) {
            canvas.flush();
            return new Promise((resolve) => {
                const dialog = make(title);
                dialog.classList.add('input');
                const label = document.createElement('label');
                label.className = 'prompt';
                label.textContent = displayText(prompt);
                const input = document.createElement('input');
                input.type = 'text';
                input.value = answer;
                input.id = 'dialog-input-' + Math.random().toString(36).slice(2);
                label.htmlFor = input.id;
                const ok = button('OK');
                const cancel = button('Abbrechen');
                dialog.append(label, input, buttonRow(ok, cancel));
                document.body.append(dialog);
                const before = document.activeElement;
                let answered = false;
                const finish = (text) => {
                    if (answered) return;
                    answered = true;
                    dialog.close();
                    dialog.remove();
                    giveFocusBack(before);
                    resolve(text);
                };
                ok.addEventListener('click', () => finish(input.value));
                cancel.addEventListener('click', () => finish(''));
                dialog.addEventListener('cancel', (e) => { e.preventDefault(); finish(''); });
                input.addEventListener('keydown', (e) => {
                    if (e.key === 'Enter') { e.preventDefault(); finish(input.value); }
                });
                dialog.showModal();
                place(dialog, left, top);
                input.focus();
                input.select();
            });
        },
        messageBox(text, title) {
            canvas.flush();
            return new Promise((resolve) => {
                const dialog = make(title);
                dialog.classList.add('message');
                const body = document.createElement('div');
                body.className = 'text';
                body.textContent = displayText(text);
                const ok = button('OK');
                dialog.append(body, buttonRow(ok));
                document.body.append(dialog);
                const before = document.activeElement;
                const finish = () => { dialog.close(); dialog.remove(); giveFocusBack(before); resolve(); };
                ok.addEventListener('click', finish);
                dialog.addEventListener('cancel', (e) => { e.preventDefault(); finish(); });
                dialog.showModal();
                dialog.style.left = Math.max(0, (window.innerWidth - dialog.offsetWidth) / 2) + 'px';
                dialog.style.top = Math.max(0, (window.innerHeight - dialog.offsetHeight) / 2) + 'px';
                ok.focus();
            });
        },
    };
})();
