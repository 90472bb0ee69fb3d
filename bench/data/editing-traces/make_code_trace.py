#!/usr/bin/env python3
"""Writes rustedit.json.gz: a made-up session of someone writing Rust code, in the sequential
trace format of SEQUENTIAL-FORMAT.md. Deterministic (fixed seed): running it again gives the
same file byte for byte.

What the session does, as people editing code do: types functions line by line at the end and
in the middle of earlier ones, corrects typos with backspace, deletes words and whole lines,
pastes copied blocks, re-indents a selection (one transaction of one patch per line) and
renames an identifier everywhere it occurs (one transaction, patches from the end backwards).

  python3 make_code_trace.py [out.json.gz]
"""
import gzip
import json
import random
import sys

rng = random.Random(20261229)

NAMES = ["buffer", "cursor", "index", "offset", "limit", "node", "entry", "table", "reader",
         "writer", "state", "count", "width", "height", "chunk", "token", "span", "frame",
         "queue", "cache", "value", "key", "slot", "page", "block", "range", "item", "line"]
TYPES = ["usize", "u32", "u64", "i64", "bool", "String", "Vec<u8>", "Option<usize>",
         "&str", "Result<(), Error>", "HashMap<String, usize>", "Box<Node>"]


def ident():
    a = rng.choice(NAMES)
    return a if rng.random() < 0.5 else a + "_" + rng.choice(NAMES)


def statement(depth):
    pad = "    " * depth
    r = rng.random()
    if r < 0.25:
        return f"{pad}let {ident()}: {rng.choice(TYPES)} = {ident()}.{ident()}();\n"
    if r < 0.4:
        return f"{pad}let mut {ident()} = {rng.randint(0, 4096)};\n"
    if r < 0.55:
        return f"{pad}{ident()}.push({ident()} + {rng.randint(1, 64)});\n"
    if r < 0.65:
        return f"{pad}if {ident()} >= {ident()}.len() {{\n{pad}    return Err(Error::OutOfRange({ident()}));\n{pad}}}\n"
    if r < 0.75:
        return f"{pad}for {ident()} in {ident()}.iter_mut() {{\n{pad}    *{ident()} += 1;\n{pad}}}\n"
    if r < 0.85:
        return f"{pad}// {ident()} keeps the {ident()} of the last {ident()}\n"
    if r < 0.93:
        return f"{pad}match {ident()} {{\n{pad}    Some(x) => x,\n{pad}    None => return Ok(()),\n{pad}}};\n"
    return f"{pad}self.{ident()} = {ident()}.min({ident()});\n"


def function():
    name = ident()
    args = ", ".join(f"{ident()}: {rng.choice(TYPES)}" for _ in range(rng.randint(0, 3)))
    head = f"\npub fn {name}(&mut self{', ' if args else ''}{args}) -> {rng.choice(TYPES)} {{\n"
    body = "".join(statement(1) for _ in range(rng.randint(3, 14)))
    return head + body + "}\n"


class Session:
    def __init__(self):
        self.text = ""
        self.txns = []
        self.clipboard = ""

    def txn(self, patches):
        for pos, dele, ins in patches:
            self.text = self.text[:pos] + ins + self.text[pos + dele:]
        self.txns.append({"time": "1970-01-01T00:00:00.000Z", "patches": [list(p) for p in patches]})

    def type_text(self, at, s):
        # Keys one by one, now and then a typo taken back.
        for ch in s:
            if ch.isalpha() and rng.random() < 0.03:
                wrong = "".join(rng.choice("qwertyuiopasdfghjkl") for _ in range(rng.randint(1, 3)))
                for w in wrong:
                    self.txn([(at, 0, w)])
                    at += 1
                for _ in wrong:
                    at -= 1
                    self.txn([(at, 1, "")])
            self.txn([(at, 0, ch)])
            at += 1
        return at

    def line_starts(self):
        starts = [0]
        for i, c in enumerate(self.text):
            if c == "\n" and i + 1 < len(self.text):
                starts.append(i + 1)
        return starts

    def step(self):
        r = rng.random()
        n = len(self.text)
        if n < 2000 or r < 0.45:
            # A new function at the end or between two earlier ones.
            at = n if rng.random() < 0.4 else self.text.rfind("\n}\n", 0, rng.randint(0, n)) + 3
            if at < 3:
                at = n
            self.type_text(at, function())
        elif r < 0.65:
            # A statement typed into an existing body.
            starts = self.line_starts()
            line = rng.choice(starts[1:])
            self.type_text(line, statement(1))
        elif r < 0.75:
            # A word deleted key by key.
            at = rng.randint(1, n - 1)
            for _ in range(rng.randint(2, 9)):
                if at == 0:
                    break
                at -= 1
                self.txn([(at, 1, "")])
        elif r < 0.82:
            # Whole lines selected and deleted; sometimes cut to the clipboard.
            starts = self.line_starts()
            i = rng.randrange(len(starts) - 1)
            j = min(len(starts) - 1, i + rng.randint(1, 6))
            self.clipboard = self.text[starts[i]:starts[j]]
            self.txn([(starts[i], starts[j] - starts[i], "")])
        elif r < 0.9:
            # A paste of the clipboard or of a copied stretch.
            if not self.clipboard or rng.random() < 0.5:
                a = rng.randint(0, n - 1)
                self.clipboard = self.text[a:a + rng.randint(40, 600)]
            starts = self.line_starts()
            self.txn([(rng.choice(starts), 0, self.clipboard)])
        elif r < 0.95:
            # A selection re-indented: one patch per line, last line first.
            starts = self.line_starts()
            i = rng.randrange(len(starts))
            lines = starts[i:i + rng.randint(2, 12)]
            if rng.random() < 0.5:
                self.txn([(s, 0, "    ") for s in reversed(lines)])
            else:
                patches = [(s, 4, "") for s in reversed(lines) if self.text.startswith("    ", s)]
                if patches:
                    self.txn(patches)
        else:
            # A rename of every occurrence of one name.
            old = rng.choice(NAMES)
            new = rng.choice(NAMES)
            if old == new:
                return
            patches = []
            at = self.text.rfind(old)
            while at >= 0:
                patches.append((at, len(old), new))
                at = self.text.rfind(old, 0, at)
            if patches:
                self.txn(patches[:400])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "rustedit.json.gz"
    s = Session()
    while sum(len(t["patches"]) for t in s.txns) < 40000:
        s.step()
    trace = {"startContent": "", "endContent": s.text, "txns": s.txns}
    data = json.dumps(trace, separators=(",", ":")).encode()
    with open(out, "wb") as f:
        # mtime 0: the same bytes on every run.
        with gzip.GzipFile(fileobj=f, mode="wb", mtime=0, filename="") as z:
            z.write(data)
    print(f"{out}: {len(s.txns)} transactions, "
          f"{sum(len(t['patches']) for t in s.txns)} patches, {len(s.text)} characters")


main()
