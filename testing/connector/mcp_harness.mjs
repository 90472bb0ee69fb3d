// The connector harness under the published MCP client: starts it, connects with a bearer
// header, and keeps the checks' tally.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const sdk = process.env.TUVO_MCP_SDK;
if (!sdk) throw new Error('TUVO_MCP_SDK is not set');
const load = (p) => import(pathToFileURL(join(sdk, '@modelcontextprotocol/sdk/dist/esm', p)).href);
export const { Client } = await load('client/index.js');
export const { StreamableHTTPClientTransport, StreamableHTTPError } = await load('client/streamableHttp.js');

// The harness on a data folder of its own; resolves once it prints its address and token.
export async function startHarness(program, args = []) {
  const data = mkdtempSync(join(tmpdir(), 'tuvo-connector-'));
  const child = spawn(program, ['--data', data, ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) resolve(text.slice(0, end));
    });
    child.on('exit', (code) => reject(new Error(`harness ended (${code}) before its address`)));
  });
  const [url, token] = line.trim().split(' ');
  return {
    url,
    token,
    // SIGTERM, then its exit code (or the signal that ended it); the data folder goes.
    async stop() {
      child.kill('SIGTERM');
      const code = await new Promise((r) => child.on('exit', (c, signal) => r(c ?? signal)));
      rmSync(data, { recursive: true, force: true });
      return code;
    },
  };
}

export async function connect(url, bearer) {
  const client = new Client({ name: 'tuvo-check', version: '1.0.0' });
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
  });
  await client.connect(transport);
  return client;
}

let failed = false;
export function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failed = true;
}
export const anyFailed = () => failed;
