/*
 * Checks how notes and tombstones turn into JSON and back, and what a Note derives from its data,
 * such as its title, blankness and sync state. Most tests fill a NoteData, wrap it in a Note and
 * compare encoded text instead of single fields, so key order and left-out keys are checked along
 * with the values. Malformed input is expected either to yield no note or to lose just the bad
 * part, and what was read must write back in a readable form.
 */
#include "model/note.h"
#include "model/note_doc_fields.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/model/attachment_keys.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::key32;

// Gives a note with a fixed id and no times, for tests that look at nothing but the body and the
// drawing.
Note note(const QString &body, std::optional<Drawing> drawing = std::nullopt) {
  NoteData d;
  d.id = u"n1"_s;
  d.body = body;
  d.drawing = std::move(drawing);
  return Note(std::move(d));
}

TEST(NoteJson, KeyOrderOmissionsAndWholeMilliseconds) {
  NoteData d;
  d.id = u"id"_s;
  d.body = u"Hello▣"_att;
  // 1'000'999 microseconds are 1000 whole milliseconds and a remainder that is dropped; rounding
  // would write 1001.
  d.createdAt = Instant::fromMicros(1'000'999);
  d.updatedAt = Instant::fromMicros(-1);  // before 1970 goes to the earlier millisecond
  const Note plain(d);
  // Both times are written even in a plain note, while unset optional fields and empty lists leave
  // no key. The -1 microsecond comes out as -1, where division toward zero would give 0.
  EXPECT_EQ(json::encode(plain.toJson()),
            u"{\"id\":\"id\",\"body\":\"Hello▣\",\"createdAt\":1000,\"updatedAt\":-1}"_att);

  d.formats = {{0, 5, NoteFormat::bold}};
  // An empty drawing is still a present one, so its key must appear in the list below.
  d.drawing = Drawing::empty();
  d.archivedAt = Instant::fromMillis(5);
  d.hiddenAt = Instant::fromMillis(6);
  d.trashedAt = Instant::fromMillis(7);
  d.syncedAt = Instant::fromMillis(8);
  d.spaceId = u"space"_s;
  d.contentKey = QByteArray(32, 'k');
  d.contentKeyEpoch = 2;
  d.contentKeyGeneration = 3;
  const json::Object full = Note(d).toJson();
  // The list comparison also fixes the order. There is no "attachments" key because the note has
  // none, even though every other field is set.
  EXPECT_EQ(full.keys(), (QStringList{u"id"_s, u"body"_s, u"formats"_s, u"drawing"_s, u"createdAt"_s, u"updatedAt"_s,
                                      u"archivedAt"_s, u"hiddenAt"_s, u"trashedAt"_s, u"syncedAt"_s, u"spaceId"_s,
                                      u"contentKey"_s, u"contentKeyEpoch"_s, u"contentKeyGeneration"_s}));
  EXPECT_EQ(full.value(u"contentKey"), json::Value(key32()));
  const auto back = Note::fromJson(full);
  ASSERT_TRUE(back);
  // Comparing the text after a second pass shows that no field is lost or altered by reading.
  EXPECT_EQ(json::encode(back->toJson()), json::encode(full));
}

TEST(NoteJson, MalformedNotesAreSkippedOrDefaulted) {
  // A missing id, a body that is not text or a time out of range costs the whole note. Other bad
  // fields cost just themselves: an unreadable createdAt becomes 0, an unreadable archivedAt or
  // spaceId disappears. A bad key takes its epoch along, but a bad epoch or generation beside a
  // good key becomes 1. The out-of-range time, 9000000000000000000, fits a signed 64-bit integer
  // as milliseconds but no longer does once multiplied by 1000.
  const struct {
    const char *what;
    QString json;
    std::optional<QString> reencoded;  // none: skipped
  } cases[] = {
      {"not an object", u"[1]"_s, std::nullopt},
      {"no id", uR"({"body":"x"})"_s, std::nullopt},
      {"numeric body", uR"({"id":"a","body":5})"_s, std::nullopt},
      {"text createdAt", uR"({"id":"a","body":"","createdAt":"yesterday","updatedAt":3})"_s,
       uR"({"id":"a","body":"","createdAt":0,"updatedAt":3})"_s},
      {"fractional times", uR"({"id":"a","body":"","createdAt":1.5,"archivedAt":2.5})"_s,
       uR"({"id":"a","body":"","createdAt":0,"updatedAt":0})"_s},
      {"empty space id", uR"({"id":"a","body":"","spaceId":""})"_s,
       uR"({"id":"a","body":"","createdAt":0,"updatedAt":0})"_s},
      {"31-byte key drops epoch too",
       uR"({"id":"a","body":"","contentKey":")"_s + QString::fromLatin1(QByteArray(31, 'k').toBase64()) +
           uR"(","contentKeyEpoch":4})"_s,
       uR"({"id":"a","body":"","createdAt":0,"updatedAt":0})"_s},
      {"bad epoch",
       uR"({"id":"a","body":"","contentKey":")"_s + key32() + uR"(","contentKeyEpoch":0,"contentKeyGeneration":"2"})"_s,
       uR"({"id":"a","body":"","createdAt":0,"updatedAt":0,"contentKey":")"_s + key32() +
           uR"(","contentKeyEpoch":1,"contentKeyGeneration":1})"_s},
      {"drawing not an object", uR"({"id":"a","body":"","drawing":[]})"_s,
       uR"({"id":"a","body":"","createdAt":0,"updatedAt":0})"_s},
      {"formats not a list and spans outside", uR"({"id":"a","body":"ab","formats":{"x":1}})"_s,
       uR"({"id":"a","body":"ab","createdAt":0,"updatedAt":0})"_s},
      {"attachment without its anchor",
       uR"({"id":"a","body":"ab","attachments":[{"offset":1,"hash":"h","key":")"_s + key32() +
           uR"(","mime":"image/png","width":1,"height":1}]})"_s,
       uR"({"id":"a","body":"ab","createdAt":0,"updatedAt":0})"_s},
      {"time out of range", uR"({"id":"a","body":"","updatedAt":9000000000000000000})"_s, std::nullopt},
  };
  for (const auto &c : cases) {
    const auto n = Note::fromJson(json::parse(c.json));
    // Stops at a mismatch, so inside the branch below a note that was read implies an expected
    // text to dereference.
    ASSERT_EQ(n.has_value(), c.reencoded.has_value()) << c.what;
    if (n) {
      EXPECT_EQ(json::encode(n->toJson()), *c.reencoded) << c.what;
    }
  }
}

// Every key of a full note, voice attachment and drawing given every JSON type: each read
// gives a note or none and what it gives writes back, never a crash.
TEST(NoteJson, AnyTypeUnderAnyKeyIsSurvived) {
  // The body has its anchor at index 1, matching the attachment's offset; without that match the
  // attachment would be dropped and its readers never reached.
  const json::Object full = json::parse(
                                uR"({"id":"a","body":"x▣","formats":[{"start":0,"end":1,"format":"bold"}],
      "attachments":[{"kind":"voice","offset":1,"hash":"h","key":")"_att +
                                key32() +
                                uR"(","mime":"audio/mp4","durationMs":5,
        "transcript":{"lang":"en","engine":"e","at":1,"segments":[{"s":0,"e":1,"t":"w","sp":0}],"speakers":{"0":"A"}},
        "summary":{"engine":"e","at":1,"title":"T","points":["p"]},"takes":[{"kind":"x","text":"t","engine":"e","at":1}]}],
      "drawing":{"elements":[{"id":"e","k":"text","p":[1,2],"z":1,"c":5,"w":2,"s":"s","f":3}]},
      "createdAt":1,"updatedAt":2,"archivedAt":3,"hiddenAt":4,"trashedAt":5,"syncedAt":6,"spaceId":"s",
      "contentKey":")"_s + key32() +
                                uR"(","contentKeyEpoch":2,"contentKeyGeneration":3})"_s)
                                .toObject();
  // Numbers appear as a negative integer and as a fraction, since readers may treat them
  // differently. The array holds a null, so code that walks a list also meets an element of the
  // wrong type.
  const json::Value kinds[] = {json::Value(), true, -1, 1.5, u"x"_s, json::Array{json::Value()}, json::Object{}};
  // Reads, writes, reads again and writes again. The second result is used without a check,
  // because whatever toJson writes has to be readable.
  const auto survive = [](const json::Object &o) {
    if (auto n = Note::fromJson(o)) (void)json::encode(Note::fromJson(n->toJson())->toJson());
  };
  for (const auto &[key, value] : full) {
    for (const auto &k : kinds) {
      // Starting from a fresh copy keeps exactly one key wrong per case, so an earlier replacement
      // cannot hide a later one.
      json::Object o = full;
      o.insert(key, k);
      survive(o);
    }
  }
  // Does the same one level down: each key of inner is replaced in turn, and wrap puts the changed
  // object back into the shape the outer key normally holds.
  const auto nested = [&](const QString &outer, const json::Object &inner,
                          const std::function<json::Value(json::Object)> &wrap) {
    for (const auto &[key, value] : inner) {
      for (const auto &k : kinds) {
        json::Object changed = inner;
        changed.insert(key, k);
        json::Object o = full;
        o.insert(outer, wrap(changed));
        survive(o);
      }
    }
  };
  const json::Object voice = full.value(u"attachments").toArray()[0].toObject();
  nested(u"attachments"_s, voice, [](json::Object a) { return json::Value(json::Array{a}); });
  // These objects sit inside the attachment, so wrap first places the changed one in a copy of the
  // intact voice attachment and then in a list.
  for (const QString &sub : {u"transcript"_s, u"summary"_s}) {
    nested(u"attachments"_s, voice.value(sub).toObject(), [&](json::Object inner) {
      json::Object a = voice;
      a.insert(sub, inner);
      return json::Value(json::Array{a});
    });
  }
  // The single element is enough here, as wrap builds a new drawing around each changed copy of
  // it.
  const json::Object element = full.value(u"drawing").toObject().value(u"elements").toArray()[0].toObject();
  nested(u"drawing"_s, element, [](json::Object e) {
    return json::Value(json::Object{{u"elements"_s, json::Array{e}}});
  });
}

TEST(NoteJson, Tombstones) {
  // 5'999 microseconds are written as 5, and the unset third field, syncedAt, gets no key.
  const NoteTombstone t{u"a"_s, Instant::fromMicros(5'999), std::nullopt, u"s"_s, Instant::fromMillis(3)};
  EXPECT_EQ(json::encode(t.toJson()), uR"({"id":"a","deletedAt":5,"spaceId":"s","editedAt":3})"_s);
  // Unlike a note's createdAt, an unreadable deletedAt is not replaced by 0: the tombstone is
  // refused.
  EXPECT_FALSE(NoteTombstone::fromJson(json::parse(uR"({"id":"a","deletedAt":"5"})"_s)));
  EXPECT_FALSE(NoteTombstone::fromJson(json::parse(uR"({"deletedAt":5})"_s)));
  // The fractional syncedAt and the empty spaceId are dropped without refusing the rest, and
  // lacking a syncedAt the tombstone counts as not yet synced.
  const auto read = NoteTombstone::fromJson(json::parse(uR"({"id":"a","deletedAt":5,"syncedAt":5.5,"spaceId":""})"_s));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->syncedAt);
  EXPECT_FALSE(read->spaceId);
  EXPECT_TRUE(read->needsSync());
}

TEST(NoteRecord, BlankAndPlaceholder) {
  const DrawingElement stroke(u"e"_s, DrawKind::pen, {0, 0}, 0, std::nullopt, 2);
  // The placeholder text counts as blank with whitespace around it, and an empty drawing does not
  // change that, but a single stroke does.
  EXPECT_TRUE(note(u"New Note\n"_s, Drawing::empty()).isBlank());
  EXPECT_FALSE(note(u"New Note\n"_s, Drawing::create({stroke})).isBlank());
  EXPECT_TRUE(note(u"  New Note  "_s).isBlank());
  EXPECT_FALSE(note(u"New Note."_s).isBlank());
  // Stricter than isBlank: the same words without the final newline no longer count.
  EXPECT_TRUE(note(u"New Note\n"_s).isUntouchedPlaceholder());
  EXPECT_FALSE(note(u"New Note"_s).isUntouchedPlaceholder());
}

TEST(NoteRecord, DisplayTitle) {
  // At most six leading # are removed, so seven leave one. Lines with nothing but anchors are
  // skipped, and an anchor inside a title goes while the spaces on both sides stay. Titles are cut
  // after 60 characters: 59 letters, two spaces and a b are cut to 59 letters and one space, and
  // that space is trimmed before the ellipsis is added.
  const struct {
    QString body;
    QString title;
  } cases[] = {
      {u"### Groceries:"_s, u"Groceries"_s},
      {u"\n\n  # "_s, u"New Note"_s},
      {u"▣\n▣  Trip ▣ plan\nrest"_att, u"Trip  plan"_s},
      {u"####### seven"_s, u"# seven"_s},
      {QString(61, u'a'), QString(60, u'a') + u"\u2026"_s},
      {QString(60, u'a'), QString(60, u'a')},
      {QString(59, u'a') + u"  b"_s, QString(59, u'a') + u"\u2026"_s},
      {u""_s, u"New Note"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(note(c.body).displayTitle(), c.title) << c.body.toStdString();
  // With no text at all, even an empty drawing decides the title in place of "New Note".
  EXPECT_EQ(note(QString(), Drawing::empty()).displayTitle(), u"Drawing"_s);
}

TEST(NoteRecord, VoiceTitleAndMedia) {
  const auto voice = Attachment::fromJson(json::parse(
      uR"({"kind":"voice","offset":0,"hash":"h","key":")"_s + key32() +
      uR"(","mime":"audio/mp4","durationMs":5,"summary":{"engine":"e","at":1,"title":" Standup ","points":["p"]}})"_s));
  ASSERT_TRUE(voice);
  NoteData d;
  d.id = u"v"_s;
  d.body = u"▣"_att;
  d.attachments = {*voice};
  const Note n(d);
  // The body is just the anchor, so the title comes from the voice summary, trimmed of its spaces.
  EXPECT_EQ(n.displayTitle(), u"Standup"_s);
  EXPECT_EQ(n.attachmentKinds(), QSet<NoteMedia>{NoteMedia::voice});
}

TEST(NoteRecord, ReadsBackItsDocumentFieldsLeavingOutWhatDoesNotRead) {
  const auto voice = Attachment::fromJson(json::parse(
      uR"({"kind":"voice","offset":0,"hash":"h","key":")"_s + key32() + uR"(","mime":"audio/mp4","durationMs":5})"_s));
  ASSERT_TRUE(voice);
  const DrawingElement line(u"e1"_s, DrawKind::line, {0, 0, 10, 10}, 1, std::nullopt, 2);
  NoteData d;
  d.id = u"n"_s;
  d.body = u"▣ bold"_att;
  // The end is exclusive: the anchor is index 0, the space 1, and "bold" covers 2 to 5.
  d.formats = {FormatSpan{2, 6, NoteFormat::bold}};
  d.attachments = {*voice};
  d.drawing = Drawing::create({line});
  NoteDocFields fields = docFieldsOf(Note(d));
  EXPECT_EQ(noteFormatsOf(fields), d.formats);
  EXPECT_EQ(noteAttachmentsOf(fields), d.attachments);
  EXPECT_EQ(noteDrawingOf(fields), d.drawing);

  // Each list gets one entry that cannot be read after its good one, and the good one must still
  // come through unchanged.
  fields.formats.append({0, 1, u"sparkle"_s});
  fields.attachments.append(json::Object{{u"offset"_s, 0}});
  fields.drawing->append({u"e2"_s, json::Object{{u"kind"_s, u"nothing"_s}}});
  EXPECT_EQ(noteFormatsOf(fields), d.formats) << "an unknown format is left out";
  EXPECT_EQ(noteAttachmentsOf(fields), d.attachments) << "an attachment without its key is left out";
  EXPECT_EQ(noteDrawingOf(fields), d.drawing) << "an element that does not read is left out";

  // A present but empty list and an absent one mean different things: the first gives an empty
  // drawing, the second none.
  fields.drawing = QList<DocDrawingElement>{};
  EXPECT_EQ(noteDrawingOf(fields), Drawing::create()) << "an empty drawing is still a drawing";
  fields.drawing.reset();
  EXPECT_FALSE(noteDrawingOf(fields));
}

TEST(NoteRecord, SyncAndCopies) {
  NoteData d;
  d.id = u"a"_s;
  // Both times fall in millisecond 7000, so the note counts as synced although updatedAt is 500
  // microseconds later.
  d.updatedAt = Instant::fromMicros(7'000'900);
  d.syncedAt = Instant::fromMicros(7'000'400);
  const Note synced(d);
  EXPECT_FALSE(synced.needsSync());
  // The time passed, 9 ms, lies far before the last sync at 7000 ms, yet the moved note has to be
  // synced.
  const Note moved = synced.withSpaceKey(Instant::fromMillis(9), u"sp"_s, QByteArray(32, 'x'), 4);
  EXPECT_TRUE(moved.needsSync());
  EXPECT_EQ(moved->contentKeyEpoch, 1);
  EXPECT_EQ(moved->contentKeyGeneration, 4);

  const Note drawn = note(u"t"_s, Drawing::empty());
  // An optional field given as an empty optional is cleared, while a field left out of the braces
  // keeps its value. The source note itself stays unchanged.
  EXPECT_FALSE(drawn.copyWith({.drawing = std::optional<Drawing>()})->drawing);
  EXPECT_TRUE(drawn.copyWith({.body = u"x"_s})->drawing);
  EXPECT_EQ(drawn->body, u"t"_s);
  const Note archived = drawn.copyWith({.archivedAt = Instant::fromMillis(1)});
  EXPECT_TRUE(archived->archivedAt);
  EXPECT_FALSE(archived.copyWith({.archivedAt = std::optional<Instant>()})->archivedAt);
  EXPECT_TRUE(archived.copyWith({})->archivedAt);
}

TEST(NoteRecord, TasksNote) {
  // The heading mark and the lines below do not matter, but a longer title does.
  EXPECT_TRUE(note(u"# Tasks\n- [ ] a"_s).isTasksNote());
  EXPECT_FALSE(note(u"Tasks list"_s).isTasksNote());
  EXPECT_FALSE(note(u"Tasks"_s, Drawing::empty()).isTasksNote());
}

}  // namespace
}  // namespace tuvo
