/*
 * Gives a new installation its welcome note, records that under a key in the store, and answers
 * questions about the notes at hand.
 */
#include "app/onboarding.h"

#include "model/note_store.h"
#include "store/json_file_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// onlyWelcomeNote compares bodies with this whole text, so after a change here a note made from
// the earlier wording no longer counts.
const QString kWelcomeNoteText = u"Welcome to Tuvo Notes\n"
                                 u"\n"
                                 u"This note is also a calculator.\n"
                                 u"\n"
                                 u"Coffee: 12.40\n"
                                 u"Oats: 3.99\n"
                                 u"Pastries: 6.50\n"
                                 u"\n"
                                 u"total\n"
                                 u"\n"
                                 u"Edit any number above and the results keep up. Everything else stays exactly as "
                                 u"you wrote it.\n"
                                 u"\n"
                                 u"Now try 20% of 60, or 9 km in miles.\n"_s;

qint64 Onboarding::step() const { return m_store.getInt(u"onboarding.v1").value_or(0); }

void Onboarding::setDone() { m_store.putNow(u"onboarding.v1"_s, qint64(1)); }

std::optional<QString> Onboarding::createWelcomeNote(NoteStore &notes) {
  // Finding live notes returns without marking onboarding done, so a later call with none left can
  // still create the note.
  if (isDone() || !notes.live().isEmpty()) return std::nullopt;
  // Written before the note, so that a crash in between never makes a second one.
  setDone();
  return notes.createNote(kWelcomeNoteText)->id;
}

bool onlyWelcomeNote(const NoteStore &notes) {
  // The size is tested first because first() needs a list that is not empty.
  return notes.live().size() == 1 && notes.live().first()->body == kWelcomeNoteText;
}

QSet<QString> referencedHashes(const NoteStore &notes) {
  QSet<QString> hashes;
  // Goes through notes() and not live(), so attachments of notes that are no longer live still
  // count as referenced.
  for (const Note &note : notes.notes()) addBlobHashes(hashes, note->attachments);
  return hashes;
}

}  // namespace tuvo
