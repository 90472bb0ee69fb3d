// The published MCP client as an assistant works through the whole application's connector,
// given the JSON the settings copied: it lists, reads and searches, makes one change of every
// kind and reads each back, and pages to the end of a long list. The client checks every
// structured result against the tool's output schema.
import { Client, StreamableHTTPClientTransport, anyFailed, check } from './mcp_harness.mjs';

const server = JSON.parse(process.argv[2]).mcpServers['tuvo-notes'];
const client = new Client({ name: 'tuvo-app-journey', version: '1.0.0' });
const transport = new StreamableHTTPClientTransport(new URL(server.url), { requestInit: { headers: server.headers } });
const budget = 75000;

async function call(name, args = {}) {
  const answer = await client.callTool({ name, arguments: args });
  const text = answer.content?.[0]?.text ?? '';
  check(!answer.isError, `${name} answers${answer.isError ? `: ${text}` : ''}`);
  check(Buffer.byteLength(text, 'utf8') <= budget, `${name}: within the budget`);
  return answer.structuredContent ?? {};
}

// Every page of a listing through next_cursor, until it is null.
async function allPages(name, args, key) {
  const items = [];
  let pages = 0;
  for (let cursor; pages < 100; ) {
    const page = await call(name, cursor ? { ...args, cursor } : args);
    pages += 1;
    items.push(...page[key]);
    if (page.next_cursor === null) break;
    check(typeof page.next_cursor === 'string', `${name}: a page that stops short names its next_cursor`);
    cursor = page.next_cursor;
  }
  return { items, pages };
}

try {
  await client.connect(transport);
  const { tools } = await client.listTools();
  check(tools.length === 18, `18 tools while changes are allowed (${tools.length})`);

  // Create, then list, read and search.
  const made = (await call('create_note', { title: 'Garden plan 🌱', body: 'Roses 🌹 and tulips by the wall\n- [ ] water the roses' })).note;
  const listed = await allPages('list_notes', { limit: 1 }, 'notes');
  check(listed.items.some((n) => n.id === made.id), `list_notes pages to the end (${listed.pages} pages) and holds the new note`);
  check(new Set(listed.items.map((n) => n.id)).size === listed.items.length, 'no note twice across the pages');
  const read = await call('read_note', { id: made.id });
  check(read.body.startsWith('Garden plan 🌱\nRoses 🌹'), 'read_note gives the body');
  const found = await call('list_notes', { query: 'tulips' });
  check(found.notes.some((n) => n.id === made.id && n.snippet.includes('tulips')), 'the search finds the note with its snippet');

  // One change of each kind, each read back.
  const lines = Array.from({ length: 150 }, (_, i) => `- [ ] seedling ${i + 1} 🌿`).join('\n');
  await call('append_to_note', { id: made.id, text: lines });
  await call('edit_note', { id: made.id, edits: [{ find: 'tulips', replacement: 'lilies' }] });
  const roses = (await call('read_note', { id: made.id })).body.indexOf('Roses');
  await call('edit_note', { id: made.id, edits: [{ start: roses, end: roses + 5, text: 'Red roses', expected: 'Roses' }] });
  const edited = (await call('read_note', { id: made.id })).body;
  check(edited.includes('Red roses 🌹 and lilies by the wall'), 'both kinds of edit read back');
  check((await call('update_note', { id: made.id, title: 'Garden plan 2027' })).note.title === 'Garden plan 2027', 'update_note renames');
  const tagged = await call('tag_note', { id: made.id, add: ['garden'], create_missing: true });
  check(tagged.tags.includes('garden'), 'tag_note puts a new tag on');
  check((await call('manage_tag', { action: 'recolour', tag: 'garden', colour: 'sage' })).tag.colour === 'sage', 'manage_tag recolours');
  const folder = (await call('manage_folder', { action: 'create', name: 'Outdoors' })).folder;
  check((await call('file_note', { note_id: made.id, folder_id: folder.id })).folder_id === folder.id, 'file_note files the note');
  const folders = await allPages('list_folders', {}, 'folders');
  check(folders.items.some((f) => f.id === folder.id && f.notes.includes(made.id)), 'list_folders shows it filed');
  const added = (await call('add_task', { note_id: made.id, text: 'buy compost' })).task;
  check((await call('set_task_done', { task_id: added.id, done: true })).task.done === true, 'set_task_done ticks the task off');
  const reworded = (await call('edit_task', { task_id: added.id, text: 'buy more compost' })).task;
  check(reworded.text === 'buy more compost', 'edit_task rewords it');
  const drawn = await call('draw', { title: 'Bed layout', add: [{ kind: 'rect', points: [[0, 0], [120, 60]] }] });
  check(drawn.added.length === 1, 'draw starts a drawing');
  const svg = (await call('read_note', { id: drawn.note.id })).drawing?.svg ?? '';
  check(svg.includes('<svg'), 'read_note gives the drawing as SVG');

  // The long list to its end, in pages smaller than the list.
  const tasks = await allPages('list_tasks', { note_id: made.id, status: 'all', limit: 40 }, 'tasks');
  check(tasks.pages >= 4, `list_tasks came in ${tasks.pages} pages`);
  check(tasks.items.length === 152, `every task of the note once (${tasks.items.length})`);
  check(new Set(tasks.items.map((t) => t.id)).size === tasks.items.length, 'no task twice across the pages');
  check(tasks.items.at(-1).text === 'buy more compost', 'the last page ends with the last task');
  await client.close();
} catch (error) {
  check(false, `unexpected: ${error?.stack ?? error}`);
}
process.exit(anyFailed() ? 1 : 0);
