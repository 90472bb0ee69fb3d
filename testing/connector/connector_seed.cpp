/*
 * Fills empty note, tag and folder stores with a fixed set of notes and builds the connector's
 * tools over such stores. The seeding fixes the ids first, collects the notes in one list and
 * merges it, and only then pins, tags and files them, since those steps name notes by id.
 * ConnectorStores finishes its loads in its constructor, so it can be seeded as soon as it exists.
 */
#include "testing/connector/connector_seed.h"

#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {

// Creation is set a day before the update, so a seeded note is never updated before it was
// created.
Note seedNote(const QString &id, const QString &body, Instant updatedAt) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.createdAt = updatedAt - 24h;
  d.updatedAt = updatedAt;
  return Note(std::move(d));
}

namespace {

// Edits a copy of the data and builds a new note from it. Only what `change` touches differs;
// updatedAt in particular stays as given.
Note with(const Note &note, const std::function<void(NoteData &)> &change) {
  NoteData d = note.data();
  change(d);
  return Note(std::move(d));
}

// `offset` is the index in the body of the U+FFFC character that stands for the attachment. The
// 32-byte key is the same for each one.
Attachment attachment(qsizetype offset, const QString &hash, const QString &mime, qint64 bytes, Attachment::Details details) {
  return Attachment(offset, hash, QByteArray(32, 'k'), mime, bytes, std::nullopt, std::move(details));
}

}  // namespace

ConnectorSeed seedConnectorStores(NoteStore &notes, TagStore &tags, FolderStore &folders, Instant now) {
  ConnectorSeed s;
  s.ownSpace = u"space-own"_s;
  s.othersSpace = u"space-others"_s;
  s.pinned = u"note-pinned"_s;
  s.archived = u"note-archived"_s;
  s.hidden = u"note-hidden"_s;
  s.trashed = u"note-trashed"_s;
  s.ownShared = u"note-own-space"_s;
  s.othersShared = u"note-others-space"_s;
  s.drawing = u"note-drawing"_s;
  s.media = u"note-media"_s;
  s.voice = u"note-voice"_s;
  s.calculations = u"note-calc"_s;
  s.tasks = u"note-tasks"_s;
  s.bound = u"note-bound"_s;
  s.filedDeep = u"note-filed-deep"_s;

  QList<Note> list;
  // Larger numbers are older: at(80) comes ten minutes before at(70).
  auto at = [&](int minutesAgo) { return now - std::chrono::minutes(minutesAgo); };
  list << seedNote(s.pinned, u"Packing list\n- passport\n- charger\n"_s, at(90));
  list << with(seedNote(s.archived, u"Old flat\nThe landlord's number was in here.\n"_s, at(80)),
               [&](NoteData &d) { d.archivedAt = at(70); });
  // The Hidden and the trashed note are the only two that contain "surprise party", so any search
  // hit on that phrase comes from a note that is Hidden or in the trash.
  list << with(seedNote(s.hidden, u"Diary\nSecret plans for the surprise party.\n"_s, at(5)),
               [&](NoteData &d) { d.hiddenAt = at(4); });
  list << with(seedNote(s.trashed, u"Thrown away\nsurprise party guest list\n"_s, at(6)),
               [&](NoteData &d) { d.trashedAt = at(3); });
  list << with(seedNote(s.ownShared, u"Family recipes\nPancakes: flour, milk, eggs.\n"_s, at(20)),
               [&](NoteData &d) { d.spaceId = s.ownSpace; });
  list << with(seedNote(s.othersShared, u"Team plan\nShip the beta in March.\n"_s, at(21)),
               [&](NoteData &d) { d.spaceId = s.othersSpace; });
  const Drawing drawing = Drawing::create({
      DrawingElement(u"el-1"_s, DrawKind::rect, {10, 10, 120, 80}, 0, std::nullopt, 2),
      DrawingElement(u"el-2"_s, DrawKind::text, {20, 40}, 1, 0xFF3366CCu, 1, u"Kitchen"_s, 18),
  });
  // The body is empty, so the drawing is this note's only content.
  list << with(seedNote(s.drawing, QString(), at(30)), [&](NoteData &d) { d.drawing = drawing; });

  // The three placeholders sit at 18, 31 and 41. The offsets below are looked up in the text, so
  // they follow when it is edited; the second search starts one past the first hit, or it would
  // find 18 again.
  const QString media = u"Trip photos\nBeach \uFFFC and sunset \uFFFC\nTickets \uFFFC\n"_s;
  list << with(seedNote(s.media, media, at(40)), [&](NoteData &d) {
    d.attachments = {
        attachment(media.indexOf(u'\uFFFC'), u"aa11aa11aa11aa11"_s, u"image/jpeg"_s, 120000, ImageAttachment{}),
        attachment(media.indexOf(u'\uFFFC', media.indexOf(u'\uFFFC') + 1), u"bb22bb22bb22bb22"_s, u"image/png"_s, 64000,
                   ImageAttachment{}),
        attachment(media.lastIndexOf(u'\uFFFC'), u"cc33cc33cc33cc33"_s, u"application/pdf"_s, 3000,
                   FileAttachment{u"tickets.pdf"_s}),
    };
  });

  Transcript transcript;
  transcript.lang = u"en"_s;
  transcript.engine = u"cloud"_s;
  // Times are in milliseconds. The last segment starts at 3725000, which is 1:02:05, so time
  // formatting has to cope with hours. The first text has spaces around it.
  transcript.segments = {{7000, 9000, u" Shall we start with the budget? "_s, 0},
                         {10000, 14000, u"Yes, the budget first."_s, 1},
                         {3725000, 3726000, u"Thanks, that's all."_s, 0}};
  // The second speaker's name is only blanks, a case apart from having no entry at all.
  transcript.speakers = {{0, u"Ana"_s}, {1, u"  "_s}};
  VoiceSummary summary;
  summary.title = u"Budget meeting"_s;
  summary.points = {u"Budget first"_s, u"Meet again Friday"_s};
  VoiceAttachment voice;
  // Equal to the end of the last transcript segment.
  voice.durationMs = 3726000;
  voice.transcript = transcript;
  voice.summary = summary;
  voice.takes = {WrittenPost{VoiceTakeKind::linkedin, u"We planned the budget."_s, u"cloud"_s, 1, std::nullopt}};
  const QString voiceBody = u"Meeting notes\n\uFFFC\n"_s;
  list << with(seedNote(s.voice, voiceBody, at(45)), [&](NoteData &d) {
    d.attachments = {attachment(voiceBody.indexOf(u'\uFFFC'), u"0123456789abcdef0123"_s, u"audio/mp4"_s, 900000, voice)};
  });
  // The first 12 characters of the recording's hash above; change both together.
  s.voiceId = u"0123456789ab"_s;

  // The last line comes to 1200 - 800 - 250 = 150.
  list << seedNote(s.calculations, u"Budget = 1200\nRent = 800\nFood = 250\nBudget - Rent - Food\n"_s, at(50));
  // Two open tasks share the same text; only their place and the indented line under the second
  // tell them apart.
  list << seedNote(s.tasks, u"Chores\n- [ ] water plants\n- [x] pay rent\n- [ ] water plants\n      the ones on the balcony\n"_s,
                   at(55));
  // Each of these characters takes three bytes in UTF-8, so the line is 120,000 characters but
  // 360,000 bytes: a bound counted in one unit shows up against the other.
  list << seedNote(s.bound, u"Bound check\n"_s + QString(120000, QChar(0x4E2D)), at(60));
  list << seedNote(s.filedDeep, u"Garden ideas\nRaised beds by the fence.\n"_s, at(65));
  notes.mergeNotes(list);
  notes.setPinned({s.pinned}, true);

  const auto work = tags.createTag(u"work"_s);
  const auto private_ = tags.createTag(u"private"_s);
  const auto travel = tags.createTag(u"travel"_s);
  // Put on no note, so it is a tag with a count of zero.
  const auto unused = tags.createTag(u"someday"_s);
  if (work) tags.setTagColour(work->id, u"teal"_s);
  // Travel is given before work, the reverse of the order in which they were created.
  if (work && travel) tags.setNoteTags(s.pinned, {travel->id, work->id});
  if (work) tags.setNoteTags(s.othersShared, {work->id});
  if (private_) tags.setNoteTags(s.hidden, {private_->id});
  if (travel) tags.setNoteTags(s.media, {travel->id});
  (void)unused;

  // Notes from both spaces are filed here next to the person's own, and "Empty" gets none. Garden
  // goes inside Home, so its note is two levels down.
  const auto home = folders.createFolder(u"Home"_s, std::nullopt);
  if (home) {
    const auto garden = folders.createFolder(u"Garden"_s, home->id);
    (void)folders.createFolder(u"Empty"_s, std::nullopt);
    (void)folders.fileNotes({s.calculations, s.othersShared, s.drawing, s.ownShared}, home->id);
    if (garden) (void)folders.fileNotes({s.filedDeep}, garden->id);
  }
  return s;
}

}  // namespace tuvo

#include "testing/calc/calc_notes_testing.h"

#include <QCoreApplication>

namespace tuvo {

namespace {

// Runs events while it waits, because a future that needs this thread's event loop would never
// finish under a blocking wait. There is no time limit.
template <typename T>
void finish(QFuture<T> future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

ConnectorStores::ConnectorStores(JsonFileStore &file, const Clock &clock, std::function<bool(const Note &)> isSharedWithMe)
    : notes(std::make_unique<NoteStore>(file, clock)),
      tags(std::make_unique<TagStore>(file, clock)),
      folders(std::make_unique<FolderStore>(file, clock)),
      calculator(std::make_shared<Calculator>(calctest::pinnedCalculator())) {
  // Each load ends before the next begins, and all of them before the actions are built, so the
  // tools never see a half-loaded store.
  finish(notes->load());
  finish(tags->load());
  finish(folders->load());
  // The lambda keeps `this`, so the object must stay at its address while the actions exist. It
  // reads the member at each call, which is how a swapped calculator takes effect.
  actions = std::make_unique<ConnectorActions>(ConnectorActions::Stores{
      *notes, *tags, *folders, [this] { return calculator; }, std::move(isSharedWithMe)});
  // Built on a reference to the actions. The members' order in the struct destroys the tools
  // first, then the actions, then the stores.
  tools = std::make_unique<ConnectorTools>(*actions);
}

}  // namespace tuvo
