// Reads a JSON array of host texts on stdin and writes, as a JSON array, each one lower-cased
// and turned to ASCII by the pinned punycode package.
const punycode = require(process.argv[2] + '/punycode.js');
let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
  const hosts = JSON.parse(input);
  process.stdout.write(JSON.stringify(hosts.map((h) => punycode.toASCII(h.toLowerCase()))));
});
