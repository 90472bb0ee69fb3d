// The published MCP client given the JSON an app gets from the settings' "Copy JSON": it
// connects with that server entry's address and headers. "use" lists the tools and calls
// list_notes, printing the tool names; "refused" expects 401.
import { Client, StreamableHTTPClientTransport, StreamableHTTPError, anyFailed, check } from './mcp_harness.mjs';

const [config, mode] = process.argv.slice(2);
const server = JSON.parse(config).mcpServers['tuvo-notes'];
check(server?.type === 'http', 'the entry is an http server');
const client = new Client({ name: 'tuvo-app-check', version: '1.0.0' });
const transport = new StreamableHTTPClientTransport(new URL(server.url), { requestInit: { headers: server.headers } });
try {
  await client.connect(transport);
  check(mode === 'use', 'connects');
  const { tools } = await client.listTools();
  check(tools.length > 0, `lists ${tools.length} tools`);
  console.log(`tools: ${tools.map((t) => t.name).join(' ')}`);
  const answer = await client.callTool({ name: 'list_notes', arguments: {} });
  check(!answer.isError, 'list_notes answers');
  await client.close();
} catch (error) {
  const refused = error instanceof StreamableHTTPError && error.code === 401;
  check(mode === 'refused' && refused, `refused: ${error?.stack ?? error}`);
}
process.exit(anyFailed() ? 1 : 0);
