#pragma once

// The assistant's mascot on a note editor: peeking from behind a caret left alone for 5 s,
// and at the lower right corner of an editor at least 800 px wide.
#include "core/time/scheduler.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class CaretPeekOverlay;
class Observable;
class PageMascotPeek;

// Shows the caret peek over `window` at `caretTop` (window coordinates); returns the action
// that removes it early, or none when nothing was shown (reduced motion, no window).
std::function<void()> showCaretPeek(QWidget *window, QPointF caretTop);

class EditorMascotPeeks {
public:
  static constexpr std::chrono::milliseconds kCaretIdle{5'000};

  struct Inputs {
    QWidget *editor = nullptr;
    Scheduler *scheduler = nullptr;
    std::function<bool()> editable;
    std::function<bool()> focused;
    std::function<bool()> selectionCollapsed;
    // The caret's rectangle in the editor's coordinates, when it is laid out.
    std::function<std::optional<QRectF>()> caretRect;
    std::function<bool()> assistantBusy;
    Observable *activity = nullptr;
  };

  explicit EditorMascotPeeks(Inputs inputs);
  ~EditorMascotPeeks();

  // Any change of the editor (text, selection, focus): the shown peek goes, the wait restarts.
  void armCaretPeek();
  // The body's rectangle in the editor: the page peek sits at its lower right corner, 6 px
  // beyond its right edge, while the editor is wide enough.
  void placePagePeek(const QRectF &body);

  [[nodiscard]] bool caretPeekShown() const;
  [[nodiscard]] bool caretPeekPending() const { return m_timer.isActive(); }
  [[nodiscard]] CaretPeekOverlay *caretPeek() const;
  [[nodiscard]] PageMascotPeek *pagePeek() const;

private:
  void caretPeekDue();

  Inputs m_in;
  TimerHandle m_timer;
  std::function<void()> m_removePeek;
  QPointer<PageMascotPeek> m_page;
};

}  // namespace tuvo
