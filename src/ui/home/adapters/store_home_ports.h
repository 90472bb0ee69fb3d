#pragma once

#include "ui/home/home_ports.h"

#include <functional>

namespace tuvo {

class AppSettings;
class NoteStore;

// The note store as the home workspace's library. Folder names and the welcome-note test
// come from their owners as functions; without them there are no names and no welcome note.
class NoteStoreHomeLibrary final : public HomeLibrary {
public:
  struct Extras {
    std::function<QString(const QString &folderId)> folderName;
    std::function<bool()> onlyWelcomeNote;
    // Sharing's answer to whether the person may edit a note in a space.
    std::function<bool(const QString &noteId)> canEdit;
  };

  explicit NoteStoreHomeLibrary(NoteStore &store, Extras extras = {});

  [[nodiscard]] std::optional<HomeNote> note(const QString &id) const override;
  [[nodiscard]] QStringList liveIds() const override;
  [[nodiscard]] bool onlyWelcomeNote() const override;
  [[nodiscard]] QString noteOfRecording(const QString &recordingId) const override;
  [[nodiscard]] QString folderName(const QString &folderId) const override;
  QString createNote(const QString &text, bool hidden) override;
  void restorePlaceholder(const QString &noteId) override;
  void deleteForGood(const QStringList &ids) override;

private:
  NoteStore &m_store;
  Extras m_extras;
};

class AppSettingsHomeSettings final : public HomeSettings {
public:
  explicit AppSettingsHomeSettings(AppSettings &settings) : m_settings(settings) {}

  [[nodiscard]] QString defaultNote() const override;
  [[nodiscard]] QString selectedNote() const override;
  [[nodiscard]] bool readyToTypeOnOpen() const override;
  void clearDefaultNote() override;
  void selectNote(const QString &noteId) override;

private:
  AppSettings &m_settings;
};

}  // namespace tuvo
