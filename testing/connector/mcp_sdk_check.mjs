// The published MCP client against the connector harness: connects with its bearer header,
// pings, lists the tools; a wrong token is refused with 401; two calls 5.5 s apart both answer
// (the server closes idle connections after 5 s).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const sdk = process.env.TUVO_MCP_SDK;
if (!sdk) throw new Error('TUVO_MCP_SDK is not set');
const load = (p) => import(pathToFileURL(join(sdk, '@modelcontextprotocol/sdk/dist/esm', p)).href);
const { Client } = await load('client/index.js');
const { StreamableHTTPClientTransport, StreamableHTTPError } = await load('client/streamableHttp.js');

const data = mkdtempSync(join(tmpdir(), 'tuvo-connector-'));
const harness = spawn(process.argv[2], ['--data', data], { stdio: ['ignore', 'pipe', 'inherit'] });
const line = await new Promise((resolve, reject) => {
  let text = '';
  harness.stdout.on('data', (chunk) => {
    text += chunk;
    const end = text.indexOf('\n');
    if (end >= 0) resolve(text.slice(0, end));
  });
  harness.on('exit', (code) => reject(new Error(`harness ended (${code}) before its address`)));
});
const [url, token] = line.trim().split(' ');

const connect = async (bearer) => {
  const client = new Client({ name: 'tuvo-check', version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
  });
  await client.connect(transport);
  return client;
};

let failed = false;
const check = (ok, what) => {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failed = true;
};

try {
  const client = await connect(token);
  check(client.getServerVersion()?.name === 'tuvo-notes', 'initialize names the server');
  await client.ping();
  check(true, 'ping answers');
  const tools = await client.listTools();
  check(Array.isArray(tools.tools), 'tools/list answers with a list');
  await new Promise((r) => setTimeout(r, 5500));
  await client.ping();
  const later = await client.listTools();
  check(Array.isArray(later.tools), 'a call 5.5 s later answers too');
  await client.close();

  let refused = null;
  try {
    await connect('tuvo_wrong');
  } catch (error) {
    refused = error;
  }
  check(refused instanceof StreamableHTTPError && refused.code === 401, 'a wrong token is refused with 401');
} catch (error) {
  check(false, `unexpected: ${error?.stack ?? error}`);
} finally {
  harness.kill('SIGTERM');
  const code = await new Promise((r) => harness.on('exit', r));
  check(code === 0, 'the harness ends cleanly on SIGTERM');
  rmSync(data, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
