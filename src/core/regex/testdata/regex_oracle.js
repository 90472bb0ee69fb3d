// Runs the rows of the regex test through JavaScript's own RegExp and prints one result
// line per row, in the format the test computes with tuvo::Regex.
'use strict';
const fs = require('fs');

const rows = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));

function esc(s) {
  let out = '';
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c < 0x20 || c > 0x7e || c === 0x5c || c === 0x7c || c === 0x3c) {
      out += '\\u' + c.toString(16).padStart(4, '0');
    } else {
      out += s[i];
    }
  }
  return out;
}

function span(r) {
  return r ? r[0] + '-' + r[1] : '-';
}

function formatMatch(m) {
  let out = m.indices.map(span).join(',');
  if (m.indices.groups) {
    for (const [name, r] of Object.entries(m.indices.groups)) out += ' ' + name + '=' + span(r);
  }
  return out;
}

function run(row) {
  const base = row.f.replace('g', '');
  switch (row.op) {
    case 'exec': {
      const re = new RegExp(row.p, base + 'gd');
      re.lastIndex = row.from;
      const m = re.exec(row.s);
      return m ? formatMatch(m) : 'none';
    }
    case 'all': {
      const all = [...row.s.matchAll(new RegExp(row.p, base + 'gd'))];
      return all.length ? all.map(formatMatch).join(';') : 'none';
    }
    case 'replace':
      return esc(row.s.replace(new RegExp(row.p, row.f), row.r));
    case 'split': {
      const parts = row.s.split(new RegExp(row.p, row.f), row.limit < 0 ? undefined : row.limit);
      return parts.map((p) => (p === undefined ? '<u>' : esc(p))).join('|');
    }
    default:
      throw new Error('unknown op ' + row.op);
  }
}

const lines = rows.map((row) => {
  try {
    new RegExp(row.p, row.f);
  } catch (e) {
    return 'invalid';
  }
  return run(row);
});
process.stdout.write(lines.join('\n') + '\n');
