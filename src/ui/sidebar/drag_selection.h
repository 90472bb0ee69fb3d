#pragma once

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

enum class DragPointerKind { mouse, touch, pen };

// Recognises a mostly vertical mouse drag over note rows: after a press on a row, the first
// move past a 1 px slop decides. Sideways is rejected and left to the note drag; anything
// else starts a range at the pressed row and extends it to each new row the pointer reaches.
class DragSelectRecognizer {
public:
  enum class State { idle, waiting, accepted, rejected };

  struct Callbacks {
    std::function<std::optional<QString>(QPointF)> rowAt;  // the note under a point, none between rows
    std::function<void(const QString &noteId)> onStart;
    std::function<void(const QString &noteId)> onExtend;
  };

  static constexpr double kSlop = 1;

  explicit DragSelectRecognizer(Callbacks callbacks) : m_callbacks(std::move(callbacks)) {}

  // Whether the press is tracked: a mouse press on a row while nothing is tracked.
  bool press(QPointF pos, DragPointerKind kind);
  State move(QPointF pos);
  void release();

  [[nodiscard]] State state() const { return m_state; }
  [[nodiscard]] const QString &pressedNote() const { return m_pressedNote; }
  [[nodiscard]] QPointF pressPosition() const { return m_pressPos; }
  // Whether the range reached a row other than the pressed one.
  [[nodiscard]] bool extended() const { return m_extended; }

private:
  Callbacks m_callbacks;
  State m_state = State::idle;
  QPointF m_pressPos;
  QString m_pressedNote;
  QString m_lastReported;
  bool m_extended = false;
};

}  // namespace tuvo
