// How the workspace opens and closes the assistant panel.
#include "ai/assistant/assistant_controller.h"
#include "ui/home/home_workspace.h"

namespace tuvo {

bool HomeWorkspace::assistantEnabled() const { return m_ports.assistant && m_ports.assistant->isEnabled(); }

// A recap period rules out the active note, so the note goes along only when the caller wants it
// and gives no period. An empty question just opens the panel.
void HomeWorkspace::openAssistant(std::optional<QString> question, bool useActiveNote,
                                  std::optional<RecapPeriod> period) {
  AssistantController *assistant = m_ports.assistant;
  if (!assistantEnabled()) return;
  std::optional<QString> note;
  if (useActiveNote && !period) {
    // A hidden note stays out of the assistant's reach.
    const std::optional<HomeNote> active = visibleNote(m_activeNoteId);
    if (active && !active->hidden && noteTitle(m_activeNoteId)) note = m_activeNoteId;
  }
  // A busy assistant cannot take the question now, so the panel is given it as pending. Otherwise
  // a new chat starts first, which keeps the question out of the earlier conversation, and pending
  // stays empty so that it is not asked twice.
  std::optional<QString> pending;
  if (question) {
    if (!assistant->busy()) {
      assistant->startNewChat();
      (void)assistant->ask(*question, std::nullopt, note, period);
    } else {
      pending = question;
    }
  }
  m_assistantPanel.open(pending, note, period);
}

void HomeWorkspace::toggleAssistant() {
  if (m_assistantPanel.isOpen()) {
    m_assistantPanel.close();
    return;
  }
  openAssistant();
}

}  // namespace tuvo
