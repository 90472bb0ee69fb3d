// Replays editing traces through Yjs and Loro for the side-by-side table of note_doc_bench,
// doing the same work as the C++ side, in the same order (see the header of
// bench/note_doc_bench.cpp):
//   local   the trace's patches as edits, one transaction per trace transaction
//   save    the stored form of the document, as bytes
//   load    those bytes into a new document whose text is read
//   first edit  one unit typed in the middle of that document: whatever a load leaves to be
//           done later is paid here
//   encode  every operation as wire bytes (the sending device's work)
//   remote  those bytes imported into a fresh replica (text read)
// Concurrent traces run one replica per agent and one update per transaction; there local
// is the edits with the encoding of each transaction's update (the peers emit it as the
// transaction ends), remote the imports, both summed over the transactions.
// Positions are turned into UTF-16 offsets before any timing. Every side does `--warmup`
// untimed runs and `--repeats` timed ones and reports medians.
//
// Usage: node replay.mjs [--warmup N] [--repeats N] [--lib yjs|loro] <trace.json.gz>...
// Prints one JSON line per library and trace. The libraries are found in the project's npm
// cache, $TUVO_NPM_CACHE/<name>_<version>/node_modules (default ~/.cache/tuvo-notes/npm), at the
// version scripts/npm-packages.txt pins (scripts/setup.sh installs it); each line names it.
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';

const cache = process.env.TUVO_NPM_CACHE || path.join(os.homedir(), '.cache', 'tuvo-notes', 'npm');

// The version scripts/npm-packages.txt pins for `name`: the bench compares against that one,
// never whichever other version an older checkout left in the shared cache.
function pinnedVersion(name) {
  const pins = fs.readFileSync(new URL('../../scripts/npm-packages.txt', import.meta.url), 'utf8');
  for (const line of pins.split('\n')) {
    const spec = line.trim();
    const at = spec.lastIndexOf('@');
    if (at > 0 && spec.slice(0, at) === name) return spec.slice(at + 1);
  }
  return null;
}

function requireCached(name) {
  const pinned = pinnedVersion(name);
  const dir = pinned && path.join(cache, `${name.replace(/[/@]/g, '_')}_${pinned}`);
  if (!dir || !fs.existsSync(path.join(dir, 'node_modules', name))) {
    console.error(`${name}@${pinned} not found under ${cache}; run scripts/setup.sh`);
    return null;
  }
  const req = createRequire(path.join(dir, 'node_modules', 'noop.js'));
  // The version the package itself states, so that the table names what really ran.
  const version = JSON.parse(fs.readFileSync(path.join(dir, 'node_modules', name, 'package.json'), 'utf8')).version;
  return { lib: req(name), version };
}

function yjsSide(Y, version) {
  const texts = new WeakMap();
  const text = (doc) => texts.get(doc) ?? texts.set(doc, doc.getText('t')).get(doc);
  return {
    name: 'Yjs',
    release: version,
    create(agent) {
      const doc = new Y.Doc();
      doc.clientID = agent + 1;
      return doc;
    },
    text: (doc) => text(doc).toString(),
    edit(doc, patches) {
      const t = text(doc);
      doc.transact(() => {
        for (const [at, del, ins] of patches) {
          if (del > 0) t.delete(at, del);
          if (ins.length > 0) t.insert(at, ins);
        }
      });
    },
    // The update each transaction emits, as a peer receives it.
    track(doc) {
      let last = null;
      doc.on('update', (update) => (last = update));
      return () => {
        const update = last;
        last = null;
        return update;
      };
    },
    encodeAll: (doc) => Y.encodeStateAsUpdate(doc),
    apply: (doc, bytes) => Y.applyUpdate(doc, bytes),
    dispose: (doc) => doc.destroy(),
    // The whole-state update is what Yjs stores.
    save: (doc) => Y.encodeStateAsUpdate(doc),
    load(bytes) {
      const doc = new Y.Doc();
      Y.applyUpdate(doc, bytes);
      return doc;
    },
  };
}

function loroSide(L, version) {
  const texts = new WeakMap();
  const text = (doc) => texts.get(doc) ?? texts.set(doc, doc.getText('t')).get(doc);
  return {
    name: 'Loro',
    release: version,
    create(agent) {
      const doc = new L.LoroDoc();
      doc.setPeerId(agent + 1);
      return doc;
    },
    text: (doc) => text(doc).toString(),
    edit(doc, patches) {
      const t = text(doc);
      for (const [at, del, ins] of patches) {
        if (del > 0) t.delete(at, del);
        if (ins.length > 0) t.insert(at, ins);
      }
      doc.commit();
    },
    track(doc) {
      let last = null;
      doc.subscribeLocalUpdates((update) => (last = update));
      return () => {
        const update = last;
        last = null;
        return update;
      };
    },
    encodeAll: (doc) => doc.export({ mode: 'update' }),
    apply: (doc, bytes) => doc.import(bytes),
    save: (doc) => doc.export({ mode: 'snapshot' }),
    load: (bytes) => L.LoroDoc.fromSnapshot(bytes),
    // Documents live in the wasm heap until freed.
    dispose: (doc) => doc.free(),
  };
}

const isAscii = (s) => !/[^\u0000-\u007f]/.test(s);

// UTF-16 offset of the cp-th code point of s, from unit `from` (clamped to the end).
function unitOffset(s, cp, from = 0) {
  let u = from;
  for (let i = 0; i < cp && u < s.length; i++) {
    const c = s.charCodeAt(u);
    u += c >= 0xd800 && c < 0xdc00 ? 2 : 1;
  }
  return u;
}

function convertPatch(text, [pos, del, ins]) {
  const at = unitOffset(text, pos);
  return [at, unitOffset(text, del, at) - at, ins];
}

// Sequential traces: the patches of every transaction with UTF-16 positions.
function convertSequential(trace) {
  const txns = trace.txns.map((t) => t.patches.map(([p, d, i]) => [p, d, i]));
  if (isAscii(trace.endContent) && txns.every((ps) => ps.every((p) => isAscii(p[2])))) return txns;
  let shadow = '';
  return txns.map((ps) =>
    ps.map((p) => {
      const q = convertPatch(shadow, p);
      shadow = shadow.slice(0, q[0]) + q[2] + shadow.slice(q[0] + q[1]);
      return q;
    }),
  );
}

// Applies the ancestors of `roots` that the agent's replica lacks, in trace order.
function bring(side, replica, applied, made, txns, roots, timing) {
  const missing = [];
  const stack = [...roots];
  while (stack.length > 0) {
    const i = stack.pop();
    if (applied[i]) continue;
    applied[i] = true;
    missing.push(i);
    for (const p of txns[i].parents) stack.push(p);
  }
  missing.sort((a, b) => a - b);
  const t0 = performance.now();
  for (const i of missing) if (made[i]) side.apply(replica, made[i]);
  timing.remote += performance.now() - t0;
}

// Concurrent traces, one replica per agent. `patchesOf(i, replica)` gives transaction i's
// patches with UTF-16 positions; the conversion pass asks it with the replica's text.
function mergeConcurrent(side, trace, patchesOf) {
  const replicas = [];
  const updates = [];
  const applied = [];
  for (let a = 0; a < trace.numAgents; a++) {
    replicas.push(side.create(a));
    updates.push(side.track(replicas[a]));
    applied.push(new Array(trace.txns.length).fill(false));
  }
  const made = new Array(trace.txns.length);
  const timing = { local: 0, remote: 0, bytes: 0 };
  trace.txns.forEach((txn, i) => {
    const replica = replicas[txn.agent];
    bring(side, replica, applied[txn.agent], made, trace.txns, txn.parents, timing);
    const patches = patchesOf(i, replica);
    updates[txn.agent]();
    const t0 = performance.now();
    side.edit(replica, patches);
    made[i] = updates[txn.agent]();
    timing.local += performance.now() - t0;
    timing.bytes += made[i] ? made[i].length : 0;
    applied[txn.agent][i] = true;
  });
  const all = trace.txns.map((_, i) => i);
  let ok = true;
  replicas.forEach((replica, a) => {
    bring(side, replica, applied[a], made, trace.txns, all, timing);
    ok = ok && side.text(replica) === trace.endContent;
  });
  return { ...timing, doc: replicas[0], docs: replicas, ok };
}

function convertConcurrent(side, trace) {
  const ascii =
    isAscii(trace.endContent) && trace.txns.every((t) => t.patches.every((p) => isAscii(p[2])));
  if (ascii) return trace.txns.map((t) => t.patches.map(([p, d, i]) => [p, d, i]));
  const out = [];
  const pass = mergeConcurrent(side, trace, (i, replica) => {
    // Each patch sees the text the earlier patches of its transaction left.
    let shadow = side.text(replica);
    out[i] = trace.txns[i].patches.map((p) => {
      const q = convertPatch(shadow, p);
      shadow = shadow.slice(0, q[0]) + q[2] + shadow.slice(q[0] + q[1]);
      return q;
    });
    return out[i];
  });
  pass.docs.forEach((doc) => side.dispose(doc));
  return out;
}

// Local edits, then the snapshot steps on the edited document, then the remote step (the
// same order as the C++ side).
function runSequential(side, trace, txns) {
  const t0 = performance.now();
  const doc = side.create(0);
  for (const patches of txns) side.edit(doc, patches);
  const local = performance.now() - t0;
  const snapshot = runSnapshot(side, doc, trace.endContent);
  const t0e = performance.now();
  const update = side.encodeAll(doc);
  const t1 = performance.now();
  const remote = side.create(1);
  side.apply(remote, update);
  const remoteText = side.text(remote);
  const t2 = performance.now();
  side.dispose(remote);
  return {
    local,
    remote: t2 - t1,
    encode: t1 - t0e,
    bytes: update.length,
    doc,
    docs: [doc],
    snapshot,
    ok: side.text(doc) === trace.endContent && remoteText === trace.endContent,
  };
}

// The middle of a text in UTF-16 units, never inside a surrogate pair.
function middleOf(text) {
  const at = text.length >> 1;
  return at > 0 && /[\udc00-\udfff]/.test(text[at]) ? at - 1 : at;
}

function runSnapshot(side, doc, endContent) {
  const t0 = performance.now();
  const bytes = side.save(doc);
  const t1 = performance.now();
  const loaded = side.load(bytes);
  const text = side.text(loaded);
  const t2 = performance.now();
  side.edit(loaded, [[middleOf(text), 0, 'x']]);
  const t3 = performance.now();
  side.dispose(loaded);
  return { save: t1 - t0, load: t2 - t1, firstEdit: t3 - t2, snapshotBytes: bytes.length, ok: text === endContent };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function measure(side, trace, warmup, repeats) {
  const concurrent = trace.kind === 'concurrent';
  const converted = concurrent ? convertConcurrent(side, trace) : convertSequential(trace);
  const patches = converted.reduce((n, ps) => n + ps.length, 0);
  const samples = { local: [], remote: [], encode: [], save: [], load: [], firstEdit: [], loadEdit: [], saveLoad: [] };
  let bytes = 0;
  let snapshotBytes = 0;
  let ok = true;
  for (let run = 0; run < warmup + repeats; run++) {
    const r = concurrent
      ? mergeConcurrent(side, trace, (i) => converted[i])
      : runSequential(side, trace, converted);
    const s = r.snapshot ?? runSnapshot(side, r.doc, trace.endContent);
    r.docs.forEach((doc) => side.dispose(doc));
    ok = ok && r.ok && s.ok;
    bytes = r.bytes;
    snapshotBytes = s.snapshotBytes;
    if (run < warmup) continue;
    samples.local.push(r.local);
    samples.remote.push(r.remote);
    samples.encode.push(r.encode ?? 0);
    samples.save.push(s.save);
    samples.load.push(s.load);
    samples.firstEdit.push(s.firstEdit);
    samples.loadEdit.push(s.load + s.firstEdit);
    samples.saveLoad.push(s.save + s.load);
  }
  return {
    lib: side.name,
    version: side.release,
    kind: concurrent ? 'concurrent' : 'sequential',
    patches,
    localMs: median(samples.local),
    remoteMs: median(samples.remote),
    encodeMs: median(samples.encode),
    saveMs: median(samples.save),
    loadMs: median(samples.load),
    firstEditMs: median(samples.firstEdit),
    loadEditMs: median(samples.loadEdit),
    saveLoadMs: median(samples.saveLoad),
    wireBytes: bytes,
    snapshotBytes,
    ok,
  };
}

const args = process.argv.slice(2);
let warmup = 1;
let repeats = 5;
let only = null;
const files = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--warmup') warmup = Number(args[++i]);
  else if (args[i] === '--repeats') repeats = Number(args[++i]);
  else if (args[i] === '--lib') only = args[++i];
  else files.push(args[i]);
}
if (!(warmup >= 0 && repeats >= 1)) {
  console.error('--warmup must be >= 0 and --repeats >= 1');
  process.exit(2);
}

const sides = [];
const yjs = only === null || only === 'yjs' ? requireCached('yjs') : null;
if (yjs) sides.push(yjsSide(yjs.lib, yjs.version));
const loro = only === null || only === 'loro' ? requireCached('loro-crdt') : null;
if (loro) sides.push(loroSide(loro.lib, loro.version));
if (sides.length === 0) process.exit(2);

for (const file of files) {
  const trace = JSON.parse(zlib.gunzipSync(fs.readFileSync(file)).toString('utf8'));
  for (const side of sides) {
    console.log(JSON.stringify({ trace: path.basename(file), ...measure(side, trace, warmup, repeats) }));
  }
}
