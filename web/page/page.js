// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's windows and services: the menu and the simulation window in HTML, the
// canvas on a <canvas>, the modal dialogs, the event queue through which every user action reaches
// the program (compiled from the same C++ as the desktop's), the clock, printing and the clipboard.
'use strict';

const TamrelPage = (() => {
    // Kept in step with the Event enum of browser_program.cpp.
    const Event = {
        StartClick: 0, AgainClick: 1, LeaveClick: 2, HelpClick: 3, PrintClick: 4, CopyValues: 5,
        CopyPicture: 6, SavePicture: 7, ChooseA: 8, ChooseB: 9, EndClick: 10, SpeedMoved: 11, Wake: 12,
        RatioChanged: 13, MenuLoad: 14,
    };
    // The controls the Start handler reaches, by the number of the program's Control enum.
    const controlIds = ['cmdStart', 'cmdzuruck', 'txtIA', 'txtFR', 'hsbSpeed'];
    const byId = (id) => document.getElementById(id);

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
            yieldDue() { return performance.now() - lastYield >= frameMs; },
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

    // ---- The canvas: device pixels throughout, so points stay crisp at any device pixel ratio. The
    // picture is kept as the canvas's pixels in memory: points, lines, boxes and circles are written
    // straight into them (a run draws thousands of points, far too many for one canvas call each),
    // and the changed rectangle reaches the <canvas> before the browser next paints (flush) and before
    // the browser draws a text into it (which is then read back).
    const canvas = (() => {
        let element = null;
        let context = null;
        let image = null;
        let pixels = null;
        let width = 0;
        let height = 0;
        let background = null;
        let ratio = 1;
        let dirty = null;
        const circles = new Map();
        // RGB as the pixel's 32 bits: red in the lowest byte, opaque.
        const pixelOf = (rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff)) >>> 0;
        const white = pixelOf(0xffffff);
        const markDirty = (left, top, right, bottom) => {
            left = Math.max(0, left);
            top = Math.max(0, top);
            right = Math.min(width, right);
            bottom = Math.min(height, bottom);
            if (left >= right || top >= bottom) return;
            if (!dirty) dirty = { left, top, right, bottom };
            else {
                dirty.left = Math.min(dirty.left, left);
                dirty.top = Math.min(dirty.top, top);
                dirty.right = Math.max(dirty.right, right);
                dirty.bottom = Math.max(dirty.bottom, bottom);
            }
        };
        const fillRect = (x, y, w, h, value) => {
            const left = Math.max(0, x);
            const top = Math.max(0, y);
            const right = Math.min(width, x + w);
            const bottom = Math.min(height, y + h);
            for (let row = top; row < bottom; ++row) pixels.fill(value, row * width + left, row * width + right);
            markDirty(left, top, right, bottom);
        };
        const flush = () => {
            if (!dirty) return;
            context.putImageData(image, 0, 0, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
            dirty = null;
        };
        // The canvas's pixels of a rectangle back into memory, after the browser drew into them.
        const readBack = (left, top, right, bottom) => {
            left = Math.max(0, Math.floor(left));
            top = Math.max(0, Math.floor(top));
            right = Math.min(width, Math.ceil(right));
            bottom = Math.min(height, Math.ceil(bottom));
            if (left >= right || top >= bottom) return;
            const part = new Uint32Array(context.getImageData(left, top, right - left, bottom - top).data.buffer);
            for (let row = top; row < bottom; ++row)
                pixels.set(part.subarray((row - top) * (right - left), (row - top + 1) * (right - left)), row * width + left);
        };
        const take = () => {
            image = context.getImageData(0, 0, width, height);
            pixels = new Uint32Array(image.data.buffer);
        };
        const fontOf = (pixelSize) => pixelSize + 'px "Liberation Sans"';
        // Liberation Sans's own metrics (units of its 2048 to the em), rounded up to whole pixels as
        // the desktop's font engine rounds a scalable font's ascent and descent; the browser's
        // measurement rounds them to the nearest pixel instead.
        const metricsOf = (pixelSize) => ({
            ascent: Math.ceil(pixelSize * 1854 / 2048),
            descent: Math.ceil(pixelSize * 434 / 2048),
            gap: Math.round(pixelSize * 67 / 2048),
        });
        // The pixels of a circle outline one logical pixel wide, around the device pixel of its
        // centre: the desktop painter's own (circle_stamps.js) at the usual ratios, else the pixels
        // whose centres lie within half a logical pixel of the circle.
        const circleStamp = (units, forRatio, radius, span) => {
            const known = typeof TamrelCircleStamps !== 'undefined' && TamrelCircleStamps[units + '/' + forRatio];
            if (known) return known;
            const key = radius + '/' + span;
            let stamp = circles.get(key);
            if (stamp) return stamp;
            stamp = [];
            const reach = Math.ceil(radius + span + 1);
            const centre = span / 2;
            for (let y = -reach; y <= reach; ++y) {
                for (let x = -reach; x <= reach; ++x) {
                    const d = Math.hypot(x + 0.5 - centre, y + 0.5 - centre);
                    if (Math.abs(d - radius) < span / 2) stamp.push(x, y);
                }
            }
            circles.set(key, stamp);
            return stamp;
        };
        const scaled = (source, sourceWidth, sourceHeight) => {
            const from = document.createElement('canvas');
            from.width = sourceWidth;
            from.height = sourceHeight;
            const fromContext = from.getContext('2d');
            const data = fromContext.createImageData(sourceWidth, sourceHeight);
            new Uint32Array(data.data.buffer).set(source);
            fromContext.putImageData(data, 0, 0);
            const to = document.createElement('canvas');
            to.width = width;
            to.height = height;
            const toContext = to.getContext('2d');
            toContext.imageSmoothingEnabled = false;
            toContext.drawImage(from, 0, 0, width, height);
            return new Uint32Array(toContext.getImageData(0, 0, width, height).data.buffer);
        };

        return {
            attach(canvasElement) {
                element = canvasElement;
                context = element.getContext('2d', { alpha: false, willReadFrequently: true });
            },
            ratio() { return window.devicePixelRatio || 1; },
            resize(newWidth, newHeight, newRatio) {
                const old = pixels;
                const oldWidth = width;
                const oldHeight = height;
                const oldBackground = background;
                element.width = width = newWidth;
                element.height = height = newHeight;
                ratio = newRatio;
                context = element.getContext('2d', { alpha: false, willReadFrequently: true });
                take();
                // What was drawn cannot be drawn again: scaled over without smoothing, so it stays crisp.
                if (old) pixels.set(scaled(old, oldWidth, oldHeight));
                else pixels.fill(white);
                background = oldBackground ? scaled(oldBackground, oldWidth, oldHeight) : null;
                dirty = { left: 0, top: 0, right: width, bottom: height };
                flush();
                circles.clear();
            },
            clear() {
                if (background) pixels.set(background);
                else pixels.fill(white);
                dirty = { left: 0, top: 0, right: width, bottom: height };
            },
            point(x, y, span, rgb) {
                if (span === 1 && x >= 0 && y >= 0 && x < width && y < height) {
                    pixels[y * width + x] = pixelOf(rgb);
                    markDirty(x, y, x + 1, y + 1);
                } else {
                    fillRect(x, y, span, span, pixelOf(rgb));
                }
            },
            // Lines and boxes cover the desktop painter's pixels (line_pixels.js).
            line(x1, y1, x2, y2, span, rgb) {
                const value = pixelOf(rgb);
                TamrelLinePixels.line(x1, y1, x2, y2, ratio, width, height, (x, y, n) => fillRect(x, y, n, 1, value));
            },
            box(x1, y1, x2, y2, span, rgb) {
                const value = pixelOf(rgb);
                TamrelLinePixels.box(x1, y1, x2, y2, ratio, width, height, (x, y, n) => fillRect(x, y, n, 1, value));
            },
            circle(x, y, units, forRatio, radius, span, rgb) {
                const value = pixelOf(rgb);
                const stamp = circleStamp(units, forRatio, radius, span);
                let left = x, top = y, right = x + 1, bottom = y + 1;
                for (let i = 0; i < stamp.length; i += 2) {
                    const px = x + stamp[i];
                    const py = y + stamp[i + 1];
                    if (px < 0 || py < 0 || px >= width || py >= height) continue;
                    pixels[py * width + px] = value;
                    left = Math.min(left, px);
                    top = Math.min(top, py);
                    right = Math.max(right, px + 1);
                    bottom = Math.max(bottom, py + 1);
                }
                markDirty(left, top, right, bottom);
            },
            // Text at its top left corner in logical pixels; returns its advance.
            text(text, x, y, pixelSize, rgb) {
                flush();
                const m = metricsOf(pixelSize);
                context.save();
                context.setTransform(ratio, 0, 0, ratio, 0, 0);
                context.font = fontOf(pixelSize);
                context.textBaseline = 'alphabetic';
                context.fillStyle = '#' + rgb.toString(16).padStart(6, '0');
                context.fillText(text, x, y + m.ascent);
                const advance = context.measureText(text).width;
                context.restore();
                // Room around the text's cell for glyphs that reach beyond it.
                readBack((x - pixelSize) * ratio, (y - pixelSize / 2) * ratio, (x + advance + pixelSize) * ratio,
                         (y + m.ascent + m.descent + pixelSize / 2) * ratio);
                return advance;
            },
            lineSpacing(pixelSize) { const m = metricsOf(pixelSize); return m.ascent + m.descent + m.gap; },
            capture() { background = pixels.slice(); },
            blankBackground() { background = null; },
            flush,
            get element() { flush(); return element; },
        };
    })();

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
        const render = () => {
            const track = bar.clientWidth - 2 * arrowWidth - thumbWidth;
            thumb.style.left = (arrowWidth + Math.round((value - minimum) / (maximum - minimum) * track)) + 'px';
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
                    const box = bar.getBoundingClientRect();
                    const track = box.width - 2 * arrowWidth - thumbWidth;
                    const x = clientX - box.left - arrowWidth - thumbWidth / 2;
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
                        const box = thumb.getBoundingClientRect();
                        request(e.clientX < box.left ? current() - 1 : current() + 1);
                    }
                });
                bar.addEventListener('pointermove', (e) => {
                    if (dragging) request(valueAt(e.clientX));
                    if (!repeat) return;
                    const box = repeat.arrow.getBoundingClientRect();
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

    const controls = {
        setText(control, text) {
            const element = byId(controlIds[control]);
            if (element.tagName === 'BUTTON') setCaption(element, text);
            else element.value = displayText(text);
        },
        setVisible(control, visible) { byId(controlIds[control]).hidden = !visible; },
        setEnabled(control, enabled) {
            const element = byId(controlIds[control]);
            if (element.tagName === 'BUTTON') element.disabled = !enabled;
            else element.setAttribute('aria-disabled', String(!enabled));
        },
        setSpeedValue(v) { speed.set(v); },
        speedHeld() { return speed.held; },
    };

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
            dialog.append(bar);
            return dialog;
        };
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
                    let answered = false;
                    const finish = (text) => {
                        if (answered) return;
                        answered = true;
                        dialog.close();
                        dialog.remove();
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
                    const finish = () => { dialog.close(); dialog.remove(); resolve(); };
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

    // ---- The windows.
    const centre = (element) => {
        element.style.left = Math.max(0, Math.floor((window.innerWidth - element.offsetWidth) / 2)) + 'px';
        element.style.top = Math.max(0, Math.floor((window.innerHeight - element.offsetHeight) / 2)) + 'px';
    };
    const windows = {
        showMenu() {
            const menu = byId('frmTamrel3');
            menu.hidden = false;
            centre(menu);
            byId('CommandEnde').focus();
            requestAnimationFrame(() => performance.mark('tamrel-menu-shown'));
        },
        hideMenu() { byId('frmTamrel3').hidden = true; },
        resetSim() {
            setCaption(byId('cmdStart'), '&Weiter');
            byId('cmdStart').disabled = false;
            byId('cmdStart').hidden = false;
            byId('cmdzuruck').hidden = false;
            byId('txtIA').value = ' ';
            byId('txtIA').hidden = true;
            byId('txtFR').value = ' \n';
            byId('lblSchnell').value = displayText('Kurz-Halt:    Klick unten  \r\nschnell              langsam\r\n');
        },
        showSim() {
            const sim = byId('frmTamrel2');
            sim.hidden = false;
            centre(sim);
            byId('cmdStart').focus();
        },
        hideSim() { byId('frmTamrel2').hidden = true; hideContextMenu(); },
        showClosing() {
            byId('closing').hidden = false;
            byId('restart').focus();
        },
        print() { canvas.flush(); window.print(); },
    };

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

    // ---- The canvas's menu: copy the measured values (with the picture) or the picture alone.
    function showContextMenu(x, y) {
        const menu = byId('canvasMenu');
        menu.hidden = false;
        menu.style.left = Math.min(x, window.innerWidth - menu.offsetWidth) + 'px';
        menu.style.top = Math.min(y, window.innerHeight - menu.offsetHeight) + 'px';
        menu.querySelector('button').focus();
    }
    function hideContextMenu() { byId('canvasMenu').hidden = true; }

    const locale = {
        decimalSeparator() {
            try {
                const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5).find((p) => p.type === 'decimal');
                return part ? part.value : '.';
            } catch (e) {
                return '.';
            }
        },
    };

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

    // ---- Wiring the page.
    function layOut() {
        const pxX = (u) => Module._tamrel_pixels_x(u);
        const pxY = (u) => Module._tamrel_pixels_y(u);
        const tw = (t) => Module._tamrel_twips_to_pixels(t);
        for (const element of document.querySelectorAll('[data-units]')) {
            const [left, top, width, height] = element.dataset.units.split(',').map(Number);
            Object.assign(element.style, { left: pxX(left) + 'px', top: pxY(top) + 'px', width: pxX(width) + 'px',
                                           height: pxY(height) + 'px' });
        }
        for (const element of document.querySelectorAll('[data-twips]')) {
            const [left, top, width, height] = element.dataset.twips.split(',').map(Number);
            Object.assign(element.style, { left: tw(left) + 'px', top: tw(top) + 'px', width: tw(width) + 'px',
                                           height: tw(height) + 'px' });
        }
    }

    function wire() {
        canvas.attach(byId('canvas'));
        speed.attach(byId('hsbSpeed'));
        const click = (id, event) => byId(id).addEventListener('click', () => events.post(event));
        click('cmda', Event.ChooseA);
        click('cmdb', Event.ChooseB);
        click('CommandEnde', Event.EndClick);
        click('cmdStart', Event.StartClick);
        click('cmdzuruck', Event.AgainClick);
        click('cmdNeu', Event.LeaveClick);
        click('cmdEnde', Event.LeaveClick);
        click('cmdtext', Event.HelpClick);
        click('cmdDruck', Event.PrintClick);
        byId('restart').addEventListener('click', () => window.location.reload());
        byId('menuCopyValues').addEventListener('click', () => { hideContextMenu(); events.post(Event.CopyValues); });
        byId('menuCopyPicture').addEventListener('click', () => { hideContextMenu(); events.post(Event.CopyPicture); });
        byId('canvas').addEventListener('contextmenu', (e) => { e.preventDefault(); showContextMenu(e.clientX, e.clientY); });
        byId('canvasMenu').addEventListener('keydown', (e) => { if (e.key === 'Escape') hideContextMenu(); });
        document.addEventListener('pointerdown', (e) => { if (!e.target.closest('#canvasMenu')) hideContextMenu(); });

        const sim = byId('frmTamrel2');
        sim.addEventListener('keydown', (e) => {
            const focused = document.activeElement;
            const inText = focused && (focused.tagName === 'TEXTAREA' || focused.tagName === 'INPUT');
            if (e.altKey && !e.ctrlKey && e.key.length === 1) {
                const target = [...sim.querySelectorAll('button[data-mnemonic]')]
                    .find((b) => b.dataset.mnemonic === e.key.toLowerCase() && !b.hidden && !b.disabled);
                if (target) { e.preventDefault(); target.click(); }
                return;
            }
            if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'c') {
                const selected = inText && focused.selectionStart !== focused.selectionEnd;
                if (!selected) { e.preventDefault(); events.post(Event.CopyValues); }
                return;
            }
            if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's') {
                e.preventDefault();
                events.post(Event.SavePicture);
                return;
            }
            if ((e.shiftKey && e.key === 'F10') || e.key === 'ContextMenu') {
                e.preventDefault();
                const box = byId('canvas').getBoundingClientRect();
                showContextMenu(box.left + box.width / 2, box.top + box.height / 2);
                return;
            }
            if (e.key === 'Enter' && !(focused && focused.tagName === 'TEXTAREA')) {
                // Enter presses the focused button, or else the default button.
                if (focused && focused.tagName === 'BUTTON' && sim.contains(focused)) return;
                e.preventDefault();
                const start = byId('cmdStart');
                if (!start.hidden && !start.disabled) start.click();
            }
        });
        const menu = byId('frmTamrel3');
        menu.addEventListener('keydown', (e) => {
            if (e.altKey && e.key.length === 1) {
                const target = [...menu.querySelectorAll('button[data-mnemonic]')].find((b) => b.dataset.mnemonic === e.key.toLowerCase());
                if (target) { e.preventDefault(); target.click(); }
            }
        });

        // Tab and Shift+Tab go round within the window, as between a window's controls on the desktop.
        for (const id of ['frmTamrel3', 'frmTamrel2']) {
            const win = byId(id);
            win.addEventListener('keydown', (e) => {
                if (e.key !== 'Tab' || e.altKey || e.ctrlKey) return;
                const stops = [...win.querySelectorAll('[tabindex]')]
                    .filter((el) => el.tabIndex > 0 && !el.hidden && !el.disabled && el.offsetParent !== null)
                    .sort((a, b) => a.tabIndex - b.tabIndex);
                if (!stops.length) return;
                const first = stops[0];
                const last = stops[stops.length - 1];
                if (!e.shiftKey && document.activeElement === last) { e.preventDefault(); first.focus(); }
                else if (e.shiftKey && document.activeElement === first) { e.preventDefault(); last.focus(); }
            });
        }

        window.addEventListener('resize', () => {
            for (const id of ['frmTamrel3', 'frmTamrel2']) if (!byId(id).hidden) centre(byId(id));
            events.post(Event.RatioChanged);
        });
        for (const button of document.querySelectorAll('button[data-caption]')) setCaption(button, button.dataset.caption);
    }

    const page = {
        Event, events, canvas, controls, dialogs, a11y, windows, exports: exportsOf, locale, clock,
        ready: false,
        start() {
            layOut();
            wire();
            page.ready = true;
            events.post(Event.MenuLoad);
        },
    };
    return page;
})();

var Module = typeof Module !== 'undefined' ? Module : {};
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
