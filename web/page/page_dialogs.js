// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialogs: the input box and the message box.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Modal dialogs, placed like the desktop's at a position in pixels from the top left. There is
// one input box and one message box, made at their first use and used again for every question, so
// a lesson of many runs leaves no dialogs behind. A screen reader meets each question as a new one:
// - What takes the focus (the answer field, the message's OK) is one of two elements, taken in turn
//   from question to question. A dialog closed and shown again at once would give the focus back to
//   the very element that had it, and a screen reader, told of no change of focus, would not read the
//   question again (after an answer out of range, or from one question to the next). Two, not a new
//   one each time: the browser's edit history keeps every field that was typed into. The listeners
//   sit on the dialog, so neither element needs its own.
// - A closed dialog leaves the page: a screen reader is told that the dialog went, and moves on from
//   the field it read last. Merely hidden, the dialog took its field away without a word, and Orca
//   said nothing of the control the focus went back to (it may still keep quiet when the browser
//   sends the change late, as on a busy machine).
const dialogs = (() => {
    // A closed dialog gives the focus back to the control that had it, or on from it where it has
    // been disabled or hidden meanwhile, as on the desktop; never to the page.
    const giveFocusBack = (control) => focusOnFrom(control);
    const button = (caption) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = caption;
        return b;
    };
    // The element and its twin, in turn: each call puts the one not on show in place of the other
    // and gives it.
    const inTurn = (element) => {
        const pair = [element, element.cloneNode(true)];
        let shown = 0;
        return () => {
            pair[shown].replaceWith(pair[1 - shown]);
            shown = 1 - shown;
            return pair[shown];
        };
    };
    // A dialog with its title bar, its body and its row of buttons, in the page while it is open:
    // ask(title) opens it and gives a promise that answer(value) settles (a button, Enter, Escape).
    const make = (kind, body, buttons) => {
        const dialog = document.createElement('dialog');
        dialog.className = 'tamrel-dialog ' + kind;
        const bar = document.createElement('div');
        bar.className = 'titlebar';
        bar.id = 'dialog-title-' + kind;
        dialog.setAttribute('aria-labelledby', bar.id);
        // What is announced while the dialog is open (a11y.announce).
        const live = document.createElement('div');
        live.className = 'live visually-hidden';
        live.setAttribute('role', 'status');
        live.setAttribute('aria-live', 'polite');
        live.setAttribute('aria-atomic', 'true');
        const row = document.createElement('div');
        row.className = 'buttons';
        row.append(...buttons);
        dialog.append(bar, live, ...body, row);
        const open = { dialog, bar, finish: null };
        // The question's promise is settled once, by whichever way out comes first.
        open.ask = (title) => new Promise((resolve) => {
            // A title bar shows one line: the leading CRs of some titles go.
            bar.textContent = title.replace(/[\r\n]/g, '');
            const before = document.activeElement;
            open.finish = (value) => {
                if (!open.finish) return;
                open.finish = null;
                dialog.close();
                dialog.remove();
                giveFocusBack(before);
                resolve(value);
            };
            document.body.append(dialog);
            dialog.showModal();
        });
        open.answer = (value) => { if (open.finish) open.finish(value); };
        return open;
    };
    let input = null;
    const inputDialog = () => {
        if (input) return input;
        const label = document.createElement('label');
        label.className = 'prompt';
        const field = document.createElement('input');
        field.type = 'text';
        field.id = 'dialog-input';
        label.htmlFor = field.id;
        const ok = button('OK');
        const cancel = button('Abbrechen');
        input = make('input', [label, field], [ok, cancel]);
        Object.assign(input, { label, field, nextField: inTurn(field) });
        ok.addEventListener('click', () => input.answer(input.field.value));
        cancel.addEventListener('click', () => input.answer(''));
        input.dialog.addEventListener('cancel', (e) => { e.preventDefault(); input.answer(''); });
        input.dialog.addEventListener('keydown', (e) => {
            if (e.key === 'Enter' && e.target === input.field) { e.preventDefault(); input.answer(input.field.value); }
        });
        return input;
    };
    let message = null;
    const messageDialog = () => {
        if (message) return message;
        const text = document.createElement('div');
        text.className = 'text';
        const ok = button('OK');
        message = make('message', [text], [ok]);
        Object.assign(message, { text, ok, nextOk: inTurn(ok) });
        message.dialog.addEventListener('click', (e) => { if (e.target === message.ok) message.answer(); });
        message.dialog.addEventListener('cancel', (e) => { e.preventDefault(); message.answer(); });
        return message;
    };

    return {
        inputBox(prompt, title, answer, left, top) {
            canvas.flush();
            const box = inputDialog();
            box.label.textContent = displayText(prompt);
            box.field = box.nextField();
            box.field.value = answer;
            const asked = box.ask(title);
            fit.place(box.dialog, left, top);
            box.field.focus();
            box.field.select();
            return asked;
        },
        messageBox(text, title) {
            canvas.flush();
            const box = messageDialog();
            box.text.textContent = displayText(text);
            box.ok = box.nextOk();
            box.text.scrollTop = 0;
            const asked = box.ask(title);
            fit.place(box.dialog, (window.innerWidth - box.dialog.offsetWidth) / 2 / fit.scale,
                      (window.innerHeight - box.dialog.offsetHeight) / 2 / fit.scale);
            box.ok.focus();
            return asked;
        },
    };
})();
