#!/usr/bin/env node
// Test oracle: highlights every sample under a folder (<language>/<file>) with the pinned
// highlight.js package and prints {"<language>/<file>": "<tree dump>"} as JSON. Each sample
// gets a fresh instance so that no state of one run leaks into the next.
//
//   node highlight_oracle.js <highlight.js package dir> <samples dir>
'use strict';

const fs = require('fs');
const path = require('path');

const [pkg, samples] = process.argv.slice(2);
const core = require(path.join(pkg, 'lib', 'core.js'));

const kLanguages = ['bash', 'c', 'cpp', 'csharp', 'css', 'dart', 'diff', 'dockerfile', 'go', 'graphql', 'ini',
  'java', 'javascript', 'json', 'kotlin', 'latex', 'lua', 'makefile', 'markdown', 'objectivec', 'perl', 'php',
  'plaintext', 'powershell', 'python', 'r', 'ruby', 'rust', 'scala', 'scss', 'sql', 'swift', 'typescript', 'xml',
  'yaml'];
const definitions = kLanguages.map(n => [n, require(path.join(pkg, 'lib', 'languages', n + '.js'))]);

function jsonString(s) {
  let out = '"';
  for (const c of s) {
    const u = c.charCodeAt(0);
    if (c === '"') out += '\\"';
    else if (c === '\\') out += '\\\\';
    else if (c === '\n') out += '\\n';
    else if (c === '\r') out += '\\r';
    else if (c === '\t') out += '\\t';
    else if (u < 0x20) out += '\\u' + u.toString(16).padStart(4, '0');
    else out += c;
  }
  return out + '"';
}

// The same dump as HighlightTree::dump: neighbouring leaves joined, missing leaves dropped.
function dump(root) {
  let out = '';
  let pending = '';
  let needSpace = false;
  const flush = () => {
    if (pending === '') return;
    if (needSpace) out += ' ';
    out += jsonString(pending);
    pending = '';
    needSpace = true;
  };
  const walk = (node) => {
    for (const child of node.children) {
      if (child === undefined || child === null) continue;
      if (typeof child === 'string') { pending += child; continue; }
      flush();
      if (needSpace) out += ' ';
      out += '(' + (child.scope === undefined ? 'null' : child.scope);
      needSpace = true;
      walk(child);
      flush();
      out += ')';
      needSpace = true;
    }
  };
  walk(root);
  flush();
  return out;
}

const result = {};
for (const language of fs.readdirSync(samples).sort()) {
  const dir = path.join(samples, language);
  if (!fs.statSync(dir).isDirectory()) continue;
  for (const file of fs.readdirSync(dir).sort()) {
    const hljs = core.newInstance();
    for (const [name, def] of definitions) hljs.registerLanguage(name, def);
    hljs.registerAliases(['zsh', 'shell'], { languageName: 'bash' });
    const code = fs.readFileSync(path.join(dir, file), 'utf8');
    const r = hljs.highlight(code, { language });
    result[language + '/' + file] = dump(r._emitter.rootNode);
  }
}
process.stdout.write(JSON.stringify(result));
