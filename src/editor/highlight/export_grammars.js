#!/usr/bin/env node
// Exports the compiled language definitions of the pinned highlight.js package as data
// for the C++ engine: modes, their rules as regex sources rewritten for PCRE, keywords,
// scopes and the names of the few callbacks the engine implements by hand.
//
//   node export_grammars.js <highlight.js package dir> <output.json>
'use strict';

const fs = require('fs');
const path = require('path');

// The languages the application colours, in registration order.
const kLanguages = ['bash', 'c', 'cpp', 'csharp', 'css', 'dart', 'diff', 'dockerfile', 'go', 'graphql', 'ini',
  'java', 'javascript', 'json', 'kotlin', 'latex', 'lua', 'makefile', 'markdown', 'objectivec', 'perl', 'php',
  'plaintext', 'powershell', 'python', 'r', 'ruby', 'rust', 'scala', 'scss', 'sql', 'swift', 'typescript', 'xml',
  'yaml'];

// Callback bodies the grammars carry, keyed by their text without white space.
const kCallbacks = new Map([
  ['(m,resp)=>{resp.data._beginMatch=m[1];}', 'beginMatchStore'],
  ['(m,resp)=>{if(resp.data._beginMatch!==m[1])resp.ignoreMatch();}', 'beginMatchCompare'],
  ['(m,resp)=>{resp.data._beginMatch=m[1]||m[2];}', 'beginMatchStoreEither'],
  ['(m,resp)=>{if(m.index!==0)resp.ignoreMatch();}', 'atStartOnly'],
]);

function callbackName(fn) {
  if (!fn) return undefined;
  if (fn.name === 'skipIfHasPrecedingDot') return 'skipIfHasPrecedingDot';
  const text = fn.toString().replace(/\/\/[^\n]*/g, '').replace(/\s+/g, '');
  if (kCallbacks.has(text)) return kCallbacks.get(text);
  if (text.includes('hasClosingTag(match,{after:afterMatchIndex})')) return 'jsxOpeningTag';
  throw new Error('unknown grammar callback: ' + fn.toString());
}

// JavaScript pattern syntax that PCRE reads differently or refuses.
function toPcre(src) {
  let out = '';
  let inClass = false;
  for (let i = 0; i < src.length; i++) {
    const c = src[i];
    if (c === '\\') {
      const n = src[i + 1];
      if (n === 'u' && /^[0-9a-fA-F]{4}$/.test(src.substr(i + 2, 4))) {
        out += '\\x{' + src.substr(i + 2, 4) + '}';
        i += 5;
      } else if (n === 'u' && src[i + 2] === '{') {
        const close = src.indexOf('}', i + 3);
        out += '\\x{' + src.substring(i + 3, close) + '}';
        i = close;
      } else {
        out += c + (n === undefined ? '' : n);
        i++;
      }
      continue;
    }
    if (!inClass && c === '[') {
      if (src.startsWith('[^]', i)) { out += '[\\s\\S]'; i += 2; continue; }
      if (src.startsWith('[]', i)) { out += '(?!)'; i += 1; continue; }
      inClass = true;
    } else if (inClass && c === ']') {
      inClass = false;
    }
    out += c;
  }
  return out;
}

function sourceOf(re) {
  if (!re) return null;
  return typeof re === 'string' ? re : re.source;
}

function countMatchGroups(re, flags) {
  return new RegExp(sourceOf(re) + '|', flags).exec('').length - 1;
}

function main() {
  const [pkg, outFile] = process.argv.slice(2);
  if (!pkg || !outFile) throw new Error('usage: export_grammars.js <highlight.js dir> <output.json>');
  const version = JSON.parse(fs.readFileSync(path.join(pkg, 'package.json'), 'utf8')).version;
  const hljs = require(path.join(pkg, 'lib', 'core.js'));
  for (const name of kLanguages) hljs.registerLanguage(name, require(path.join(pkg, 'lib', 'languages', name + '.js')));

  const modeIds = new Map();
  const modes = [];
  const keywordSets = [];
  const keywordIds = new Map();

  function keywordSet(dict) {
    const obj = {};
    for (const word of Object.keys(dict)) obj[word] = [dict[word][0], dict[word][1]];
    const key = JSON.stringify(obj);
    if (!keywordIds.has(key)) { keywordIds.set(key, keywordSets.length); keywordSets.push(obj); }
    return keywordIds.get(key);
  }

  function scopeData(scope) {
    if (!scope) return undefined;
    if (scope._wrap) return { wrap: scope._wrap };
    if (scope._multi) {
      const groups = Object.keys(scope._emit).map(Number).sort((a, b) => a - b);
      return { multi: groups.map(g => [g, scope[g] === undefined ? null : scope[g]]) };
    }
    throw new Error('unexpected scope object');
  }

  // Breadth-first so that a mode shared between languages is described once.
  function idOf(mode) {
    if (modeIds.has(mode)) return modeIds.get(mode);
    const id = modes.length;
    modeIds.set(mode, id);
    modes.push(null);
    queue.push(mode);
    return id;
  }
  const queue = [];

  function describe(mode) {
    const matcher = mode.matcher.getMatcher(0);
    const flags = matcher.matcherRe ? matcher.matcherRe.flags.replace('g', '') : (mode.keywordPatternRe.flags.replace('g', ''));
    const out = {};
    if (typeof mode.scope === 'string') out.scope = mode.scope;
    if (mode.beginScope) out.beginScope = scopeData(mode.beginScope);
    if (mode.endScope) out.endScope = scopeData(mode.endScope);
    out.flags = flags;
    if (mode.endRe) out.end = toPcre(mode.endRe.source);
    if (mode.keywords) out.keywords = keywordSet(mode.keywords);
    out.keywordPattern = toPcre(mode.keywordPatternRe.source);
    out.rules = mode.matcher.rules.map(([re, opts]) => {
      const rule = [opts.type, toPcre(sourceOf(re)), countMatchGroups(re, flags)];
      if (opts.type === 'begin') rule.push(idOf(opts.rule));
      return rule;
    });
    out.relevance = mode.relevance === undefined ? 1 : mode.relevance;
    for (const key of ['returnBegin', 'returnEnd', 'excludeBegin', 'excludeEnd', 'skip', 'endsWithParent', 'endsParent']) {
      if (mode[key]) out[key] = true;
    }
    if (mode.subLanguage !== undefined && mode.subLanguage !== null) out.subLanguage = mode.subLanguage;
    if (mode.starts) out.starts = idOf(mode.starts);
    const onBegin = callbackName(mode['on:begin']);
    const onEnd = callbackName(mode['on:end']);
    const before = callbackName(mode.__beforeBegin);
    if (onBegin) out.onBegin = onBegin;
    if (onEnd) out.onEnd = onEnd;
    if (before) out.beforeBegin = before;
    return out;
  }

  const languages = [];
  for (const name of kLanguages) {
    hljs.highlight('', { language: name });  // compiles the definition in place
    const lang = hljs.getLanguage(name);
    const entry = {
      name,
      aliases: (typeof lang.aliases === 'string' ? [lang.aliases] : (lang.aliases || [])),
      root: idOf(lang),
    };
    if (lang.case_insensitive) entry.caseInsensitive = true;
    if (lang.disableAutodetect) entry.disableAutodetect = true;
    if (lang.supersetOf) entry.supersetOf = lang.supersetOf;
    const aliases = {};
    for (const key in lang.classNameAliases) aliases[key] = lang.classNameAliases[key];
    if (Object.keys(aliases).length) entry.classNameAliases = aliases;
    languages.push(entry);
    while (queue.length) {
      const mode = queue.shift();
      modes[modeIds.get(mode)] = describe(mode);
    }
  }

  const data = { version, languages, keywordSets, modes };
  fs.mkdirSync(path.dirname(outFile), { recursive: true });
  fs.writeFileSync(outFile + '.tmp', JSON.stringify(data));
  fs.renameSync(outFile + '.tmp', outFile);
}

main();
