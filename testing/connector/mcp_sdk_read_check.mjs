// The published MCP client reads the seeded notes through every read tool. The client checks
// each structured result against the tool's output schema, so a result that strays from its
// schema fails here.
import { anyFailed, check, connect, startHarness } from './mcp_harness.mjs';

const harness = await startHarness(process.argv[2], ['--seed']);
const budget = 75000;
const size = (result) => Buffer.byteLength(result.content[0].text, 'utf8');

try {
  const client = await connect(harness.url, harness.token);
  const { tools } = await client.listTools();
  const names = tools.map((t) => t.name).join(',');
  check(names === 'list_notes,read_note,read_voice_note,list_tasks,list_tags,list_folders', `six read tools (${names})`);
  const call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    check(!result.isError, `${name} ${JSON.stringify(args).slice(0, 60)} answers`);
    check(size(result) <= budget, `${name} stays within ${budget} bytes`);
    return result.structuredContent;
  };

  // list_notes page by page.
  const seen = [];
  let cursor;
  do {
    const page = await call('list_notes', cursor ? { limit: 3, cursor } : { limit: 3 });
    seen.push(...page.notes.map((n) => n.id));
    cursor = page.next_cursor;
  } while (cursor);
  check(seen[0] === 'note-pinned', 'pinned first');
  check(!seen.includes('note-hidden') && !seen.includes('note-trashed'), 'no Hidden or trashed note');
  const found = await call('list_notes', { query: 'beta' });
  check(found.notes[0]?.shared === true && found.notes[0]?.snippet === 'Ship the beta in March.', 'a search snippet');

  // read_note, "Bound check" in pages that join to its body.
  let body = '';
  let offset = 0;
  let pages = 0;
  while (offset !== null) {
    const page = await call('read_note', { id: 'note-bound', offset });
    body += page.body;
    offset = page.next_offset;
    pages += 1;
  }
  check(body.startsWith('Bound check\n') && body.length === 12 + 120000 && pages > 4, `Bound check in ${pages} pages`);
  const media = await call('read_note', { id: 'note-media' });
  check(media.attachments.length === 3 && media.body.includes('[image]'), 'attachments listed and labelled');
  const calc = await call('read_note', { id: 'note-calc' });
  check(calc.results.length > 0, 'calculator results');
  const drawing = await call('read_note', { id: 'note-drawing' });
  check(drawing.drawing?.elements === 2 && typeof drawing.drawing?.svg === 'string', 'a drawing as SVG');

  const voice = await call('read_voice_note', { note_id: 'note-voice', voice_id: '0123456789ab' });
  check(voice.transcript.includes('[62:05] Ana: '), 'the transcript with times and speakers');
  const tasks = await call('list_tasks', { status: 'all' });
  check(tasks.tasks.some((t) => t.id.endsWith('~1')), 'duplicate task lines apart');
  const tags = await call('list_tags');
  check(!tags.tags.some((t) => t.name === 'private'), 'a tag only Hidden notes carry is left out');
  const folders = await call('list_folders');
  check(folders.folders.map((f) => f.name).join(',') === 'Empty,Home,Garden', 'folders depth first');

  const refused = await client.callTool({ name: 'read_note', arguments: { id: 'note-hidden' } });
  check(refused.isError && refused.content[0].text === 'No note with that id.', 'a Hidden note does not exist');
  await client.close();
} catch (error) {
  check(false, `unexpected: ${error?.stack ?? error}`);
} finally {
  { const code = await harness.stop(); check(code === 0, `the harness ends cleanly on SIGTERM (${code})`); }
}
process.exit(anyFailed() ? 1 : 0);
