// The published MCP client changes the seeded notes through the write tools, the client checking
// every structured result against its schema, and reads each change back.
import { readFileSync } from 'node:fs';
import { anyFailed, check, connect, startHarness } from './mcp_harness.mjs';

const corpus = JSON.parse(readFileSync(new URL('../../src/ai/connector/testdata/connector_edit_corpus.json', import.meta.url)));
const budget = 75000;

// Each corpus row runs on a harness of its own, as the unit test runs it on fresh stores.
async function runRow(program, row) {
  const harness = await startHarness(program, ['--seed', '--writes']);
  try {
    const client = await connect(harness.url, harness.token);
    await client.listTools();
    const call = (name, args) => client.callTool({ name, arguments: args });
    let args = row.args;
    if (JSON.stringify(args).includes('$TASK0')) {
      const tasks = (await call('list_tasks', { note_id: 'note-tasks', status: 'all' })).structuredContent.tasks;
      args = JSON.parse(JSON.stringify(args).replaceAll('$TASK0', tasks[0].id));
    }
    const result = await call(row.tool, args);
    check(Buffer.byteLength(result.content[0].text, 'utf8') <= budget, `${row.name}: within the budget`);
    if (row.error) {
      check(result.isError && result.content[0].text === row.error, `${row.name}: refused with its sentence`);
    } else {
      check(!result.isError, `${row.name}: answers`);
      for (const then of row.then ?? []) {
        const back = (await call(then.tool, then.args)).structuredContent;
        const got = then.path.split('.').reduce((v, k) => (v == null ? v : v[/^\d+$/.test(k) ? Number(k) : k]), back);
        check(JSON.stringify(got) === JSON.stringify(then.equals), `${row.name}: ${then.path} reads back`);
      }
    }
    await client.close();
  } catch (error) {
    check(false, `${row.name}: unexpected: ${error?.stack ?? error}`);
  } finally {
    const code = await harness.stop();
    check(code === 0, `${row.name}: the harness ends cleanly on SIGTERM (${code})`);
  }
}

const harness = await startHarness(process.argv[2], ['--seed', '--writes']);
try {
  const client = await connect(harness.url, harness.token);
  const { tools } = await client.listTools();
  check(tools.length === 18, `18 tools while changes are allowed (${tools.length})`);
  await client.close();
} finally {
  await harness.stop();
}
// A few at a time: each harness is a process of its own.
const rows = corpus.rows;
for (let i = 0; i < rows.length; i += 8) await Promise.all(rows.slice(i, i + 8).map((row) => runRow(process.argv[2], row)));
process.exit(anyFailed() ? 1 : 0);
