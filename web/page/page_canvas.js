// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas on a <canvas>, in the device pixels of the desktop painter.
// One of the parts of the page's script that assemble.py puts into one function: each part sees
// the names the others declare.

// ---- The canvas: device pixels throughout, so points stay crisp at any device pixel ratio. The
// picture is kept as the canvas's pixels in memory: points, lines, boxes and circles are written
// straight into them (a run draws thousands of points, far too many for one canvas call each; the
// program hands them over in lists, takePoints), and the changed rectangle reaches the <canvas>
// before the browser next paints (flush); the part under a text reaches it before the browser draws
// the text into it (which is then read back).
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
    // The program's list of points not yet drawn (browser_services.cpp): where its memory is read
    // and the index of the list's count there.
    let heapOf = null;
    let pointsAt = 0;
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
        // A box's sides and a line come as rows a few pixels long, where a call of fill costs more
        // than writing the pixels one by one.
        if (right - left <= 8) {
            for (let row = top; row < bottom; ++row)
                for (let i = row * width + left, end = row * width + right; i < end; ++i) pixels[i] = value;
        } else {
            for (let row = top; row < bottom; ++row) pixels.fill(value, row * width + left, row * width + right);
        }
        markDirty(left, top, right, bottom);
    };
    // The program's points, drawn one by one through the canvas's own point() (which a test may
    // watch), before anything else reads or writes the picture.
    const takePoints = () => {
        if (!heapOf) return;
        const heap = heapOf();
        const count = heap[pointsAt];
        if (!count) return;
        heap[pointsAt] = 0;
        for (let i = pointsAt + 1, end = pointsAt + 1 + 3 * count; i < end; i += 3)
            api.point(heap[i], heap[i + 1], heap[i + 2] >>> 24, heap[i + 2] & 0xffffff);
    };
    const flush = () => {
        takePoints();
        if (!dirty) return;
        context.putImageData(image, 0, 0, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
        dirty = null;
    };
    // A rectangle in device pixels, rounded outwards and kept inside the canvas; null when empty.
    const within = (left, top, right, bottom) => {
        left = Math.max(0, Math.floor(left));
        top = Math.max(0, Math.floor(top));
        right = Math.min(width, Math.ceil(right));
        bottom = Math.min(height, Math.ceil(bottom));
        return left < right && top < bottom ? { left, top, right, bottom } : null;
    };
    // The canvas's pixels of a rectangle back into memory, after the browser drew into them.
    const readBack = ({ left, top, right, bottom }) => {
        const part = new Uint32Array(context.getImageData(left, top, right - left, bottom - top).data.buffer);
        for (let row = top; row < bottom; ++row)
            pixels.set(part.subarray((row - top) * (right - left), (row - top + 1) * (right - left)), row * width + left);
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

    const api = {
        attach(canvasElement) {
            element = canvasElement;
            context = element.getContext('2d', { alpha: false, willReadFrequently: true });
        },
        ratio() { return fit.ratio(); },
        resize(newWidth, newHeight, newRatio) {
            takePoints();
            const old = pixels;
            const oldWidth = width;
            const oldHeight = height;
            const oldBackground = background;
            element.width = width = newWidth;
            element.height = height = newHeight;
            // Its size in logical pixels, so that scaled with the window it covers its device
            // pixels one to one.
            element.style.width = newWidth / newRatio + 'px';
            element.style.height = newHeight / newRatio + 'px';
            ratio = newRatio;
            context = element.getContext('2d', { alpha: false, willReadFrequently: true });
            image = context.createImageData(width, height);
            pixels = new Uint32Array(image.data.buffer);
            // What was drawn cannot be drawn again: scaled over without smoothing, so it stays crisp.
            if (old) {
                pixels.set(scaled(old, oldWidth, oldHeight));
                dirty = { left: 0, top: 0, right: width, bottom: height };
                flush();
            } else {
                // A new picture is white (the page opens sooner when the canvas is filled than when
                // a white picture is put on it).
                pixels.fill(white);
                context.fillStyle = '#ffffff';
                context.fillRect(0, 0, width, height);
            }
            background = oldBackground ? scaled(oldBackground, oldWidth, oldHeight) : null;
            circles.clear();
        },
        clear() {
            takePoints();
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
            takePoints();
            const value = pixelOf(rgb);
            TamrelLinePixels.line(x1, y1, x2, y2, ratio, width, height, (x, y, n) => fillRect(x, y, n, 1, value));
        },
        box(x1, y1, x2, y2, span, rgb) {
            takePoints();
            const value = pixelOf(rgb);
            TamrelLinePixels.box(x1, y1, x2, y2, ratio, width, height, (x, y, n) => fillRect(x, y, n, 1, value));
        },
        circle(x, y, units, forRatio, radius, span, rgb) {
            takePoints();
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
            takePoints();
            const m = metricsOf(pixelSize);
            context.save();
            context.font = fontOf(pixelSize);
            const advance = context.measureText(text).width;
            // Room around the text's cell for glyphs that reach beyond it. Only this rectangle goes
            // to the canvas before the browser draws the text into it, and the text stays inside it:
            // the rest of what changed reaches the canvas at the next flush, so a picture with many
            // texts is not put on the canvas whole for each of them.
            const room = within((x - pixelSize) * ratio, (y - pixelSize / 2) * ratio, (x + advance + pixelSize) * ratio,
                                (y + m.ascent + m.descent + pixelSize / 2) * ratio);
            if (room) {
                context.putImageData(image, 0, 0, room.left, room.top, room.right - room.left, room.bottom - room.top);
                context.beginPath();
                context.rect(room.left, room.top, room.right - room.left, room.bottom - room.top);
                context.clip();
                context.setTransform(ratio, 0, 0, ratio, 0, 0);
                context.textBaseline = 'alphabetic';
                context.fillStyle = '#' + rgb.toString(16).padStart(6, '0');
                context.fillText(text, x, y + m.ascent);
            }
            context.restore();
            if (room) readBack(room);
            return advance;
        },
        lineSpacing(pixelSize) { const m = metricsOf(pixelSize); return m.ascent + m.descent + m.gap; },
        capture() { takePoints(); background = pixels.slice(); },
        blankBackground() { background = null; },
        flush,
        get element() { flush(); return element; },
        pointsFrom(heap, at) { heapOf = heap; pointsAt = at; },
        takePoints,
    };
    return api;
})();
