#include "voice/view/voice_ai_panel_model.h"

#include "voice/view/voice_note_controller.h"

namespace tuvo {

VoiceAiPanelModel::VoiceAiPanelModel(VoiceNoteController &page, QObject *parent) : QObject(parent), m_page(page) {
  connect(&page, &VoiceNoteController::changed, this, &VoiceAiPanelModel::changed);
}

bool VoiceAiPanelModel::wanted(const VoiceNoteController &page) { return page.canCreatePost(); }

bool VoiceAiPanelModel::canAsk() const {
  // Questions need the assistant's answers, which the page is not handed; only writing is offered.
  return false;
}

bool VoiceAiPanelModel::ownWordsMode() const { return m_page.canCreatePost() && (m_ownWords || !canAsk()); }

std::optional<WrittenPost> VoiceAiPanelModel::selectedPost() const {
  if (!m_selectedAt) return std::nullopt;
  for (const WrittenPost &post : m_page.voice().takes)
    if (post.at == *m_selectedAt && (!m_selectedKind || post.kind == *m_selectedKind)) return post;
  return std::nullopt;
}

bool VoiceAiPanelModel::drawerShown() const {
  return m_drawerOpen && (m_earlierShown || selectedPost().has_value() || m_pending.has_value());
}

QString VoiceAiPanelModel::hint() const {
  if (ownWordsMode()) return QStringLiteral("What should it create?");
  if (canAsk()) return QStringLiteral("Ask about this recording");
  return m_page.askUnavailableReason().value_or(QString());
}

bool VoiceAiPanelModel::fieldEnabled() const { return canAsk() || ownWordsMode(); }

bool VoiceAiPanelModel::sendEnabled(const QString &text) const {
  if (!fieldEnabled() || text.trimmed().isEmpty()) return false;
  return ownWordsMode() ? !m_writing : canAsk();
}

QList<VoiceStarterChip> VoiceAiPanelModel::starterChips() const {
  QList<VoiceStarterChip> chips;
  if (m_ownWords || !m_page.canCreatePost()) return chips;
  chips.append({QStringLiteral("voice-ask-create-x"), voiceTakeChipLabel(VoiceTakeKind::x), VoiceTakeKind::x,
                false, !m_writing});
  chips.append({QStringLiteral("voice-ask-create-linkedin"), voiceTakeChipLabel(VoiceTakeKind::linkedin),
                VoiceTakeKind::linkedin, false, !m_writing});
  if (canAsk()) {
    chips.append({QStringLiteral("voice-ask-create-own"), voiceTakeChipLabel(VoiceTakeKind::custom),
                  VoiceTakeKind::custom, true, true});
  }
  return chips;
}

QList<EarlierItem> VoiceAiPanelModel::earlier() const { return earlierItems(m_page.voice()); }

void VoiceAiPanelModel::send(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  if (ownWordsMode()) startPost(VoiceTakeKind::custom, trimmed);
}

QCoro::Task<void> VoiceAiPanelModel::startPost(VoiceTakeKind kind, std::optional<QString> instruction) {
  if (!m_page.canCreatePost() || m_writing) co_return;
  if (kind == VoiceTakeKind::custom) Q_EMIT clearFieldRequested();
  m_selectedAt.reset();
  m_selectedKind.reset();
  m_pending = VoicePostRequest{kind, instruction};
  m_writing = true;
  m_writeError.reset();
  m_ownWords = false;
  m_drawerOpen = true;
  m_earlierShown = false;
  Q_EMIT changed();

  QPointer<VoiceAiPanelModel> self(this);
  std::optional<WrittenPost> written;
  std::exception_ptr failure;
  try {
    auto writing = m_page.createPost(kind, std::move(instruction));
    written = co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  VoiceAiPanelModel *panel = self.data();
  if (!panel) co_return;
  if (written) {
    panel->m_selectedAt = written->at;
    panel->m_selectedKind = written->kind;
    panel->m_pending.reset();
  } else {
    panel->m_writeError = postWriteErrorText(failure, panel->m_page.services().failures);
  }
  panel->m_writing = false;
  Q_EMIT panel->changed();
}

void VoiceAiPanelModel::tryAgain() {
  if (const std::optional<WrittenPost> post = selectedPost()) {
    startPost(post->kind, post->instruction);
  } else if (m_pending) {
    startPost(m_pending->kind, m_pending->instruction);
  }
}

void VoiceAiPanelModel::openPost(const WrittenPost &post) {
  m_pending.reset();
  m_selectedAt = post.at;
  m_selectedKind = post.kind;
  m_drawerOpen = true;
  m_earlierShown = false;
  Q_EMIT changed();
}

void VoiceAiPanelModel::removeSelectedPost() {
  const std::optional<WrittenPost> post = selectedPost();
  if (!post || !m_page.canRemovePost()) return;
  m_page.removePost(*post);
  hide();
}

void VoiceAiPanelModel::showEarlier() {
  m_drawerOpen = true;
  m_earlierShown = true;
  Q_EMIT changed();
}

void VoiceAiPanelModel::hide() {
  m_drawerOpen = false;
  m_earlierShown = false;
  Q_EMIT changed();
}

void VoiceAiPanelModel::enterOwnWords() {
  m_ownWords = true;
  Q_EMIT changed();
  Q_EMIT focusFieldRequested();
}

void VoiceAiPanelModel::leaveOwnWords() {
  if (!m_ownWords) return;
  m_ownWords = false;
  Q_EMIT changed();
}

}  // namespace tuvo
