/*
 * Runs the connector's write tools by name against real stores in a temporary directory and checks
 * the activity line, the result, the stored state and the undo. Each test but the catalogue one
 * builds a Seeded, whose stores share one settings file, and sends its calls through it. A call
 * comes back as a ToolOutcome: result() expects a success and unwraps it, error() takes the
 * refusal's sentence. The corpus test is driven by rows in a JSON file and starts from a new
 * Seeded for each row, so rows cannot lean on one another. Task ids are looked up from the stored
 * body shortly before use, because a change to the note can make them stale.
 */
#include "ai/connector/connector_catalogue.h"
#include "ai/connector/connector_tools.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "testing/connector/connector_seed.h"
#include "testing/model/record_store_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace Qt::StringLiterals;

namespace {

// The seeded stores on a settings file of their own, changes allowed.
struct Seeded {
  // Members are destroyed in reverse order, so the stores go before the file they were built on,
  // and the file before its directory. Keep this order when adding members.
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<ConnectorStores> stores;
  // The predicate handed to the stores reads this through the captured this pointer each time it
  // is asked, so it sees the value assigned at the end of the constructor. The same capture means
  // a Seeded must stay where it was built.
  ConnectorSeed seed;

  Seeded() {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    // The load has to end before the stores are built on the file.
    tuvo::testing::waitFor(file->load());
    stores = std::make_unique<ConnectorStores>(*file, SystemClock::instance(), [this](const Note &n) {
      // A note without a space gives false, and so does one in seed.ownSpace; a note in another
      // space gives true.
      return n->spaceId && *n->spaceId != seed.ownSpace;
    });
    seed = seedConnectorStores(*stores->notes, *stores->tags, *stores->folders, SystemClock::instance().now());
  }
  ToolOutcome call(const QString &name, const json::Object &args) { return stores->tools->call(name, args, true); }
  // A refusal is recorded as a failure without ending the test, and the caller goes on with an
  // empty object, so later checks report what they found as well.
  json::Value result(const QString &name, const json::Object &args) {
    const ToolOutcome o = call(name, args);
    EXPECT_FALSE(o.error) << name.toStdString() << ": " << o.error.value_or(QString()).toStdString();
    return o.result.value_or(json::Object());
  }
  // A call that succeeds gives "(none)", which makes a failed comparison with an expected sentence
  // easy to read.
  QString error(const QString &name, const json::Object &args) { return call(name, args).error.value_or(u"(none)"_s); }
  // Waits for the flush first, so a change still held in memory shows up in the bytes. A file that
  // cannot be opened reads as empty.
  QByteArray savedFile() {
    tuvo::testing::waitFor(file->flush());
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The index counts the note's tasks from 0 in the order listNoteTasks gives them; past the last
  // one the id is empty. The list is made anew at each call, so the id belongs to the body as it
  // is now.
  QString taskId(const QString &noteId, int index) {
    const QList<NoteTaskRef> tasks = listNoteTasks(stores->actions->findNote(noteId));
    return index < tasks.size() ? tasks[index].id : QString();
  }
  Note note(const QString &id) { return stores->actions->findNote(id); }
};

// A value inside a result by a dotted path ("notes.0.title").
json::Value at(json::Value value, const QString &path) {
  // A step that reads as a whole number indexes an array, any other step is an object key.
  // "notes.0.title" takes the key notes, then element 0, then the key title. A key made of digits
  // alone can therefore not be reached.
  for (const QString &step : path.split(u'.')) {
    bool index = false;
    const int i = step.toInt(&index);
    value = index ? value.toArray().value(i) : value[step];
  }
  return value;
}

// The corpus names the first task of the tasks note $TASK0.
json::Value withTaskIds(const json::Value &value, const QString &task0) {
  // Only a string that is exactly $TASK0 is replaced; one that merely contains it stays as
  // written. Objects and arrays are rebuilt around their converted values, with keys and order of
  // elements kept.
  if (value.isString() && value.stringView() == u"$TASK0") return task0;
  if (value.isObject()) {
    json::Object out;
    for (const auto &[k, v] : value.toObject()) out.insert(k, withTaskIds(v, task0));
    return out;
  }
  if (value.isArray()) {
    json::Array out;
    for (const json::Value &v : value.toArray()) out.append(withTaskIds(v, task0));
    return out;
  }
  return value;
}

}  // namespace

// The comparison is of encoded bytes, so a changed description, schema or order of tools shows up
// as well as a missing tool. Trimming drops the line feed at the end of the golden file. The 18
// are the six read tools and the twelve that write.
TEST(ConnectorWrite, TheWholeCatalogueIsListedWhileChangesAreAllowed) {
  QFile golden(QStringLiteral(TUVO_SOURCE_DIR) + u"/src/ai/connector/testdata/tools_list_all.json"_s);
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(json::encodeUtf8(listedTools(true)), golden.readAll().trimmed());
  EXPECT_EQ(listedTools(true).size(), 18);
}

// Every tool's refusals with their sentences beside successes read back through the read tools:
// a refusal leaves the settings file as it was, a success did what it said, every answer is bounded.
TEST(ConnectorWrite, EditCorpus) {
  QFile corpus(QStringLiteral(TUVO_SOURCE_DIR) + u"/src/ai/connector/testdata/connector_edit_corpus.json"_s);
  ASSERT_TRUE(corpus.open(QIODevice::ReadOnly));
  const json::Value rows = json::parseUtf8(corpus.readAll())[u"rows"];
  // A corpus that did not parse would yield no rows and the loop would pass without testing a
  // thing; this stops it.
  ASSERT_GT(rows.toArray().size(), 50);
  for (const json::Value &row : rows.toArray()) {
    SCOPED_TRACE(row[u"name"].toString().toStdString());
    Seeded s;
    // Taken after a flush and before the call, so the comparison after a refusal sees exactly what
    // the call wrote.
    const QByteArray before = s.savedFile();
    const json::Object args = withTaskIds(row[u"args"], s.taskId(s.seed.tasks, 0)).toObject();
    const ToolOutcome o = s.call(row[u"tool"].toString(), args);
    // A row with an error string expects a refusal with that exact sentence. Any other row expects
    // a success, followed by the checks under "then".
    if (row[u"error"].isString()) {
      EXPECT_EQ(o.error.value_or(u"(no refusal)"_s), row[u"error"].toString());
      EXPECT_FALSE(o.result);
      EXPECT_EQ(s.savedFile(), before) << "a refused call changed the stores";
      continue;
    }
    // An ASSERT leaves the whole test, so the rows after a failed one do not run; the traced row
    // name says where it stopped.
    ASSERT_FALSE(o.error) << o.error->toStdString();
    ASSERT_TRUE(o.result);
    // The budget counts encoded UTF-8 bytes, not characters.
    EXPECT_LE(json::encodeUtf8(*o.result).size(), ConnectorTools::kAnswerBudget);
    for (const json::Value &check : row[u"then"].toArray()) {
      // Each check makes its own call to a read tool against the changed stores and picks one
      // value out of the answer, so it tests what was stored rather than what the write tool
      // claimed. Both sides are compared in encoded form.
      const json::Value got = at(s.result(check[u"tool"].toString(), check[u"args"].toObject()), check[u"path"].toString());
      EXPECT_EQ(json::encode(got), json::encode(check[u"equals"])) << check[u"path"].toString().toStdString();
    }
  }
}

TEST(ConnectorWrite, NoteToolsAndTheirUndo) {
  Seeded s;
  // A rename with a pin, undone: both go back, the last first.
  ToolOutcome both = s.call(u"update_note"_s, {{u"id"_s, s.seed.calculations}, {u"title"_s, u"Money"_s}, {u"pinned"_s, true}});
  ASSERT_FALSE(both.error) << both.error->toStdString();
  EXPECT_EQ(both.text, u"Renamed “Budget = 1200” to “Money”, pinned"_s);
  // The undo pointer is null when a call changed nothing, so it is tested before canUndo is
  // called.
  ASSERT_TRUE(both.undo && both.undo->canUndo());
  both.undo->undo();
  EXPECT_TRUE(s.note(s.seed.calculations)->body.startsWith(u"Budget = 1200\n"_s));
  EXPECT_FALSE(s.stores->notes->isPinned(s.seed.calculations));
  EXPECT_FALSE(both.undo->canUndo()) << "the title is no longer the new one";

  // Pinned and archived at once cannot be taken back: the pin needs the note out of the archive.
  ToolOutcome pinArchive = s.call(u"update_note"_s, {{u"id"_s, s.seed.tasks}, {u"pinned"_s, true}, {u"archived"_s, true}});
  ASSERT_FALSE(pinArchive.error);
  EXPECT_EQ(pinArchive.text, u"Pinned, archived “Chores”"_s);
  // There is an undo object, since two changes were made, but it declines: its pin part wants a
  // note that is not archived, and one part that cannot go back holds back the whole call.
  ASSERT_TRUE(pinArchive.undo);
  EXPECT_FALSE(pinArchive.undo->canUndo());

  // A heading mark alone is no rename.
  ToolOutcome heading = s.call(u"update_note"_s, {{u"id"_s, s.seed.pinned}, {u"title"_s, u"# Packing list"_s}});
  // displayTitle is “Packing list” with or without the mark, so no part is recorded, the line says
  // “Left” and the undo is null.
  EXPECT_EQ(heading.text, u"Left “Packing list” as it was"_s);
  EXPECT_FALSE(heading.undo);
  EXPECT_TRUE(s.note(s.seed.pinned)->body.startsWith(u"# Packing list\n"_s));

  // Append adds at most one line feed.
  const QString body = s.note(s.seed.pinned)->body;
  (void)s.result(u"append_to_note"_s, {{u"id"_s, s.seed.pinned}, {u"text"_s, u"umbrella"_s}});
  // Nothing is expected between the old body and the new word, so no line feed is added to this
  // body.
  EXPECT_EQ(s.note(s.seed.pinned)->body, body + u"umbrella"_s);

  // The refused later step of create_note leaves no note.
  const qsizetype count = s.stores->notes->notes().size();
  // 65 characters is one past the limit. The new tag is allowed by create_missing_tags, so it is
  // the name itself that is refused, before the note is made.
  EXPECT_EQ(s.error(u"create_note"_s, {{u"title"_s, u"T"_s}, {u"tags"_s, json::Array{QString(65, u'x')}}, {u"create_missing_tags"_s, true}}),
            u"The tag name is longer than 64 characters."_s);
  EXPECT_EQ(s.stores->notes->notes().size(), count);
}

TEST(ConnectorWrite, EditsMoveSpansAndKeepOffsetsOfTheTextBefore) {
  Seeded s;
  NoteData d = seedNote(u"spans"_s, u"Title\nsome bold words"_s, SystemClock::instance().now()).data();
  // “Title” and its line feed take 0 to 5 and “some ” takes 6 to 10, so “bold” covers 11 up to,
  // but not including, 15.
  d.formats = {FormatSpan{11, 15, NoteFormat::bold}};
  s.stores->notes->mergeNotes({Note(d)});
  // Inserted where the span starts joins it; where it ends stays outside; both offsets of the text before.
  (void)s.result(u"edit_note"_s, {{u"id"_s, u"spans"_s},
                                  {u"edits"_s, json::Array{json::Object{{u"start"_s, qint64(11)}, {u"text"_s, u"very "_s}},
                                                           json::Object{{u"start"_s, qint64(15)}, {u"text"_s, u"!"_s}}}}});
  const Note after = s.note(u"spans"_s);
  // The second edit names 15 although the first one puts five characters in front of it; it lands
  // at 20, right after “bold”. The span grows from 11–15 to 11–20, which is “very bold” without
  // the exclamation mark.
  EXPECT_EQ(after->body, u"Title\nsome very bold! words"_s);
  ASSERT_EQ(after->formats.size(), 1);
  EXPECT_EQ(after->formats[0].start, 11);
  EXPECT_EQ(after->formats[0].end, 20);
  // With an image at 5: 5 stays 5, 12 maps to 6, anything between is inside the label.
  NoteData m = seedNote(u"pic"_s, u"Look \uFFFC here"_s, SystemClock::instance().now()).data();
  // The attachment's position 5 is the index of the placeholder character in the body. In the text
  // offsets are given for, the image's label takes seven characters there, 5 up to 12, where the
  // body has one.
  m.attachments = {Attachment(5, u"ee55ee55ee55ee55"_s, QByteArray(32, 'k'), u"image/png"_s, 10, std::nullopt, ImageAttachment{})};
  s.stores->notes->mergeNotes({Note(m)});
  const Note pic = s.note(u"pic"_s);
  EXPECT_EQ(ConnectorActions::bodyOffsetOf(pic, 5), 5);
  EXPECT_EQ(ConnectorActions::bodyOffsetOf(pic, 12), 6);
  for (qint64 inside = 6; inside <= 11; ++inside) EXPECT_THROW((void)ConnectorActions::bodyOffsetOf(pic, inside), ToolError);
  // Five characters follow the image, so 17 is the end of the text and 18 is one past it.
  EXPECT_THROW((void)ConnectorActions::bodyOffsetOf(pic, 12 + 5 + 1), ToolError);
}

TEST(ConnectorWrite, TagToolsAndTheirUndo) {
  Seeded s;
  // "Work" and "work", both new, make one tag.
  (void)s.result(u"tag_note"_s, {{u"id"_s, s.seed.calculations}, {u"add"_s, json::Array{u"Plans"_s, u"plans"_s}}, {u"create_missing"_s, true}});
  EXPECT_EQ(s.stores->tags->tagsOf(s.seed.calculations).size(), 1);
  // 19 tags and two more are refused with none made.
  json::Array many;
  for (int i = 0; i < 19; ++i) many.append(u"t%1"_s.arg(i));
  (void)s.result(u"tag_note"_s, {{u"id"_s, s.seed.media}, {u"add"_s, many}, {u"create_missing"_s, true}});
  ASSERT_EQ(s.stores->tags->tagsOf(s.seed.media).size(), 20) << "travel and the 19";
  const qsizetype tagsBefore = s.stores->tags->tags().size();
  // “work” exists already and “fresh” does not, so an unchanged tag count shows that the refusal
  // came before “fresh” was made.
  EXPECT_EQ(s.error(u"tag_note"_s, {{u"id"_s, s.seed.media}, {u"add"_s, json::Array{u"work"_s, u"fresh"_s}}, {u"create_missing"_s, true}}),
            u"A note carries at most 20 tags."_s);
  EXPECT_EQ(s.stores->tags->tags().size(), tagsBefore);
  // Deleted, then undone: back on every note.
  ToolOutcome deleted = s.call(u"manage_tag"_s, {{u"action"_s, u"delete"_s}, {u"tag"_s, u"travel"_s}});
  ASSERT_FALSE(deleted.error);
  EXPECT_EQ(deleted.text, u"Deleted tag “travel”; its notes stay"_s);
  // The pinned note carried “travel” and “work”; deleting “travel” leaves one, and the undo below
  // brings the count back to two.
  EXPECT_TRUE(s.stores->tags->tagsOf(s.seed.pinned).size() == 1);
  ASSERT_TRUE(deleted.undo && deleted.undo->canUndo());
  deleted.undo->undo();
  EXPECT_EQ(s.stores->tags->tagsOf(s.seed.pinned).size(), 2);
  EXPECT_EQ(s.stores->tags->tagsOf(s.seed.media).first().name.v, u"travel"_s);
  // A tag_note undo takes off what it put on and puts back what it took off.
  ToolOutcome tagged = s.call(u"tag_note"_s, {{u"id"_s, s.seed.pinned}, {u"add"_s, json::Array{u"brand"_s}}, {u"remove"_s, json::Array{u"work"_s}}, {u"create_missing"_s, true}});
  EXPECT_EQ(tagged.text, u"Tagged “Packing list” with “brand”, and took “work” off"_s);
  ASSERT_TRUE(tagged.undo && tagged.undo->canUndo());
  tagged.undo->undo();
  QStringList names;
  for (const Tag &t : s.stores->tags->tagsOf(s.seed.pinned)) names.append(t.name.v);
  // “brand” is left out of the ids the undo writes, and “work” is added to those still on the
  // note.
  EXPECT_EQ(names, (QStringList{u"travel"_s, u"work"_s}));
  EXPECT_FALSE(s.stores->tags->findByName(u"brand"_s)) << "the tag the call made goes with the undo";
  // Recolouring to the same colour gives no undo.
  const QString colour = s.stores->tags->findByName(u"work"_s)->colour.v;
  // The colour is read from the store first, so the call asks for exactly what the tag has.
  EXPECT_FALSE(s.call(u"manage_tag"_s, {{u"action"_s, u"recolour"_s}, {u"tag"_s, u"work"_s}, {u"colour"_s, colour}}).undo);
}

TEST(ConnectorWrite, TaskTools) {
  Seeded s;
  const QString first = s.taskId(s.seed.tasks, 0), second = s.taskId(s.seed.tasks, 2);
  // The number after “~” is not the task's place in the list: the task at index 2 ends in “~1”.
  EXPECT_TRUE(first.endsWith(u"~0"_s));
  EXPECT_TRUE(second.endsWith(u"~1"_s));
  (void)s.result(u"edit_task"_s, {{u"task_id"_s, first}, {u"remove"_s, true}});
  // Both ids were read before the removal. Taking the first task out makes the second id stale,
  // and the call is refused rather than ticking some other line.
  EXPECT_EQ(s.error(u"set_task_done"_s, {{u"task_id"_s, second}, {u"done"_s, true}}), u"That task changed; list the tasks again."_s);

  // Covers both forms of task line in both directions. A capital X counts as ticked, and reopening
  // writes a plain space in its place.
  struct Toggle {
    const char *line;
    bool done;
    const char *written;
  } toggles[] = {{"☐ box", true, "☑ box"},     {"☑ box", false, "☐ box"},         {"- [ ] md", true, "- [x] md"},
                 {"- [x] md", false, "- [ ] md"}, {"- [X] capital", false, "- [ ] capital"}};
  for (const Toggle &t : toggles) {
    SCOPED_TRACE(t.line);
    const QString body = u"Toggles\n"_s + QString::fromUtf8(t.line);
    // Every row reuses the note id “toggle”, so the task id is looked up again after the merge.
    s.stores->notes->mergeNotes({seedNote(u"toggle"_s, body, SystemClock::instance().now())});
    (void)s.result(u"set_task_done"_s, {{u"task_id"_s, s.taskId(u"toggle"_s, 0)}, {u"done"_s, t.done}});
    EXPECT_EQ(s.note(u"toggle"_s)->body, u"Toggles\n"_s + QString::fromUtf8(t.written));
  }
  // A ticked glyph task moved into a markdown note is written in its form; the last line takes its line feed before.
  s.stores->notes->mergeNotes({seedNote(u"glyphs"_s, u"Glyphs\n☐ keep\n☑ move me"_s, SystemClock::instance().now()),
                               seedNote(u"marks"_s, u"Marks\n- [ ] one"_s, SystemClock::instance().now())});
  (void)s.result(u"edit_task"_s, {{u"task_id"_s, s.taskId(u"glyphs"_s, 1)}, {u"move_to_note_id"_s, u"marks"_s}});
  EXPECT_EQ(s.note(u"marks"_s)->body, u"Marks\n- [ ] one\n- [x] move me"_s);
  EXPECT_EQ(s.note(u"glyphs"_s)->body, u"Glyphs\n☐ keep"_s);
}

TEST(ConnectorWrite, FolderTools) {
  Seeded s;
  const json::Array folders = s.result(u"list_folders"_s, {})[u"folders"].toArray();
  // The second folder listed is the one the seed files the calculations note in; the check after
  // the undo relies on that.
  const QString home = folders[1][u"id"].toString();
  ToolOutcome deleted = s.call(u"manage_folder"_s, {{u"action"_s, u"delete"_s}, {u"folder_id"_s, home}});
  ASSERT_FALSE(deleted.error);
  EXPECT_EQ(s.stores->folders->tree().shownFolderOfNote(s.seed.calculations), std::nullopt) << "shown at the top";
  ASSERT_TRUE(deleted.undo && deleted.undo->canUndo());
  deleted.undo->undo();
  // The undo restores the folder and nothing else, and the note is shown in it again, so deleting
  // a folder does not wipe where its notes were filed.
  EXPECT_EQ(s.stores->folders->tree().shownFolderOfNote(s.seed.calculations), home);
  // "That folder was deleted." before new_name is read.
  EXPECT_EQ(s.error(u"manage_folder"_s, {{u"action"_s, u"rename"_s}, {u"folder_id"_s, u"gone"_s}}), u"That folder was deleted."_s);
  ToolOutcome filed = s.call(u"file_note"_s, {{u"note_id"_s, s.seed.pinned}, {u"folder_id"_s, home}});
  EXPECT_EQ(filed.text, u"Filed “Packing list”"_s);
  ASSERT_TRUE(filed.undo);
  filed.undo->undo();
  // The note was in no folder before the call, so undoing the filing takes it out instead of
  // moving it elsewhere.
  EXPECT_EQ(s.stores->folders->tree().shownFolderOfNote(s.seed.pinned), std::nullopt);
  EXPECT_FALSE(s.call(u"file_note"_s, {{u"note_id"_s, s.seed.calculations}, {u"folder_id"_s, home}}).undo)
      << "filed where it already is";
}

TEST(ConnectorWrite, DrawLimits) {
  Seeded s;
  json::Array pen;
  // 5001 points is one past the limit; the single point further down is the smallest stroke
  // allowed.
  for (int i = 0; i < 5001; ++i) pen.append(json::Value(json::Array{double(i), 1.0}));
  EXPECT_EQ(s.error(u"draw"_s, {{u"title"_s, u"X"_s}, {u"add"_s, json::Array{json::Object{{u"kind"_s, u"pen"_s}, {u"points"_s, pen}}}}}),
            u"A pen stroke has 1 to 5000 points."_s);
  const ToolOutcome started = s.call(u"draw"_s, {{u"title"_s, u"Flow"_s}, {u"add"_s, json::Array{json::Object{{u"kind"_s, u"pen"_s}, {u"points"_s, json::Array{json::Value(json::Array{1.0, 2.0})}}}}}});
  ASSERT_TRUE(started.result);
  EXPECT_EQ(started.text, u"Started drawing “Flow” and drew 1 shape"_s);
  const QString id = started.result->value(u"note")[u"id"].toString();
  // 9600 elements and 500 more pass the drawing's limit: nothing is stored.
  QList<DrawingElement> many;
  for (int i = 0; i < 9600; ++i) many.append(DrawingElement(u"e%1"_s.arg(i), DrawKind::line, {0, 0, 1, 1}, i, std::nullopt, 2));
  // Written straight to the store, which replaces the one stroke drawn above, so the count is 9600
  // and not 9601. With 500 more it would be 10100, past the limit of 10000. Passing no title keeps
  // “Flow”.
  s.stores->notes->updateDrawing(id, Drawing::create(many), std::nullopt, false);
  json::Array more;
  for (int i = 0; i < 500; ++i)
    more.append(json::Object{{u"kind"_s, u"line"_s}, {u"points"_s, json::Array{json::Value(json::Array{0.0, 0.0}), json::Value(json::Array{1.0, 1.0})}}});
  EXPECT_EQ(s.error(u"draw"_s, {{u"note_id"_s, id}, {u"add"_s, more}}), u"A drawing holds at most 10000 elements."_s);
  EXPECT_EQ(s.note(id)->drawing->elements().size(), 9600);
  const ToolOutcome erased = s.call(u"draw"_s, {{u"note_id"_s, id}, {u"remove"_s, json::Array{u"e1"_s, u"e1"_s}}});
  EXPECT_EQ(erased.text, u"Erased 2 shapes on “Flow”"_s);
  EXPECT_EQ(s.note(id)->drawing->elements().size(), 9599);
}
