#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace tuvo {

class JsonFileStore;
class NoteStore;

// The body of the note a new installation starts with.
extern const QString kWelcomeNoteText;

// "onboarding.v1": an integer step, absent meaning 0; above 0 means done.
class Onboarding {
public:
  explicit Onboarding(JsonFileStore &store) : m_store(store) {}

  [[nodiscard]] qint64 step() const;
  [[nodiscard]] bool isDone() const { return step() > 0; }
  void setDone();
  // Creates the welcome note when onboarding never ran and no note is live; its id.
  std::optional<QString> createWelcomeNote(NoteStore &notes);

private:
  JsonFileStore &m_store;
};

// The live notes are exactly one note whose body is the welcome text.
[[nodiscard]] bool onlyWelcomeNote(const NoteStore &notes);
// Every attachment hash of every note, whatever its state, with image thumbnails.
[[nodiscard]] QSet<QString> referencedHashes(const NoteStore &notes);

}  // namespace tuvo
