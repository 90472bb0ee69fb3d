// The gathering that keeps what it worked out from one call to the next gives the material and
// statistics that a plain pass over the inputs gives, through random changes between calls.
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_stats.h"
#include "ai/recaps/recap_text.h"
#include "ai/recaps/testdata/recap_fixtures.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

namespace tuvo {
namespace {

using namespace recap_test;

// The material and statistics worked out the plain way, every note and task read afresh.
struct Plain {
  // Held by reference, so the inputs must outlive this object.
  const RecapInputs &in;

  // A day set for the note wins over the day of its last update. The zone comes in through the
  // inputs' own dayOf.
  QDate dayOf(const Note &note) const {
    const std::optional<QDate> placed = in.noteDay ? in.noteDay(note->id) : std::nullopt;
    return placed ? *placed : in.dayOf(note->updatedAt);
  }
  // Keeps the order of the notes, which later settles ties between items and which spelling of a
  // topic comes first.
  QList<PlacedNote> placed(const RecapPeriod &period) const {
    QList<PlacedNote> out;
    for (const Note &note : in.notes)
      if (note.isLive())
        if (const std::optional<qint64> index = period.dayIndex(dayOf(note))) out.append({note, *index});
    return out;
  }
  std::optional<Note> liveNote(const QString &id) const {
    for (const Note &note : in.notes)
      if (note.isLive() && note->id == id) return note;
    return std::nullopt;
  }
  RecapCounts counts(const RecapPeriod &period) const {
    RecapCounts c;
    qint64 ms = 0;
    for (const PlacedNote &p : placed(period)) {
      ++c.notes;
      // The comma keeps both steps under the one condition. A negative duration counts as 0, so it
      // cannot take time from other recordings.
      for (const Attachment &a : p.note->attachments)
        if (a.voice()) ++c.voice, ms += std::max<qint64>(0, a.voice()->durationMs);
    }
    // Rounds up once, over the sum: 1 ms gives 1 minute, 60000 ms still 1 and 60001 ms 2. Two
    // recordings of 30 seconds make 1 minute together, not 2.
    c.minutes = (ms + 59999) / 60000;
    // A done task counts by the day it was done, not by its note's day, so its note may lie
    // outside the period. The note must still be live.
    for (const RecapTask &t : in.doneTasks)
      if (t.doneAtMs && liveNote(t.noteId) && period.contains(in.dayOf(Instant::fromMillis(*t.doneAtMs)))) ++c.done;
    return c;
  }

  RecapMaterial material(const RecapPeriod &period) const {
    RecapMaterial m;
    m.period = period;
    QHash<QString, QDate> days;
    for (const PlacedNote &p : placed(period)) {
      const Note &note = p.note;
      const QDate day = period.first.addDays(p.dayIndex);
      const QString ms = QString::number(note->updatedAt.toMillis());
      // Recorded before the text is looked at: a note whose text comes out empty adds no note
      // item, but its open tasks still belong to the period.
      days.insert(note->id, day);
      m.noteUpdates.insert(note->id, note->updatedAt);
      // The key carries the update time, so an edit gives the same note a new key.
      if (const QString t = plainLines(note->body); !t.isEmpty())
        m.items.append({RecapItemKind::note, {note->id, note.displayTitle(), t, note->updatedAt}, note->updatedAt, day,
                        u"n:"_s + note->id + u':' + ms});
      for (const Attachment &a : note->attachments) {
        if (!a.voice() || (!a.voice()->transcript && !a.voice()->summary)) continue;
        const VoiceNoteText v = voiceNoteText(note, a, kRecapVoiceBudget);
        // One item at most for each recording, from the first document that fits the budget.
        if (!v.documents.isEmpty())
          m.items.append({RecapItemKind::voice, v.documents.first(), note->updatedAt, day,
                          u"v:"_s + note->id + u':' + a.hash() + u':' + ms, a});
      }
      // A later note replaces the colour that an earlier one gave the same tag key, so the outcome
      // depends on the order of the notes.
      if (in.tagsOf)
        for (const Tag &tag : in.tagsOf(note->id)) m.tagColours.insert(recapTagKey(tag.name.v), tag.colour.v);
    }
    for (const RecapTask &t : in.doneTasks) {
      const std::optional<Note> note = liveNote(t.noteId);
      if (!t.doneAtMs || !note) continue;
      // The item takes the day the task was done, while the note's update time goes along for
      // sorting.
      const QDate day = in.dayOf(Instant::fromMillis(*t.doneAtMs));
      if (period.contains(day))
        m.items.append({RecapItemKind::taskDone, {t.noteId, {}, t.text, (*note)->updatedAt}, Instant::fromMillis(*t.doneAtMs),
                        day, u"d:"_s + t.id + u':' + QString::number(*t.doneAtMs), {}, t.id});
    }
    // An open task has no day of its own: it takes the day and update time of its note, and is
    // left out when that note is not placed in the period.
    for (const RecapTask &t : in.openTasks)
      if (days.contains(t.noteId)) {
        const Instant updated = m.noteUpdates.value(t.noteId);
        m.items.append({RecapItemKind::taskOpen, {t.noteId, {}, t.text, updated}, updated, days.value(t.noteId),
                        u"o:"_s + t.id + u':' + (t.doneAtMs ? QString::number(*t.doneAtMs) : QString()), {}, t.id});
      }
    // Sorted by day, then kind, then the note's update time. The sort is stable, so items equal in
    // all three stay in the order they were added, and the gathering under test must reproduce
    // that order too.
    std::stable_sort(m.items.begin(), m.items.end(), [](const RecapItem &a, const RecapItem &b) {
      return std::tuple(epochDay(a.day), int(a.kind), a.note.updatedAt.micros()) <
             std::tuple(epochDay(b.day), int(b.kind), b.note.updatedAt.micros());
    });
    // Gone notes are not limited to the period. They are added in three passes, hidden, trashed,
    // then tombstones, and a note both hidden and trashed would appear twice.
    for (const Note &note : in.notes)
      if (note->hiddenAt) m.gone.append({*note->hiddenAt, note->id});
    for (const Note &note : in.notes)
      if (note->trashedAt) m.gone.append({*note->trashedAt, note->id});
    for (const NoteTombstone &t : in.tombstones) m.gone.append({t.deletedAt, t.id});
    return m;
  }

  RecapStats stats(const RecapPeriod &period) const {
    RecapStats s;
    s.period = period;
    s.counts = counts(period);
    s.perDay = QList<qint64>(period.dayCount(), 0);
    QSet<QString> ids;
    QList<RecapTopicCount> topics;
    for (const PlacedNote &p : placed(period)) {
      ++s.perDay[p.dayIndex];
      ids.insert(p.note->id);
      QStringList names;
      if (in.tagsOf)
        for (const Tag &tag : in.tagsOf(p.note->id)) names.append(tag.name.v);
      // Only the last folder of the list counts as a topic.
      if (in.foldersOf && !in.foldersOf(p.note->id).isEmpty()) names.append(in.foldersOf(p.note->id).last());
      QSet<QString> seen;
      for (const QString &name : names) {
        // Names are matched without regard to case, and a note counts once for each: tags "Work"
        // and "work" with a folder "work" add 1, not 3. The topic keeps the spelling that was met
        // first.
        if (name.isEmpty() || seen.contains(name.toLower())) continue;
        seen.insert(name.toLower());
        const auto it = std::find_if(topics.begin(), topics.end(),
                                     [&name](const RecapTopicCount &t) { return t.name.toLower() == name.toLower(); });
        if (it == topics.end()) topics.append({name, 1});
        else ++it->count;
      }
    }
    // Adds 1 for an open task whose note is placed in the period and 0 otherwise.
    for (const RecapTask &t : in.openTasks) s.open += ids.contains(t.noteId);
    std::stable_sort(topics.begin(), topics.end(), [](const RecapTopicCount &a, const RecapTopicCount &b) {
      // Larger counts first, then names by their lower-case form. No two topics share that form,
      // so the order is fully settled.
      return a.count != b.count ? a.count > b.count : a.name.toLower() < b.name.toLower();
    });
    s.topics = topics.mid(0, 3);
    // The period before goes through the same counting, so its notes and done tasks follow the
    // same rules.
    s.before = counts(period.previous());
    return s;
  }
};

class RecapScaleTest : public ::testing::Test {
protected:
  // A fixed seed gives the same run of numbers each time, so a failing round can be repeated.
  // Adding or moving a draw changes what comes after it.
  QRandomGenerator random{20260107};
  const QTimeZone berlin{"Europe/Berlin"};
  const QTimeZone newYork{"America/New_York"};
  const QDateTime start{QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()};
  QList<Note> notes;
  QList<RecapTask> open;
  QList<RecapTask> done;
  QHash<QString, QDate> moved;
  QHash<QString, QList<Tag>> tags;
  // One counter numbers notes and tasks alike and never goes back, so the id of a removed note is
  // not given to a new one.
  int made = 0;

  // A random hour within 700 days of the start, plus a random part of that hour. The start is
  // midnight UTC, so early times can fall on the last day of 2024 in New York.
  qint64 anyTime() { return start.toMSecsSinceEpoch() + qint64(random.bounded(700 * 24)) * 3600'000 + random.bounded(3600'000); }
  // Mostly the note's own string, as a task list gives it; now and then an equal copy.
  QString anyNoteId() {
    // No note has this id, so such a task has no live note behind it.
    if (notes.isEmpty()) return u"none"_s;
    const QString &id = notes[random.bounded(int(notes.size()))]->id;
    // The copy has the same text in storage of its own, so a lookup that relied on shared string
    // data instead of content would show up here.
    return random.bounded(5) ? id : QString(id.constData(), id.size());
  }

  Note makeNote(const QString &id) {
    // Lines chosen for the edges of text clean-up: placeholders for embedded objects, tabs, blank
    // lines, and wide, non-breaking or control characters at either end.
    static const QStringList lines{u"Plan the week"_s, u"  \uFFFC  "_s, u""_s, u"  Call Ana\t"_s, u"\uFFFCPhoto of the beds"_s,
                                   u"Über die Brücke"_s, u"   "_s, u"TITLE: not a tag"_s, u"\u00A0Nbsp first"_s,
                                   u"Wide space last\u3000"_s, u"Break\r"_s, u"\u0001Control first"_s};
    QStringList body;
    // Counts down to 0 inclusive, which gives one to five lines.
    for (int i = random.bounded(5); i >= 0; --i) body.append(lines[random.bounded(int(lines.size()))]);
    QList<Attachment> attachments;
    if (random.bounded(4) == 0) {
      // Kind 1 has a summary and no transcript segments; the other two have three segments and no
      // summary.
      const int kind = random.bounded(3);
      QList<TranscriptSegment> segments;
      if (kind != 1)
        for (int s = 0; s < 3; ++s) segments.append({s * 2000, s * 2000 + 1500, u"about the garden"_s, std::nullopt});
      attachments.append(voiceAttachment(u"h-"_s + id + QString::number(made), random.bounded(200000), segments,
                                         kind == 1 ? std::optional(u"Standup"_s) : std::nullopt));
    }
    const Instant at = Instant::fromMillis(anyTime());
    NoteSpec spec{id, body.join(u'\n'), at, attachments};
    // Hidden, trashed and archived each come up once in ten, and the other seven notes have none
    // of these marks.
    const int state = random.bounded(10);
    if (state == 0) spec.hiddenAt = at;
    if (state == 1) spec.trashedAt = at;
    if (state == 2) spec.archivedAt = at;
    return note(spec);
  }

  void addTask() {
    const QString id = u"t"_s + QString::number(++made);
    // About one open task in five carries a done time all the same, which reaches the part of an
    // open item's key that holds it.
    if (random.bounded(2)) done.append({id, anyNoteId(), u"Done thing"_s, anyTime()});
    else open.append({id, anyNoteId(), u"Open thing"_s, random.bounded(5) ? std::nullopt : std::optional(anyTime())});
  }

  void change() {
    switch (random.bounded(8)) {
      case 0: notes.prepend(makeNote(u"n"_s + QString::number(++made))); break;
      case 1:
        if (!notes.isEmpty()) {
          // An edit: the same id, a new record moved to the front.
          const qsizetype at = random.bounded(int(notes.size()));
          // The new note is made before the old one is removed, since it takes its id from there.
          // Tags and moved days are stored by id and so carry over to the edited note.
          const Note edited = makeNote(notes[at]->id);
          notes.removeAt(at);
          notes.prepend(edited);
        }
        break;
      case 2: addTask(); break;
      case 3:
        // The task keeps its id and its place in the list; nothing but the done time tells that it
        // changed.
        if (!done.isEmpty()) done[random.bounded(int(done.size()))].doneAtMs = anyTime();
        break;
      // Changes the day a note is placed on while the note record itself stays as it was, so work
      // kept by record alone would be out of date.
      case 4: moved.insert(anyNoteId(), QDate(2025, 1, 1).addDays(random.bounded(700))); break;
      case 5:
        // The note's tasks stay behind and now point to an id without a live note, unless their
        // line is changed later.
        if (!notes.isEmpty()) notes.removeAt(random.bounded(int(notes.size())));
        break;
      case 6: {
        // A task line moved to another note.
        QList<RecapTask> &tasks = random.bounded(2) ? done : open;
        // The task's id, text and time are unchanged, so the note id has to be compared as well.
        if (!tasks.isEmpty()) tasks[random.bounded(int(tasks.size()))].noteId = anyNoteId();
        break;
      }
      case 7: {
        // A task line deleted: the tasks after it move up a place.
        QList<RecapTask> &tasks = random.bounded(2) ? done : open;
        // The tasks that follow are the same but sit one place earlier, so anything kept by
        // position would now belong to another task.
        if (!tasks.isEmpty()) tasks.removeAt(random.bounded(int(tasks.size())));
        break;
      }
    }
  }

  // The lists are copied and the functions capture copies, so later changes do not reach inputs
  // already made. The cache alone is shared between calls.
  RecapInputs inputs(const QTimeZone &zone, const std::shared_ptr<RecapGatherCache> &cache) const {
    RecapInputs in;
    in.notes = notes;
    in.dayOf = [zone](Instant at) { return at.toDateTime(zone).date(); };
    in.noteDay = [moved = moved](const QString &id) -> std::optional<QDate> {
      const auto it = moved.constFind(id);
      return it == moved.constEnd() ? std::nullopt : std::optional(*it);
    };
    in.tagsOf = [tags = tags](const QString &id) { return tags.value(id); };
    // The ids that end in 3 get folders. The last of them, "work", meets the tags "Work" and
    // "work" under one topic.
    in.foldersOf = [](const QString &id) { return id.endsWith(u'3') ? QStringList{u"Home"_s, u"work"_s} : QStringList(); };
    in.openTasks = open;
    in.doneTasks = done;
    in.cache = cache;
    // Names the zone, so that days worked out under one zone can be told from those of another.
    in.zoneKey = QString::fromUtf8(zone.id());
    // As the recap store gives it: the days then come from the zone's offsets.
    in.zone = zone;
    return in;
  }
};

TEST_F(RecapScaleTest, KeptGatheringsEqualAPlainPassAfterRandomChanges) {
  for (int i = 0; i < 300; ++i) notes.append(makeNote(u"n"_s + QString::number(++made)));
  for (int i = 0; i < 400; ++i) addTask();
  // The pairs differ only in case, one of them in a letter outside ASCII, so the matching of
  // topics must go beyond plain ASCII folding.
  const QStringList tagNames{u"Work"_s, u"work"_s, u"Garden"_s, u"Ärger"_s, u"ärger"_s, u"A very long tag name that runs past forty bytes"_s};
  // About a third of the first notes get two tags, which may be the same name in two colours.
  // Notes added later have none.
  for (const Note &n : notes)
    if (random.bounded(3) == 0)
      tags.insert(n->id, {tag(tagNames[random.bounded(int(tagNames.size()))], u"red"_s),
                          tag(tagNames[random.bounded(int(tagNames.size()))], u"blue"_s)});

  // One cache lives through all the rounds. Made anew in each round, it would never meet changed
  // inputs.
  const auto cache = std::make_shared<RecapGatherCache>();
  for (int round = 0; round < 40; ++round) {
    // One to twenty changes before each comparison, so several kinds can pile up between two
    // gatherings.
    for (int c = random.bounded(20); c >= 0; --c) change();
    // The zone changes now and then: the days kept under the other one must not be used.
    const QTimeZone &zone = round % 7 == 6 ? newYork : berlin;
    // The inputs are built after the changes and used for both sides, so the plain pass and the
    // kept one see the same state.
    const RecapInputs in = inputs(zone, cache);
    const Plain plain{in};
    const QDate day = QDate(2025, 1, 1).addDays(random.bounded(700));
    // The four periods overlap around one day and use the same cache, so what was kept for one
    // must not spoil the next. The week starts on Monday, unlike the others' setting.
    const RecapPeriod periods[] = {RecapPeriod::containing(day, RecapKind::day, Qt::Sunday),
                                   RecapPeriod::containing(day, RecapKind::week, Qt::Monday),
                                   RecapPeriod::containing(day, RecapKind::month, Qt::Sunday),
                                   RecapPeriod::containing(day, RecapKind::year, Qt::Sunday)};
    for (const RecapPeriod &period : periods) {
      const RecapMaterial expected = plain.material(period);
      const RecapMaterial kept = RecapMaterial::gather(period, in);
      // Sizes are asserted first, so the loop below stays within both lists and a mismatch is
      // reported by the key of its item.
      ASSERT_EQ(kept.items.size(), expected.items.size()) << round << " " << period.label().toStdString();
      for (qsizetype i = 0; i < kept.items.size(); ++i)
        ASSERT_EQ(kept.items[i], expected.items[i]) << round << " " << expected.items[i].key.toStdString();
      EXPECT_EQ(kept.noteUpdates, expected.noteUpdates) << round;
      EXPECT_EQ(kept.gone, expected.gone) << round;
      EXPECT_EQ(kept.tagColours, expected.tagColours) << round;
      EXPECT_EQ(materialFingerprint(kept.items), materialFingerprint(expected.items));
      // Runs after the material has been gathered with the same cache, so the statistics are also
      // checked against what that call left behind.
      EXPECT_EQ(RecapStats::gather(period, in), plain.stats(period)) << round << " " << period.label().toStdString();
      // And the first gathering of a run, without anything kept.
      RecapInputs fresh = in;
      // Without a cache the result has to come from the inputs alone. If this fails too, the fault
      // is in the gathering itself and not in what was kept.
      fresh.cache = nullptr;
      const RecapMaterial first = RecapMaterial::gather(period, fresh);
      ASSERT_EQ(first.items, expected.items) << round << " " << period.label().toStdString();
      EXPECT_EQ(first.noteUpdates, expected.noteUpdates) << round;
      EXPECT_EQ(RecapStats::gather(period, fresh), plain.stats(period)) << round;
    }
  }
}

}  // namespace
}  // namespace tuvo
