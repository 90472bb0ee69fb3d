#pragma once

// The "Voice & AI" section's assistant groups: "Tuvo AI" (on or off, the default model, clearing
// every chat) and "Your accounts" (Codex, Claude Code and the OpenRouter key).
#include "ui/settings/settings_item.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace tuvo {

class AssistantController;
class ChatStore;
class ShortcutSettings;

struct AssistantSectionInputs {
  AssistantController *controller = nullptr;  // none: no assistant groups
  ChatStore *chats = nullptr;                 // the controller's chats
  ShortcutSettings *shortcuts = nullptr;      // none: the subtitle names no key
  // Opens the OpenRouter keys page; answers whether it could. None: the desktop's.
  std::function<bool(const QUrl &)> openUrl;
};

class AssistantSection final : public QObject {
  Q_OBJECT
public:
  // `page` is where the confirmation and the toasts show.
  AssistantSection(AssistantSectionInputs inputs, QWidget *page);

  [[nodiscard]] QList<SettingsItemGroup> groups();

  void setAssistantEnabled(bool on);
  // Asks first; "Clear" deletes every chat, keeping the deletions for sync.
  void clearChatHistory();
  QCoro::Task<void> clearAllChats();

signals:
  // Something the groups show changed by the section's own hand.
  void changed();

private:
  AssistantSectionInputs m_inputs;
  QPointer<QWidget> m_page;
  bool m_refreshStarted = false;
};

}  // namespace tuvo
