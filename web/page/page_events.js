// SPDX-License-Identifier: GPL-3.0-or-later
// The page's event queue, through which every user action reaches the program, the pauses and
// pumps of the long Start click, and the clock.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// Kept in step with the Event enum of browser_program.cpp.
const Event = {
    StartClick: 0, AgainClick: 1, LeaveClick: 2, HelpClick: 3, PrintClick: 4, CopyValues: 5,
    CopyPicture: 6, SavePicture: 7, ChooseA: 8, ChooseB: 9, EndClick: 10, SpeedMoved: 11, Wake: 12,
    RatioChanged: 13, MenuLoad: 14,
};

// ---- Events: one queue. While nothing runs the program takes each event at once; while the
// Start handler runs, its pumps take them.
const events = (() => {
    const queue = [];
    let running = false;
    let wake = null;
    // A frame at 60 Hz; a pump gives the browser its turn at most this often.
    const frameMs = 1000 / 60;
    let lastYield = performance.now();
    const channel = new MessageChannel();
    const afterPaint = [];
    channel.port1.onmessage = () => { const f = afterPaint.shift(); if (f) f(); };

    async function drain() {
        running = true;
        try {
            while (queue.length) {
                const packed = queue.shift();
                await Module.ccall('tamrel_event', null, ['number', 'number'],
                                   [Math.floor(packed / 65536), packed % 65536 - 32768], { async: true });
                canvas.flush();
            }
        } finally {
            running = false;
        }
    }

    return {
        post(event, value = 0) {
            queue.push(event * 65536 + value + 32768);
            if (wake) { const w = wake; wake = null; w(); }
            if (!running && TamrelPage.ready) drain();
        },
        start() { if (!running && queue.length) drain(); },
        take() { return queue.length ? queue.shift() : -1; },
        // -2 when the browser's turn is due (a frame has passed since its last), else as take().
        turnDueOrTake() { return performance.now() - lastYield >= frameMs ? -2 : (queue.length ? queue.shift() : -1); },
        // Resumes after the next frame has been painted; a hidden page paints no frames, so a
        // timer resumes it then.
        yieldToBrowser() {
            canvas.flush();
            return new Promise((resolve) => {
                let done = false;
                const go = () => { if (!done) { done = true; lastYield = performance.now(); resolve(); } };
                requestAnimationFrame(() => { afterPaint.push(go); channel.port2.postMessage(0); });
                setTimeout(go, 100);
            });
        },
        sleep(ms) {
            canvas.flush();
            return new Promise((resolve) => setTimeout(() => { lastYield = performance.now(); resolve(); }, ms));
        },
        waitForEvent(longestMs) {
            canvas.flush();
            if (queue.length) return Promise.resolve();
            return new Promise((resolve) => {
                const timer = setTimeout(() => { wake = null; resolve(); }, longestMs);
                wake = () => { clearTimeout(timer); resolve(); };
            });
        },
        get busy() { return running; },
    };
})();

const clock = {
    // Tests set this to replay a seeded run.
    fixedSecondsSinceMidnight: null,
    secondsSinceMidnight() {
        if (clock.fixedSecondsSinceMidnight !== null) return clock.fixedSecondsSinceMidnight;
        const now = new Date();
        const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
        return (now - midnight) / 1000;
    },
    monotonicSeconds() { return performance.now() / 1000; },
};
