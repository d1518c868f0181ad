// SPDX-License-Identifier: GPL-3.0-or-later
// The picture and the measured values to the clipboard, the picture to a file.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Copying and saving the picture.
const exportsOf = {
    // The clipboard is written at once, inside the key press or click that asked for it: WebKit
    // refuses a write that comes later (from toBlob's callback, after the gesture). The picture's PNG
    // is a promise the browser waits for. Where that write fails, the table alone goes as text.
    copy(table) {
        const picture = canvas.element;
        const png = new Promise((resolve, reject) => picture.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no picture'))),
                                                                    'image/png'));
        const items = { 'image/png': png };
        if (table !== null) items['text/plain'] = new Blob([table], { type: 'text/plain' });
        let copied;
        try {
            copied = navigator.clipboard && window.ClipboardItem
                ? navigator.clipboard.write([new ClipboardItem(items)])
                : Promise.reject(new Error('no clipboard'));
        } catch (e) {
            copied = Promise.reject(e);
        }
        png.catch(() => {});
        // Where neither may be written (a sandboxed frame, a refused permission), a notice says so.
        copied.catch(() => {
            if (table === null || !navigator.clipboard) return Promise.reject(new Error('no clipboard'));
            return navigator.clipboard.writeText(table);
        }).catch(() => notices.show('noCopy'));
    },
    savePicture() {
        canvas.element.toBlob((png) => {
            const link = document.createElement('a');
            link.href = URL.createObjectURL(png);
            link.download = 'Tamrel-Quisbo-Experiment.png';
            document.body.append(link);
            link.click();
            link.remove();
            setTimeout(() => URL.revokeObjectURL(link.href), 10000);
        }, 'image/png');
    },
};
