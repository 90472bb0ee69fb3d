/*
 * Measures how often the note that answers a question is among those selected for it, over a fixed
 * set of 600 notes and 120 questions. SetUp loads the notes into a store and remembers the ids of
 * hidden and trashed ones; the test then runs selectContextNotes for each question. Reading an
 * unreadable note is a failure by itself, while a missed answer only lowers the score.
 */
#include "ai/answers/answer_context.h"

#include "core/json/json.h"
#include "model/note_store.h"

#include <QFile>
#include <QSet>

#include <cstdio>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// EXPECT rather than ASSERT, since a fatal assertion needs a void function. After a failed open
// the parse gets empty text, and the size checks in the callers stop the test.
json::Value readFixture(const QString &name) {
  QFile f(QStringLiteral(TUVO_SOURCE_DIR) + u"/testing/fixtures/retrieval/"_s + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return json::parse(QString::fromUtf8(f.readAll()));
}

// The fixture's notes in a real note store, asked with the cloud's budget the way the assistant
// asks: no current note, no period.
class Retrieval : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<NoteStore> store;
  // Taken from the fixture, so the notes' ages don't drift with the day the test runs.
  Instant now;
  QSet<QString> unreadable;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    const json::Object fixture = readFixture(u"notes.json"_s).toObject();
    now = Instant::fromMillis(fixture.value(u"now").toInt());
    QList<Note> notes;
    for (const json::Value &v : fixture.value(u"notes").toArray()) {
      const std::optional<Note> note = Note::fromJson(v);
      ASSERT_TRUE(note) << json::encode(v).toStdString();
      if ((*note)->hiddenAt || (*note)->trashedAt) unreadable.insert((*note)->id);
      notes.append(*note);
    }
    ASSERT_EQ(notes.size(), 600);
    store = std::make_unique<NoteStore>(*file, clock);
    testing::waitFor(store->load());
    store->mergeNotes(notes);
    // Counted again after the merge, so that a note lost on the way into the store shows here and
    // not as a lower score.
    ASSERT_EQ(store->notes().size(), 600);
  }
};

TEST_F(Retrieval, TheAnsweringNoteIsReadAndNoHiddenOrDeletedOne) {
  const json::Array questions = readFixture(u"questions.json"_s).toArray();
  ASSERT_EQ(questions.size(), 120);
  qsizetype found = 0;
  QStringList misses;
  for (const json::Value &entry : questions) {
    const QString question = entry.toObject().value(u"question").toString();
    const QString answer = entry.toObject().value(u"note").toString();
    const ContextSelection selection =
        selectContextNotes(kCloudContextBudget, std::nullopt, question, std::nullopt, *store, now, QTimeZone::utc());
    bool read = false;
    for (const ContextNote &n : selection.notes) {
      EXPECT_FALSE(unreadable.contains(n.noteId)) << question.toStdString() << " read " << n.noteId.toStdString();
      read = read || n.noteId == answer;
    }
    if (read) {
      ++found;
    } else {
      misses.append(u"  "_s + answer + u": "_s + question);
    }
  }
  std::printf("retrieval: %lld of %lld\n", qint64(found), qint64(questions.size()));
  if (!misses.isEmpty()) std::printf("missed:\n%s\n", qPrintable(misses.join(u'\n')));
  // Nine in ten, in whole numbers: 108 of 120 passes (1080 against 1080), 107 does not.
  EXPECT_GE(found * 10, questions.size() * 9);
}

}  // namespace
}  // namespace tuvo
