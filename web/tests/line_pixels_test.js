// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's lines and boxes against the desktop painter's pixels (tools/line_pixels), at the
// usual device pixel ratios: every slope class, ties between two pixels, very short lines, and
// lines reaching beyond the picture.
//
//   node line_pixels_test.js PAGE_FOLDER LINE_PIXELS_TOOL
'use strict';
const { execFileSync } = require('child_process');
const path = require('path');
const lines = require(path.resolve(process.argv[2], 'line_pixels.js'));
const tool = process.argv[3];
const fs = require('fs');
try {
    fs.accessSync(tool, fs.constants.X_OK);
} catch {
    console.log(`no desktop build to compare with (${tool})`);
    process.exit(77);
}

// A fixed pseudo-random table, so a failure names the same shape every time.
let seed = 12345;
const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
};
const shapes = [];
const add = (kind, x1, y1, x2, y2) => shapes.push({ kind, x1, y1, x2, y2 });
for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1], [2, 1], [1, 2], [3, 1], [5, 2], [7, 3], [10, 4], [6, 4],
                        [20, 7], [9, 13], [30, 30], [-8, 3], [-3, 8], [4, -10], [-12, -5], [40, 1], [1, 40]])
    for (const [x, y] of [[100, 100], [333, 277], [50, 400]]) add('line', x, y, x + dx, y + dy);
for (let i = 0; i < 150; ++i) {
    const x = 20 + next(700), y = 20 + next(520);
    add('line', x, y, x + next(81) - 40, y + next(81) - 40);
}
for (let i = 0; i < 40; ++i) add('line', next(758), next(573), next(758), next(573));
// Beyond the picture's edges (the canvas clips what reaches out).
add('line', -30, 10, 40, 25);
add('line', 700, 560, 800, 600);
add('line', 10, -5, 12, 30);
for (const [x, y, w, h] of [[10, 10, 4, 5], [200, 300, 3, 3], [100, 50, 1, 6], [400, 400, 60, 20], [5, 5, 1, 1]])
    add('box', x, y, x + w, y + h);

let failures = 0;
let checked = 0;
for (const ratio of [1, 1.5, 2]) {
    const width = Math.round(758 * ratio), height = Math.round(573 * ratio);
    // The shapes' ends are device pixels at this ratio: the table's are scaled to it.
    const scaled = shapes.map((s) => ({ ...s, x1: Math.round(s.x1 * ratio), y1: Math.round(s.y1 * ratio),
                                        x2: Math.round(s.x2 * ratio), y2: Math.round(s.y2 * ratio) }));
    // And ends on any device pixel, as the canvas's units give them.
    for (let i = 0; i < 120; ++i) {
        const x = 20 + next(width - 40), y = 20 + next(height - 40);
        scaled.push({ kind: 'line', x1: x, y1: y, x2: x + next(101) - 50, y2: y + next(101) - 50 });
    }
    const input = scaled.map((s) => `${s.kind} ${s.x1} ${s.y1} ${s.x2} ${s.y2}`).join('\n') + '\n';
    const desktop = execFileSync(tool, [String(ratio)], { input, encoding: 'utf8', maxBuffer: 1 << 26,
                                                           env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } })
        .split('\n');
    checked += scaled.length;
    scaled.forEach((s, i) => {
        const covered = new Set();
        const span = (x, y, n) => { for (let k = 0; k < n; ++k) covered.add(y * width + x + k); };
        if (s.kind === 'box') lines.box(s.x1, s.y1, s.x2, s.y2, ratio, width, height, span);
        else lines.line(s.x1, s.y1, s.x2, s.y2, ratio, width, height, span);
        const text = [...covered].sort((a, b) => a - b).map((p) => `${p % width},${Math.floor(p / width)}`).join(' ');
        if (text !== desktop[i]) {
            ++failures;
            console.log(`ratio ${ratio}: ${s.kind} ${s.x1} ${s.y1} ${s.x2} ${s.y2}\n  desktop: ${desktop[i]}\n  browser: ${text}`);
        }
    });
}
console.log(`${checked} shapes, ${failures} differ`);
process.exit(failures ? 1 : 0);
