// SPDX-License-Identifier: GPL-3.0-or-later
// The device pixels the desktop canvas's painter covers with a line one logical pixel wide between
// two pixel centres, so a line in the browser lands on exactly the same pixels, ties included. The
// desktop draws it in one of two ways: up to one device pixel wide (device pixel ratio 1 and below)
// as a one-pixel line stepped in 26.6 and 16.16 fixed point; wider, as the rectangle around the
// line (its square caps included) filled by pixel centres. Both are written out step by step in the
// same fixed-point and floating-point arithmetic, since a different but equally fair rule picks
// other pixels wherever the line passes exactly between two.
//
//   TamrelLinePixels.line(x1, y1, x2, y2, ratio, width, height, span)
//   TamrelLinePixels.box(x1, y1, x2, y2, ratio, width, height, span)
//
// The ends (the corners) are device pixels, the picture width x height device pixels; span(x, y,
// length) is called for each run of covered pixels in a row, all of them inside the picture, some
// perhaps more than once.
'use strict';
const TamrelLinePixels = (() => {
    const trunc = Math.trunc;
    // A number as 16.16 fixed point, truncated towards zero, held within 64 bits.
    const fixedOf = (v) => {
        const t = v * 65536;
        if (t > 9.223372036854775e18) return 9.223372036854775e18;
        if (t < -9.223372036854775e18) return -9.223372036854775e18;
        return trunc(t);
    };
    // The fixed-point value's whole part (an arithmetic shift by 16).
    const wholeOf = (fixed) => Math.floor(fixed / 65536);
    // Division by zero stands for a slope far beyond the picture.
    const safeDivide = (x, y) => (y === 0 ? (x > 0 ? 1e20 : -1e20) : x / y);
    // Two coordinates that are the same to 1/64 pixel.
    const sameIn26Dot6 = (a, b) => trunc((b - a) * 64) === 0;
    const snap = (v) => Math.floor(v * 64) * (1 / 64);

    // The one-pixel form, with square caps: from the pixel of one end to the other's, one pixel per
    // column or row along the longer axis.
    const thin = (rx1, ry1, rx2, ry2, width, height, span) => {
        const plot = (x, y) => {
            if (x >= 0 && y >= 0 && x < width && y < height) span(x, y, 1);
        };
        // Rough clipping in floating point, one pixel beyond the picture: across, then down.
        const c = [rx1, ry1, rx2, ry2];
        for (const [along, low, high] of [[0, -1, width + 1], [1, -1, height + 1]]) {
            const other = 1 - along;
            const slope = () => (c[other + 2] - c[other]) / (c[along + 2] - c[along]);
            if (c[along] < low) {
                if (c[along + 2] <= low) return;
                c[other] += slope() * (low - c[along]);
                c[along] = low;
            } else if (c[along] > high) {
                if (c[along + 2] >= high) return;
                c[other] += slope() * (high - c[along]);
                c[along] = high;
            }
            if (c[along + 2] < low) {
                c[other + 2] += slope() * (low - c[along + 2]);
                c[along + 2] = low;
            } else if (c[along + 2] > high) {
                c[other + 2] += slope() * (high - c[along + 2]);
                c[along + 2] = high;
            }
        }
        [rx1, ry1, rx2, ry2] = c;
        let x1 = trunc(rx1 * 64), y1 = trunc(ry1 * 64), x2 = trunc(rx2 * 64), y2 = trunc(ry2 * 64);
        // The step per pixel along the longer axis, 16.16, truncated as an integer division.
        const stepOf = (d, along) => trunc((d * 65536) / along);
        const steep = Math.abs(x2 - x1) < Math.abs(y2 - y1);
        if (!steep && x1 === x2) return;
        // Along the longer axis a, across it b.
        let a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
        let a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
        if (a1 > a2) {
            [a1, a2] = [a2, a1];
            [b1, b2] = [b2, b1];
        }
        const inc = stepOf(b2 - b1, a2 - a1);
        let b = b1 * 1024;
        // Half a pixel more at both ends: the square caps.
        a1 -= 32;
        b -= inc >> 1;
        a2 += 32;
        let a = (a1 + 32) >> 6;
        const last = (a2 + 32) >> 6;
        const round = inc > 0 ? 32 : 0;
        if (a === last) return;
        b += (((a << 6) + round - a1) * inc) >> 6;
        do {
            if (steep) plot(b >> 16, a);
            else plot(a, b >> 16);
            b += inc;
        } while (++a < last);
    };

    // The wide form: the line's rectangle, widened by `breadth` relative to its length, filled by
    // the pixels whose centres it covers.
    const wide = (ax, ay, bx, by, breadth, squareCap, width, height, span) => {
        if ((ax === bx && ay === by) || !(breadth > 0)) return;
        const row = (x1, x2, y) => {
            if (x2 >= x1) span(x1, y, x2 - x1 + 1);
        };
        let pax = ax, pay = ay, pbx = bx, pby = by;
        if (squareCap) {
            const f = 0.5 * breadth;
            const dx = pbx - pax, dy = pby - pay;
            pax -= dx * f;
            pay -= dy * f;
            pbx += dx * f;
            pby += dy * f;
        }
        const offx = Math.abs(by - ay) * breadth * 0.5;
        const offy = Math.abs(bx - ax) * breadth * 0.5;
        const clipLeft = -offx, clipTop = -offy;
        const clipRight = clipLeft + ((width + offx) - clipLeft);
        const clipBottom = clipTop + ((height + offy) - clipTop);
        const inside = (x, y) => x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom;
        if (!inside(pax, pay) || !inside(pbx, pby)) {
            let t1 = 0, t2 = 1;
            const o = [pax, pay];
            const d = [pbx - pax, pby - pay];
            const low = [clipLeft, clipTop];
            const high = [clipRight, clipBottom];
            for (let i = 0; i < 2; ++i) {
                if (d[i] === 0) {
                    if (o[i] <= low[i] || o[i] >= high[i]) return;
                    continue;
                }
                const inv = 1 / d[i];
                let tLow = (low[i] - o[i]) * inv;
                let tHigh = (high[i] - o[i]) * inv;
                if (tLow > tHigh) [tLow, tHigh] = [tHigh, tLow];
                if (t1 < tLow) t1 = tLow;
                if (t2 > tHigh) t2 = tHigh;
                if (t1 >= t2) return;
            }
            const ex = pbx - pax, ey = pby - pay;
            const nax = pax + ex * t1, nay = pay + ey * t1;
            const nbx = pax + ex * t2, nby = pay + ey * t2;
            pax = nax; pay = nay; pbx = nbx; pby = nby;
        }
        {
            const d0x = ax - bx, d0y = ay - by;
            const w0 = d0x * d0x + d0y * d0y;
            const dx = pax - pbx, dy = pay - pby;
            const w = dx * dx + dy * dy;
            if (w === 0) return;
            breadth *= Math.sqrt(w0 / w);
        }
        if (sameIn26Dot6(pay, pby)) {
            // Level: turned upright about its middle.
            const x = (pax + pbx) * 0.5;
            const dx = Math.abs(pbx - pax) * 0.5;
            const y = pay;
            const dy = breadth * dx;
            pax = x; pay = y - dy;
            pbx = x; pby = y + dy;
            breadth = 1 / breadth;
        }
        if (sameIn26Dot6(pax, pbx)) {
            if (pay > pby) [pax, pay, pbx, pby] = [pbx, pby, pax, pay];
            const dy = pby - pay;
            const half = 0.5 * breadth * dy;
            const clamp = (v, lo, hi) => Math.max(lo, Math.min(v, hi));
            const left = clamp(pax - half, 0, width);
            const right = clamp(pax + half, 0, width);
            pay = clamp(pay, 0, height);
            pby = clamp(pby, 0, height);
            if (sameIn26Dot6(left, right) || sameIn26Dot6(pay, pby)) return;
            const iTop = trunc(pay + 0.5);
            const iBottom = pby < 0.5 ? -1 : trunc(pby - 0.5);
            const iLeft = trunc(left + 0.5);
            const iRight = right < 0.5 ? -1 : trunc(right - 0.5);
            for (let y = iTop; y <= iBottom; ++y) row(iLeft, iRight, y);
            return;
        }
        if (pay > pby) [pax, pay, pbx, pby] = [pbx, pby, pax, pay];
        const f = 0.5 * breadth;
        const deltaX = (pbx - pax) * f, deltaY = (pby - pay) * f;
        const perpX = deltaY, perpY = -deltaX;
        let top, left, right, bottom;
        if (pax < pbx) {
            top = [pax + perpX, pay + perpY];
            left = [pax - perpX, pay - perpY];
            right = [pbx + perpX, pby + perpY];
            bottom = [pbx - perpX, pby - perpY];
        } else {
            top = [pax - perpX, pay - perpY];
            left = [pbx - perpX, pby - perpY];
            right = [pax + perpX, pay + perpY];
            bottom = [pbx + perpX, pby + perpY];
        }
        [top, left, right, bottom] = [top, left, right, bottom].map(([x, y]) => [snap(x), snap(y)]);
        const slope = (from, to) => safeDivide(to[0] - from[0], to[1] - from[1]);
        const topLeftSlope = slope(top, left);
        const bottomLeftSlope = slope(left, bottom);
        const topRightSlope = slope(top, right);
        const bottomRightSlope = slope(right, bottom);
        const topLeftStep = fixedOf(topLeftSlope);
        const topRightStep = fixedOf(topRightSlope);
        const bottomLeftStep = fixedOf(bottomLeftSlope);
        const bottomRightStep = fixedOf(bottomRightSlope);
        const iTop = trunc(top[1] + 0.5);
        let iLeft = left[1] < 0.5 ? -1 : trunc(left[1] - 0.5);
        let iRight = right[1] < 0.5 ? -1 : trunc(right[1] - 0.5);
        let iBottom = bottom[1] < 0.5 ? -1 : trunc(bottom[1] - 0.5);
        let iMiddle = Math.min(iLeft, iRight);
        const edges = {
            leftA: fixedOf(top[0] + 0.5 + (iTop + 0.5 - top[1]) * topLeftSlope),
            leftB: fixedOf(left[0] + 0.5 + (iLeft + 1.5 - left[1]) * bottomLeftSlope),
            rightA: fixedOf(top[0] - 0.5 + (iTop + 0.5 - top[1]) * topRightSlope),
            rightB: fixedOf(right[0] - 0.5 + (iRight + 1.5 - right[1]) * bottomRightSlope),
        };
        let y = iTop;
        // The rows down to `next` between two of the four edges, each stepping on from where it was.
        const segment = (next, li, ri, ls, rs) => {
            const ny = Math.min(next + 1, 0);
            if (y < ny) {
                edges[li] += ls * (ny - y);
                edges[ri] += rs * (ny - y);
                y = ny;
            }
            if (next > height - 1) next = height - 1;
            for (; y <= next; ++y) {
                row(Math.max(wholeOf(edges[li]), 0), Math.min(wholeOf(edges[ri]), width - 1), y);
                edges[li] += ls;
                edges[ri] += rs;
            }
        };
        segment(iMiddle, 'leftA', 'rightA', topLeftStep, topRightStep);
        segment(iRight, 'leftB', 'rightA', bottomLeftStep, topRightStep);
        segment(iLeft, 'leftA', 'rightB', topLeftStep, bottomRightStep);
        segment(iBottom, 'leftB', 'rightB', bottomLeftStep, bottomRightStep);
    };

    const fill = (x, y, w, h, width, height, span) => {
        const left = Math.max(0, x), right = Math.min(width, x + w);
        for (let row = Math.max(0, y); row < Math.min(height, y + h); ++row)
            if (right > left) span(left, row, right - left);
    };

    return {
        // An outlined box between two device pixels: its four sides one logical pixel wide.
        box(x1, y1, x2, y2, ratio, width, height, span) {
            const s = Math.round(ratio);
            const left = Math.min(x1, x2), right = Math.max(x1, x2);
            const top = Math.min(y1, y2), bottom = Math.max(y1, y2);
            fill(left, top, right - left + s, s, width, height, span);
            fill(left, bottom, right - left + s, s, width, height, span);
            fill(left, top, s, bottom - top + s, width, height, span);
            fill(right, top, s, bottom - top + s, width, height, span);
        },
        line(x1, y1, x2, y2, ratio, width, height, span) {
            // The painter's coordinates: the pixels' centres in logical pixels, then scaled to device
            // pixels, rounded as the desktop rounds them.
            const lx1 = x1 / ratio + 0.5, ly1 = y1 / ratio + 0.5;
            const lx2 = x2 / ratio + 0.5, ly2 = y2 / ratio + 0.5;
            if (ratio <= 1) {
                if (lx1 === lx2 && ly1 === ly2) {
                    const px = Math.floor(lx1 * ratio + 0.5), py = Math.floor(ly1 * ratio + 0.5);
                    if (px >= 0 && py >= 0 && px < width && py < height) span(px, py, 1);
                    return;
                }
                thin(lx1 * ratio, ly1 * ratio, lx2 * ratio, ly2 * ratio, width, height, span);
                return;
            }
            const breadth = ratio; // one logical pixel
            if (lx1 === lx2 && ly1 === ly2) {
                // A dot: a level stroke one pixel long, without caps.
                const ax = (lx1 - breadth * 0.5) * ratio, bx = (lx1 + breadth * 0.5) * ratio, y = ly1 * ratio;
                wide(ax, y, bx, y, breadth / Math.abs(bx - ax), false, width, height, span);
                return;
            }
            const ax = lx1 * ratio, ay = ly1 * ratio, bx = lx2 * ratio, by = ly2 * ratio;
            wide(ax, ay, bx, by, breadth / Math.sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), true, width, height, span);
        },
    };
})();
if (typeof module !== 'undefined') module.exports = TamrelLinePixels;
