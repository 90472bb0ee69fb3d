/*
 * Opens the file chooser or the camera for a note and passes the resulting files to a callback,
 * with an empty list when there are no dialogs or opening them throws. While either is open for a
 * hidden note of the hidden collection, it is bracketed by beginHiddenPicker and endHiddenPicker.
 * The answer may arrive after the workspace is gone, so the callbacks test the shared alive flag
 * before they touch a member.
 */
#include "ui/home/home_workspace.h"

#include "core/log.h"

namespace tuvo {

bool HomeWorkspace::holdsHidden(const QString &noteId) const {
  if (m_collection != NotesShow::hidden || noteId.isEmpty()) return false;
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  return note && note->hidden;
}

void HomeWorkspace::pickForNote(NotePicker kind, const QString &noteId, std::function<void(QStringList)> done) {
  if (!m_ports.dialogs) {
    if (done) done({});
    return;
  }
  // Decided once and captured, so that begin and end stay paired even if the note or the
  // collection changes while the chooser is open.
  const bool hold = holdsHidden(noteId);
  if (hold) beginHiddenPicker();
  const std::shared_ptr<bool> alive = m_alive;
  // The hold is released exactly once, whatever way the chooser ends.
  auto released = std::make_shared<bool>(false);
  auto finish = [this, alive, hold, released, kind, done](PickResult result) {
    if (*released) return;
    *released = true;
    if (*alive && hold) endHiddenPicker();
    if (result.error) {
      logFailure(pickerFailurePrefix(kind), *result.error);
      result.files.clear();
    }
    // Runs even when the workspace is gone: a done that uses the workspace has to test its own
    // alive flag.
    if (done) done(std::move(result.files));
  };
  try {
    m_ports.dialogs->pick(kind, finish);
  } catch (const std::exception &e) {
    // If pick had already called finish before throwing, the released flag turns this call into
    // nothing.
    finish({{}, QString::fromUtf8(e.what())});
  }
}

qint64 HomeWorkspace::attachmentLimit(const QString &noteId) const {
  return attachmentLimitOf(m_ports.attachmentLimits ? m_ports.attachmentLimits(noteId) : AttachmentLimits{});
}

void HomeWorkspace::openCameraForNote(const QString &noteId) {
  if (!m_ports.dialogs) return;
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note || note->trashed || note->readOnly || !isEditable(noteId)) return;
  const std::shared_ptr<bool> alive = m_alive;
  openCamera(noteId, [this, alive, noteId](const QStringList &files) {
    // Time has passed in the camera: the files go in only while this note is still the active one
    // on screen.
    if (!*alive || !m_onScreen || files.isEmpty() || m_activeNoteId != noteId) return;
    const std::optional<HomeNote> still = m_ports.library->note(noteId);
    if (!still || still->trashed || still->readOnly) return;
    m_ports.editors->insertFiles(noteId, files);
  });
}

void HomeWorkspace::openCamera(const QString &noteId, std::function<void(QStringList)> done) {
  if (!m_ports.dialogs || noteId.isEmpty() || !m_ports.library->note(noteId)) {
    if (done) done({});
    return;
  }
  const bool hold = holdsHidden(noteId);
  if (hold) beginHiddenPicker();
  CameraRequest request;
  request.maxBytes = attachmentLimit(noteId);
  request.startInVideo = m_ports.settings && m_ports.settings->cameraVideo();
  const std::shared_ptr<bool> alive = m_alive;
  request.setVideo = [this, alive](bool video) {
    if (!*alive || !m_ports.settings) return video;
    m_ports.settings->setCameraVideo(video);
    // Answers with the setting as read back, which need not be the value just passed in.
    return m_ports.settings->cameraVideo();
  };
  auto released = std::make_shared<bool>(false);
  auto finish = [this, alive, hold, released, done](QStringList files) {
    if (*released) return;
    *released = true;
    if (*alive && hold) endHiddenPicker();
    if (done) done(std::move(files));
  };
  try {
    m_ports.dialogs->openCamera(request, finish);
  } catch (const std::exception &e) {
    logFailure(QStringLiteral("could not open the camera: "), e);
    finish({});
  }
}

}  // namespace tuvo
