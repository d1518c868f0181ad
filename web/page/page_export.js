// SPDX-License-Identifier: GPL-3.0-or-later
// The picture and the measured values to the clipboard, the picture to a file.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- Copying and saving the picture.
const exportsOf = {
    copy(table) {
        const picture = canvas.element;
        picture.toBlob((png) => {
            const items = { 'image/png': png };
            if (table !== null) items['text/plain'] = new Blob([table], { type: 'text/plain' });
            const copied = navigator.clipboard && window.ClipboardItem
                ? navigator.clipboard.write([new ClipboardItem(items)])
                : Promise.reject(new Error('no clipboard'));
            copied.catch(() => {
                if (table !== null && navigator.clipboard) navigator.clipboard.writeText(table).catch(() => {});
            });
        }, 'image/png');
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
