#pragma once

// Test support: a loaded note store on the fixture's settings file, and notes that hold one
// recording with a transcript.
#include "attachments/attachment.h"
#include "model/note_store.h"
#include "testing/model/record_store_fixture.h"

#include <QList>
#include <QString>

#include <memory>

namespace tuvo::testing {

class NoteStoreFixture : public RecordStoreFixture {
protected:
  void SetUp() override {
    RecordStoreFixture::SetUp();
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    waitFor(notes->load());
  }
  // A note of `body` followed by one recording (named by `hash`) with these segments.
  QString noteWithRecording(const QString &body, const QString &hash, const QList<TranscriptSegment> &segments,
                            qint64 durationMs) {
    const Note note = notes->createNote(body);
    VoiceAttachment voice;
    voice.durationMs = durationMs;
    Transcript transcript;
    transcript.lang = QStringLiteral("en");
    transcript.segments = segments;
    voice.transcript = transcript;
    const Attachment attachment(body.size(), hash, QByteArray(), QStringLiteral("audio/mp4"), 1000, std::nullopt, voice);
    notes->updateContent(note->id, body + QChar(0xFFFC), {}, QList<Attachment>{attachment}, std::nullopt, false);
    return note->id;
  }

  std::unique_ptr<NoteStore> notes;
};

}  // namespace tuvo::testing
