#pragma once

// The editor's side of adding files, images and videos: drops on the body and the
// workspace's files arrive here, pickers are the system's file dialogs, toasts go to the
// window's toast center.

#include "editor/note/media_adding.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace tuvo {

class NoteEditor;
enum class SlashCommandType;

// Chosen files as the adding road takes them: local paths only, in order.
[[nodiscard]] QList<PickedFile> pickedFilesOf(const QStringList &paths);
[[nodiscard]] QList<PickedFile> pickedFilesOf(const QList<QUrl> &urls);

// The system's chooser of images: a file dialog over `over`, several files at once.
[[nodiscard]] QCoro::Task<QList<PickedFile>> chooseImageFiles(QWidget *over);

class MediaAddingView final : public QObject {
  Q_OBJECT

public:
  // `rebuild` lays the editor out again after a busy flag or the hint changed.
  MediaAddingView(NoteEditor &editor, std::function<void()> rebuild);
  ~MediaAddingView() override;

  [[nodiscard]] MediaAdding &adding() { return *m_adding; }
  // Pickers, store and limit; members left empty keep the dialogs, the context's store and limit.
  void setPorts(MediaAddingPorts ports);
  void setToasts(std::shared_ptr<AddingToasts> toasts) { m_adding->setToasts(std::move(toasts)); }

  // Files for the note from outside the editor (the workspace's camera): sorted like a drop.
  void insertFiles(const QStringList &paths);
  void drop(const QList<QUrl> &urls);
  // A slash command's file, image, video or camera choice.
  void pick(SlashCommandType type);

private:
  [[nodiscard]] MediaAddingPorts withDefaults(MediaAddingPorts ports);

  NoteEditor &m_editor;
  std::function<void()> m_rebuild;
  std::unique_ptr<MediaAdding> m_adding;
};

}  // namespace tuvo
