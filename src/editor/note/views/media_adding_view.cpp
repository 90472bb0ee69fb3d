/*
 * Connects a note editor to the object that adds media: paths, dropped URLs and slash commands all
 * end as calls on one MediaAdding. Its ports pass through withDefaults(), which keeps those the
 * caller set and fills the others from the editor and Qt's file dialogs. The default callbacks
 * hold the editor through a QPointer, so they can outlive it.
 */
#include "editor/note/views/media_adding_view.h"

#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "editor/field/slash_command_menu.h"
#include "kit/views/toast_view.h"

#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The parameters are taken by value, so the coroutine's frame owns them. Nothing is awaited:
// getOpenFileNames() blocks until the dialog ends, and cancelling it gives an empty list.
QCoro::Task<QList<PickedFile>> openFilesDialog(QPointer<QWidget> over, QString caption, QString filter) {
  const QStringList chosen = QFileDialog::getOpenFileNames(over.data(), caption, QString(), filter);
  co_return pickedFilesOf(chosen);
}

}  // namespace

QList<PickedFile> pickedFilesOf(const QStringList &paths) {
  QList<PickedFile> out;
  for (const QString &path : paths)
    if (!path.isEmpty()) out.append(PickedFile{path, std::nullopt, std::nullopt, std::nullopt});
  return out;
}

QList<PickedFile> pickedFilesOf(const QList<QUrl> &urls) {
  QStringList paths;
  // Web addresses are left out, so a drop of nothing else gives an empty list and adds nothing.
  for (const QUrl &url : urls)
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  return pickedFilesOf(paths);
}

QCoro::Task<QList<PickedFile>> chooseImageFiles(QWidget *over) {
  return openFilesDialog(over, u"Choose images"_s,
                         u"Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.tif *.tiff *.heic *.heif)"_s);
}

MediaAddingView::MediaAddingView(NoteEditor &editor, std::function<void()> rebuild)
    : QObject(&editor), m_editor(editor), m_rebuild(std::move(rebuild)) {
  QPointer<NoteEditor> shown(&editor);
  // withDefaults() reads m_editor and m_rebuild, which the initialiser list has set by now. The
  // toast centre is looked up when the lambda is called, and is null once the editor is gone.
  m_adding = std::make_unique<MediaAdding>(editor.core(), toastCenterToasts([shown] {
                                             NoteEditor *e = shown.data();
                                             return e ? toastCenterFor(e) : nullptr;
                                           }),
                                           withDefaults({}));
  connect(&editor, &NoteEditor::filesDropped, this, &MediaAddingView::drop);
}

MediaAddingView::~MediaAddingView() = default;

MediaAddingPorts MediaAddingView::withDefaults(MediaAddingPorts ports) {
  QPointer<NoteEditor> editor(&m_editor);
  if (!ports.store) ports.store = m_editor.context().attachmentStore;
  // The default asks the editor at each call, so a changed limit takes effect; the context's
  // value, copied here, answers once the editor is gone.
  if (!ports.sizeLimit)
    ports.sizeLimit = [editor, limit = m_editor.context().attachmentSizeLimit] {
      return editor ? editor->attachmentLimit() : limit;
    };
  if (!ports.pickFiles)
    ports.pickFiles = [editor] { return openFilesDialog(editor.data(), u"Choose files"_s, QString()); };
  if (!ports.pickVideos)
    ports.pickVideos = [editor] {
      return openFilesDialog(editor.data(), u"Choose videos"_s, u"Videos (*.mp4 *.m4v *.mov *.MP4 *.M4V *.MOV)"_s);
    };
  if (!ports.chooseImageFiles) ports.chooseImageFiles = [editor] { return chooseImageFiles(editor.data()); };
  if (!ports.taskHints)
    ports.taskHints = [editor]() -> TaskHints * { return editor ? editor->taskHints() : nullptr; };
  if (!ports.changed) ports.changed = m_rebuild;
  return ports;
}

// A port left empty goes back to its default, not to what an earlier call set.
void MediaAddingView::setPorts(MediaAddingPorts ports) { m_adding->setPorts(withDefaults(std::move(ports))); }

void MediaAddingView::insertFiles(const QStringList &paths) {
  const QList<PickedFile> files = pickedFilesOf(paths);
  // The result is discarded, so the caller isn't told how the adding went.
  if (!files.isEmpty()) (void)m_adding->addDroppedFiles(files);
}

void MediaAddingView::drop(const QList<QUrl> &urls) {
  const QList<PickedFile> files = pickedFilesOf(urls);
  if (!files.isEmpty()) (void)m_adding->addDroppedFiles(files);
}

// Types other than these four do nothing, so a new media command needs its own case here.
void MediaAddingView::pick(SlashCommandType type) {
  switch (type) {
    case SlashCommandType::file:
      (void)m_adding->pickAndAddFiles();
      return;
    case SlashCommandType::video:
      (void)m_adding->pickAndAddVideos();
      return;
    case SlashCommandType::image:
      (void)m_adding->pickAndAddPhotos();
      return;
    case SlashCommandType::camera:
      (void)m_adding->addFromCamera();
      return;
    default:
      return;
  }
}

}  // namespace tuvo
