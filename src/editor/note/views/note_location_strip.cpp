/*
 * Shows a note's folder path as a row of breadcrumbs that behaves as a single button. Mouse events
 * reach it directly or through an event filter on the row and its children, and both ways meet in
 * press and release, which share m_pressed. setFolderPath swaps the crumbs and has to watch the
 * row again afterwards.
 */
#include "editor/note/views/note_location_strip.h"

#include "kit/views/menu_view.h"  // completes the row's menu handle
#include "editor/note/folder_path.h"
#include "kit/views/path_breadcrumbs.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"

#include <QMouseEvent>

namespace tuvo {

namespace {

PathBreadcrumbsConfig rowConfig(const QList<PathPart> &parts) {
  // No opener: the crumbs are labels, and the whole strip answers a tap.
  return {PageTitle{iconFolder(), QString(), parts}, PathForm::line, {}};
}

PathBreadcrumbsStyle rowStyle() {
  PathBreadcrumbsStyle style;
  style.height = NoteLocationStrip::kHeight;
  return style;
}

}  // namespace

NoteLocationStrip::NoteLocationStrip(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("note-location-strip"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setScaledFixedHeight(*this, kHeight);
  setCursor(Qt::PointingHandCursor);
  m_row = new PathBreadcrumbs(rowConfig(m_parts), this, rowStyle());
  watchRow();
}

void NoteLocationStrip::setFolderPath(const QList<FolderNode> &path) {
  QList<PathPart> parts = noteLocationParts(path);
  // An unchanged path ends here, so repeated calls neither rebuild the row nor disturb the layout.
  if (parts == m_parts) return;
  m_parts = std::move(parts);
  m_row->setConfig(rowConfig(m_parts));
  // New parts can bring new child widgets that need the filter. Installing it again on a widget
  // that already has it does not make it run twice.
  watchRow();
  updateGeometry();
}

void NoteLocationStrip::setOnTap(std::function<void()> onTap) {
  m_onTap = std::move(onTap);
}

QStringList NoteLocationStrip::partNames() const {
  QStringList names;
  for (const PathPart &part : m_parts) names.append(part.name);
  return names;
}

QSize NoteLocationStrip::sizeHint() const {
  return {m_row->sizeHint().width(), interfaceScale().lengthPx(kHeight)};
}

// A minimum width of 0 lets a narrow pane shrink the strip below the width of its path.
QSize NoteLocationStrip::minimumSizeHint() const {
  return {0, interfaceScale().lengthPx(kHeight)};
}

void NoteLocationStrip::watchRow() {
  // The row's crumbs and fold button would take presses of their own; the strip is one target.
  m_row->installEventFilter(this);
  for (QWidget *w : m_row->findChildren<QWidget *>()) w->installEventFilter(this);
}

void NoteLocationStrip::press(const QMouseEvent &event) {
  // A press of any other button clears the flag, so left press, right press, left release is no
  // tap.
  m_pressed = event.button() == Qt::LeftButton;
}

void NoteLocationStrip::release(const QMouseEvent &event) {
  // The event may come from a crumb, so its local position is of no use and the global one is
  // mapped to the strip. With the strip at screen x 100 and 300 wide, a release at 450 maps to
  // 350, which is outside and cancels the tap.
  const bool tap = m_pressed && event.button() == Qt::LeftButton &&
                   rect().contains(mapFromGlobal(event.globalPosition().toPoint()));
  // Cleared before the callback, after which no member is touched.
  m_pressed = false;
  if (tap && m_onTap) {
    const auto onTap = m_onTap;  // the editor may rebuild the strip from inside
    onTap();
  }
}

void NoteLocationStrip::mousePressEvent(QMouseEvent *event) {
  press(*event);
  event->accept();
}

void NoteLocationStrip::mouseReleaseEvent(QMouseEvent *event) {
  release(*event);
  event->accept();
}

bool NoteLocationStrip::eventFilter(QObject *, QEvent *event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this event, so it has to count as a press for
    // the second release to be a tap. Returning true keeps the crumb from acting on it.
    case QEvent::MouseButtonDblClick: press(*static_cast<QMouseEvent *>(event)); return true;
    case QEvent::MouseButtonRelease: release(*static_cast<QMouseEvent *>(event)); return true;
    // Catches widgets the row adds after watchRow has run. The event itself is passed on.
    case QEvent::ChildAdded:
      if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) w->installEventFilter(this);
      return false;
    default: return false;
  }
}

void NoteLocationStrip::resizeEvent(QResizeEvent *) {
  // No layout manages the row, so it is fitted to the strip by hand on each resize.
  m_row->setGeometry(rect());
}

}  // namespace tuvo
