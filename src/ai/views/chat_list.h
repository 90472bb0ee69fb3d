#pragma once

// The Chats view of the assistant panel: a search field, the chats grouped by when they last
// changed, and whether chats sync. A row opens, renames or (after asking) deletes its chat.
#include "core/time/instant.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

class AssistantController;
class ChatStore;

struct ChatListInputs {
  AssistantController *controller = nullptr;
  const ChatStore *chats = nullptr;  // none: the list says chats stay on this computer
  Instant now;
  QTimeZone zone = QTimeZone::systemTimeZone();
  std::function<void()> onPicked;
};

class ChatList final : public QWidget {
  Q_OBJECT

public:
  explicit ChatList(ChatListInputs inputs, QWidget *parent = nullptr);

  // Regroups against the time it is given; the search, hover, rename and confirmation stay.
  void refresh(Instant now);

  [[nodiscard]] QLineEdit *searchField() const { return m_search; }
  [[nodiscard]] QLineEdit *renameField() const { return m_rename; }
  [[nodiscard]] const std::optional<QString> &renamingChatId() const { return m_renamingId; }
  [[nodiscard]] const std::optional<QString> &confirmingChatId() const { return m_confirmingId; }
  [[nodiscard]] QStringList groupLabels() const;

  void startRename(const QString &chatId);
  void commitRename();
  void cancelRename();
  void askToDelete(const QString &chatId);
  void setHovered(const std::optional<QString> &chatId);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuild();
  [[nodiscard]] QWidget *rowFor(const struct Chat &chat, QWidget *parent);
  [[nodiscard]] QWidget *renameRow(const struct Chat &chat, QWidget *parent);
  [[nodiscard]] QWidget *confirmRow(const struct Chat &chat, QWidget *parent);

  ChatListInputs m_inputs;
  // Made once for the life of the list.
  QLineEdit *m_search = nullptr;
  QLineEdit *m_rename = nullptr;
  QScrollArea *m_scroll = nullptr;
  QPointer<QWidget> m_groups;
  QWidget *m_syncLine = nullptr;
  std::optional<QString> m_hoveredId;
  std::optional<QString> m_renamingId;
  std::optional<QString> m_confirmingId;
};

}  // namespace tuvo
