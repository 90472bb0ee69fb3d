#pragma once

// The "Voice & AI" section's assistant groups: "Tuvo AI" (on or off, the default model, clearing
// every chat) and "Your accounts" (Codex, Claude Code and the OpenRouter key).
#include "ai/model_option.h"
#include "ui/settings/settings_item.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>

class QWidget;

namespace tuvo {

class ProviderAccountRow;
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

  // The account's row, the one already shown when there is one: a rebuild of the page keeps an
  // open key form, its typed text and a check on its way.
  [[nodiscard]] ProviderAccountRow *accountRow(TuvoAccountKind kind, QWidget *parent);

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
  std::array<QPointer<ProviderAccountRow>, 3> m_rows;
};

}  // namespace tuvo
