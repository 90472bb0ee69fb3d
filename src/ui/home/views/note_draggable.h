#pragma once

#include "core/observable.h"
#include "core/time/scheduler.h"
#include "ui/home/home_workspace.h"

#include <QSet>

#include <functional>
#include <optional>

class QDrag;
class QWidget;

namespace tuvo {

// The running note drag, one for the whole application: views dim the notes it carries and
// drop targets light up while it runs.
class CurrentNoteDrag final : public Observable {
  Q_OBJECT

public:
  [[nodiscard]] static CurrentNoteDrag &instance();

  [[nodiscard]] const std::optional<NoteDragData> &data() const { return m_data; }
  void set(std::optional<NoteDragData> data);
  [[nodiscard]] QSet<QString> draggedIds() const;

private:
  using Observable::Observable;
  std::optional<NoteDragData> m_data;
};

// Carries out a prepared drag; QDrag::exec by default, a drop by hand in tests.
using NoteDragExec = std::function<Qt::DropAction(QDrag &drag)>;

// Drags notes from `source` with their badge under the pointer. The drag is announced
// before it starts and withdrawn when it ends, whether dropped or cancelled.
Qt::DropAction runNoteDrag(QWidget *source, const NoteDragData &data, const NoteDragExec &exec = {});

// Opens a folder row when a dragged note rests on it for half a second, so the note can be
// dropped inside. It takes no drop itself and leaves the row's own handling alone.
class FolderHoverTarget final : public QObject {
  Q_OBJECT

public:
  static constexpr int kHoverOpenMs = 500;

  FolderHoverTarget(QWidget *row, std::function<void()> open, Scheduler *scheduler = nullptr);

  [[nodiscard]] bool waiting() const { return m_timer.isActive(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  std::function<void()> m_open;
  Scheduler *m_scheduler;
  TimerHandle m_timer;
};

}  // namespace tuvo
