#pragma once

#include "platform/desktop/typed_key_buffer.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tuvo {

// Keeps what is typed while the focus moves to a field that is made a frame later: a screen
// installs the router just before it opens and focuses its field. Until the focus has moved
// (at most four frames, or until a key is on its way to the new field) every key press is held
// (text, Enter, Backspace, Escape, paste), then replayed into the field that has the focus, and
// the router removes itself.
class KeyboardRouter final : public QObject {
  Q_OBJECT

public:
  // Runs a task after the next frame.
  using AfterFrame = std::function<void(QObject *context, std::function<void()> task)>;
  static constexpr int kMaxFrames = 4;

  // Nothing while one is installed. Without `afterFrame` a frame is 16 ms.
  static void install(AfterFrame afterFrame = {});
  [[nodiscard]] static bool isInstalled();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  explicit KeyboardRouter(AfterFrame afterFrame);
  void nextFrame(std::function<void()> task);
  void checkFrame();
  void replay();
  void runSteps(std::size_t from);
  void uninstall();

  AfterFrame m_afterFrame;
  QPointer<QWidget> m_focusAtInstall;
  TypedKeyBuffer m_buffer;
  std::vector<TypedKeyBuffer::Step> m_steps;
  int m_attempts = 0;
  bool m_replaying = false;
};

}  // namespace tuvo
