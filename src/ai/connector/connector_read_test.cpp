/*
 * Runs the connector's read tools against seeded stores and pins what comes back: results, refusal
 * sentences, activity texts, cursors and page cuts. The fixture builds the stores, fills them
 * through seedConnectorStores and calls tools by name with changes off, so most tests see what a
 * connected client would. Notes a test needs beyond the seed are merged straight into the note
 * store. Paging tests follow the offset an answer gives until it is null and compare the joined
 * text with the whole. Time comes from the fixture's clock, which keeps ages and timestamps
 * repeatable.
 */
#include "ai/connector/connector_catalogue.h"
#include "ai/connector/connector_tools.h"
#include "calc/notes/calculator.h"
#include "core/json/json.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/connector/connector_seed.h"
#include "testing/model/record_store_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class ConnectorRead : public tuvo::testing::RecordStoreFixture {
protected:
  std::unique_ptr<ConnectorStores> stores;
  NoteStore *notes = nullptr;
  TagStore *tags = nullptr;
  FolderStore *folders = nullptr;
  ConnectorActions *actions = nullptr;
  ConnectorTools *tools = nullptr;
  ConnectorSeed seed;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    // The callback reads seed when it runs, not here: ownSpace is filled in by the last line of
    // SetUp, after the stores exist. Capturing a copy of the id at this point would compare
    // against an unset space.
    stores = std::make_unique<ConnectorStores>(*file, clock, [this](const Note &n) {
      return n->spaceId && *n->spaceId != seed.ownSpace;
    });
    // These raw pointers borrow from stores, which owns the objects for the length of the test.
    notes = stores->notes.get();
    tags = stores->tags.get();
    folders = stores->folders.get();
    actions = stores->actions.get();
    tools = stores->tools.get();
    seed = seedConnectorStores(*notes, *tags, *folders, clock.now());
  }

  // The last argument says whether writes are allowed. It is false here, so a write tool called
  // through this helper is refused; tests that need to change a note go to actions or the stores.
  ToolOutcome call(const QString &name, const json::Object &args = {}) { return tools->call(name, args, false); }
  // The result, failing the test when the call was refused.
  json::Value result(const QString &name, const json::Object &args = {}) {
    ToolOutcome o = call(name, args);
    EXPECT_FALSE(o.error) << name.toStdString() << ": " << o.error.value_or(QString()).toStdString();
    // EXPECT_FALSE reports a refusal but doesn't stop the test, so an empty object stands in for
    // the missing result and the checks that follow still run.
    return o.result.value_or(json::Object());
  }
  // A call that succeeds yields "(none)", so a test waiting for a refusal fails with a readable
  // difference.
  QString error(const QString &name, const json::Object &args = {}) { return call(name, args).error.value_or(u"(none)"_s); }
  // Merges a note whose last change lies the given time back and returns its id. The counter makes
  // the ids extra-1, extra-2 and so on, so several notes in one test stay separate.
  QString put(const QString &body, std::chrono::minutes ago = 0min) {
    const Note n = seedNote(u"extra-%1"_s.arg(++m_made), body, clock.now() - ago);
    notes->mergeNotes({n});
    return n->id;
  }

private:
  int m_made = 0;
};

// Keeps the order of the list, so comparing the outcome with a QStringList checks sorting as well
// as membership.
QStringList ids(const json::Value &list, QStringView key = u"id") {
  QStringList out;
  for (const json::Value &v : list.toArray()) out.append(v[key].toString());
  return out;
}

}  // namespace

// Compares the encoded catalogue byte for byte with the golden file, so a changed description or a
// moved key fails here until the file is changed too. Only white space at the ends of the file is
// ignored.
TEST_F(ConnectorRead, TheReadCatalogueIsListedAsItsGoldenFileHoldsIt) {
  QFile golden(QStringLiteral(TUVO_SOURCE_DIR) + u"/src/ai/connector/testdata/tools_list_read.json"_s);
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(json::encodeUtf8(tools->listedTools(false)), golden.readAll().trimmed());
  for (const json::Value &tool : connectorToolCatalogue()) {
    SCOPED_TRACE(tool[u"name"].toString().toStdString());
    // Comparing lists checks the order of the keys as well as their names.
    EXPECT_EQ(tool.toObject().keys(),
              (QStringList{u"name"_s, u"title"_s, u"description"_s, u"inputSchema"_s, u"outputSchema"_s, u"annotations"_s}));
    for (const QString &schema : {u"inputSchema"_s, u"outputSchema"_s})
      EXPECT_EQ(tool[schema].toObject().keys(),
                (QStringList{u"type"_s, u"properties"_s, u"required"_s, u"additionalProperties"_s}));
  }
}

TEST_F(ConnectorRead, DispatchRefusesUnknownNamesAndWritesWhileChangesAreOff) {
  // Tool names are matched by exact case: the capital L makes this a different name from
  // list_notes. An outcome carries two wordings, error being the sentence a client is shown and
  // text the short line for the record of use.
  const ToolOutcome unknown = call(u"List_notes"_s);
  EXPECT_EQ(unknown.error, u"There’s no tool called List_notes."_s);
  EXPECT_EQ(unknown.text, u"Couldn’t use List_notes: there’s no tool called List_notes"_s);
  // The count is taken first to show that the refused create_note left the store as it was, not
  // just that it reported an error.
  const qsizetype before = notes->notes().size();
  const ToolOutcome write = call(u"create_note"_s, {{u"title"_s, u"x"_s}});
  EXPECT_EQ(write.error, u"Changes are off. Turn on Allow changes in Tuvo Notes, Settings, AI apps."_s);
  EXPECT_EQ(write.text, u"Couldn’t create a note: changes are off"_s);
  EXPECT_FALSE(write.result);
  EXPECT_EQ(notes->notes().size(), before);
  const ToolOutcome refused = call(u"read_note"_s, {{u"id"_s, u"nope"_s}});
  EXPECT_EQ(refused.text, u"Couldn’t read a note: no note with that id"_s);
}

// A hidden or trashed note must answer exactly as an unknown id does, in direct reads as in lists
// and searches. A different sentence would tell the client that the note exists.
TEST_F(ConnectorRead, HiddenAndTrashedNotesDoNotExistForAnyReadTool) {
  for (const QString &id : {seed.hidden, seed.trashed}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(error(u"read_note"_s, {{u"id"_s, id}}), u"No note with that id."_s);
    // The voice id is a real one from another seeded note, so this also shows that the note is
    // looked up before the voice note.
    EXPECT_EQ(error(u"read_voice_note"_s, {{u"note_id"_s, id}, {u"voice_id"_s, seed.voiceId}}), u"No note with that id."_s);
    EXPECT_EQ(error(u"list_tasks"_s, {{u"note_id"_s, id}}), u"No note with that id."_s);
    EXPECT_FALSE(ids(result(u"list_notes"_s, {{u"include_archived"_s, true}})[u"notes"]).contains(id));
    EXPECT_FALSE(ids(result(u"list_notes"_s, {{u"query"_s, u"surprise party"_s}})[u"notes"]).contains(id));
  }
  // The tag is asked for with spaces around it and named back without them, so the name is trimmed
  // before the look-up.
  EXPECT_EQ(error(u"list_notes"_s, {{u"tag"_s, u" Private "_s}}), u"There’s no tag called “Private”."_s)
      << "a tag only Hidden notes carry reads as missing";
}

// Works on actions directly because the call helper has changes off. One million characters is the
// last size accepted; one more throws a ToolError.
TEST_F(ConnectorRead, SetNoteTextStoresUpToAMillionCharactersAndLeavesAnEqualBodyAlone) {
  const Note note = actions->findNote(seed.tasks);
  const Note stored = actions->setNoteText(note, QString(1'000'000, u'a'));
  EXPECT_EQ(stored->body.size(), 1'000'000);
  try {
    (void)actions->setNoteText(stored, QString(1'000'001, u'b'));
    ADD_FAILURE() << "a longer body was taken";
  } catch (const ToolError &e) {
    EXPECT_EQ(e.message(), u"That would make the note too long."_s);
  }
  // The refused text must leave the body stored before it in place, not a shortened version of the
  // new one.
  EXPECT_EQ(actions->findNote(seed.tasks)->body, stored->body);
  clock.advance(1h);
  const QString firstBefore = notes->live().first()->id;
  const Note same = actions->setNoteText(actions->findNote(seed.calculations), actions->findNote(seed.calculations)->body);
  EXPECT_EQ(same->updatedAt, actions->findNote(seed.calculations)->updatedAt);
  EXPECT_EQ(notes->live().first()->id, firstBefore) << "an equal body keeps the note's place";
}

TEST_F(ConnectorRead, ListNotesPagesFiltersAndSnippets) {
  // Forty notes, 100 to 139 minutes old, on top of the seeded ones guarantee more than one page at
  // the default size of 30.
  for (int i = 0; i < 40; ++i) put(u"Filler %1\nnothing here\n"_s.arg(i), std::chrono::minutes(100 + i));
  const json::Value first = result(u"list_notes"_s);
  const QStringList page = ids(first[u"notes"]);
  ASSERT_EQ(page.size(), 30);
  EXPECT_EQ(page.first(), seed.pinned) << "pinned first";
  EXPECT_EQ(first[u"next_cursor"].toString(), u"MzA="_s);
  EXPECT_EQ(call(u"list_notes"_s).text, u"Listed 30 notes"_s);
  // The cursor from the first page leads to the remainder: the number of live notes less the 30
  // already listed, with no further cursor.
  const json::Value last = result(u"list_notes"_s, {{u"cursor"_s, u"MzA="_s}});
  EXPECT_EQ(ids(last[u"notes"]).size(), int(notes->live().size()) - 30);
  EXPECT_TRUE(last[u"next_cursor"].isNull());
  // A well-formed cursor beyond the last note isn't an error. Notes may have gone since it was
  // handed out, so it gives an empty, final page.
  const json::Value past = result(u"list_notes"_s, {{u"cursor"_s, encodeNotesCursor(500)}});
  EXPECT_TRUE(past[u"notes"].toArray().isEmpty());
  EXPECT_TRUE(past[u"next_cursor"].isNull());
  // Text that can't be read as a cursor is refused with one sentence, whatever is wrong with it,
  // rather than quietly starting again from the top.
  for (const QString &bad : {u""_s, u"LTE="_s, u"not base64!"_s, u"YWJj"_s})
    EXPECT_EQ(error(u"list_notes"_s, {{u"cursor"_s, bad}}), u"That cursor isn’t one list_notes gave out."_s) << bad.toStdString();

  // With both flags set only_archived wins: the answer holds the archived note and none of the
  // live ones.
  const json::Value archived = result(u"list_notes"_s, {{u"only_archived"_s, true}, {u"include_archived"_s, true}});
  EXPECT_EQ(ids(archived[u"notes"]), QStringList{seed.archived});
  const json::Value shared = result(u"list_notes"_s, {{u"query"_s, u"beta"_s}});
  ASSERT_EQ(ids(shared[u"notes"]), QStringList{seed.othersShared});
  EXPECT_TRUE(shared[u"notes"].toArray()[0][u"shared"].toBool());
  EXPECT_EQ(shared[u"notes"].toArray()[0][u"snippet"].toString(), u"Ship the beta in March."_s);
  EXPECT_EQ(call(u"list_notes"_s, {{u"query"_s, u"beta"_s}}).text, u"Searched for “beta”"_s);

  // A query of nothing but spaces counts as no query, so the text says "Listed" instead of
  // "Searched" and the notes carry no snippet.
  const ToolOutcome blank = call(u"list_notes"_s, {{u"query"_s, u"   "_s}});
  EXPECT_TRUE(blank.text.startsWith(u"Listed "_s));
  EXPECT_FALSE(blank.result->value(u"notes").toArray()[0].toObject().contains(u"snippet"));
  // The matching line has 306 characters, "zebra " and 300 more, so the snippet must be cut. The
  // ellipsis counts towards its 160 characters.
  const QString longLine = put(u"Long one\nzebra "_s + QString(300, u'z') + u"\n"_s);
  const json::Value found = result(u"list_notes"_s, {{u"query"_s, u"zebra"_s}});
  const QString snippet = found[u"notes"].toArray()[0][u"snippet"].toString();
  EXPECT_EQ(snippet.size(), 160);
  EXPECT_TRUE(snippet.endsWith(u"…"_s));
  // The query is shortened in the activity text too: of 45 characters 39 stay, and the ellipsis
  // makes 40.
  EXPECT_EQ(call(u"list_notes"_s, {{u"query"_s, QString(45, u'q')}}).text, u"Searched for “"_s + QString(39, u'q') + u"…”"_s);
  (void)longLine;

  // The stored tag is "travel", so this finds its notes whatever the case of the letters.
  const json::Value tagged = result(u"list_notes"_s, {{u"tag"_s, u"TRAVEL"_s}});
  EXPECT_EQ(ids(tagged[u"notes"]), (QStringList{seed.pinned, seed.media}));
  const json::Value pinned = result(u"list_notes"_s, {{u"pinned"_s, true}});
  EXPECT_EQ(ids(pinned[u"notes"]), QStringList{seed.pinned});
  const json::Value note = result(u"list_notes"_s, {{u"pinned"_s, true}})[u"notes"].toArray()[0];
  // Without a query the snippet key is absent altogether, not present and null.
  EXPECT_EQ(note.toObject().keys(), (QStringList{u"id"_s, u"title"_s, u"kind"_s, u"created_at"_s, u"updated_at"_s, u"pinned"_s,
                                      u"archived"_s, u"shared"_s, u"tags"_s, u"open_tasks"_s, u"done_tasks"_s}));
  EXPECT_EQ(note[u"tags"].toArray(), (json::Array{u"travel"_s, u"work"_s}));
  EXPECT_TRUE(note[u"updated_at"].toString().endsWith(u".000Z"_s)) << note[u"updated_at"].toString().toStdString();

  // Each row breaks one argument: the wrong type, a length of 201 against a maximum of 200, a
  // limit just under its range, and a tag that doesn't exist.
  struct Refusal {
    json::Object args;
    const char *sentence;
  } refusals[] = {
      {{{u"query"_s, qint64(1)}}, "query must be text."},
      {{{u"query"_s, QString(201, u'q')}}, "query is longer than 200 characters."},
      {{{u"limit"_s, qint64(0)}}, "limit must be a whole number from 1 to 100."},
      {{{u"only_archived"_s, u"yes"_s}}, "only_archived must be true or false."},
      {{{u"tag"_s, u"nothing"_s}}, "There’s no tag called “nothing”."},
  };
  for (const Refusal &r : refusals) EXPECT_EQ(error(u"list_notes"_s, r.args).toStdString(), r.sentence);
}

TEST(ConnectorTime, UtcWithMillisecondsOrMicroseconds) {
  // Whole milliseconds print three decimals; a time with finer digits prints six, so that nothing
  // is rounded away.
  EXPECT_EQ(connectorTime(Instant::fromMillis(1'700'000'000'123)), u"2023-11-14T22:13:20.123Z"_s);
  EXPECT_EQ(connectorTime(Instant::fromMicros(1'700'000'000'123'456)), u"2023-11-14T22:13:20.123456Z"_s);
  // A time before 1970 must round down: -1 ms is the last millisecond of 1969, not a negative
  // fraction of the first second of 1970.
  EXPECT_EQ(connectorTime(Instant::fromMillis(-1)), u"1969-12-31T23:59:59.999Z"_s);
}

// A page holds up to 50,000 characters and prefers to end just after a line break. Offsets count
// UTF-16 units of the whole body, the way QString does.
TEST_F(ConnectorRead, ReadNotePagesAtLineBreaksAndCarriesTheirResults) {
  // The body has 120,000 characters and a single line break at index 40,000. The first page
  // therefore stops at 40,001; the second finds no break and takes a full 50,000, to 90,001; the
  // last holds the remaining 29,999.
  QString body = QString(40'000, u'a') + u'\n' + QString(79'999, u'b');
  const QString id = put(body);
  struct Page {
    qint64 offset;
    qint64 end;
  };
  for (const Page &p : {Page{0, 40'001}, Page{40'001, 90'001}, Page{90'001, 120'000}}) {
    const json::Value page = result(u"read_note"_s, {{u"id"_s, id}, {u"offset"_s, p.offset}});
    EXPECT_EQ(page[u"body"].toString().size(), p.end - p.offset) << p.offset;
    // The last page gives a null next_offset, which is how a client knows to stop.
    EXPECT_EQ(page[u"next_offset"], p.end < 120'000 ? json::Value(p.end) : json::Value()) << p.offset;
  }
  // An offset equal to the length is still valid and reads as empty; the first one refused is the
  // length plus one.
  EXPECT_EQ(error(u"read_note"_s, {{u"id"_s, id}, {u"offset"_s, qint64(120'001)}}), u"That offset is past the end of the note."_s);
  EXPECT_EQ(result(u"read_note"_s, {{u"id"_s, id}, {u"offset"_s, qint64(120'000)}})[u"body"].toString(), QString());
  EXPECT_EQ(error(u"read_note"_s, {{u"id"_s, u"nope"_s}, {u"offset"_s, qint64(-1)}}), u"No note with that id."_s)
      << "the note is looked up before the offset";

  // Results come with the page where their line begins, numbered in the whole note.
  QString calc = u"2 + 2\n"_s;  // a first line is a title: no result
  calc += QString(30'000, u'x') + u"\nnine = 3 * 3\n"_s + QString(30'000, u'y') + u"\nnine + 1\n"_s;
  const QString calcId = put(calc);
  const json::Value one = result(u"read_note"_s, {{u"id"_s, calcId}});
  // The second page starts after the line that defines nine, so "nine + 1" can give 10 only if the
  // results are worked out over the whole note and then shared out among the pages.
  const json::Value two = result(u"read_note"_s, {{u"id"_s, calcId}, {u"offset"_s, one[u"next_offset"]}});
  EXPECT_EQ(one[u"next_offset"].toInt(), 30'020) << "cut after the line break in the second half";
  EXPECT_EQ(json::encode(one[u"results"]), uR"([{"line":3,"value":"9"}])"_s);
  EXPECT_EQ(json::encode(two[u"results"]), uR"([{"line":5,"value":"10"}])"_s) << "a name from the page before";
  // The same answers as the whole note worked out at once, by a calculator that saw none of it.
  auto fresh = std::make_shared<Calculator>(calctest::pinnedCalculator());
  // A separate ConnectorActions with its own calculator has no earlier results to lean on, so
  // agreement here shows that the paged answers didn't depend on the order of the calls.
  const QMap<int, QString> whole = ConnectorActions({*notes, *tags, *folders, [fresh] { return fresh; }, {}})
                                       .calculatorResults(actions->findNote(calcId));
  EXPECT_EQ(whole, (QMap<int, QString>{{3, u"9"_s}, {5, u"10"_s}}));

  // No cut between the halves of a pair.
  const QString astral = put(QString(49'999, u'a') + u"😀tail"_s);
  const json::Value cut = result(u"read_note"_s, {{u"id"_s, astral}});
  EXPECT_EQ(cut[u"next_offset"].toInt(), 49'999);
}

TEST_F(ConnectorRead, ReadNoteShowsAttachmentsAndDrawings) {
  const json::Value media = result(u"read_note"_s, {{u"id"_s, seed.media}});
  // Each attachment's placeholder character is replaced by a word in brackets that names its kind,
  // so the client can tell where in the text it belongs.
  EXPECT_EQ(media[u"body"].toString(), u"Trip photos\nBeach [image] and sunset [image]\nTickets [file]\n"_s);
  EXPECT_EQ(json::encode(media[u"attachments"].toArray()[2]),
            uR"({"kind":"file","mime":"application/pdf","bytes":3000,"name":"tickets.pdf"})"_s);
  // read_only is null for a note that may be changed and otherwise holds the reason as a sentence,
  // so a client can pass it on as it stands.
  EXPECT_TRUE(media[u"read_only"].isNull());
  EXPECT_EQ(result(u"read_note"_s, {{u"id"_s, seed.archived}})[u"read_only"].toString(), u"Archived notes are read-only."_s);
  EXPECT_EQ(result(u"read_note"_s, {{u"id"_s, seed.ownShared}})[u"read_only"].toString(),
            u"Notes in shared spaces are read-only here."_s);

  // A drawing has no text: the body stays empty and the content comes as an element count and an
  // SVG picture. The offset rule still applies, so with a length of 0 an offset of 1 is already
  // past the end.
  const json::Value drawing = result(u"read_note"_s, {{u"id"_s, seed.drawing}});
  EXPECT_EQ(drawing[u"body"].toString(), QString());
  EXPECT_EQ(drawing[u"drawing"][u"elements"].toInt(), 2);
  EXPECT_TRUE(drawing[u"drawing"][u"svg"].toString().contains(u"Kitchen"_s));
  EXPECT_EQ(call(u"read_note"_s, {{u"id"_s, seed.drawing}}).text, u"Read “Drawing”"_s);
  EXPECT_EQ(error(u"read_note"_s, {{u"id"_s, seed.drawing}, {u"offset"_s, qint64(1)}}), u"That offset is past the end of the note."_s);

  // A drawing whose picture is too large for an answer comes without it.
  QList<DrawingElement> many;
  // The labels alone come to 3,000 times 60, or 180,000 characters, before any markup around them.
  for (int i = 0; i < 3000; ++i)
    many.append(DrawingElement(u"e%1"_s.arg(i), DrawKind::text, {double(i), 1}, i, std::nullopt, 1, QString(60, u'w')));
  NoteData big = actions->findNote(seed.drawing).data();
  // A new id makes the copy a note of its own, so the seeded drawing stays as it was.
  big.id = u"big-drawing"_s;
  big.drawing = Drawing::create(many);
  notes->mergeNotes({Note(big)});
  const ToolOutcome large = call(u"read_note"_s, {{u"id"_s, big.id}});
  ASSERT_TRUE(large.result);
  // Only the picture is left out: the call still succeeds and the element count stays true.
  EXPECT_TRUE(large.result->value(u"drawing")[u"svg"].isNull());
  EXPECT_EQ(large.result->value(u"drawing")[u"elements"].toInt(), 3000);
}

TEST_F(ConnectorRead, ReadVoiceNote) {
  // Minutes run on past 59 instead of turning into hours, hence [62:05] in a recording of
  // 3,726,000 ms, which is 62:06. A speaker without a name is shown by number.
  const json::Value voice = result(u"read_voice_note"_s, {{u"note_id"_s, seed.voice}, {u"voice_id"_s, seed.voiceId}});
  EXPECT_EQ(voice[u"transcript"].toString(),
            u"[0:07] Ana: Shall we start with the budget?\n[0:10] Speaker 2: Yes, the budget first.\n[62:05] Ana: Thanks, that's all."_s);
  EXPECT_EQ(json::encode(voice[u"summary"]), uR"({"title":"Budget meeting","points":["Budget first","Meet again Friday"]})"_s);
  EXPECT_EQ(json::encode(voice[u"takes"]), uR"([{"kind":"linkedin","text":"We planned the budget."}])"_s);
  EXPECT_EQ(voice[u"duration_ms"].toInt(), 3'726'000);
  // Voice ids are matched by exact case, as tool names are.
  EXPECT_EQ(error(u"read_voice_note"_s, {{u"note_id"_s, seed.voice}, {u"voice_id"_s, seed.voiceId.toUpper()}}),
            u"No voice note with that id in this note."_s);
  EXPECT_EQ(error(u"read_voice_note"_s, {{u"note_id"_s, seed.voice}}), u"voice_id is required."_s);

  Transcript one;
  // The third segment has no speaker number. It must not count as a second speaker, or names would
  // appear in a recording of one voice.
  one.segments = {{1000, 2000, u"alone"_s, 0}, {3000, 4000, u"still me"_s, 0}, {5000, 6000, u"no number"_s, std::nullopt}};
  EXPECT_EQ(transcriptText(one), u"[0:01] alone\n[0:03] still me\n[0:05] no number"_s) << "one speaker: no names";

  // A long transcript comes in pages of 50,000.
  Transcript longOne;
  // Each line is 7 characters of time mark, 9,992 letters and a line break, 10,000 in all; the
  // last has no break, which gives 119,999. Each segment has its own letter, so a lost or repeated
  // page shows in the joined text.
  for (int i = 0; i < 12; ++i) longOne.segments.append({qint64(i) * 1000, 0, QString(9'992, QChar(u'a' + i)), std::nullopt});
  const QString text = transcriptText(longOne);
  ASSERT_EQ(text.size(), 120'000 - 1);
  const QString body = u"Lecture\n\uFFFC\n"_s;
  NoteData d = seedNote(u"lecture"_s, body, clock.now()).data();
  VoiceAttachment v;
  v.transcript = longOne;
  // Position 8 is where the placeholder stands: "Lecture" and its line break fill 0 to 7. The loop
  // below asks for the voice note by the first 12 characters of this id, which is enough to find
  // it.
  d.attachments = {Attachment(8, u"feedfacefeedface"_s, QByteArray(32, 'k'), u"audio/mp4"_s, 10, std::nullopt, v)};
  notes->mergeNotes({Note(d)});
  QString joined;
  QList<qint64> starts;
  json::Value next = qint64(0);
  while (!next.isNull()) {
    starts.append(next.toInt());
    const json::Value page = result(u"read_voice_note"_s, {{u"note_id"_s, u"lecture"_s}, {u"voice_id"_s, u"feedfacefeed"_s}, {u"offset"_s, next}});
    joined += page[u"transcript"].toString();
    next = page[u"next_offset"];
  }
  // Five lines fill a page exactly, so the cuts land on line starts at 50,000 and 100,000.
  EXPECT_EQ(starts, (QList<qint64>{0, 50'000, 100'000}));
  EXPECT_EQ(joined, text);
}

TEST_F(ConnectorRead, TaskTagAndFolderListings) {
  const json::Value open = result(u"list_tasks"_s, {{u"note_id"_s, seed.tasks}});
  // A task id joins the note id, a hash of the text and a running number among equal texts. The
  // two "water plants" tasks share a hash and differ only in ~0 and ~1.
  EXPECT_EQ(ids(open[u"tasks"]), (QStringList{seed.tasks + u"~"_s + hashTaskText(u"water plants") + u"~0"_s,
                                              seed.tasks + u"~"_s + hashTaskText(u"water plants") + u"~1"_s}));
  EXPECT_EQ(open[u"tasks"].toArray()[1][u"details"].toString(), u"the ones on the balcony"_s);
  EXPECT_EQ(call(u"list_tasks"_s, {{u"status"_s, u"all"_s}, {u"note_id"_s, seed.tasks}}).text, u"Listed 3 tasks"_s);
  EXPECT_EQ(call(u"list_tasks"_s, {{u"status"_s, u"done"_s}, {u"note_id"_s, seed.tasks}}).text, u"Listed 1 done task"_s);
  EXPECT_EQ(error(u"list_tasks"_s, {{u"status"_s, u"Open"_s}}), u"status is open, done or all."_s);
  EXPECT_EQ(error(u"list_tasks"_s, {{u"limit"_s, qint64(201)}}), u"limit must be a whole number from 1 to 200."_s);
  // An archived note gives an empty list, while a hidden one is refused as unknown: the first may
  // be known to exist.
  EXPECT_TRUE(result(u"list_tasks"_s, {{u"note_id"_s, seed.archived}})[u"tasks"].toArray().isEmpty());
  EXPECT_EQ(call(u"list_tasks"_s).text, u"Listed 2 open tasks"_s);

  // Tasks cut to what an answer holds.
  const QString longTask = put(u"Long\n- [ ] "_s + QString(800, u't') + u"\n      "_s + QString(1500, u'd') + u"\n"_s);
  // The task text is cut from 800 characters to 500 and the indented lines below it, its details,
  // from 1,500 to 1,000.
  const json::Value cut = result(u"list_tasks"_s, {{u"note_id"_s, longTask}})[u"tasks"].toArray()[0].toObject();
  EXPECT_EQ(cut[u"text"].toString().size(), 500);
  EXPECT_EQ(cut[u"details"].toString().size(), 1000);

  // A video in the details is named when the words don't name it.
  struct VideoCase {
    QString details;
    const char *described;
  } videos[] = {{u"      see \uFFFC"_s, "see \uFFFC\nvideo"}, {u"      \uFFFC"_s, "picture\nvideo"},
                {u"      the video \uFFFC"_s, "the video \uFFFC"}};
  for (const VideoCase &v : videos) {
    const QString body = u"Clips\n- [ ] edit\n"_s + v.details;
    NoteData d = seedNote(u"clips"_s, body, clock.now()).data();
    // The position is searched for because the placeholder stands elsewhere in each body. The id
    // "clips" is reused, so every round replaces the note of the round before.
    d.attachments = {Attachment(body.indexOf(u'\uFFFC'), u"dd44dd44dd44dd44"_s, QByteArray(32, 'k'), u"video/mp4"_s, 10,
                                std::nullopt, VideoAttachment{})};
    notes->mergeNotes({Note(d)});
    EXPECT_EQ(result(u"list_tasks"_s, {{u"note_id"_s, u"clips"_s}})[u"tasks"].toArray()[0][u"details"].toString(),
              QString::fromUtf8(v.described));
  }

  const json::Value listedTags = result(u"list_tags"_s);
  // These colours are read from the store because the test doesn't fix them; only the teal of
  // "work" is written out.
  const auto colour = [&](QStringView name) { return tags->findByName(name)->colour.v; };
  EXPECT_EQ(json::encode(listedTags[u"tags"]),
            uR"([{"name":"work","colour":"teal","notes":2},{"name":"travel","colour":"%1","notes":2},{"name":"someday","colour":"%2","notes":0},{"name":"mixed","colour":"%3","notes":1}])"_s
                .arg(colour(u"travel"), colour(u"someday"), colour(u"mixed")))
      << "the tag only a Hidden note carries is left out";

  const json::Array listedFolders = result(u"list_folders"_s)[u"folders"].toArray();
  ASSERT_EQ(listedFolders.size(), 3);
  EXPECT_EQ(listedFolders[0][u"name"].toString(), u"Empty"_s);
  EXPECT_TRUE(listedFolders[0][u"notes"].toArray().isEmpty());
  EXPECT_EQ(listedFolders[1][u"name"].toString(), u"Home"_s);
  // Both left-out kinds are still notes in the folder; they are just not listed under it.
  EXPECT_EQ(listedFolders[1][u"notes"].toArray(), (json::Array{seed.ownShared, seed.calculations}))
      << "no drawing and no note someone else shared";
  EXPECT_EQ(listedFolders[2][u"name"].toString(), u"Garden"_s);
  // Garden sits inside Home, and parent_id is the only sign of it, since the list itself is flat.
  EXPECT_EQ(listedFolders[2][u"parent_id"], listedFolders[1][u"id"]);
}

TEST_F(ConnectorRead, EveryAnswerStaysWithinTheBudget) {
  // Picks requests likely to give long answers: the highest limits, the long note, media, the
  // drawing and the voice note. The budget is measured on the encoded UTF-8, not on characters.
  const QList<std::pair<QString, json::Object>> calls = {
      {u"list_notes"_s, {{u"limit"_s, qint64(100)}, {u"include_archived"_s, true}}},
      {u"list_notes"_s, {{u"query"_s, u"bound"_s}}},
      {u"read_note"_s, {{u"id"_s, seed.bound}}},
      {u"read_note"_s, {{u"id"_s, seed.media}}},
      {u"read_note"_s, {{u"id"_s, seed.drawing}}},
      {u"read_voice_note"_s, {{u"note_id"_s, seed.voice}, {u"voice_id"_s, seed.voiceId}}},
      {u"list_tasks"_s, {{u"status"_s, u"all"_s}, {u"limit"_s, qint64(200)}}},
      {u"list_tags"_s, {}},
      {u"list_folders"_s, {}},
  };
  for (const auto &[name, args] : calls) {
    const ToolOutcome o = call(name, args);
    ASSERT_TRUE(o.result) << name.toStdString();
    EXPECT_LE(json::encodeUtf8(*o.result).size(), ConnectorTools::kAnswerBudget) << name.toStdString();
  }
  // "Bound check" comes in pages that join to its whole body.
  QString joined;
  json::Value next = qint64(0);
  int pages = 0;
  // The limit of 20 pages ends the loop should an offset ever stop moving forward.
  while (!next.isNull() && pages < 20) {
    const json::Value page = result(u"read_note"_s, {{u"id"_s, seed.bound}, {u"offset"_s, next}});
    EXPECT_LE(json::encodeUtf8(page).size(), ConnectorTools::kAnswerBudget);
    joined += page[u"body"].toString();
    next = page[u"next_offset"];
    ++pages;
  }
  EXPECT_EQ(joined, actions->findNote(seed.bound)->body);
  EXPECT_GT(pages, 4) << "3 bytes a character: pages of about 25,000";
}

TEST_F(ConnectorRead, ManyFiledNotesAndTasksEndWithACursorToTheRest) {
  QList<Note> many;
  QStringList manyIds;
  for (int i = 0; i < 10'000; ++i) {
    // Each id has 30 characters, so the ids alone come to 300,000 once all the notes lie in one
    // folder. The 200 extra letters do the same for the task list.
    many.append(seedNote(u"filed-%1-4c1d6a8e-2f3b-4d5e"_s.arg(i, 5, 10, QChar(u'0')), u"Filed %1\n- [ ] task %1 "_s.arg(i) + QString(200, u'x'), clock.now() - 3h));
    manyIds.append(many.last()->id);
  }
  notes->mergeNotes(many);
  const auto home = folders->createFolder(u"Archive box"_s, std::nullopt);
  ASSERT_TRUE(home);
  // fileNotes gives back something only when it fails, hence ASSERT_FALSE for success.
  ASSERT_FALSE(folders->fileNotes(manyIds, home->id));
  const ToolOutcome listed = call(u"list_folders"_s);
  ASSERT_TRUE(listed.result);
  EXPECT_LE(json::encodeUtf8(*listed.result).size(), ConnectorTools::kAnswerBudget);
  EXPECT_TRUE(json::Value(*listed.result)[u"next_cursor"].isString()) << "the answer says where the rest begins";
  const ToolOutcome tasks = call(u"list_tasks"_s, {{u"limit"_s, qint64(200)}});
  ASSERT_TRUE(tasks.result);
  EXPECT_LE(json::encodeUtf8(*tasks.result).size(), ConnectorTools::kAnswerBudget);
  // The budget can end a page before the limit of 200 is reached, and then the cursor has to say
  // so, or the client would take the short list for the whole.
  EXPECT_TRUE(json::Value(*tasks.result)[u"next_cursor"].isString());
}
