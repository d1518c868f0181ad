// SPDX-License-Identifier: GPL-3.0-or-later
// What the page says about itself: why it cannot start, and what it is not allowed to do where it runs.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

const notices = (() => {
    const texts = {
        tooOld: 'Dieser Browser ist zu alt für das Programm. Bitte öffnen Sie tamrel.html mit einem aktuellen ' +
            'Browser (Chrome, Edge, Firefox oder Safari).',
        damaged: 'Das Programm ist beschädigt oder unvollständig angekommen. Bitte kopieren Sie es noch einmal ' +
            'vollständig (tamrel.html, auf einem Server den ganzen Ordner site/) und öffnen Sie die neue Kopie.',
        missing: 'Ein Teil des Programms fehlt auf dem Server (tamrel.js oder tamrel.wasm im Ordner site/). Bitte ' +
            'lassen Sie den ganzen Ordner site/ noch einmal auf den Server kopieren.',
        fromDisk: 'Diese Seite (index.html aus dem Ordner site/) läuft nur auf einem Web-Server. Von der Festplatte ' +
            'oder einem USB-Stick öffnen Sie bitte die einzelne Datei tamrel.html.',
        policy: 'Der Server verbietet dem Programm mit seiner Content-Security-Policy, zu laufen (WebAssembly). ' +
            'Bitte lassen Sie ihn für den Ordner site/ die Kopfzeilen senden, die in der Anleitung (README) stehen.',
        noCopy: 'Kopieren ist hier nicht erlaubt: Der Browser oder die Seite, in die das Programm eingebettet ist, ' +
            'gibt ihm die Zwischenablage nicht. Öffnen Sie tamrel.html in einem eigenen Fenster oder Tab, um zu kopieren.',
        noPrint: 'Drucken ist hier nicht erlaubt: Die Seite, in die das Programm eingebettet ist, lässt es keinen ' +
            'Druck-Dialog öffnen. Öffnen Sie tamrel.html in einem eigenen Fenster oder Tab, um zu drucken.',
    };
    let refused = false;
    let started = false;
    const sayAtStart = (text) => {
        if (started) return;
        const line = byId('startingText');
        if (line) line.textContent = text;
    };
    if (typeof WebAssembly !== 'object' || typeof HTMLDialogElement !== 'function') sayAtStart(texts.tooOld);
    // A policy of the server that refuses what the program needs (its WebAssembly above all).
    document.addEventListener('securitypolicyviolation', () => { refused = true; });
    // A part of the program that did not arrive (site/ without tamrel.js).
    window.addEventListener('error', (e) => {
        if (e.target && e.target.tagName === 'SCRIPT') sayAtStart(refused ? texts.policy : texts.missing);
    }, true);
    // site/index.html opened from a disk: the browser will not fetch the WebAssembly beside it, and
    // says so only in its console. (Where it does, the menu takes the sentence's place.)
    const inFile = () => typeof Module !== 'undefined' && !!Module.wasmBinary;
    if (location.protocol === 'file:' && !inFile()) sayAtStart(texts.fromDisk);
    return {
        // The program could not be made ready: its WebAssembly missing, refused or damaged.
        startFailed(reason) {
            const why = String(reason);
            if (refused || /Refused|Content.Security|unsafe-eval/i.test(why)) sayAtStart(texts.policy);
            else if (!inFile() && location.protocol === 'file:') sayAtStart(texts.fromDisk);
            else if (inFile() || /CompileError|LinkError|magic|section/i.test(why)) sayAtStart(texts.damaged);
            else sayAtStart(texts.missing);
        },
        // The menu is drawn: the sentence has done its work.
        started() {
            started = true;
            byId('starting').hidden = true;
        },
        // A notice that does not stop the program, until the user lets it go.
        show(which) {
            byId('noticeText').textContent = texts[which];
            byId('notice').hidden = false;
        },
        attach() {
            byId('noticeOk').addEventListener('click', () => { byId('notice').hidden = true; });
        },
    };
})();
