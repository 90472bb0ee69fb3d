/*
 * Builds the PIN set-up, PIN entry and message dialogs and shows them as modals over a window,
 * each answering through a future. The widgets leave their rules to the state classes: they hand
 * over the typed text and redraw from the state. An answer is stored when a dialog finishes but
 * delivered when its modal has closed, so the caller can open the next dialog straight away. If no
 * modal can be shown, the future completes at once with the cancelled answer.
 */
#include "account/hidden/views/hidden_pin_dialogs.h"

#include "core/time/scheduler.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kPinCardPadding = 20;
constexpr int kSetupWidth = 380;
constexpr int kUnlockWidth = 320;
constexpr int kMessageWidth = 380;
constexpr int kColumnGap = 12;

// The dialogs' lengths and text follow the window's zoom.
int zoomed(int px) {
  return interfaceScale().lengthPx(px);
}

// Works on a copy of the widget's own palette, so the colours of the other roles stay as they
// were.
void paintLabelText(QWidget *widget, const QColor &colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, colour);
  widget->setPalette(p);
}

QLabel *dialogTitle(const QString &text, QWidget *parent) {
  auto *title = new QLabel(text, parent);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  // The step above the normal size grows with the text zoom too, so the title keeps its distance
  // from the text at any zoom.
  font.setPointSizeF(font.pointSizeF() + 2 * interfaceScale().textFactor());
  title->setFont(font);
  title->setWordWrap(true);
  return title;
}

QLabel *errorLine(QWidget *parent) {
  auto *error = new QLabel(parent);
  error->setObjectName(u"hidden-pin-error"_s);
  error->setWordWrap(true);
  paintLabelText(error, currentUiTheme(parent).dangerColour().toQColor());
  // A hidden label takes no room in its layout, so the dialog shows no gap until there is an
  // error.
  error->hide();
  return error;
}

QPushButton *dialogButton(const QString &text, bool filled, QWidget *parent) {
  auto *button = new QPushButton(text, parent);
  button->setProperty("buttonKind", filled ? u"filled"_s : u"text"_s);
  return button;
}

// A dialog's answer that is given once, and given as "none" when the dialog goes without
// closing (its window torn down): whoever waits is never left with a cancelled future.
template <typename T>
class ModalAnswer {
public:
  // The promise starts here so that its future can be handed out before the dialog exists. The
  // value passed in is the answer unless set replaces it.
  explicit ModalAnswer(T none) : m_value(std::move(none)) { m_promise.start(); }
  ~ModalAnswer() { give(); }
  Q_DISABLE_COPY_MOVE(ModalAnswer)

  [[nodiscard]] QFuture<T> future() { return m_promise.future(); }
  // Only stores the value. Whoever waits hears nothing until give, so a later set before the
  // closing still counts.
  void set(T value) { m_value = std::move(value); }
  // Closing and destruction both come here, and the first call wins. The flag keeps the promise
  // from being finished twice.
  void give() {
    if (m_given) return;
    m_given = true;
    m_promise.addResult(m_value);
    m_promise.finish();
  }

private:
  QPromise<T> m_promise;
  T m_value;
  bool m_given = false;
};

// A counterpart of its own because a void promise has no result to add: finishing it is the whole
// answer.
class ModalDone {
public:
  ModalDone() { m_promise.start(); }
  ~ModalDone() { give(); }
  Q_DISABLE_COPY_MOVE(ModalDone)

  [[nodiscard]] QFuture<void> future() { return m_promise.future(); }
  void give() {
    if (m_given) return;
    m_given = true;
    m_promise.finish();
  }

private:
  QPromise<void> m_promise;
  bool m_given = false;
};

// Holds a dialog in the modal's card.
QWidget *cardFor(QWidget *content, int width) {
  // The panel has no parent yet and goes to the modal's builder as its content. Its layout makes
  // the card, and with it the dialog, a child of the panel.
  auto *panel = new QWidget;
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  const int p = kPinCardPadding;
  layout->addWidget(new PopoverCard(content, QMargins(p, p, p, p), width, nullptr, width));
  return panel;
}

}  // namespace

PinField::PinField(const QString &label, const QString &key, QWidget *parent) : QLineEdit(parent) {
  // The key is more than a label for tests: the lock view finds the field by this name to give it
  // the focus.
  setObjectName(key);
  setAccessibleName(label);
  setPlaceholderText(label);
  setEchoMode(QLineEdit::Password);
  setStyleSheet(u"lineedit-password-character: 8226;"_s);
  setMaxLength(4);
  // The pattern accepts fewer than four digits because the text passes through those lengths while
  // it is typed. Whether it is complete is judged when the button is pressed.
  setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,4}"_s), this));
  setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}

HiddenPinSetupDialog::HiddenPinSetupDialog(bool change, QWidget *parent) : QWidget(parent), m_state(change) {
  setObjectName(u"hidden-pin-setup"_s);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(zoomed(kColumnGap));
  column->addWidget(dialogTitle(m_state.title(), this));
  auto *explanation = new QLabel(m_state.explanation(), this);
  explanation->setWordWrap(true);
  QFont font = explanation->font();
  font.setPointSizeF(13 * interfaceScale().textFactor());
  explanation->setFont(font);
  paintLabelText(explanation, ui.textMuted.toQColor());
  column->addWidget(explanation);
  m_pin = new PinField(u"PIN"_s, u"hidden-pin-create"_s, this);
  m_confirm = new PinField(u"Confirm PIN"_s, u"hidden-pin-confirm"_s, this);
  column->addWidget(m_pin);
  column->addWidget(m_confirm);
  m_error = errorLine(this);
  column->addWidget(m_error);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton *cancel = dialogButton(u"Cancel"_s, false, this);
  QPushButton *main = dialogButton(m_state.mainLabel(), true, this);
  buttons->addWidget(cancel);
  buttons->addWidget(main);
  column->addLayout(buttons);
  // Cancelling reports an empty PIN through the same signal as success, so the owner has one place
  // to listen.
  connect(cancel, &QPushButton::clicked, this, [this] { emit finished(std::nullopt); });
  connect(main, &QPushButton::clicked, this, &HiddenPinSetupDialog::submit);
  // Enter in the first field moves on; in the confirmation it presses the main button.
  connect(m_pin, &QLineEdit::returnPressed, this, [this] { m_confirm->setFocus(); });
  connect(m_confirm, &QLineEdit::returnPressed, this, &HiddenPinSetupDialog::submit);
  // Focus given to the dialog as a whole lands in the first field.
  setFocusProxy(m_pin);
}

// The fields are read at the moment of the press. A valid PIN leaves through the signal and the
// dialog waits to be closed; otherwise it stays open with the error showing.
void HiddenPinSetupDialog::submit() {
  m_state.pin = m_pin->text();
  m_state.confirmPin = m_confirm->text();
  if (std::optional<QString> pin = m_state.submit()) {
    emit finished(pin);
    return;
  }
  m_error->setText(m_state.error().value_or(QString()));
  m_error->setVisible(m_state.error().has_value());
}

HiddenPinUnlockDialog::HiddenPinUnlockDialog(HiddenNotesAttempts &attempts, HiddenPinUnlockState::Check check,
                                             Scheduler &scheduler, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"hidden-pin-unlock-dialog"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(zoomed(kColumnGap));
  column->addWidget(dialogTitle(u"Unlock Hidden Notes"_s, this));
  m_pin = new PinField(u"PIN"_s, u"hidden-pin-unlock"_s, this);
  column->addWidget(m_pin);
  m_error = errorLine(this);
  column->addWidget(m_error);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel = dialogButton(u"Cancel"_s, false, this);
  m_unlock = dialogButton(u"Unlock"_s, true, this);
  m_unlock->setObjectName(u"hidden-pin-unlock-button"_s);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_unlock);
  column->addLayout(buttons);
  setFocusProxy(m_pin);
  // The state's callbacks hold this guarded pointer, so a call that comes after the dialog has
  // gone does nothing.
  QPointer<HiddenPinUnlockDialog> self(this);
  // Built after the field, error line and buttons because its callbacks lead to rebuild, which
  // uses all of them.
  m_state = std::make_unique<HiddenPinUnlockState>(
      attempts, std::move(check), scheduler,
      [self] {
        if (self) self->rebuild();
      },
      [self](bool right) {
        if (HiddenPinUnlockDialog *dialog = self.data()) dialog->finish(right);
      });
  // This signal fires for typing but not for setText, so the text that rebuild puts into the field
  // does not come back here.
  connect(m_pin, &QLineEdit::textEdited, this, [this](const QString &text) { m_state->pin = text; });
  const auto submit = [this] {
    // Reads the field once more before the press, so the PIN checked is the one on screen however
    // the text got there.
    m_state->pin = m_pin->text();
    m_state->submit();
  };
  connect(m_pin, &QLineEdit::returnPressed, this, submit);
  connect(m_unlock, &QPushButton::clicked, this, submit);
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    // While a check runs, cancelling does nothing: the dialog waits for the result.
    if (m_state->cancelEnabled()) finish(false);
  });
  // A lock-out may be left from earlier tries. Opening starts its countdown, and the rebuild then
  // shows the time left and a disabled field from the first moment.
  m_state->open();
  rebuild();
}

HiddenPinUnlockDialog::~HiddenPinUnlockDialog() {
  // Ends the countdown before the base class deletes the child widgets that a tick would redraw.
  if (m_state) m_state->closed();
}

void HiddenPinUnlockDialog::finish(bool right) {
  // The countdown ends with the dialog, before anyone hears the answer.
  if (HiddenPinUnlockState *state = m_state.get()) state->closed();
  emit finished(right);
}

void HiddenPinUnlockDialog::rebuild() {
  // Setting the text moves the cursor to the end, so it is done only when the two differ, as after
  // a wrong PIN, when the state has cleared its copy.
  if (m_pin->text() != m_state->pin) m_pin->setText(m_state->pin);
  m_pin->setEnabled(m_state->fieldEnabled());
  const QString line = m_state->messageLine();
  m_error->setText(line);
  m_error->setVisible(!line.isEmpty());
  m_cancel->setEnabled(m_state->cancelEnabled());
  m_unlock->setEnabled(m_state->unlockEnabled());
  m_unlock->setText(m_state->unlockLabel());
  // A field that is disabled during a check or a lock-out loses the focus. This gives it back so
  // the person can type again, but not before the dialog is visible.
  if (m_pin->isEnabled() && isVisible() && !m_pin->hasFocus()) m_pin->setFocus();
}

// Being a child of the window, the view is destroyed with it, which is how the lock learns that
// there is nobody left to ask.
WindowHiddenLockView::WindowHiddenLockView(QWidget *window, Scheduler &scheduler)
    : HiddenLockView(window), m_window(window), m_scheduler(scheduler) {}

QFuture<std::optional<QString>> WindowHiddenLockView::askNewPin(bool change) {
  // Shared by the dialog's handler, the closing callback and this function. Should the modal
  // vanish without its closing callback, the last of them to let go still gives the cancelled
  // answer.
  auto answer = std::make_shared<ModalAnswer<std::optional<QString>>>(std::nullopt);
  QFuture<std::optional<QString>> future = answer->future();
  AppModalConfig modal;
  modal.routeName = u"hidden-pin-setup"_s;
  // A click beside the dialog must not throw away a half-typed PIN; leaving takes a choice in the
  // dialog.
  modal.barrierDismissible = false;
  modal.builder = [change, answer](PopoverRoute &route) -> QWidget * {
    auto *dialog = new HiddenPinSetupDialog(change);
    // The handler outlives this builder call and the route may go before it runs, so it holds a
    // guarded pointer instead of the reference.
    QPointer<PopoverRoute> weak(&route);
    QObject::connect(dialog, &HiddenPinSetupDialog::finished, dialog, [weak, answer](std::optional<QString> pin) {
      // Must come before the close: the closing callback gives whatever is stored at that point,
      // which would still be "none".
      answer->set(std::move(pin));
      if (weak) weak->close();
    });
    return cardFor(dialog, kSetupWidth);
  };
  modal.onClosed = [answer](std::optional<QVariant>) { answer->give(); };
  QPointer<PopoverRoute> route = m_window ? showAppModal(m_window, std::move(modal)) : nullptr;
  // Without a window or a route no dialog will ever close, so the answer is given here or the
  // caller would wait on it for nothing.
  if (!route) {
    answer->give();
  } else if (QWidget *panel = route->panel()) {
    // The name must match the key the set-up dialog gives its first field. If it is not found, the
    // dialog just opens without focus there.
    if (auto *field = panel->findChild<QLineEdit *>(u"hidden-pin-create"_s)) field->setFocus();
  }
  return future;
}

QFuture<bool> WindowHiddenLockView::askPin(HiddenNotesAttempts &attempts, std::function<QFuture<bool>(QString)> check) {
  // False is the starting answer, so anything but a right PIN, including a modal that goes away,
  // counts as not unlocked.
  auto answer = std::make_shared<ModalAnswer<bool>>(false);
  QFuture<bool> future = answer->future();
  AppModalConfig modal;
  modal.routeName = u"hidden-pin-unlock"_s;
  modal.barrierDismissible = false;
  // Taken as a plain pointer so that the builder does not need to capture the view itself.
  Scheduler *scheduler = &m_scheduler;
  // The attempts are held by reference and must outlive the dialog, which records into them. The
  // check is copied into the dialog, so the builder keeps its own.
  modal.builder = [&attempts, check = std::move(check), scheduler, answer](PopoverRoute &route) -> QWidget * {
    auto *dialog = new HiddenPinUnlockDialog(attempts, check, *scheduler);
    QPointer<PopoverRoute> weak(&route);
    QObject::connect(dialog, &HiddenPinUnlockDialog::finished, dialog, [weak, answer](bool right) {
      answer->set(right);
      if (weak) weak->close();
    });
    return cardFor(dialog, kUnlockWidth);
  };
  modal.onClosed = [answer](std::optional<QVariant>) { answer->give(); };
  QPointer<PopoverRoute> route = m_window ? showAppModal(m_window, std::move(modal)) : nullptr;
  if (!route) {
    answer->give();
  } else if (QWidget *panel = route->panel()) {
    // Looks up the entry field by its key; the button beside it has a longer name of its own.
    if (auto *field = panel->findChild<QLineEdit *>(u"hidden-pin-unlock"_s)) field->setFocus();
  }
  return future;
}

QFuture<void> WindowHiddenLockView::showLockMessage(const QString &message) {
  auto done = std::make_shared<ModalDone>();
  QFuture<void> future = done->future();
  AppModalConfig modal;
  modal.routeName = u"hidden-notes-message"_s;
  // Nothing can be lost here, so a click beside the message may close it as well. OK and that
  // click both end in the closing callback, which completes the future.
  modal.barrierDismissible = true;
  modal.builder = [message](PopoverRoute &route) -> QWidget * {
    auto *content = new QWidget;
    content->setObjectName(u"hidden-notes-message"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(zoomed(kColumnGap));
    column->addWidget(dialogTitle(u"Hidden Notes"_s, content));
    auto *text = new QLabel(message, content);
    text->setObjectName(u"hidden-notes-message-text"_s);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *ok = dialogButton(u"OK"_s, true, content);
    ok->setObjectName(u"hidden-notes-message-ok"_s);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    QPointer<PopoverRoute> weak(&route);
    // The button only closes the route and leaves the future to the closing callback, so the
    // caller goes on once the message has gone.
    QObject::connect(ok, &QPushButton::clicked, content, [weak] {
      if (weak) weak->close();
    });
    return cardFor(content, kMessageWidth);
  };
  modal.onClosed = [done](std::optional<QVariant>) { done->give(); };
  QPointer<PopoverRoute> route = m_window ? showAppModal(m_window, std::move(modal)) : nullptr;
  if (!route) done->give();
  return future;
}

}  // namespace tuvo
