#pragma once

// The context menu of a file attachment in a note and what its entries run: opening the
// file with the system's application or saving a copy, one attempt at a time per file,
// ended by the outcome's toast over the window.
#include "attachments/attachment.h"
#include "attachments/file_handoff.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tuvo {

class MenuView;
struct MenuEntry;

// The kit menu's entry for one of the file menu's entries; "remove" reads as destructive.
[[nodiscard]] MenuEntry fileMenuEntry(const FileMenuEntry &entry);

// The outcome's error toast over the window of `over`.
void showFileHandoffToast(QWidget *over, const FileHandoffToast &toast);

// The moves and removal the block offers; each is left out of the menu when empty.
struct FileBlockActions {
  std::function<void()> moveUp;
  std::function<void()> moveDown;
  std::function<void()> remove;
};

class FileAttachmentMenu final : public QObject {
  Q_OBJECT

public:
  // The handoff as it stands when an attempt begins: its fetch is there only while a person
  // is signed in.
  using HandoffSource = std::function<FileHandoff()>;

  explicit FileAttachmentMenu(HandoffSource handoff, QObject *parent = nullptr);

  // The menu over the window of `context` at a global point; its choice runs once the menu
  // closes, unless `context` is gone by then.
  QPointer<MenuView> show(QWidget *context, const Attachment &file, QPoint globalPosition, FileBlockActions actions);
  // "open", "save", "up", "down" or "remove" for the file; nothing for a file that is not one.
  void choose(QWidget *context, const Attachment &file, const QString &id, const FileBlockActions &actions);
  // Opens or saves a copy: nothing while the same file's last attempt still runs.
  QCoro::Task<void> openOrSave(QWidget *context, Attachment file, bool save);

  [[nodiscard]] bool isBusy(const Attachment &file) const;
  // The file's last attempt ended without its bytes on this device.
  [[nodiscard]] bool lastNotDownloaded(const Attachment &file) const;

private:
  struct BlockState {
    bool busy = false;
    bool notDownloaded = false;
  };
  [[nodiscard]] static QString blockKey(const Attachment &file);

  HandoffSource m_handoff;
  QHash<QString, BlockState> m_blocks;
};

}  // namespace tuvo
