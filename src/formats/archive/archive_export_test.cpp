/*
 * Builds a fixed set of notes and blobs, lays them out as an archive and checks the entries, the
 * file on disk and the way back through import. SetUp fills the store, the notes and two maps
 * keyed by hash; the tests then pass exported() through layoutNotesArchive and zipBytes, and some
 * feed the result to readImportArchive and planImport. Notes are mostly reached by index, so the
 * order of the add() calls is part of what the tests expect. Times hang from one constant, not
 * from the clock.
 */
#include "formats/archive/archive_writer.h"
#include "formats/archive/import_plan.h"

#include "attachments/attachment_store.h"
#include "core/json/json.h"
#include "core/text/attachment_char.h"
#include "model/note.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qint64 kExportBase = 1'760'000'000'000;
// The placeholder character that stands in a note's body where an attachment sits; an attachment's
// offset is the index of this character.
const QString kObj = QString(QChar(kAttachmentChar));

Instant at(qint64 offset) {
  return Instant::fromMillis(kExportBase + offset);
}

// A store with one of everything an export has to carry: media of each kind, a trashed,
// an archived and a hidden note, a title used twice, a reserved name and a drawing.
class ArchiveExportTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<AttachmentStore> blobs;
  QList<Note> notes;
  // Hash to path on disk, as the layout takes it. A hash that is not in the map counts as a
  // missing blob.
  QHash<QString, QString> blobFiles;
  // The original content by hash, to compare with what import copies out of the zip.
  QHash<QString, QByteArray> bytesOf;

  void SetUp() override {
    blobs = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
    // The literal is 18 bytes long, the size the photo's attachment declares below.
    const QString png = save(QByteArray("\x89PNG fixture image", 18), u".png"_s);
    const QString voice = save(QByteArray(5000, 'v'), u".m4a"_s);
    const QString video = save(QByteArray(7000, 'm'), u".mov"_s);
    const QString pdf = save(QByteArray("%PDF-1.4 report"), u".pdf"_s);

    ImageAttachment image;
    image.width = 40;
    image.height = 30;
    image.widthFactor = 0.5;
    // The offset has to hit the placeholder: "Photo\n" fills 0 to 5, so it stands at 6. In the
    // same way "Morning\n" gives 8, "Clip\n" 5 and "Report\n" 7.
    add(u"photo"_s, u"Photo\n"_s + kObj + u"\nafter"_s, {{6, png, u"image/png"_s, 18, image}});
    VoiceAttachment rec;
    rec.durationMs = 65'400;
    Transcript transcript;
    transcript.lang = u"en"_s;
    transcript.segments = {TranscriptSegment{0, 1200, u"hello team"_s, std::nullopt}};
    rec.transcript = transcript;
    VoiceSummary summary;
    summary.title = u" Standup "_s;
    summary.points = {u"ship it"_s};
    rec.summary = summary;
    add(u"voice"_s, u"Morning\n"_s + kObj, {{8, voice, u"audio/mp4"_s, 5000, rec}});
    VideoAttachment clip;
    clip.width = 640;
    clip.height = 360;
    clip.durationMs = 3000;
    add(u"video"_s, u"Clip\n"_s + kObj, {{5, video, u"video/quicktime"_s, 7000, clip}});
    add(u"file"_s, u"Report\n"_s + kObj, {{7, pdf, u"application/pdf"_s, 15, FileAttachment{u"report [final].pdf"_s}}});
    add(u"trashed"_s, u"Gone"_s).trashedAt = at(50);
    add(u"archived"_s, u"Old one"_s).archivedAt = at(60);
    add(u"hidden"_s, u"Secret"_s).hiddenAt = at(70);
    // Bold as markdown writes it, and a heading over part of a line, which it cannot.
    NoteData &ideas = add(u"ideas-a"_s, u"Ideas\nbig plan here"_s);
    // Ends are exclusive: in "Ideas\nbig plan here" the heading covers "Id", 10 to 14 is "plan"
    // and 6 to 9 is "big". Bold is listed before italic although it comes later in the text, so
    // the import test normalizes the spans before it compares them.
    ideas.formats = {FormatSpan{0, 2, NoteFormat::heading}, FormatSpan{10, 14, NoteFormat::bold},
                     FormatSpan{6, 9, NoteFormat::italic}};
    add(u"ideas-b"_s, u"Ideas"_s);
    // CON is a reserved device name on Windows, so its file must not be called con.md; the entry
    // expected below is note-con.md.
    add(u"con"_s, u"CON"_s);
    NoteData &sketch = add(u"sketch"_s, u"Sketch"_s);
    sketch.drawing = Drawing::create({DrawingElement(u"e1"_s, DrawKind::rect, {1, 2, 30.5, 40}, 1, 0xff3366u, 2)});
    // Done last, once the fields set through the references from add() are in place.
    for (const NoteData &d : m_data) notes.append(Note(d));
  }

  struct Media {
    qsizetype offset;
    QString hash;
    QString mime;
    qint64 bytes;
    Attachment::Details details;
  };

  // Keeps the store and both maps in step. A blob saved without this helper would be missing from
  // blobFiles, and the layout would leave it out.
  QString save(const QByteArray &bytes, const QString &ext) {
    const QString hash = QCoro::waitFor(blobs->saveBytes(bytes, ext));
    blobFiles.insert(hash, *QCoro::waitFor(blobs->fileFor(hash)));
    bytesOf.insert(hash, bytes);
    return hash;
  }

  // The returned reference points into m_data, and the next call may move the list's elements, so
  // finish changing one note before adding another.
  NoteData &add(const QString &id, const QString &body, const QList<Media> &media = {}) {
    NoteData d;
    d.id = id;
    d.body = body;
    d.createdAt = at(-1000 - m_data.size());
    // Each note gets its own time, 10 ms after the one before: photo is updated at +7, voice at
    // +17, video at +27. The restore test relies on these being close to the base.
    d.updatedAt = at(m_data.size() * 10 + 7);
    for (const Media &m : media)
      d.attachments.append(Attachment(m.offset, m.hash, randomBytes32(), m.mime, m.bytes, std::nullopt, m.details));
    m_data.append(d);
    return m_data.back();
  }

  // Leaving out the trashed note shifts what follows: archived is notes[5] in the fixture but the
  // fifth note of the export, at index 4.
  [[nodiscard]] QList<Note> exported() const {
    QList<Note> out;
    for (const Note &n : notes)
      if (!n->trashedAt) out.append(n);
    return out;
  }

  [[nodiscard]] QByteArray zipBytes(const ArchiveLayout &layout) const {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    writeNotesArchive(layout, buffer);
    return buffer.data();
  }

  // Names come in the order the zip lists them, so comparing the lists checks the order of the
  // entries too.
  [[nodiscard]] static QStringList entryNames(const QByteArray &zipped) {
    QBuffer buffer;
    buffer.setData(zipped);
    buffer.open(QIODevice::ReadOnly);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdUnzip));
    QStringList names;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) names.append(zip.getCurrentFileName());
    return names;
  }

private:
  QList<NoteData> m_data;
};

// One hour after the base, which is later than the times of all the fixture's notes.
const Instant kMoment = Instant::fromMillis(kExportBase + 3'600'000);

TEST_F(ArchiveExportTest, EntriesNamesLinksAndManifest) {
  const ArchiveLayout layout = layoutNotesArchive(u"1.2.3"_s, kMoment, blobFiles, exported());
  const QByteArray zipped = zipBytes(layout);
  const Note &photo = notes[0];
  const QString png = photo->attachments[0].hash();
  const QString voice = notes[1]->attachments[0].hash();
  const QString video = notes[2]->attachments[0].hash();
  const QString pdf = notes[3]->attachments[0].hash();
  // The manifest comes first, then each note followed by the file it links to. The second "Ideas"
  // gets a number, and the trashed note leaves no entry.
  EXPECT_EQ(entryNames(zipped),
            QStringList({u"manifest.json"_s, u"notes/photo.md"_s, u"images/"_s + png + u".png"_s, u"notes/morning.md"_s,
                         u"attachments/"_s + voice + u".m4a"_s, u"notes/clip.md"_s,
                         u"attachments/"_s + video + u".mov"_s, u"notes/report.md"_s,
                         u"attachments/"_s + pdf + u".pdf"_s, u"notes/old-one.md"_s, u"notes/secret.md"_s,
                         u"notes/ideas.md"_s, u"notes/ideas-2.md"_s, u"notes/note-con.md"_s, u"notes/sketch.md"_s}));

  const ExportManifest &m = layout.manifest;
  EXPECT_EQ(m.schema, 4) << "a file attachment makes it 4";
  ASSERT_EQ(m.notes.size(), 10);
  // An unknown path gives an empty text, so a missing entry shows up as a failed comparison.
  const auto textOf = [&layout](const QString &path) {
    for (const ArchiveEntry &e : layout.entries)
      if (e.path == path) return QString::fromUtf8(e.data);
    return QString();
  };
  EXPECT_EQ(textOf(u"notes/photo.md"_s), u"Photo\n![](../images/"_s + png + u".png)\nafter"_s);
  // The link text is the summary's title without its outer spaces, then the duration with the
  // fraction dropped: 65'400 ms is 1:05.
  EXPECT_EQ(textOf(u"notes/morning.md"_s), u"Morning\n[Standup 1:05](../attachments/"_s + voice + u".m4a)"_s);
  EXPECT_EQ(textOf(u"notes/clip.md"_s), u"Clip\n[Video 0:03](../attachments/"_s + video + u".mov)"_s);
  // Square brackets would clash with the markdown link around the name, so the text has round
  // ones; the manifest below keeps the name as it was.
  EXPECT_EQ(textOf(u"notes/report.md"_s), u"Report\n[report (final).pdf](../attachments/"_s + pdf + u".pdf)"_s);
  // The hash is taken over the exported markdown, where the placeholder has become a link, and not
  // over the note's own body.
  EXPECT_EQ(m.notes[0].bodyHash, hashNoteBody(textOf(u"notes/photo.md"_s)));

  const json::Object photoJson = m.notes[0].toJson();
  // Fields without a value are left out altogether: this photo note has no keys for an archived
  // time, a hidden time or a drawing.
  EXPECT_EQ(photoJson.keys(), QStringList({u"id"_s, u"path"_s, u"updatedAt"_s, u"createdAt"_s, u"bodyHash"_s, u"images"_s}));
  EXPECT_EQ(json::encode(photoJson.value(u"images")),
            u"[{\"hash\":\""_s + png + u"\",\"path\":\"images/"_s + png +
                u".png\",\"mime\":\"image/png\",\"width\":40,\"height\":30,\"widthFactor\":0.5}]"_s);
  // A file is listed among the images as well; its "kind" tells it apart.
  EXPECT_EQ(json::encode(m.notes[3].images[0].toJson()),
            u"{\"hash\":\""_s + pdf + u"\",\"path\":\"attachments/"_s + pdf +
                u".pdf\",\"mime\":\"application/pdf\",\"kind\":\"file\",\"name\":\"report [final].pdf\",\"bytes\":15}"_s);
  EXPECT_TRUE(m.notes[4].archivedAt);
  EXPECT_TRUE(m.notes[5].hiddenAt);
  EXPECT_TRUE(m.notes[9].drawing);
  const QString manifestText = QString::fromUtf8(layout.entries[0].data);
  EXPECT_TRUE(manifestText.startsWith(u"{\n  \"schema\": 4,\n  \"app\": \"VeveRized\",\n  \"appVersion\": \"1.2.3\",\n"
                                      u"  \"exportedAt\": \""_s + isoUtcText(kMoment) + u"\",\n  \"notes\": [\n    {\n"_s))
      << manifestText.left(300).toStdString();
  EXPECT_TRUE(isoUtcText(kMoment).endsWith(u'Z'));

  // Opening a file does not create its folder, so the folder is made first. Both paths are
  // relative to the directory the test runs in.
  QDir().mkpath(u"artefacts"_s);
  QFile artefact(u"artefacts/archive_export_fixture.zip"_s);
  ASSERT_TRUE(artefact.open(QIODevice::WriteOnly));
  artefact.write(zipped);
}

TEST_F(ArchiveExportTest, SameNotesAtTheSameMomentGiveTheSameBytes) {
  const QByteArray first = zipBytes(layoutNotesArchive(u"1"_s, kMoment, blobFiles, exported()));
  const QByteArray second = zipBytes(layoutNotesArchive(u"1"_s, kMoment, blobFiles, exported()));
  EXPECT_EQ(first, second);
  // Zip entries store their time in steps of two seconds, so a smaller shift could leave those
  // times equal. The manifest carries the moment as well.
  EXPECT_NE(first, zipBytes(layoutNotesArchive(u"1"_s, kMoment + std::chrono::seconds(2), blobFiles, exported())));
}

TEST_F(ArchiveExportTest, MissingBlobLeavesNoTraceAndTheNextTakesItsOwn) {
  NoteData two = notes[0].data();
  const QString png = two.attachments[0].hash();
  const QString other = save(QByteArray("second image"), u".png"_s);
  ImageAttachment image;
  // Placeholder, newline, placeholder: the offsets are 0 and 2.
  two.body = kObj + u"\n"_s + kObj;
  two.attachments = {Attachment(0, u"f"_s.repeated(64), randomBytes32(), u"image/png"_s, 1, std::nullopt, image),
                     Attachment(2, other, randomBytes32(), u"image/png"_s, 1, std::nullopt, image)};
  const ArchiveLayout layout = layoutNotesArchive({}, kMoment, blobFiles, {Note(two)});
  // Entry 0 is the manifest, so the note's text is entry 1. The placeholder without a blob
  // disappears and its newline stays, while the second one still links to its own image: the
  // pairing goes by offset, not by counting the files found.
  EXPECT_EQ(QString::fromUtf8(layout.entries[1].data), u"\n![](../images/"_s + other + u".png)"_s);
  ASSERT_EQ(layout.manifest.notes[0].images.size(), 1);
  EXPECT_EQ(layout.manifest.notes[0].images[0].hash, other);
  // Images alone need only schema 3, against 4 for the export with a file attachment.
  EXPECT_EQ(layout.manifest.schema, 3);
  (void)png;
}

TEST_F(ArchiveExportTest, FailedWriteKeepsTheEarlierArchiveAndLeavesNoPart) {
  const QString target = dir.filePath(u"VeveRized-export-2025-10-09.zip"_s);
  // The function returns an error text, so no value means success.
  ASSERT_FALSE(writeNotesArchiveFile(layoutNotesArchive({}, kMoment, blobFiles, exported()), target));
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray earlier = f.readAll();
  // A QFile that is open cannot be opened again, and the same object reads the target once more
  // below.
  f.close();
  EXPECT_FALSE(QFile::exists(target + u".part"_s));

  // A blob that goes away between gathering and writing fails the export half-way.
  QHash<QString, QString> vanished = blobFiles;
  // The hash keeps an entry in the map, only with a path where nothing exists. So the layout still
  // lists the file, unlike a hash missing from the map, and the failure comes while writing.
  vanished[notes[1]->attachments[0].hash()] = dir.filePath(u"gone.m4a"_s);
  const std::optional<QString> error = writeNotesArchiveFile(layoutNotesArchive({}, kMoment, vanished, exported()), target);
  EXPECT_TRUE(error);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The failed run was aimed at the same target, so equal bytes mean the earlier archive was not
  // touched.
  EXPECT_EQ(f.readAll(), earlier);
  EXPECT_FALSE(QFile::exists(target + u".part"_s));
}

TEST_F(ArchiveExportTest, ImportedAsCopiesKeepsEverythingButIds) {
  const QByteArray zipped = zipBytes(layoutNotesArchive(u"1"_s, kMoment, blobFiles, exported()));
  const Instant now = kMoment + std::chrono::hours(5);
  const ImportArchive archive = readImportArchive(zipped, now);
  ASSERT_FALSE(archive.fault);
  EXPECT_TRUE(archive.notices.isEmpty()) << archive.notices.join(u'|').toStdString();
  // No existing notes and no tombstones, so nothing can hold a note back and each of them is
  // applied.
  const ImportPlan plan = planImport(archive, {}, ImportMode::copies, now, {});
  const QList<Note> source = exported();
  ASSERT_EQ(plan.items.size(), source.size());
  EXPECT_EQ(plan.appliedCount(), source.size());
  QSet<QString> ids;
  for (qsizetype i = 0; i < source.size(); ++i) {
    const Note &was = source[i];
    // Items keep the order of the manifest, which is the order of exported(), so one index serves
    // both lists.
    const Note &now_ = *plan.items[i].note;
    SCOPED_TRACE(was->id.toStdString());
    EXPECT_NE(now_->id, was->id);
    ids.insert(now_->id);
    EXPECT_EQ(now_->body, was->body);
    // Compared in normalized form, because the fixture's spans are not in text order. The partial
    // heading, which markdown cannot express, has to survive as well.
    EXPECT_EQ(now_->formats, normalizeFormatSpans(was->formats, was->body.size()));
    EXPECT_EQ(now_->createdAt.toMillis(), was->createdAt.toMillis());
    // A copy counts as changed at the moment of import but keeps the time it was created.
    EXPECT_EQ(now_->updatedAt, now);
    EXPECT_EQ(now_->archivedAt, was->archivedAt);
    EXPECT_EQ(now_->hiddenAt, was->hiddenAt);
    EXPECT_EQ(now_->drawing, was->drawing);
    ASSERT_EQ(now_->attachments.size(), was->attachments.size());
    for (qsizetype a = 0; a < was->attachments.size(); ++a) {
      const Attachment &x = was->attachments[a];
      const Attachment &y = now_->attachments[a];
      EXPECT_EQ(y.hash(), x.hash());
      EXPECT_EQ(y.offset(), x.offset());
      EXPECT_EQ(y.mime(), x.mime());
      EXPECT_EQ(y.kind(), x.kind());
      // The same alternative of the variant, so an attachment cannot come back as another kind
      // with default details.
      EXPECT_EQ(y.details().index(), x.details().index());
      if (x.voice()) {
        EXPECT_EQ(y.voice()->durationMs, x.voice()->durationMs);
        EXPECT_EQ(y.voice()->summary, x.voice()->summary);
        EXPECT_EQ(y.voice()->transcript, x.voice()->transcript);
      }
      if (x.image()) {
        EXPECT_EQ(y.image()->widthFactor, x.image()->widthFactor);
      }
      if (x.file()) {
        EXPECT_EQ(y.file()->name, x.file()->name);
      }
    }
  }
  // A set drops duplicates, so equal sizes mean that no two copies share an id.
  EXPECT_EQ(ids.size(), source.size());

  // The bytes come out as they went in.
  QBuffer buffer;
  buffer.setData(zipped);
  // copyArchiveFile reads from a zip on disk, so the bytes held in memory are written out first.
  const QString zipFile = dir.filePath(u"in.zip"_s);
  QFile out(zipFile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(zipped);
  out.close();
  const QStringList files = plan.appliedFiles();
  // One each for the image, the recording, the video and the PDF; the notes' own texts are not
  // counted.
  EXPECT_EQ(files.size(), 4);
  for (const QString &path : files) {
    // The same target in each round, so a copy has to replace what the round before left there.
    const QString copy = dir.filePath(u"copy.bin"_s);
    ASSERT_TRUE(copyArchiveFile(zipFile, path, archive.files.value(path), copy)) << path.toStdString();
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), bytesOf.value(archive.files.value(path).sha256));
  }
}

TEST_F(ArchiveExportTest, RestorePlanTable) {
  const QByteArray zipped = zipBytes(layoutNotesArchive(u"1"_s, kMoment, blobFiles, exported()));
  ImportArchive archive = readImportArchive(zipped, kMoment);
  ASSERT_FALSE(archive.fault);
  // Edited outside: one word made bold by hand.
  archive.notes[u"notes/ideas-2.md"_s] = u"**Ideas**"_s;
  // The manifest still lists the hidden note, so it gets an outcome of its own: missingFile.
  archive.notes.remove(u"notes/secret.md"_s);
  const QList<Note> source = exported();
  const auto find = [&source](const QString &id) {
    const auto it = std::find_if(source.cbegin(), source.cend(), [&id](const Note &n) { return n->id == id; });
    EXPECT_NE(it, source.cend()) << id.toStdString();
    return *it;
  };
  QList<Note> existing;
  existing.append(Note(find(u"photo"_s).data()));                                     // alreadyHere
  // Only the update times decide here: the archive has voice at +17 ms, so +10'000 on this device
  // is newer, and video at +27, so -5 is older.
  existing.append(find(u"voice"_s).copyWith({.body = u"edited later"_s, .updatedAt = at(10'000)}));  // keptNewer
  existing.append(find(u"video"_s).copyWith({.body = u"older"_s, .updatedAt = at(-5)}));    // applied
  NoteData sketch = find(u"sketch"_s).data();
  // The two stones sit on either side of the limit: a deletion in the same millisecond as the
  // note's last change holds it back, one a millisecond earlier does not.
  const QList<NoteTombstone> stones{
      NoteTombstone{u"file"_s, find(u"file"_s)->updatedAt, std::nullopt, std::nullopt, std::nullopt},  // deletedSince
      NoteTombstone{u"archived"_s, find(u"archived"_s)->updatedAt - std::chrono::milliseconds(1), std::nullopt,
                    std::nullopt, std::nullopt}};  // deleted before the change: applied again
  const ImportPlan plan = planImport(archive, existing, ImportMode::restore, kMoment, stones);
  QHash<QString, ImportOutcome> outcome;
  QHash<QString, bool> edited;
  for (qsizetype i = 0; i < plan.items.size(); ++i) {
    // Plan items carry no lookup by id here, so each is matched to its manifest note by position.
    outcome.insert(archive.manifest->notes[i].id, plan.items[i].outcome);
    edited.insert(archive.manifest->notes[i].id, plan.items[i].bodyEdited);
  }
  const QList<std::pair<QString, ImportOutcome>> expected{
      {u"photo"_s, ImportOutcome::alreadyHere},     {u"voice"_s, ImportOutcome::keptNewer},
      {u"video"_s, ImportOutcome::applied},         {u"file"_s, ImportOutcome::deletedSince},
      {u"archived"_s, ImportOutcome::applied},      {u"hidden"_s, ImportOutcome::missingFile},
      {u"ideas-a"_s, ImportOutcome::applied},       {u"ideas-b"_s, ImportOutcome::applied},
  };
  // Compared as texts so that a failure prints the outcome's name and not a number.
  for (const auto &[id, want] : expected)
    EXPECT_EQ(enumText(outcome.value(id)), enumText(want)) << id.toStdString();
  EXPECT_TRUE(edited.value(u"ideas-b"_s));
  EXPECT_FALSE(edited.value(u"ideas-a"_s));
  for (const ImportItem &item : plan.items) {
    // An item need not carry a note, so that is checked before its id is read.
    if (item.note && item.note->data().id == u"ideas-b") {
      // The four stars are markup and leave the body, so "Ideas" is bold from 0 to 5.
      EXPECT_EQ(item.note->data().formats, QList<FormatSpan>({FormatSpan{0, 5, NoteFormat::bold}}));
    }
  }
  // The six written are video, archived, ideas-a, ideas-b, con and sketch. With one note for each
  // of the four other outcomes that makes the ten exported; the edited file is ideas-b again,
  // already among the six.
  EXPECT_EQ(describeImportPlan(plan),
            QStringList({u"6 notes will be written."_s, u"1 note already up to date."_s,
                         u"1 note kept because this device has a newer copy."_s, u"1 note deleted since this export."_s,
                         u"1 note missing from the archive."_s,
                         u"1 file edited since the export; formatting will be read from the text."_s}));
  (void)sketch;
}

}  // namespace
}  // namespace tuvo
