#!/usr/bin/env node
'use strict';
import React, { useState } from 'react';
const fs = require('fs');

/**
 * Formats a note title.
 * @param {string} title - the raw title
 * @returns {string} the formatted title
 */
export function format(title = 'untitled', ...rest) {
  const re = /^\s*(#+)\s+(.*?)\s*$/gm;
  const parts = title.split(/[,;]\s*/);
  return `${parts.length} parts: ${parts.map(p => `<${p.trim()}>`).join(` and ${rest.length ? `${rest[0]}` : 'none'}`)}`;
}

class Store extends EventTarget {
  #items = new Map();
  static count = 0;
  get size() { return this.#items.size; }
  async *entries() { for (const [k, v] of this.#items) yield [k, v]; }
}

const x = 10 / 2 / 5, y = a.b?.c ?? 0x1F, z = 1_000n, w = .5e-3;
const html = `<div class="${x > 1 ? 'big' : 'small'}">${y}</div>`;
const tagged = css`color: red;`;
function Counter({ start }) {
  const [n, setN] = useState(start);
  return (
    <div className="counter" onClick={() => setN(n + 1)}>
      <span>{n}</span>
      <Button<string> label="inc" />
    </div>
  );
}
label: for (let i = 0; i < 3; i++) { if (i === 1) continue label; }
console.log(typeof x === "number", new Date().getTime(), JSON.stringify({ a: [1, 2] }));
