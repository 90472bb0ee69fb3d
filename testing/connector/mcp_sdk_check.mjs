// The published MCP client against the connector harness: connects with its bearer header,
// pings, lists the tools; a wrong token is refused with 401; two calls 5.5 s apart both answer
// (the server closes idle connections after 5 s).
import { StreamableHTTPError, anyFailed, check, connect, startHarness } from './mcp_harness.mjs';

const harness = await startHarness(process.argv[2]);
try {
  const client = await connect(harness.url, harness.token);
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
    await connect(harness.url, 'tuvo_wrong');
  } catch (error) {
    refused = error;
  }
  check(refused instanceof StreamableHTTPError && refused.code === 401, 'a wrong token is refused with 401');
} catch (error) {
  check(false, `unexpected: ${error?.stack ?? error}`);
} finally {
  { const code = await harness.stop(); check(code === 0, `the harness ends cleanly on SIGTERM (${code})`); }
}
process.exit(anyFailed() ? 1 : 0);
