/*
 * Keeps the panel's state and notifies observers of changes. open and setPeriod both let a period
 * displace the note.
 */
#include "ai/panel/assistant_panel_controller.h"

#include "core/text/text.h"

namespace tuvo {

// Replaces the subject even when already open: without arguments it clears both note and period,
// and it notifies each time.
void AssistantPanelController::open(std::optional<QString> pendingText, std::optional<QString> noteId,
                                    std::optional<RecapPeriod> period) {
  m_open = true;
  m_period = std::move(period);
  // Tests m_period because period has already been moved from.
  m_noteId = m_period ? std::nullopt : std::move(noteId);
  if (pendingText) m_pendingText = std::move(pendingText);
  notifyChanged();
}

void AssistantPanelController::close() {
  if (!m_open) return;
  m_open = false;
  notifyChanged();
}

void AssistantPanelController::clearNote() {
  if (!m_noteId) return;
  m_noteId.reset();
  notifyChanged();
}

void AssistantPanelController::setPeriod(const std::optional<RecapPeriod> &period, bool silent) {
  if (period == m_period) return;
  m_period = period;
  if (m_period) m_noteId.reset();
  if (!silent) notifyChanged();
}

// The exchange empties the field, so a waiting text is handed out once.
std::optional<QString> AssistantPanelController::takePendingText() { return std::exchange(m_pendingText, std::nullopt); }

void AssistantPanelController::keepPendingText(const QString &text) {
  if (!text::isBlank(text)) m_pendingText = text;
}

}  // namespace tuvo
