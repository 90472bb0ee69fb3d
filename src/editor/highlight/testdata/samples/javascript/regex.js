let a = b / c / d;
let r = /[/]\/+/i.test(s) ? /a(?=b)/u : null;
if (/^#/.test(line)) return line.replace(/\s+$/, "");
const nested = `outer ${`inner ${`deepest ${1 + 2}`}`} end`;
