/*
 * Runs a note drag from start to finish and opens folder rows it rests on. runNoteDrag() packs the
 * data, renders the badge and publishes the drag in CurrentNoteDrag for as long as the blocking
 * exec lasts. FolderHoverTarget watches a row's events and recognises a note drag by decoding its
 * mime data, not by asking CurrentNoteDrag.
 */
#include "ui/home/views/note_draggable.h"

#include "ui/home/views/note_drag_badge.h"
#include "ui/home/views/note_drag_mime.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QPointer>
#include <QWidget>

namespace tuvo {

CurrentNoteDrag &CurrentNoteDrag::instance() {
  static CurrentNoteDrag *drag = new CurrentNoteDrag();
  return *drag;
}

void CurrentNoteDrag::set(std::optional<NoteDragData> data) {
  const bool had = m_data.has_value();
  m_data = std::move(data);
  // Clearing an already empty drag notifies nobody; starting, replacing or ending one does.
  if (had || m_data) notifyChanged();
}

QSet<QString> CurrentNoteDrag::draggedIds() const {
  if (!m_data) return {};
  const QStringList ids = m_data->dragged();
  return {ids.cbegin(), ids.cend()};
}

Qt::DropAction runNoteDrag(QWidget *source, const NoteDragData &data, const NoteDragExec &exec) {
  if (!source) return Qt::IgnoreAction;
  auto *drag = new QDrag(source);
  drag->setMimeData(noteDragMimeData(data));
  NoteDragBadge badge(data.label, int(data.dragged().size()));
  drag->setPixmap(badge.render());
  drag->setHotSpot({0, 0});
  CurrentNoteDrag::instance().set(data);
  // The drop may rebuild the source's view; the drag object lives until the source goes.
  const QPointer<QDrag> guard(drag);
  const Qt::DropAction result =
      exec ? exec(*drag) : drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  CurrentNoteDrag::instance().set(std::nullopt);
  // Null if the drag was deleted during exec, for instance along with its source, and then nothing
  // is left to free.
  if (QDrag *left = guard.data()) left->deleteLater();
  return result;
}

FolderHoverTarget::FolderHoverTarget(QWidget *row, std::function<void()> open, Scheduler *scheduler)
    : QObject(row), m_open(std::move(open)), m_scheduler(scheduler) {
  row->setAcceptDrops(true);
  row->installEventFilter(this);
}

bool FolderHoverTarget::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto *enter = static_cast<QDragEnterEvent *>(event);
      if (!noteDragFromMime(enter->mimeData())) break;
      // Accepting the enter keeps the leave coming; the drop stays the row's business.
      enter->acceptProposedAction();
      // A repeated enter doesn't restart the wait, so the 500 ms run from the first.
      if (!m_timer.isActive()) {
        Scheduler &scheduler = m_scheduler ? *m_scheduler : QtScheduler::instance();
        m_timer = scheduler.schedule(std::chrono::milliseconds(kHoverOpenMs), this, [this] {
          if (m_open) m_open();
        });
      }
      break;
    }
    case QEvent::DragLeave:
    case QEvent::Drop:
      m_timer.cancel();
      break;
    default:
      break;
  }
  // The base filter returns false, so the row still receives the event.
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
