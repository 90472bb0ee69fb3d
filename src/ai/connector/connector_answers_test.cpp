// What every answer of the connector's tools holds to, whatever the notes: listings that stop
// short say how to go on, cuts fall where characters end, offsets never split a character, and
// tag names on Hidden notes answer as any name that is taken.
#include "ai/connector/connector_catalogue.h"
#include "ai/connector/connector_tools.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "testing/connector/connector_seed.h"
#include "testing/model/record_store_fixture.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

using namespace tuvo;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the connector's tools over real stores, opened on the fixture's file and clock and filled
// by seedConnectorStores. Tests go through call, result or error for an answer, and through put
// and setBody to arrange notes.
class ConnectorAnswers : public tuvo::testing::RecordStoreFixture {
protected:
  std::unique_ptr<ConnectorStores> stores;
  NoteStore *notes = nullptr;
  ConnectorTools *tools = nullptr;
  ConnectorSeed seed;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    // The lambda reads seed when it is called, not when it is made, so it can be handed over
    // before seed is filled below. A note with no space id, or with the seed's own space, does not
    // count as shared.
    stores = std::make_unique<ConnectorStores>(*file, clock, [this](const Note &n) {
      return n->spaceId && *n->spaceId != seed.ownSpace;
    });
    // Both raw pointers lead into objects that stores owns, so they are good only while stores
    // lives.
    notes = stores->notes.get();
    tools = stores->tools.get();
    seed = seedConnectorStores(*notes, *stores->tags, *stores->folders, clock.now());
  }

  ToolOutcome call(const QString &name, const json::Object &args = {}) { return tools->call(name, args, true); }
  // For calls that should succeed: a refusal is recorded as a failure but the test goes on, with
  // an empty object in place of the result.
  json::Value result(const QString &name, const json::Object &args = {}) {
    ToolOutcome o = call(name, args);
    EXPECT_FALSE(o.error) << name.toStdString() << ": " << o.error.value_or(QString()).toStdString();
    return o.result.value_or(json::Object());
  }
  // A call that succeeds gives "(none)", so comparing with an expected sentence fails with a
  // readable message.
  QString error(const QString &name, const json::Object &args = {}) { return call(name, args).error.value_or(u"(none)"_s); }
  // Takes the same path as the tools, so findNote throws for a note the connector may not see.
  void setBody(const QString &id, const QString &body) {
    (void)stores->actions->setNoteText(stores->actions->findNote(id), body);
  }
  // Stores one note per body and returns the ids in the order of the bodies. Each note is stamped
  // a minute further back than the one before, so a listing by latest change gives them in that
  // same order; the task test relies on this.
  QStringList put(const QStringList &bodies) {
    QList<Note> made;
    QStringList ids;
    for (const QString &body : bodies) {
      // Counts on across calls, so a second put in the same test makes new notes instead of
      // merging over the first ones.
      ++m_made;
      made.append(seedNote(u"bulk-note-%1"_s.arg(m_made, 14, 10, QChar(u'0')), body, clock.now() - 1min * m_made));
      ids.append(made.back()->id);
    }
    notes->mergeNotes(made);
    return ids;
  }

private:
  int m_made = 0;
};

// Every string of a value, keys included, is whole text.
bool wholeText(const json::Value &value) {
  if (value.isString()) return !text::hasLoneSurrogate(value.stringView());
  if (value.isArray()) {
    const json::Array items = value.toArray();
    return std::all_of(items.begin(), items.end(), [](const json::Value &v) { return wholeText(v); });
  }
  if (value.isObject()) {
    // Keys are checked as well as items, and nested values go through this same function to any
    // depth.
    for (const auto &[key, item] : value.toObject())
      if (text::hasLoneSurrogate(key) || !wholeText(item)) return false;
  }
  // Numbers, booleans and null hold no text, so they pass.
  return true;
}

// What the assistant gets: the texts and the result, each valid UTF-8 JSON of whole text.
::testing::AssertionResult validAnswer(const ToolOutcome &o) {
  // Both texts are checked before the early return below, because a refused call has an error
  // sentence and may have no result.
  if (text::hasLoneSurrogate(o.text) || text::hasLoneSurrogate(o.error.value_or(QString())))
    return ::testing::AssertionFailure() << "a text holds half a character: " << o.text.toStdString();
  if (!o.result) return ::testing::AssertionSuccess();
  if (!wholeText(*o.result)) return ::testing::AssertionFailure() << "a string holds half a character";
  const QByteArray bytes = json::encodeUtf8(*o.result);
  // Stateless makes a sequence that breaks off at the end of the bytes an error, instead of being
  // kept for a next call that never comes.
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder does its work in this conversion to QString, so hasError means something only
  // after it.
  const QString decoded = strict(bytes);
  if (strict.hasError()) return ::testing::AssertionFailure() << "not UTF-8";
  // Decoded, parsed and encoded again, the answer must give the same bytes; a character replaced
  // on the way would show up here.
  if (json::encodeUtf8(json::parse(decoded)) != bytes) return ::testing::AssertionFailure() << "does not read back";
  return ::testing::AssertionSuccess();
}

// Follows next_cursor to the end; every page within the budget.
QList<json::Value> pagesOf(ConnectorTools &tools, const QString &tool, json::Object args, const QString &listKey,
                           json::Array &items) {
  QList<json::Value> pages;
  // The bound keeps a cursor that leads back to itself from looping forever.
  for (int guard = 0; guard < 1000; ++guard) {
    ToolOutcome o = tools.call(tool, args, false);
    if (o.error || !o.result) {
      ADD_FAILURE() << o.error.value_or(u"no result"_s).toStdString();
      break;
    }
    // The budget is measured on the encoded UTF-8 bytes of the whole result, cursor included, not
    // on characters or on the list alone.
    EXPECT_LE(json::encodeUtf8(*o.result).size(), ConnectorTools::kAnswerBudget);
    const json::Value page = *o.result;
    for (const json::Value &item : page[listKey].toArray()) items.append(item);
    pages.append(page);
    // The key has to be there on every page: null says the list is complete, while a missing key
    // would leave the assistant unable to tell an end from a cut.
    if (!page.toObject().contains(u"next_cursor"_s)) {
      ADD_FAILURE() << tool.toStdString() << " gave no next_cursor";
      break;
    }
    if (page[u"next_cursor"].isNull()) break;
    // Only the cursor changes between calls; the filters and the limit are sent again as they
    // were. args is a copy, so the caller's object stays untouched.
    args.insert(u"cursor"_s, page[u"next_cursor"]);
  }
  return pages;
}

}  // namespace

// Compares the paged list over all notes with the lists got note by note, for each status.
TEST_F(ConnectorAnswers, ListTasksStoppedByTheBudgetGoesOnThroughItsCursorToEveryTask) {
  const QString detail(1'100, u'd');
  QStringList bodies;
  for (int n = 0; n < 3; ++n) {
    QString body = u"Chores %1\n"_s.arg(n);
    for (int i = 0; i < 70; ++i)
      body += u"- ["_s + (i % 2 ? u"x"_s : u" "_s) + u"] chore %1 of %2\n  %3\n"_s.arg(i).arg(n).arg(detail);
    bodies.append(body);
  }
  const QStringList made = put(bodies);
  struct Case {
    const char *status;
    qsizetype perNote;
  };
  for (const Case c : {Case{"all", 70}, Case{"open", 35}, Case{"done", 35}}) {
    SCOPED_TRACE(c.status);
    const QString status = QString::fromLatin1(c.status);
    QStringList expected;
    for (const QString &id : made)
      for (const json::Value &t : result(u"list_tasks"_s, {{u"note_id"_s, id}, {u"status"_s, status}, {u"limit"_s, 200}})[u"tasks"].toArray())
        expected.append(t[u"id"].toString());
    // Checks the yardstick itself: had a call for one note been cut short, the comparison below
    // would measure against an incomplete list. 70 tasks a note stay under the limit of 200, so
    // one call each is enough.
    ASSERT_EQ(expected.size(), 3 * c.perNote);

    json::Array items;
    const QList<json::Value> pages = pagesOf(*tools, u"list_tasks"_s, {{u"status"_s, status}, {u"limit"_s, 200}}, u"tasks"_s, items);
    QStringList listed;
    for (const json::Value &t : items) {
      // The seeded notes may have tasks of their own, so only those of the notes made here are
      // compared.
      if (made.contains(t[u"note_id"].toString())) listed.append(t[u"id"].toString());
    }
    // Comparing ordered lists catches a task skipped at a page break, one given twice and one out
    // of place.
    EXPECT_EQ(listed, expected) << "every task once, in order, over " << pages.size() << " pages";
    if (status == u"all") {
      EXPECT_GT(pages.size(), 1) << "the budget cut the first page";
    }
  }
  // The limit is a page's: a smaller one pages the same list.
  json::Array small;
  (void)pagesOf(*tools, u"list_tasks"_s, {{u"status"_s, u"all"_s}, {u"limit"_s, 7}}, u"tasks"_s, small);
  // At least 3 × 70 = 210; tasks of the seeded notes may add to it.
  EXPECT_GE(small.size(), 210);
  // A cursor that is not the tool's own gets a refusal naming the tool, not a first page or an
  // empty one.
  EXPECT_EQ(error(u"list_tasks"_s, {{u"cursor"_s, u"bm9wZQ"_s}}), u"That cursor isn’t one list_tasks gave out."_s);
}

// A folder's notes may run over several pages, so the test puts the pieces back together and
// compares both the order of folders and the order of notes within each.
TEST_F(ConnectorAnswers, ListFoldersGivesEveryFolderAndEveryFiledNoteThroughItsCursor) {
  FolderStore &folders = *stores->folders;
  const std::optional<FolderNode> home = folders.createFolder(u"House"_s, std::nullopt);
  ASSERT_TRUE(home);
  const std::optional<FolderNode> garden = folders.createFolder(u"Yard"_s, home->id);
  const std::optional<FolderNode> zeta = folders.createFolder(u"Zeta"_s, std::nullopt);
  ASSERT_TRUE(garden && zeta);
  // Each id has 24 characters, so this one folder carries 4,000 × 24 = 96,000 bytes of ids before
  // any quotes or commas. That forces a cut inside a folder, not just between two.
  const QStringList inHome = put(QStringList(4'000, u"Filed"_s));
  ASSERT_FALSE(folders.fileNotes(inHome, home->id));
  const QStringList inGarden = put({u"Rose"_s, u"Tulip"_s});
  ASSERT_FALSE(folders.fileNotes(inGarden, garden->id));

  json::Array items;
  const QList<json::Value> pages = pagesOf(*tools, u"list_folders"_s, {}, u"folders"_s, items);
  EXPECT_GT(pages.size(), 1);
  QStringList order;
  QHash<QString, QStringList> filed;
  for (const json::Value &f : items) {
    const QString id = f[u"id"].toString();
    // A folder that goes on over a page break comes again with the same id, and neighbouring
    // repeats count as one. A folder that came back after another one would be added twice and
    // fail the comparison below.
    if (order.isEmpty() || order.back() != id) order.append(id);
    for (const json::Value &n : f[u"notes"].toArray()) filed[id].append(n.toString());
  }
  const QStringList wanted{home->id, garden->id, zeta->id};
  // Leaves out folders that are not this test's, keeping the order in which the rest were listed.
  QStringList ours;
  for (const QString &id : order)
    if (wanted.contains(id)) ours.append(id);
  EXPECT_EQ(ours, wanted) << "each folder once, depth first, subfolder after its parent";
  EXPECT_EQ(filed.value(home->id), inHome);
  EXPECT_EQ(filed.value(garden->id), inGarden);
  // value() gives an empty list for an unknown id too; that Zeta was listed at all is proved by
  // the order check above.
  EXPECT_TRUE(filed.value(zeta->id).isEmpty());
  EXPECT_EQ(error(u"list_folders"_s, {{u"cursor"_s, u"MQ"_s}}), u"That cursor isn’t one list_folders gave out."_s);
}

// Each body puts an emoji, two UTF-16 units, across a likely cut, so that a cut by plain length
// would keep only its first half. The listing, the read, the append and the stored body must all
// stay whole.
TEST_F(ConnectorAnswers, EveryCutFallsWhereACharacterEnds) {
  const QString emoji = u"😀"_s;
  struct Case {
    const char *what;
    QString body;
    QString tool;
    json::Object args;
  };
  // The emoji takes units 499 and 500, so a cut after 500 units would split it; the details below
  // do the same at 1,000.
  const QString longTask = QString(499, u't') + emoji + u"tail"_s;
  const QString longDetail = QString(999, u'd') + emoji + u"tail"_s;
  // "needle " is 7 units and the run of s 152, so the emoji starts at unit 159 and a cut after 160
  // units would split it.
  const QString longLine = u"needle "_s + QString(152, u's') + emoji + u"tail"_s;
  const QList<Case> cases{
      {"title at 60", QString(59, u'D') + emoji + u"tail"_s, u"list_notes"_s, {{u"query"_s, u"DDDDDDDDDD"_s}}},
      {"title with a long heading", u"# "_s + QString(59, u'H') + emoji + u"tail\nbody"_s, u"list_notes"_s, {}},
      {"task text", u"Tasks\n- [ ] "_s + longTask + u"\n"_s, u"list_tasks"_s, {{u"limit"_s, 200}}},
      {"task details", u"Tasks\n- [ ] one\n  "_s + longDetail + u"\n"_s, u"list_tasks"_s, {{u"limit"_s, 200}}},
      {"snippet", u"Snippet\n"_s + longLine + u"\n"_s, u"list_notes"_s, {{u"query"_s, u"needle"_s}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString id = put({c.body}).front();
    ToolOutcome listed = call(c.tool, c.args);
    EXPECT_TRUE(validAnswer(listed));
    ToolOutcome read = call(u"read_note"_s, {{u"id"_s, id}});
    EXPECT_TRUE(validAnswer(read));
    // The activity line quotes the title cut again.
    ToolOutcome appended = call(u"append_to_note"_s, {{u"id"_s, id}, {u"text"_s, u"more"_s}});
    EXPECT_TRUE(validAnswer(appended));
    // Appending writes the note back, so the stored text is checked as well as the answers.
    EXPECT_FALSE(text::hasLoneSurrogate(notes->findNote(id).value()->body));
  }
}

// The eight units before the 🎉 are all single ones, so offsets 8 and 10 are its edges and 9 is its
// middle. An edit touching 9 at either end must be refused with nothing stored.
TEST_F(ConnectorAnswers, AnOffsetBetweenTheHalvesOfACharacterIsRefusedAndTheNoteStays) {
  const QString body = u"Ünïcödé 🎉 notes"_s;  // the 🎉 takes units 8 and 9
  const QString id = put({body}).front();
  struct Case {
    const char *what;
    json::Object edit;
    std::optional<QString> stored;  // none: refused
  };
  const QList<Case> cases{
      {"insert inside", {{u"start"_s, 9}, {u"text"_s, u"X"_s}}, std::nullopt},
      {"range ending inside", {{u"start"_s, 0}, {u"end"_s, 9}, {u"text"_s, u"X"_s}}, std::nullopt},
      {"range starting inside", {{u"start"_s, 9}, {u"end"_s, 11}}, std::nullopt},
      {"before the character", {{u"start"_s, 8}, {u"text"_s, u"X"_s}}, u"Ünïcödé X🎉 notes"_s},
      {"after the character", {{u"start"_s, 10}, {u"text"_s, u"X"_s}}, u"Ünïcödé 🎉X notes"_s},
      {"the whole character", {{u"start"_s, 8}, {u"end"_s, 10}, {u"text"_s, u"🎈"_s}}, u"Ünïcödé 🎈 notes"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same text, since an accepted edit has changed it and would shift
    // the offsets of the next.
    setBody(id, body);
    const ToolOutcome o = call(u"edit_note"_s, {{u"id"_s, id}, {u"edits"_s, json::Array{c.edit}}});
    if (c.stored) {
      EXPECT_FALSE(o.error) << o.error.value_or(QString()).toStdString();
      EXPECT_EQ(notes->findNote(id).value()->body, *c.stored);
    } else {
      EXPECT_EQ(o.error, u"That offset falls inside a character. Offsets count UTF-16 code units."_s);
      EXPECT_EQ(notes->findNote(id).value()->body, body) << "unchanged";
    }
  }
  setBody(id, body);
  EXPECT_EQ(error(u"read_note"_s, {{u"id"_s, id}, {u"offset"_s, 9}}),
            u"That offset falls inside a character. Offsets count UTF-16 code units."_s);
  // Unit 10 is the first after the emoji, so reading from there leaves out the whole character.
  EXPECT_EQ(result(u"read_note"_s, {{u"id"_s, id}, {u"offset"_s, 10}})[u"body"].toString(), u" notes"_s);
  // The refusal is fair only if the assistant is told the unit beforehand, so each of these tools
  // has to state it in its description.
  for (const char *tool : {"read_note", "read_voice_note", "edit_note"}) {
    const auto it = std::find_if(connectorToolCatalogue().begin(), connectorToolCatalogue().end(),
                                 [&](const json::Value &t) { return t[u"name"].toString() == QLatin1StringView(tool); });
    // Stops the test when a tool is missing from the catalogue, because the next line dereferences
    // the iterator.
    ASSERT_NE(it, connectorToolCatalogue().end());
    EXPECT_TRUE((*it)[u"description"].toString().contains(u"Offsets count UTF-16 code units."_s)) << tool;
  }
}

TEST_F(ConnectorAnswers, ATagNameOnlyHiddenNotesCarryAnswersAsAnyTakenName) {
  // "private" sits on a Hidden note only; "work" is in reach; "brand new" is free.
  struct Probe {
    const char *what;
    QString tool;
    std::function<json::Object(const QString &)> args;
  };
  const QList<Probe> probes{
      {"manage_tag create", u"manage_tag"_s, [](const QString &n) { return json::Object{{u"action"_s, u"create"_s}, {u"tag"_s, n}}; }},
      {"manage_tag rename", u"manage_tag"_s,
       [](const QString &n) { return json::Object{{u"action"_s, u"rename"_s}, {u"tag"_s, u"someday"_s}, {u"new_name"_s, n}}; }},
  };
  // Takes the answer for a visible taken name, swaps in the out-of-reach name and expects the very
  // same sentence. Any other wording would tell the assistant that a note it cannot see carries
  // the tag.
  for (const Probe &p : probes) {
    SCOPED_TRACE(p.what);
    const QString taken = error(p.tool, p.args(u"work"_s));
    EXPECT_EQ(taken, u"There’s already a tag called “work”."_s);
    EXPECT_EQ(error(p.tool, p.args(u"private"_s)), QString(taken).replace(u"work"_s, u"private"_s));
  }
  // Where a name in reach is simply used, the one out of reach gets the same taken-name answer.
  const QString asTaken = u"There’s already a tag called “private”."_s;
  // create_missing is set, yet the name is neither created nor quietly put on the note: either
  // would show that it behaves unlike a free name or a visible one.
  EXPECT_EQ(error(u"tag_note"_s, {{u"id"_s, seed.pinned}, {u"add"_s, json::Array{u"private"_s}}, {u"create_missing"_s, true}}), asTaken);
  // The match ignores case, and the sentence quotes the name as it was sent, with its capital P.
  EXPECT_EQ(error(u"create_note"_s, {{u"title"_s, u"T"_s}, {u"tags"_s, json::Array{u"Private"_s}}, {u"create_missing_tags"_s, true}}),
            u"There’s already a tag called “Private”."_s);
  // The same request with a free name goes through, which shows that the refusals above come from
  // the name alone.
  EXPECT_FALSE(call(u"tag_note"_s, {{u"id"_s, seed.pinned}, {u"add"_s, json::Array{u"brand new"_s}}, {u"create_missing"_s, true}}).error);
}

namespace {

// Random text built of pieces that cover the cases: astral characters, accents, line breaks,
// task boxes and headings.
class RandomText {
public:
  // A fixed seed repeats the same run on the same standard library; another library may draw other
  // numbers, because the standard leaves the distribution's method open.
  explicit RandomText(unsigned seed) : m_random(seed) {}
  // Both ends are included and from must not exceed to. Picking an index from a list therefore
  // needs size − 1 as the upper end and a list that is not empty.
  qsizetype number(qsizetype from, qsizetype to) { return std::uniform_int_distribution<qsizetype>(from, to)(m_random); }
  bool chance(int percent) { return number(1, 100) <= percent; }
  QString text(qsizetype pieces) {
    QString out;
    // Pieces are whole characters, so text() never holds a lone half. A box or heading mark
    // becomes a real task or heading only where it happens to follow a line break or start the
    // text.
    static const QStringList kPieces{u"a"_s, u"Z"_s, u" "_s, u"\n"_s, u"é"_s, u"😀"_s, u"🎉"_s, u"𝄞"_s, u"中"_s,
                                     u"☐ "_s, u"- [ ] "_s, u"# "_s, u"\n  "_s, u"ü"_s, u"👩‍👩‍👧"_s, u"word"_s};
    for (qsizetype i = 0; i < pieces; ++i) out += kPieces[number(0, kPieces.size() - 1)];
    return out;
  }
  // What an assistant sends: now and then half of a character, as an escape in JSON can carry.
  QString sent(qsizetype pieces) {
    // About 4 in 100 texts start with a lone high or low half. It stays alone, because no piece
    // begins with a low half that could complete it.
    const QString broken = chance(4) ? QString(QChar(chance(50) ? 0xD83D : 0xDE00)) : QString();
    return broken + text(pieces);
  }
  // Returns a reference into the list, so a temporary list, as the list_tasks branch below passes,
  // must be used up within the same statement.
  template <typename T>
  const T &pick(const QList<T> &from) { return from[number(0, from.size() - 1)]; }

private:
  std::mt19937 m_random;
};

}  // namespace

// Up to 12 × 60 = 720 calls with arguments that are often wrong on purpose. A refusal is as good
// as a result here: what counts is that answers and stored notes hold whole text.
TEST_F(ConnectorAnswers, RandomCallsOverNotesWithAstralCharactersAnswerWholeTextAndLeaveWholeText) {
  const QStringList tools{u"list_notes"_s, u"read_note"_s, u"list_tasks"_s, u"list_folders"_s, u"edit_note"_s,
                          u"append_to_note"_s, u"update_note"_s, u"create_note"_s, u"add_task"_s, u"edit_task"_s};
  for (unsigned seedNumber = 1; seedNumber <= 12; ++seedNumber) {
    SCOPED_TRACE(::testing::Message() << "seed " << seedNumber);
    RandomText random(seedNumber);
    QStringList ids;
    for (int i = 0; i < 6; ++i) ids.append(put({random.text(random.number(1, 90)) + u"\n"_s + random.text(random.number(0, 400))}));
    for (int step = 0; step < 60; ++step) {
      const QString tool = random.pick(tools);
      const QString id = random.pick(ids);
      // Offsets count in the readable body, which need not match the stored one, and the length is
      // taken anew at each step because earlier steps change the notes.
      const qsizetype length = ConnectorActions::readableBody(notes->findNote(id).value()).size();
      json::Object args;
      if (tool == u"list_notes") {
        const QString body = notes->findNote(id).value()->body;
        const qsizetype from = random.number(0, body.size());
        // mid() cuts at any unit, so a query may hold half a character, or be empty when from is
        // the end of the body.
        if (random.chance(70)) args.insert(u"query"_s, body.mid(from, random.number(1, 12)));
        args.insert(u"limit"_s, random.number(1, 100));
      } else if (tool == u"read_note") {
        args = {{u"id"_s, id}, {u"offset"_s, random.number(0, length)}};
      } else if (tool == u"list_tasks") {
        args = {{u"status"_s, random.pick(QStringList{u"open"_s, u"done"_s, u"all"_s})}, {u"limit"_s, random.number(1, 200)}};
      } else if (tool == u"edit_note") {
        json::Array edits;
        if (random.chance(50)) {
          // end is drawn from start upward, so a range never runs backwards; equal values make an
          // insertion. Either may still fall inside a character.
          const qsizetype start = random.number(0, length), end = random.number(start, length);
          edits.append(json::Object{{u"start"_s, start}, {u"end"_s, end}, {u"text"_s, random.sent(random.number(0, 4))}});
        } else {
          const QString body = notes->findNote(id).value()->body;
          const qsizetype from = random.number(0, body.size());
          edits.append(json::Object{{u"find"_s, body.mid(from, random.number(1, 6))}, {u"replacement"_s, random.sent(3)}, {u"occurrence"_s, 0}});
        }
        args = {{u"id"_s, id}, {u"edits"_s, edits}};
      } else if (tool == u"append_to_note") {
        args = {{u"id"_s, id}, {u"text"_s, random.sent(random.number(1, 30))}};
      } else if (tool == u"update_note") {
        args = {{u"id"_s, id}, {u"title"_s, random.sent(random.number(1, 70))}};
      } else if (tool == u"create_note") {
        args = {{u"title"_s, random.sent(random.number(1, 70))}, {u"body"_s, random.sent(random.number(0, 60))}};
      } else if (tool == u"add_task") {
        args = {{u"note_id"_s, id}, {u"text"_s, random.sent(random.number(1, 40))}};
      } else if (tool == u"edit_task") {
        const json::Array tasks = result(u"list_tasks"_s, {{u"status"_s, u"all"_s}, {u"limit"_s, 200}})[u"tasks"].toArray();
        // With no tasks there is no valid index to draw, so the step is passed over.
        if (tasks.isEmpty()) continue;
        args = {{u"task_id"_s, tasks[random.number(0, tasks.size() - 1)][u"id"]}, {u"text"_s, random.sent(random.number(1, 20))}};
      }
      // Printed only when a check fails; with the seed number it gives the exact call to repeat.
      SCOPED_TRACE(::testing::Message() << "step " << step << ": " << tool.toStdString() << " " << json::encode(args).toStdString());
      const ToolOutcome o = call(tool, args);
      ASSERT_TRUE(validAnswer(o));
      if (o.result && o.result->contains(u"note"_s)) {
        const QString changed = json::Value(*o.result)[u"note"][u"id"].toString();
        // Notes made by create_note join the pool, so later steps edit them too.
        if (!ids.contains(changed)) ids.append(changed);
      }
      // After a successful change every live note is scanned, not just the one named, so damage to
      // another note shows at the step that caused it. The four reading tools are left out.
      if (!o.error && tool != u"list_notes" && tool != u"read_note" && tool != u"list_tasks" && tool != u"list_folders") {
        for (const Note &n : notes->live()) ASSERT_FALSE(text::hasLoneSurrogate(n->body)) << n->id.toStdString();
      }
    }
  }
}
