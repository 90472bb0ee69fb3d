/*
 * Asks for an old passphrase or recovery key and has the session bring back notes from before a
 * reset. The sheet is built once and refresh updates it in place, so the typed secret survives a
 * failed attempt. Both Enter and the confirm button go through bringBack to the coroutine run.
 * Success closes the route with a count, which the closing callback turns into a toast; failure
 * leaves the sheet open with a message.
 */
#include "account/screens/views/previous_key_unlock_sheet.h"

#include "account/screens/account_texts.h"
#include "account/session/controller/session_controller.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

// Lets Escape close the sheet only while no restore runs. The key is consumed in either case, so a
// parent widget does not act on it.
class RestoreSheetPanel final : public QWidget {
public:
  RestoreSheetPanel(PreviousKeyUnlockSheet *sheet, QPointer<PopoverRoute> route)
      : m_sheet(sheet), m_route(std::move(route)) {}

protected:
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) {
      PreviousKeyUnlockSheet *sheet = m_sheet.data();
      PopoverRoute *route = m_route.data();
      if (sheet && !sheet->busy() && route) route->close();
      return;
    }
    QWidget::keyPressEvent(event);
  }

private:
  QPointer<PreviousKeyUnlockSheet> m_sheet;
  QPointer<PopoverRoute> m_route;
};

}  // namespace

PreviousKeyUnlockSheet::PreviousKeyUnlockSheet(session::SessionController &session, PopoverRoute *route,
                                               QWidget *parent)
    : QWidget(parent), m_session(&session), m_route(route) {
  setObjectName(u"previous-key-unlock-sheet"_s);
  setMaximumWidth(380);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *title = new QLabel(u"Bring back notes from before the reset"_s, this);
  title->setWordWrap(true);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  font.setPointSizeF(font.pointSizeF() + 2);
  title->setFont(font);
  column->addWidget(title);
  auto *body = new QLabel(u"Enter the passphrase or recovery key you used before the reset. Notes you've deleted "
                          u"since stay deleted."_s,
                          this);
  body->setWordWrap(true);
  column->addWidget(body);
  m_secret = new AccountTextField(u"Old passphrase or recovery key"_s, true, AccountTextField::Keyboard::plain, this);
  m_secret->setObjectName(u"restore-secret"_s);
  m_secret->setOnSubmit([this] { bringBack(); });
  column->addWidget(m_secret);
  m_problemLine = new AccountNotice(QString(), this, AccountNotice::Tone::error);
  m_problemLine->setObjectName(u"restore-problem"_s);
  column->addWidget(m_problemLine);
  const AccountDialogActions actions =
      addAccountDialogActions(column, u"Cancel"_s, u"restore-cancel"_s, u"Bring back"_s, u"restore-confirm"_s, this);
  m_cancel = actions.dismiss;
  m_confirm = actions.confirm;
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    if (!m_busy && m_route) m_route->close();
  });
  connect(m_confirm, &QPushButton::clicked, this, &PreviousKeyUnlockSheet::bringBack);
  // Focus given to the sheet goes to the secret field, which the opening function relies on.
  setFocusProxy(m_secret);
  // Must come last, since refresh uses the field, the notice and both buttons without null checks.
  refresh();
}

void PreviousKeyUnlockSheet::refresh() {
  m_secret->setEnabled(!m_busy);
  m_cancel->setEnabled(!m_busy);
  m_confirm->setEnabled(!m_busy);
  m_problemLine->setNotice(m_problem);
}

// Trims whitespace at the ends only, so " ab cd " is sent as "ab cd". A blank entry is ignored
// without a message.
void PreviousKeyUnlockSheet::bringBack() {
  if (m_busy) return;
  const QString secret = m_secret->text().trimmed();
  if (secret.isEmpty()) return;
  run(this, secret);
}

// The secret is a by-value parameter, so the coroutine keeps its own copy while it is suspended,
// whatever happens to the text field.
QCoro::Task<void> PreviousKeyUnlockSheet::run(QPointer<PreviousKeyUnlockSheet> guard, QString secret) {
  PreviousKeyUnlockSheet *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  self->m_busy = true;
  self->m_problem.reset();
  self->refresh();
  QCoro::Task<session::RestoreResult> restoring = session->restoreFromBeforeReset(secret);
  const session::RestoreResult result = co_await std::move(restoring);
  // The sheet can be destroyed during the wait; the guard then yields null and the result is
  // dropped.
  if (!(self = guard.data())) co_return;
  // On success m_busy stays true, so the controls remain locked while the route closes. With 3
  // restored and 2 merged notes the route receives 5.
  if (result.kind == session::RestoreResult::Kind::restored) {
    if (self->m_route) self->m_route->close(QVariant(result.restored + result.merged));
    co_return;
  }
  self->m_busy = false;
  self->m_problem = restoreResultText(result.kind);
  self->refresh();
}

void showPreviousKeyUnlockSheet(QWidget *context, session::SessionController &session) {
  // The window is looked up now because it can no longer be asked for once context is destroyed.
  // With a null context both pointers are null.
  QPointer<QWidget> root = context ? context->window() : nullptr;
  QPointer<QWidget> own(context);
  AppModalConfig config;
  config.routeName = u"previous-key-unlock"_s;
  // Presses on the barrier never close this sheet, so there is no need to switch the barrier with
  // m_busy as the password dialog does.
  config.barrierDismissible = false;
  session::SessionController *guard = &session;
  config.builder = [guard](PopoverRoute &route) -> QWidget * {
    auto *sheet = guard ? new PreviousKeyUnlockSheet(*guard, &route) : nullptr;
    auto *panel = new RestoreSheetPanel(sheet, &route);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *content = sheet ? static_cast<QWidget *>(sheet) : new QWidget;
    layout->addWidget(new PopoverCard(content, QMargins(20, 20, 20, 20), 360, nullptr, 400));
    if (sheet) sheet->setFocus();
    return panel;
  };
  // Cancel and Escape close without a value and show no toast. A count of 0 is still a value, so
  // it does produce one.
  config.onClosed = [root, own](std::optional<QVariant> result) {
    if (!result) return;
    // Prefers the widget that opened the sheet and falls back to its window if that widget has
    // been destroyed meanwhile.
    QWidget *where = own ? own.data() : root.data();
    if (!where) return;
    ToastConfig toast;
    toast.message = broughtBackText(result->toInt());
    showToast(where, toast);
  };
  showAppModal(root.data(), std::move(config));
}

}  // namespace tuvo::accountui
