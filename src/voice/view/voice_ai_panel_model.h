#pragma once

#include "voice/view/voice_takes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

class VoiceNoteController;

// One chip of the starter row above the ask field.
struct VoiceStarterChip {
  QString key;
  QString label;
  VoiceTakeKind kind = VoiceTakeKind::x;
  bool ownWords = false;  // enters own-words mode instead of writing
  bool enabled = true;
};

// The post being written, or the one whose writing failed (kept for "Try again").
struct VoicePostRequest {
  VoiceTakeKind kind = VoiceTakeKind::x;
  std::optional<QString> instruction;
};

// The state of the lower half of the voice note page: the ask field, its starter row and the
// drawer with the Earlier list and the post card.
class VoiceAiPanelModel final : public QObject {
  Q_OBJECT
public:
  explicit VoiceAiPanelModel(VoiceNoteController &page, QObject *parent = nullptr);

  // The page has the panel only when something can be done in it.
  [[nodiscard]] static bool wanted(const VoiceNoteController &page);

  [[nodiscard]] VoiceNoteController &page() const { return m_page; }
  [[nodiscard]] bool canAsk() const;
  [[nodiscard]] bool ownWords() const { return m_ownWords; }
  [[nodiscard]] bool ownWordsMode() const;
  [[nodiscard]] bool drawerOpen() const { return m_drawerOpen; }
  [[nodiscard]] bool earlierShown() const { return m_earlierShown; }
  [[nodiscard]] bool drawerShown() const;
  [[nodiscard]] std::optional<WrittenPost> selectedPost() const;
  [[nodiscard]] const std::optional<VoicePostRequest> &pendingRequest() const { return m_pending; }
  [[nodiscard]] bool writing() const { return m_writing; }
  [[nodiscard]] const std::optional<QString> &writeError() const { return m_writeError; }

  [[nodiscard]] QString hint() const;
  [[nodiscard]] bool fieldEnabled() const;
  [[nodiscard]] bool sendEnabled(const QString &text) const;
  [[nodiscard]] QList<VoiceStarterChip> starterChips() const;
  [[nodiscard]] QList<EarlierItem> earlier() const;

  void send(const QString &text);
  QCoro::Task<void> startPost(VoiceTakeKind kind, std::optional<QString> instruction);
  // The post card's "Try again": another post like the shown one, or the failed request again.
  void tryAgain();
  void openPost(const WrittenPost &post);
  void removeSelectedPost();
  void showEarlier();
  void hide();
  void enterOwnWords();
  void leaveOwnWords();

  static constexpr qsizetype kFieldLimit = 2000;

Q_SIGNALS:
  void changed();
  void clearFieldRequested();
  void focusFieldRequested();

private:
  VoiceNoteController &m_page;
  bool m_ownWords = false;
  bool m_drawerOpen = false;
  bool m_earlierShown = false;
  std::optional<qint64> m_selectedAt;
  std::optional<VoiceTakeKind> m_selectedKind;
  std::optional<VoicePostRequest> m_pending;
  bool m_writing = false;
  std::optional<QString> m_writeError;
};

}  // namespace tuvo
