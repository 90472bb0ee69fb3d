// The places of a note's changes that the store hands to whoever brings its document up to
// date: after any mix of changes they are either absent or take the text of the last take to
// the note's text exactly.
#include "model/note_store.h"

#include "store/json_file_store.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Whether `ranges` take `before` to `after`: in order, inside both texts, and every unit
// outside them alike in both.
bool leadsTo(QStringView before, QStringView after, const EditRanges &ranges) {
  qsizetype oldAt = 0;
  qsizetype newAt = 0;
  for (const EditRange &r : ranges) {
    if (r.start < newAt || r.oldEnd < r.start || r.newEnd < r.start || r.newEnd > after.size()) return false;
    const qsizetype same = r.start - newAt;
    if (oldAt + same + (r.oldEnd - r.start) > before.size()) return false;
    if (before.mid(oldAt, same) != after.mid(newAt, same)) return false;
    oldAt += same + (r.oldEnd - r.start);
    newAt = r.newEnd;
  }
  return before.sliced(oldAt) == after.sliced(newAt);
}

class NoteStoreEditRangesTest : public ::testing::Test {
protected:
  void SetUp() override {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                           JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    store = std::make_unique<NoteStore>(*file, clock);
    waitFor(store->load());
  }
  [[nodiscard]] Note noteOf(const QString &id) const { return store->findNote(id).value(); }
  [[nodiscard]] QString bodyOf(const QString &id) const { return noteOf(id)->body; }
  // Types as the editor does: the new text and the place it changed at.
  void type(const QString &id, qsizetype start, qsizetype removed, const QString &inserted) {
    QString body = bodyOf(id);
    body.replace(start, removed, inserted);
    clock.advance(1s);
    store->updateContentFromEditor(id, body, {}, std::nullopt,
                                   EditRange{start, start + removed, start + inserted.size()});
  }
  // What a document kept at the text of the last take gets now: none, or places that take its
  // text to the note's. Whether places were given.
  bool takeAndCheck(const QString &id, QString &taken) {
    const QString now = bodyOf(id);
    const std::optional<EditRanges> ranges = store->takeEditRanges(id);
    if (ranges) {
      EXPECT_TRUE(leadsTo(taken, now, *ranges)) << "from \"" << taken.toStdString() << "\" to \"" << now.toStdString()
                                                << "\" in " << ranges->size() << " ranges";
    }
    taken = now;
    return ranges.has_value();
  }

  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
};

// Every way a note's body changes in the store, between a take and a typed edit: the next
// take gives exact places or none.
TEST_F(NoteStoreEditRangesTest, EveryChangeOfABodyLeavesPlacesThatAreExactOrNone) {
  const QString start = u"alpha\nbeta\ngamma"_s;
  struct Case {
    const char *name;
    QString body;
    bool drawing;
    std::function<void(NoteStore &, const Note &)> change;
    bool stillDescribed;  // the places come through the change
    bool typedFirst = true;
    bool fromTheDocument = false;  // the change is the document's text, which the taker holds then
  };
  // As another device or an archive has it: changed later than here.
  const auto withBody = [this](const Note &n, const QString &body) {
    return n.copyWith({.body = body, .updatedAt = clock.now() + 1min});
  };
  const QList<Case> cases = {
      {"typed edits alone", start, false, [](NoteStore &, const Note &) {}, true},
      {"an edit without its place", start, false,
       [](NoteStore &s, const Note &n) {
         s.updateContent(n->id, u"alpha\nBETA\ngamma"_s, {}, std::nullopt, std::nullopt, true);
       },
       false},
      {"the assistant's edit without its place", start, false,
       [](NoteStore &s, const Note &n) {
         s.updateContent(n->id, u"alpha\ngamma"_s, {}, std::nullopt, std::nullopt, false);
       },
       false},
      {"a place that does not fit the texts", start, false,
       [](NoteStore &s, const Note &n) {
         s.updateContent(n->id, u"alpha\nbeta!\ngamma"_s, {}, std::nullopt, EditRange{0, 1, 1}, true);
       },
       false},
      {"a remote version", start, false,
       [&](NoteStore &s, const Note &n) { s.putRemote(withBody(n, u"alpha\nbeta\ndelta"_s)); }, true, true, true},
      {"a remote version with the same text", start, false,
       [&](NoteStore &s, const Note &n) { s.putRemote(withBody(n, QString(n->body.constData(), n->body.size()))); },
       true, true, true},
      {"a version merged back from an archive", start, false,
       [&](NoteStore &s, const Note &n) { s.mergeNotes({withBody(n, u"omega\nbeta\ngamma"_s)}); }, false},
      {"an imported version", start, false,
       [&](NoteStore &s, const Note &n) { s.applyImport({withBody(n, u"alpha\nbeta\ngamma\nepsilon"_s)}); }, false},
      {"a replaced note", start, false,
       [&](NoteStore &s, const Note &n) { s.replaceAt(0, withBody(n, u"alpha beta gamma"_s), true); }, false},
      {"a change of many notes", start, false,
       [&](NoteStore &s, const Note &n) {
         s.updateMany({n->id}, [&](const Note &m) -> std::optional<Note> { return withBody(m, u"a\nb\nc"_s); });
       },
       false},
      {"a drawing's title", start, true,
       [](NoteStore &s, const Note &n) { s.updateDrawing(n->id, *n->drawing, u"Sketch\nbeta\ngamma"_s); }, false},
      {"deleted and back from another device", start, false,
       [&](NoteStore &s, const Note &n) {
         s.deleteForever(n->id);
         s.putRemote(withBody(n, u"alpha\nbeta\ngamma and more"_s));
       },
       true, true, true},
      {"the staged hand-over with places not taken", start, false,
       [](NoteStore &s, const Note &n) {
         const qsizetype end = n->body.size();
         s.updateContentFromEditor(n->id, n->body + u'!', {}, std::nullopt, EditRange{end, end, end + 1});
         s.addStagedId(n->id);
       },
       false},
      {"the staged hand-over right after a take", start, false,
       [](NoteStore &s, const Note &n) { s.addStagedId(n->id); }, true, false},
      {"the title line", start, false, [](NoteStore &s, const Note &n) { s.replaceTitleLine(n->id, u"Omega"_s); },
       true},
      {"the placeholder cleared", kPlaceholderBody.toString(), false,
       [](NoteStore &s, const Note &n) { s.clearPlaceholderBody(n->id); }, true, false},
      {"the placeholder put back", QString(), false,
       [](NoteStore &s, const Note &n) { s.restorePlaceholderBody(n->id); }, true, false},
      {"trashed and restored", start, false,
       [](NoteStore &s, const Note &n) {
         s.trashNotes({n->id});
         s.restoreFromTrash({n->id});
       },
       true},
      {"archived, pinned, keyed and staged", start, false,
       [](NoteStore &s, const Note &n) {
         s.archiveNote(n->id);
         s.unarchiveNote(n->id);
         s.setPinned({n->id}, true);
         s.setContentKey(n->id, QByteArray(32, 'k'), 1, 1);
         s.markStaged({*s.findNote(n->id)});
       },
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Note note = store->createNote(c.body, c.drawing);
    QString taken = bodyOf(note->id);
    (void)takeAndCheck(note->id, taken);
    // Typed edits before the change, and one after it.
    if (c.typedFirst) type(note->id, 0, 0, u"> "_s);
    const QString before = bodyOf(note->id);
    c.change(*store, noteOf(note->id));
    if (!c.stillDescribed) {
      EXPECT_NE(bodyOf(note->id), before) << "the change left the text as it was";
    }
    if (c.fromTheDocument) taken = bodyOf(note->id);
    type(note->id, bodyOf(note->id).size(), 0, u"\n- [ ] x"_s);
    type(note->id, 0, 2, u"- [ ] "_s);
    EXPECT_EQ(takeAndCheck(note->id, taken), c.stillDescribed);
    // The next edits are described from what was taken on.
    type(note->id, 1, 0, u"y"_s);
    EXPECT_TRUE(takeAndCheck(note->id, taken));
  }
}

// Random runs of described and undescribed changes of a few notes, taken now and then.
TEST_F(NoteStoreEditRangesTest, RandomChangesLeavePlacesThatAreExactOrNone) {
  QRandomGenerator rng(104);
  const QStringList fragments = {u"x"_s, u"\n"_s, u"- [ ] "_s, u"word "_s, u"☐"_s, u"\n\n"_s, {}};
  QStringList ids;
  QHash<QString, QString> taken;
  for (int i = 0; i < 4; ++i) {
    const Note note = store->createNote(u"note %1\nline one\nline two"_s.arg(i));
    ids.append(note->id);
    taken.insert(note->id, note->body);
  }
  int described = 0;
  for (int step = 0; step < 4000; ++step) {
    const QString id = ids[rng.bounded(ids.size())];
    const QString body = bodyOf(id);
    const qsizetype at = rng.bounded(body.size() + 1);
    const qsizetype removed = rng.bounded(3) == 0 ? rng.bounded(body.size() - at + 1) : 0;
    const QString inserted = fragments[rng.bounded(fragments.size())];
    QString changed = body;
    changed.replace(at, removed, inserted);
    clock.advance(1s);
    switch (rng.bounded(20)) {
      case 0:
        store->updateContent(id, changed, {}, std::nullopt, std::nullopt, true);
        break;
      case 1:
        // As the note's document has it, and so does the one who took the places.
        store->putRemote(noteOf(id).copyWith({.body = changed}));
        taken[id] = changed;
        break;
      case 2:
        store->mergeNotes({noteOf(id).copyWith({.body = changed})});
        break;
      case 3:
        store->updateMany({id}, [&](const Note &n) -> std::optional<Note> { return n.copyWith({.body = changed}); });
        break;
      case 4:
        store->addStagedId(id);
        break;
      case 5:
      case 6:
      case 7: {
        SCOPED_TRACE(step);
        described += takeAndCheck(id, taken[id]) ? 1 : 0;
        break;
      }
      default:
        store->updateContentFromEditor(id, changed, {}, std::nullopt,
                                       EditRange{at, at + removed, at + inserted.size()});
        break;
    }
    if (::testing::Test::HasFailure()) break;
  }
  for (const QString &id : std::as_const(ids)) (void)takeAndCheck(id, taken[id]);
  // Takes that follow typed edits alone are described, not read whole.
  EXPECT_GT(described, 100);
}

}  // namespace
}  // namespace tuvo
