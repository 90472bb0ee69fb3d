/*
 * Shows an install button while the state reports a ready version, and starts the install on a
 * click. setState, setWide and the state's changed signal lead to rebuild, which rereads the state
 * and sets visibility, label and tooltip from it. install follows the returned future with a
 * watcher and reports a failure as a toast.
 */
#include "ui/sidebar/views/update_button.h"

#include "kit/icon_set.h"
#include "kit/views/toast_view.h"
#include "ui/sidebar/update_button_state.h"

#include <QFutureWatcher>
#include <QHBoxLayout>

namespace tuvo {

UpdateButton::UpdateButton(UpdateButtonState *state, QWidget *parent) : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_button = new HeaderPillButton(iconDownload(), QStringLiteral("Update and restart"),
                                  HeaderPillButton::Fill::outlined, this);
  m_button->setObjectName(QStringLiteral("toolbar-update-restart"));
  row->addWidget(m_button);
  connect(m_button, &QAbstractButton::clicked, this, &UpdateButton::install);
  // Comes last because rebuild uses m_button.
  setState(state);
}

void UpdateButton::setState(UpdateButtonState *state) {
  if (state == m_state.data() && m_listening) return rebuild();
  disconnect(m_listening);
  m_state = state;
  if (state) m_listening = connect(state, &Observable::changed, this, &UpdateButton::rebuild);
  rebuild();
}

void UpdateButton::setWide(bool wide) {
  if (wide == m_wide) return;
  m_wide = wide;
  rebuild();
}

QSize UpdateButton::sizeHint() const {
  // A hidden button asks for no space; hence rebuild calls updateGeometry after it hides or shows
  // the widget.
  return isHidden() ? QSize(0, 0) : m_button->sizeHint();
}

void UpdateButton::rebuild() {
  UpdateButtonState *state = m_state.data();
  const std::optional<QString> version = state ? state->readyVersion() : std::nullopt;
  if (!version) {
    hide();
    updateGeometry();
    return;
  }
  m_button->setLabel(m_wide ? QStringLiteral("Update and restart") : QStringLiteral("Update"));
  // The version text comes from the download host: never read as markup.
  const QString tip = QStringLiteral("Install Tuvo Notes ") + *version + QStringLiteral(" and restart");
  // The span makes Qt treat the tip as rich text, so the escaped characters show as themselves.
  m_button->setToolTip(QStringLiteral("<span>%1</span>").arg(tip.toHtmlEscaped()));
  show();
  updateGeometry();
}

void UpdateButton::install() {
  UpdateButtonState *state = m_state.data();
  if (!state) return;
  // The watcher lives with the button: a button gone by the answer shows nothing.
  auto *watcher = new QFutureWatcher<bool>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QFuture<bool> done = watcher->future();
    // The order matters: result() is read only once a result is known to exist, so a cancelled or
    // empty future counts as a failed install.
    const bool installed = !done.isCanceled() && done.resultCount() > 0 && done.result();
    if (installed || isHidden()) return;
    showToast(this,
              {.message = QStringLiteral("Could not install the update"), .icon = iconAlertCircle(), .error = true});
  });
  // Set after connecting, so a future that is already finished still reaches the handler.
  watcher->setFuture(state->installUpdate());
}

}  // namespace tuvo
