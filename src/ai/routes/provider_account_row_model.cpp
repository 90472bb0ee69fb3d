/*
 * Maps an account's status and the row's own flags to a plain value for the widget to draw, doing
 * no network or keyring work itself. providerRowView returns at the first case that fits, so the
 * order of its branches decides what wins when several flags are set. afterKeyCheck turns a
 * finished check into the next row state, which a later providerRowView call then reads.
 */
#include "ai/routes/provider_account_row_model.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString providerRowTitle(TuvoAccountKind kind) {
  // The key's row names what the person holds, not the service.
  return kind == TuvoAccountKind::openRouter ? u"Your key"_s : tuvoAccountLabel(kind);
}

ProviderRowView providerRowView(const ProviderStatus &status, const ProviderRowState &state) {
  ProviderRowView view;
  view.title = providerRowTitle(status.kind);
  const bool openRouter = status.kind == TuvoAccountKind::openRouter;
  // An open form wins over the status and the rejected and notKept flags. For other kinds the
  // editing flag is ignored.
  if (openRouter && state.editing) {
    view.form = ProviderRowView::Form::keyForm;
    view.text = QString::fromUtf16(kKeyNote);
    if (state.unreachable) view.formError = QString::fromUtf16(kKeyUnreachable);
    view.buttons = {{u"Cancel"_s, u"tuvo-openrouter-cancel"_s, ProviderRowAction::cancel, !state.checking, false},
                    {state.checking ? u"Checking…"_s : u"Save"_s, u"tuvo-openrouter-save"_s, ProviderRowAction::save,
                     !state.checking, true}};
    return view;
  }
  if (!openRouter) {
    if (status.state == TuvoAccountStatus::connected) {
      view.form = ProviderRowView::Form::switchRow;
      view.text = providerStatusText(status);
      view.switchOn = status.enabled;
      return view;
    }
    view.form =
        status.state == TuvoAccountStatus::error ? ProviderRowView::Form::warning : ProviderRowView::Form::control;
    view.text = providerStatusText(status);
    view.buttons = {{u"Check again"_s, u"tuvo-agent-check-again"_s, ProviderRowAction::checkAgain,
                     status.state != TuvoAccountStatus::connecting, false}};
    return view;
  }
  const bool connected = status.state == TuvoAccountStatus::connected;
  // A rejected key warns even while the status still says connected, and its text replaces the
  // status line.
  if (status.state == TuvoAccountStatus::error || state.rejected) {
    view.form = ProviderRowView::Form::warning;
    view.text = state.rejected ? QString::fromUtf16(kKeyRejected) : providerStatusText(status);
    view.buttons = {{u"Replace key"_s, u"tuvo-openrouter-replace-key"_s, ProviderRowAction::replaceKey, true, false}};
    return view;
  }
  // notKept counts only while connected, so a flag left over after the key is removed shows no
  // warning.
  if (connected && state.notKept) {
    // Accepted, in use, but gone when the application quits: no success to report.
    view.form = ProviderRowView::Form::warning;
    view.text = QString::fromUtf16(kKeyNotKept);
    view.buttons = {{u"Remove"_s, u"tuvo-openrouter-remove"_s, ProviderRowAction::removeKey, true, false}};
    return view;
  }
  view.form = ProviderRowView::Form::control;
  view.text = providerStatusText(status);
  if (connected) {
    view.buttons = {{u"Remove"_s, u"tuvo-openrouter-remove"_s, ProviderRowAction::removeKey, true, false}};
  } else {
    view.buttons = {{u"Get a key"_s, u"tuvo-openrouter-get-key"_s, ProviderRowAction::getKey, true, false},
                    {u"Add key"_s, u"tuvo-openrouter-add-key"_s, ProviderRowAction::addKey, true, false}};
  }
  return view;
}

ProviderRowState afterKeyCheck(ProviderRowState state, KeyCheck check) {
  // The result is written over every flag, so nothing from an earlier check survives. A refused
  // check gives editing false and rejected true, which the next view draws as the warning with
  // "Replace key"; an unreachable one gives editing and unreachable true, which draws the form
  // with its error line.
  state.keyText.clear();
  state.checking = false;
  state.unreachable = check == KeyCheck::unreachable;
  state.editing = state.unreachable;
  state.rejected = check == KeyCheck::refused;
  state.notKept = check == KeyCheck::notKept;
  return state;
}

}  // namespace tuvo
