// A service that hands one note's sealed operations out under another note: the payload names
// no note, but ids the receiving note already holds as other text tell it was not made there.
#include "testing/account/log_capture.h"
#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

class SyncBoundOpsTest : public SyncEngineTest {
protected:
  // The writer's history of one note: its first text, then one edit.
  struct History {
    QString id;
    json::Array created;
    json::Array edited;
  };
  static History history(const QString &id, const QString &first, const QString &then) {
    NoteDoc writer(u"writer"_s);
    NoteDocFields fields;
    fields.text = first;
    History out{id, writer.update(fields, std::nullopt, kEpochMs), {}};
    fields.text = then;
    out.edited = writer.update(fields, std::nullopt, kEpochMs + 1);
    return out;
  }
  PulledOp listed(qint64 seq, const QString &noteId, const json::Array &ops) {
    PulledOp o;
    o.seq = seq;
    o.spaceId = u"P"_s;
    o.noteId = noteId;
    o.deviceId = u"writer"_s;
    o.deviceSeq = seq;
    o.epoch = 1;
    o.engine = u"fugue1"_s;
    o.payload = sealed({{u"ops"_s, ops}});
    o.at = Instant::fromMillis(kEpochMs + seq).toDateTime();
    return o;
  }
  QString bodyOf(const QString &id) const {
    const std::optional<Note> note = notes->findNote(id);
    return note ? (*note)->body : QString();
  }
};

TEST_F(SyncBoundOpsTest, AnEditListedUnderTheWrongNoteIsRefusedAndLoggedAndTheRestApplies) {
  // x's edit takes ids 5-8 after its 0-4; y's takes 2-5 after its 0-1, ids x holds as "pha".
  const History x = history(u"x"_s, u"Alpha"_s, u"Alpha one"_s);
  const History y = history(u"y"_s, u"Hi"_s, u"Hi two"_s);
  struct Case {
    const char *name;
    bool rotated;
    QString x;
    QString y;
    int refusals;
  };
  const Case cases[] = {
      {"as sent", false, u"Alpha one"_s, u"Hi two"_s, 0},
      {"edits swapped between the notes", true, u"Alpha"_s, u"Hi"_s, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    PullPage page;
    page.spaceId = u"P"_s;
    page.ops = {listed(1, x.id, x.created), listed(2, y.id, y.created), listed(3, x.id, c.rotated ? y.edited : x.edited),
                listed(4, y.id, c.rotated ? x.edited : y.edited)};
    page.cursor = 4;
    client.pages = {page};
    LogCapture log;
    runOnce();
    EXPECT_EQ(bodyOf(x.id), c.x);
    EXPECT_EQ(bodyOf(y.id), c.y);
    EXPECT_EQ(log.count(u"op of x refused"_s), c.refusals) << log.joined().toStdString();
    // The cursor passes the refused item: it is not asked for again.
    EXPECT_EQ(state->cursorFor(u"P"_s), 4);
  }
}

}  // namespace
}  // namespace tuvo::sync::enginetest
