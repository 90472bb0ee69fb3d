// The store's search index against a full search of every note afresh, over a seeded run of
// edits and typed queries.
#include "model/note_search.h"

#include "core/json/json.h"
#include "model/note_store.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "testing/model/attachment_keys.h"
#include "testing/model/note_store_fixture.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A loaded store on a settings file in a temporary folder, on virtual time.
using NoteSearchIndexTest = testing::NoteStoreFixture;

// Words that share letters and prefixes, a few beyond ASCII (the Kelvin sign lower-cases to
// an ASCII k; an attachment's anchor is dropped from a body), and digits.
const QStringList kWords{u"plan"_s,   u"planet"_s, u"plant3"_s, u"budget"_s, u"bud"_s,        u"Äpfel"_s,
                         u"straße"_s, u"café"_s,   u"x7"_s,     u"zebra"_s,  u"milk12"_s,     u"mil"_s,
                         u"tea"_s,    u"team"_s,   u"TEA"_s,    u"\u212Aelvin"_s, u"mil\uFFFCk12"_s};

QString words(QRandomGenerator &rng, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(kWords[int(rng.bounded(kWords.size()))]);
  return out.join(rng.bounded(4) == 0 ? u"\n"_s : u" "_s);
}

Attachment voiceSaying(const QString &text) {
  json::Object transcript{{u"lang"_s, u"en"_s},
                          {u"engine"_s, u"e"_s},
                          {u"at"_s, 1},
                          {u"segments"_s, json::Array{json::Object{{u"s"_s, 0}, {u"e"_s, 1}, {u"t"_s, text}}}}};
  return *Attachment::fromJson(json::Object{{u"kind"_s, u"voice"_s},
                                            {u"offset"_s, 0},
                                            {u"hash"_s, u"h"_s},
                                            {u"key"_s, testing::key32()},
                                            {u"mime"_s, u"audio/mp4"_s},
                                            {u"durationMs"_s, 5},
                                            {u"transcript"_s, transcript}});
}

QStringList idsOf(const QList<Note> &notes) {
  QStringList out;
  for (const Note &n : notes) out.append(n->id);
  return out;
}

// Every note read afresh, in list order, pinned notes first when two or more match.
QStringList freshSearch(const NoteStore &store, const QList<Note> &notes, const QString &query, bool pinsFirst) {
  QList<Note> found;
  for (const Note &n : notes)
    if (query.trimmed().isEmpty() || noteMatchesQuery(n, query.trimmed())) found.append(n);
  if (!pinsFirst || found.size() < 2) return idsOf(found);
  QList<Note> pinned, rest;
  for (const Note &n : found) (store.isPinned(n->id) ? pinned : rest).append(n);
  return idsOf(pinned + rest);
}

TEST_F(NoteSearchIndexTest, EqualsAFreshSearchThroughEditsAndTypedQueries) {
  NoteStore &store = *notes;
  QRandomGenerator rng(20261228);
  for (int i = 0; i < 120; ++i) store.createNote(words(rng, 1 + int(rng.bounded(8))));
  waitFor(store.warmSearch());

  const auto someNote = [&](const QList<Note> &notes) { return notes[int(rng.bounded(notes.size()))]; };
  const auto edit = [&] {
    const QList<Note> live = store.live();
    switch (rng.bounded(8)) {
      case 0:
        store.createNote(words(rng, 1 + int(rng.bounded(6))));
        break;
      case 1:
        store.trashNotes({someNote(live)->id});
        break;
      case 2:
        store.archiveNotes({someNote(live)->id});
        break;
      case 3:
        if (!store.archived().isEmpty()) store.unarchiveNotes({someNote(store.archived())->id});
        break;
      case 4:
        store.setPinned({someNote(live)->id}, rng.bounded(2) == 0);
        break;
      case 5:
        store.updateContentFromEditor(someNote(live)->id, words(rng, 2), {}, QList<Attachment>{voiceSaying(words(rng, 3))});
        break;
      case 6: {
        // An ASCII note gains a letter beyond ASCII, or such a note loses all of them.
        const Note n = someNote(live);
        QString body = n->body;
        if (QtPrivate::isAscii(body))
          body.insert(int(rng.bounded(int(body.size()) + 1)), rng.bounded(2) ? u"é"_s : u"Straße "_s);
        else
          body.removeIf([](QChar c) { return c.unicode() >= 0x80; });
        store.updateContentFromEditor(n->id, body, {});
        break;
      }
      default:
        store.updateContentFromEditor(someNote(live)->id, words(rng, 1 + int(rng.bounded(8))), {});
        break;
    }
  };

  int compared = 0;
  for (int round = 0; round < 60; ++round) {
    // A query as typed, with a quoted phrase now and then, corrected with a backspace, and the
    // notes changing between its letters.
    QString query = words(rng, 1 + int(rng.bounded(3))).replace(u'\n', u' ');
    if (rng.bounded(4) == 0) query = u"\""_s + query;
    QString typed;
    for (const QChar c : query) {
      typed += c;
      if (rng.bounded(6) == 0) typed.chop(1);
      if (rng.bounded(8) == 0) edit();
      if (rng.bounded(20) == 0) waitFor(store.warmSearch());
      SCOPED_TRACE(typed.toStdString());
      ASSERT_EQ(idsOf(store.search(typed)), freshSearch(store, store.live(), typed, true));
      ASSERT_EQ(idsOf(store.searchArchive(typed)), freshSearch(store, store.archived(), typed, false));
      ++compared;
    }
    edit();
  }
  EXPECT_GT(compared, 300);
}

// ASCII bodies are searched as bytes sixteen at a time, and while the warm-up runs as their
// raw text eight units at a time: a word at every place around those blocks and at the very
// end, in small and capital letters, found or just missed by its first, last or a middle letter.
TEST_F(NoteSearchIndexTest, WordsAtEveryPlaceOfAnAsciiBodyEqualAFreshSearch) {
  NoteStore &store = *notes;
  for (int before = 0; before < 40; ++before) {
    for (int after : {0, 1, 7, 8, 9, 15, 16, 17}) {
      store.createNote(QString(before, u'x') + u"Planet-Quarterly"_s + QString(after, u'y'));
      store.createNote(QString(before, u'x') + u"planet quarterlz"_s + QString(after, u'y'));
      store.createNote(QString(before, u'X') + u"PLANET-QUARTERLY"_s + QString(after, u'Y'));
    }
  }
  store.createNote(u"P"_s);
  const QStringList queries{u"planet-quarterly"_s, u"planet quarterly"_s, u"\"planet quarterl\""_s, u"quarterl"_s,
                            u"lanet"_s,           u"p"_s,                u"pl"_s,                    u"y"_s,
                            u"xp"_s,              u"yx"_s,               u"xxxxxxxxxxxxxxxxxplanet"_s, u"ly"_s,
                            u"lzy"_s,             u"rterlyyyyyyyyyyyyyyyyy"_s, u"é"_s,          u"q-"_s};
  const auto compareAll = [&] {
    for (const QString &query : queries) {
      SCOPED_TRACE(query.toStdString());
      ASSERT_EQ(idsOf(store.search(query)), freshSearch(store, store.live(), query, true));
    }
  };
  const QFuture<void> warming = store.warmSearch();
  compareAll();
  waitFor(warming);
  compareAll();
}

// The warm-up lays bodies side by side in shared blocks: each body holds its own text and ends
// where it ends, also where a block fills up and for bodies too long for one.
TEST_F(NoteSearchIndexTest, BodiesLaidSideBySideHoldOnlyTheirOwnText) {
  NoteStore &store = *notes;
  QRandomGenerator rng(20261230);
  constexpr int kNotes = 400;
  for (int i = 0; i < kNotes; ++i) {
    const int filler = i % 50 == 7 ? 20000 + int(rng.bounded(50000)) : int(rng.bounded(900));
    store.createNote(u"head%1. "_s.arg(i) + QString(filler, QChar(char16_t(u'a' + i % 26))) + u" tail%1."_s.arg(i));
  }
  waitFor(store.warmSearch());
  const QList<Note> live = store.live();
  ASSERT_EQ(live.size(), kNotes);
  for (const Note &n : live) {
    const QString head = n->body.split(u' ').first();
    const QString tail = n->body.split(u' ').last();
    SCOPED_TRACE(tail.toStdString());
    EXPECT_EQ(idsOf(store.search(head)), QStringList{n->id});
    EXPECT_EQ(idsOf(store.search(tail)), QStringList{n->id});
    // Every body starts with "head": no body runs on into the one laid after it.
    EXPECT_TRUE(store.search(tail + u"head"_s).isEmpty());
    EXPECT_TRUE(store.search(u"\"%1 head\""_s.arg(tail)).isEmpty());
  }
}

// Queries typed before the warm-up has handed its texts over (its hand-over waits for the
// event loop, which the queries do not run) against a fresh search, then the same queries once
// it has: bodies whose raw text differs from the normalised one in case, white space, letters
// beyond ASCII, anchors and voice lines.
TEST_F(NoteSearchIndexTest, QueriesDuringTheWarmUpEqualAFreshSearch) {
  NoteStore &store = *notes;
  const QStringList bodies{u"Plan\t\t PLANET"_s, u"MILK12 and tea"_s, u"mil\uFFFCk12"_s, u"Straße café"_s,
                           u"\u212Aelvin x7"_s,  u"team\r\nzebra"_s,  u"  bud  get  "_s, u"budget\nplan"_s};
  for (const QString &body : bodies) store.createNote(body);
  const Note voiced = store.createNote(u"plain"_s);
  store.updateContentFromEditor(voiced->id, u"plain"_s, {}, QList<Attachment>{voiceSaying(u"Budget ZEBRA"_s)});
  QRandomGenerator rng(20261229);
  for (int i = 0; i < 200; ++i) store.createNote(words(rng, 1 + int(rng.bounded(8))));
  const Note archived = store.createNote(u"Archived MILK12"_s);
  store.archiveNotes({archived->id});

  QStringList queries{u"plan planet"_s, u"\"plan planet\""_s, u"milk12"_s, u"straße"_s, u"kelvin"_s, u"team zebra"_s,
                      u"\"bud get\""_s, u"budget zebra"_s,    u"x"_s,      u"café x7"_s, u"ma"_s};
  for (int i = 0; i < 40; ++i) {
    const QString query = words(rng, 1 + int(rng.bounded(3))).replace(u'\n', u' ');
    for (qsizetype typed = 1; typed <= query.size(); ++typed) queries.append(query.left(typed));
  }
  const auto compareAll = [&] {
    for (const QString &query : queries) {
      SCOPED_TRACE(query.toStdString());
      ASSERT_EQ(idsOf(store.search(query)), freshSearch(store, store.live(), query, true));
      ASSERT_EQ(idsOf(store.searchArchive(query)), freshSearch(store, store.archived(), query, false));
    }
  };
  const QFuture<void> warming = store.warmSearch();
  compareAll();
  waitFor(warming);
  compareAll();
}

}  // namespace
}  // namespace tuvo
