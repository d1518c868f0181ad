// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the page once the program's WebAssembly is ready, or says why it cannot.

var Module = typeof Module !== 'undefined' ? Module : {};
Module.onAbort = (reason) => TamrelPage.notices.startFailed(reason);
Module.onRuntimeInitialized = () => {
    const go = () => TamrelPage.start();
    // The canvas measures its texts: the fonts are there first.
    if (document.fonts && document.fonts.load) {
        Promise.all(['16px "Liberation Sans"', 'bold 16px "Liberation Sans"', 'italic 16px "Liberation Sans"']
            .map((f) => document.fonts.load(f))).then(go, go);
    } else {
        go();
    }
};
