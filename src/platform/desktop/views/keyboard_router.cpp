#include "platform/desktop/views/keyboard_router.h"

#include "core/log.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace tuvo {

namespace {

QPointer<KeyboardRouter> g_installed;

// X key codes (kernel input codes + 8) and key symbols, for views that read the physical key.
constexpr quint32 kEscapeScanCode = 9;
constexpr quint32 kEscapeKeysym = 0xff1b;
constexpr quint32 kReturnScanCode = 36;
constexpr quint32 kReturnKeysym = 0xff0d;
constexpr quint32 kVScanCode = 55;
constexpr quint32 kVKeysym = 0x76;

void sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, quint32 keysym,
             const QString &text = {}) {
  const QPointer<QWidget> target(to);
  QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, keysym, 0, text);
  // Not accepted by the field, the press goes on to its ancestors.
  QApplication::sendEvent(to, &press);
  if (!target) return;
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, scanCode, keysym, 0, text);
  QApplication::sendEvent(target.data(), &release);
}

void commit(QWidget *to, const QString &text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(to, &event);
}

bool isReadOnly(QWidget *field) {
  if (auto *line = qobject_cast<QLineEdit *>(field)) return line->isReadOnly();
  if (auto *edit = qobject_cast<QTextEdit *>(field)) return edit->isReadOnly();
  if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) return plain->isReadOnly();
  return !field->inputMethodQuery(Qt::ImEnabled).toBool();
}

// The nearest text field from the focus outwards: Qt's own fields and any view that takes
// text from the input method (the note editor's field).
QWidget *textFieldAt(QWidget *focus) {
  for (QWidget *w = focus; w; w = w->parentWidget()) {
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) return w;
    if (w->testAttribute(Qt::WA_InputMethodEnabled)) return w;
  }
  return nullptr;
}

void insertTyped(QWidget *focus, const QString &text) {
  QWidget *field = textFieldAt(focus);
  if (!field || isReadOnly(field)) return;
  auto *line = qobject_cast<QLineEdit *>(field);
  if (!line) {
    commit(field, text);
    return;
  }
  // A one-line field gets each line after the first behind its Enter, as if typed.
  const QPointer<QLineEdit> alive(line);
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size() && alive; ++i) {
    if (i > 0) sendKey(alive.data(), Qt::Key_Return, Qt::NoModifier, kReturnScanCode, kReturnKeysym, QStringLiteral("\r"));
    if (alive && !lines[i].isEmpty()) commit(alive.data(), lines[i]);
  }
}

}  // namespace

KeyboardRouter::KeyboardRouter(AfterFrame afterFrame) : m_afterFrame(std::move(afterFrame)) {}

bool KeyboardRouter::isInstalled() { return !g_installed.isNull(); }

void KeyboardRouter::install(AfterFrame afterFrame) {
  if (g_installed || !qApp) return;
  auto *router = new KeyboardRouter(std::move(afterFrame));
  router->m_focusAtInstall = QApplication::focusWidget();
  g_installed = router;
  qApp->installEventFilter(router);
  router->nextFrame([router] { router->checkFrame(); });
}

void KeyboardRouter::nextFrame(std::function<void()> task) {
  if (m_afterFrame) {
    m_afterFrame(this, std::move(task));
    return;
  }
  QTimer::singleShot(16, this, std::move(task));
}

void KeyboardRouter::checkFrame() {
  if (g_installed != this || m_replaying) return;
  ++m_attempts;
  if (QApplication::focusWidget() == m_focusAtInstall.data() && m_attempts < kMaxFrames) {
    nextFrame([this] { checkFrame(); });
    return;
  }
  replay();
}

void KeyboardRouter::replay() {
  m_replaying = true;
  m_steps = m_buffer.replaySteps();
  runSteps(0);
}

void KeyboardRouter::runSteps(std::size_t from) {
  try {
    for (std::size_t i = from; i < m_steps.size(); ++i) {
      QWidget *focus = QApplication::focusWidget();
      if (!focus) break;
      const TypedKeyBuffer::Step &step = m_steps[i];
      switch (step.kind) {
        case TypedKeyBuffer::Item::Kind::escape:
          sendKey(focus, Qt::Key_Escape, Qt::NoModifier, kEscapeScanCode, kEscapeKeysym);
          i = m_steps.size();
          break;
        case TypedKeyBuffer::Item::Kind::text:
          insertTyped(focus, step.text);
          break;
        case TypedKeyBuffer::Item::Kind::paste:
          sendKey(focus, Qt::Key_V, Qt::ControlModifier, kVScanCode, kVKeysym);
          // The paste may take its time (pictures): what follows waits a frame.
          nextFrame([this, i] { runSteps(i + 1); });
          return;
      }
    }
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not replay the typed keys: "), error);
  }
  uninstall();
}

void KeyboardRouter::uninstall() {
  if (qApp) qApp->removeEventFilter(this);
  if (g_installed == this) g_installed = nullptr;
  deleteLater();
}

bool KeyboardRouter::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (m_replaying || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)) return false;
  if (!watched->isWidgetType() && !qobject_cast<QWindow *>(watched)) return false;
  // A key on its way to the field that already has the focus: what was held goes first,
  // then this key as usual. Keys still aimed at the view that had the focus are held.
  QWidget *focus = QApplication::focusWidget();
  // A window that is not active still knows which of its views is to get its keys.
  if (!focus && watched->isWidgetType()) focus = static_cast<QWidget *>(watched)->window()->focusWidget();
  if (focus && focus != m_focusAtInstall.data()) {
    const auto *window = qobject_cast<QWindow *>(watched);
    if (watched == focus || (window && window == focus->window()->windowHandle())) {
      replay();
      return false;
    }
  }
  const auto *key = static_cast<QKeyEvent *>(event);
  const TypedKey typed{key->key(), key->modifiers(), key->text()};
  if (type == QEvent::ShortcutOverride) {
    // Keys the buffer keeps must not reach the application's shortcuts first.
    if (!TypedKeyBuffer::takes(typed)) return false;
    event->accept();
    return true;
  }
  return m_buffer.press(typed);
}

}  // namespace tuvo
