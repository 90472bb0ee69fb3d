#pragma once

// Importing and exporting all notes in the application: the archive chosen or saved through
// the injected choosers (the system's dialogs when none), read and written off the interface
// thread, attachments copied out of the archive one by one into the blob store.
#include "ui/home/import_choice.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class AttachmentStore;
class Clock;
class FolderStore;
class HomeLock;
class NoteStore;
class TagStore;

// Where the notes are filed: exported with them, and restored or merged on import.
struct ArchiveFilingStores {
  FolderStore *folders = nullptr;
  TagStore *tags = nullptr;
};

using ChooseImportFile = std::function<std::optional<QString>()>;
using ChooseExportLocation = std::function<std::optional<QString>(const QString &suggestedName)>;

class AppImporter final : public QObject, public HomeImporter {
  Q_OBJECT

public:
  AppImporter(NoteStore &notes, AttachmentStore *blobs, const Clock &clock, ChooseImportFile choose,
              ArchiveFilingStores filing = {}, QObject *parent = nullptr);

  void pickAndRead(std::function<void(std::optional<HomeImportRead>)> done) override;
  void apply(const HomeImportPlan &plan, std::function<void(int written)> done) override;

private:
  NoteStore &m_notes;
  AttachmentStore *m_blobs;
  const Clock &m_clock;
  ChooseImportFile m_choose;
  ArchiveFilingStores m_filing;
};

// Settings › Notes › Export…: asks the Hidden Notes lock first when a hidden note would go
// out, then the location, then writes every note not in the trash, with its toasts over
// `context`. Nothing happens once `context` is gone.
void exportAllNotes(QWidget *context, NoteStore &notes, AttachmentStore *blobs, const Clock &clock,
                    ChooseExportLocation choose, HomeLock *lock, ArchiveFilingStores filing = {});

// The system's dialogs.
[[nodiscard]] std::optional<QString> chooseImportFileWithDialog();
[[nodiscard]] std::optional<QString> chooseExportLocationWithDialog(const QString &suggestedName);

}  // namespace tuvo
