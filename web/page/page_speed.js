// SPDX-License-Identifier: GPL-3.0-or-later
// The speed scroll bar.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- The speed scroll bar: left is fast, right is slow; held, it holds the run (Kurz-Halt).
const speed = (() => {
    const minimum = 10;
    const maximum = 100;
    let value = 50;
    // What the moves still in the queue will make of it: each move goes on from the last one, as
    // the desktop's key presses do when its pump takes several at once.
    let pending = null;
    let held = false;
    let bar = null;
    let thumb = null;
    const arrowWidth = 17;
    const thumbWidth = 16;
    // The thumb's place as a share of the track, so it stands at its value while the window is
    // still hidden (and has no width to measure) and at any size the window is shown at.
    const render = () => {
        const share = (value - minimum) / (maximum - minimum);
        thumb.style.left = 'calc(' + arrowWidth + 'px + (100% - ' + (2 * arrowWidth + thumbWidth) + 'px) * ' + share + ')';
        bar.setAttribute('aria-valuenow', String(value));
        bar.setAttribute('aria-valuetext', value + (value < 20 ? ', so schnell wie möglich' : ''));
    };
    const current = () => (pending === null ? value : pending);
    const request = (v) => {
        const next = Math.max(minimum, Math.min(maximum, v));
        if (next === current()) return;
        pending = next;
        events.post(Event.SpeedMoved, next);
    };
    // An arrow held down steps again and again, as the desktop's scroll bar does: once at the
    // press, then after a pause, then at a steady pace; off the arrow it pauses, and back on it
    // goes on after a shorter pause.
    const repeatDelay = 500;
    const repeatInterval = 50;
    const resumeDelay = 200;
    let repeat = null; // { arrow, step, timer, on: the pointer is over the arrow }
    const repeatAfter = (delay) => {
        clearTimeout(repeat.timer);
        repeat.timer = setTimeout(() => {
            // The window was left while the arrow was held: nothing more comes of it.
            if (!held || bar.offsetParent === null) {
                stopRepeat();
                return;
            }
            request(current() + repeat.step);
            repeatAfter(repeatInterval);
        }, delay);
    };
    const stopRepeat = () => {
        if (!repeat) return;
        clearTimeout(repeat.timer);
        repeat = null;
    };
    const release = () => {
        stopRepeat();
        if (!held) return;
        held = false;
        bar.classList.remove('held');
        events.post(Event.Wake);
    };
    return {
        attach(element) {
            bar = element;
            thumb = element.querySelector('.thumb');
            let dragging = false;
            const valueAt = (clientX) => {
                // The bar as it is shown, scaled with its window.
                const box = fit.rectOf(bar);
                const k = fit.scale;
                const track = box.width - (2 * arrowWidth + thumbWidth) * k;
                const x = clientX - box.left - (arrowWidth + thumbWidth / 2) * k;
                return minimum + Math.round(Math.max(0, Math.min(1, x / track)) * (maximum - minimum));
            };
            bar.addEventListener('pointerdown', (e) => {
                if (e.button !== 0) return;
                e.preventDefault();
                bar.focus();
                held = true;
                bar.classList.add('held');
                bar.setPointerCapture(e.pointerId);
                const part = e.target.closest('.arrow, .thumb');
                if (part && part.classList.contains('arrow')) {
                    stopRepeat();
                    repeat = { arrow: part, step: part.classList.contains('left') ? -1 : 1, timer: 0, on: true };
                    request(current() + repeat.step);
                    repeatAfter(repeatDelay);
                } else if (part && part.classList.contains('thumb')) dragging = true;
                else {
                    const box = fit.rectOf(thumb);
                    request(e.clientX < box.left ? current() - 1 : current() + 1);
                }
            });
            bar.addEventListener('pointermove', (e) => {
                if (dragging) request(valueAt(e.clientX));
                if (!repeat) return;
                const box = fit.rectOf(repeat.arrow);
                const on = e.clientX >= box.left && e.clientX < box.right && e.clientY >= box.top && e.clientY < box.bottom;
                if (on === repeat.on) return;
                repeat.on = on;
                if (on) repeatAfter(resumeDelay);
                else clearTimeout(repeat.timer);
            });
            const up = () => { dragging = false; release(); };
            bar.addEventListener('pointerup', up);
            bar.addEventListener('pointercancel', up);
            bar.addEventListener('lostpointercapture', up);
            bar.addEventListener('keydown', (e) => {
                const v = current();
                const moves = { ArrowLeft: v - 1, ArrowRight: v + 1, PageUp: v - 1, PageDown: v + 1,
                                Home: minimum, End: maximum };
                if (e.key in moves) {
                    e.preventDefault();
                    request(moves[e.key]);
                } else if (e.key === ' ') {
                    // The keyboard's Kurz-Halt: Space held on the bar.
                    e.preventDefault();
                    if (!held) { held = true; bar.classList.add('held'); }
                }
            });
            bar.addEventListener('keyup', (e) => { if (e.key === ' ') release(); });
            bar.addEventListener('blur', release);
            render();
        },
        set(v) {
            value = v;
            if (pending === v || !events.busy) pending = null;
            render();
        },
        get held() { return held; },
    };
})();
