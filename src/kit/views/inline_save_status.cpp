/*
 * Holds whether the inline save status shows and with which notice, and lets widgets find it by
 * walking up their parents.
 */
#include "kit/views/inline_save_status.h"

#include <QWidget>

namespace tuvo {

InlineSaveStatus::InlineSaveStatus(SaveIndicator &indicator, QWidget *owner) : Observable(owner), m_indicator(&indicator) {
  setObjectName(QStringLiteral("inline-save-status"));
}

void InlineSaveStatus::set(bool shown, std::optional<SaveStatus> notice) {
  // A hidden status carries no notice, so changing the notice while hidden compares equal and
  // notifies nobody.
  if (!shown) notice.reset();
  if (shown == m_shown && notice == m_notice) return;
  m_shown = shown;
  m_notice = std::move(notice);
  notifyChanged();
}

InlineSaveStatus *InlineSaveStatus::around(const QWidget *widget) {
  // Starts at `widget` itself, then climbs; the nearest holder wins.
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    if (auto *status = w->findChild<InlineSaveStatus *>(QString(), Qt::FindDirectChildrenOnly)) return status;
  }
  return nullptr;
}

}  // namespace tuvo
