// Replays editing traces through Yjs for the side-by-side numbers of note_doc_bench.
// Usage: node replay.mjs <trace.json.gz>...   Prints one JSON line per trace.
// Yjs is found in $TUVO_NPM_CACHE/yjs_<version>/node_modules (default ~/.cache/tuvo-notes/npm).
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const cache = process.env.TUVO_NPM_CACHE || path.join(os.homedir(), '.cache', 'tuvo-notes', 'npm');
const yjsDir = fs.readdirSync(cache).filter((d) => d.startsWith('yjs_')).sort().pop();
if (!yjsDir) {
  console.error(`yjs not found under ${cache}; run scripts/setup.sh`);
  process.exit(2);
}
const require = createRequire(path.join(cache, yjsDir, 'node_modules', 'noop.js'));
const Y = require('yjs');

// Trace positions count code points; Yjs counts UTF-16 units like this system does.
function unitOffset(text, cp) {
  let units = 0;
  for (let i = 0; i < cp; i++) {
    const c = text.charCodeAt(units);
    units += c >= 0xd800 && c < 0xdc00 ? 2 : 1;
  }
  return units;
}

function replaySequential(trace) {
  const doc = new Y.Doc();
  const text = doc.getText('t');
  let shadow = '';
  const ascii = !/[^\u0000-\u007f]/.test(trace.endContent);
  const t0 = performance.now();
  for (const txn of trace.txns) {
    for (const [pos, del, ins] of txn.patches) {
      const at = ascii ? pos : unitOffset(shadow, pos);
      let delUnits = del;
      if (!ascii) {
        delUnits = unitOffset(shadow.slice(at), del);
      }
      if (delUnits > 0) text.delete(at, delUnits);
      if (ins.length > 0) text.insert(at, ins);
      if (!ascii) shadow = shadow.slice(0, at) + ins + shadow.slice(at + delUnits);
    }
  }
  const t1 = performance.now();
  const update = Y.encodeStateAsUpdate(doc);
  const doc2 = new Y.Doc();
  Y.applyUpdate(doc2, update);
  const t2 = performance.now();
  const ok = doc2.getText('t').toString() === trace.endContent;
  return { localMs: t1 - t0, remoteMs: t2 - t1, ok };
}

for (const file of process.argv.slice(2)) {
  const trace = JSON.parse(zlib.gunzipSync(fs.readFileSync(file)).toString('utf8'));
  if (trace.kind === 'concurrent') continue;
  const r = replaySequential(trace);
  console.log(JSON.stringify({ trace: path.basename(file), ...r }));
}
