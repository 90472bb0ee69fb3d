/*
 * Builds the assistant rows of a settings page and carries out what they ask for. groups()
 * describes the rows from the controller's present state, and the closures stored in them come
 * back later through guarded pointers to switch the assistant, clear the chats or fetch an account
 * row. Clearing goes from a question to a coroutine that syncs first and deletes afterwards.
 * Account row widgets are held apart from the descriptions, so another call of groups() gives new
 * items around the same widgets.
 */
#include "ui/settings/views/assistant_section.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/views/provider_account_row.h"
#include "kit/views/toast_view.h"
#include "platform/desktop/shortcut_settings.h"
#include "ui/settings/assistant_section_texts.h"
#include "ui/settings/views/default_model_setting.h"
#include "ui/settings/views/settings_question.h"
#include "ui/settings/views/settings_rows.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

AssistantSection::AssistantSection(AssistantSectionInputs inputs, QWidget *page)
    : QObject(page), m_inputs(std::move(inputs)), m_page(page) {}

// A held row moves to the new parent, which then owns it. The row must be asked for again before
// its old parent is destroyed; otherwise it goes with that parent, the guarded pointer turns null
// and a fresh row is made. Null comes back only when there is neither a held row nor a controller.
ProviderAccountRow *AssistantSection::accountRow(TuvoAccountKind kind, QWidget *parent) {
  // Orders 0, 1 and 2 each get their own slot. The modulo only keeps the index in range: an order
  // of 3 would land on slot 0 and return that slot's row, so m_rows has to grow with the account
  // kinds.
  QPointer<ProviderAccountRow> &held = m_rows[std::size_t(accountRowOrder(kind)) % m_rows.size()];
  if (ProviderAccountRow *row = held.data()) {
    row->setParent(parent);
    return row;
  }
  if (!m_inputs.controller) return nullptr;
  ProviderAccountRow::Options options;
  options.openUrl = m_inputs.openUrl;
  options.toasts = m_page ? toastCenterFor(m_page) : nullptr;
  held = new ProviderAccountRow(*m_inputs.controller, kind, options, parent);
  return held.data();
}

void AssistantSection::setAssistantEnabled(bool on) {
  AssistantController *controller = m_inputs.controller;
  // Setting the value it already has emits nothing, so a listener that rebuilds the page on
  // changed() is not sent round again.
  if (!controller || controller->isEnabled() == on) return;
  controller->setEnabled(on);
  emit changed();
}

void AssistantSection::clearChatHistory() {
  ChatStore *chats = m_inputs.chats;
  if (!m_page || !chats) return;
  const QList<Chat> all = chats->chats();
  const bool anyRecap = std::any_of(all.begin(), all.end(), [](const Chat &c) { return c.recap.has_value(); });
  SettingsQuestion question;
  question.key = u"tuvo-ai-clear-dialog"_s;
  question.title = u"Clear chat history?"_s;
  question.text = clearHistoryQuestion(chats->syncsChats(), anyRecap);
  question.buttons = {{u"Cancel"_s, u"tuvo-ai-clear-cancel"_s, false, 0},
                      {u"Clear"_s, u"tuvo-ai-clear-confirm"_s, true, 1}};
  QPointer<AssistantSection> self(this);
  // The answer can come after the section is gone, hence the guard. Cancel gives 0 and a dismissed
  // question gives no value; neither equals 1, so only the Clear button deletes.
  showSettingsQuestion(m_page, std::move(question), [self](std::optional<int> answer) {
    if (AssistantSection *section = self.data(); section && answer == 1) (void)section->clearAllChats();
  });
}

// The members are copied into guarded locals before the co_await, because the section, the store
// or the controller may be destroyed while the sync runs. After it, each is checked again and
// `this` is not touched.
QCoro::Task<void> AssistantSection::clearAllChats() {
  QPointer<ChatStore> chats(m_inputs.chats);
  QPointer<AssistantController> controller(m_inputs.controller);
  QPointer<AssistantSection> self(this);
  if (!chats) co_return;
  // What another device still has to hear of goes out first; a failed run does not stop this.
  if (chats->syncsChats()) {
    const QFuture<void> run = chats->requestSync();
    try {
      co_await run;
    } catch (...) {
    }
  }
  if (controller) controller->startNewChat();
  if (chats) chats->deleteAll();
  if (self) emit self->changed();
}

QList<SettingsItemGroup> AssistantSection::groups() {
  AssistantController *controller = m_inputs.controller;
  if (!controller) return {};
  // groups() runs again on every rebuild, so the flag limits the section to starting one model
  // refresh in its lifetime.
  if (!m_refreshStarted) {
    m_refreshStarted = true;
    (void)controller->refreshModelsOnce();
  }
  QPointer<AssistantSection> self(this);
  SettingsItemGroup tuvoAi;
  tuvoAi.heading = u"Tuvo AI"_s;
  {
    SettingsItem item;
    item.key = u"tuvo-ai-toggle"_s;
    item.title = u"Tuvo AI"_s;
    const std::optional<KeyCombo> binding =
        m_inputs.shortcuts ? m_inputs.shortcuts->bindingFor(ShortcutAction::toggleTuvoAi) : std::nullopt;
    item.description = assistantSubtitle(binding);
    item.keywords = {u"ai"_s, u"assistant"_s, u"ask"_s, u"chat"_s, u"questions"_s, u"answers"_s};
    const bool on = controller->isEnabled();
    item.value = on ? u"On"_s : u"Off"_s;
    item.changed = !on;
    // Comes last because it takes the item as filled in so far and returns it with the switch
    // added.
    item = settingsSwitchItem(item, on, [self](bool value) {
      if (AssistantSection *section = self.data()) section->setAssistantEnabled(value);
    });
    tuvoAi.items.append(item);
  }
  {
    SettingsItem item;
    item.key = u"tuvo-ai-default-model"_s;
    item.title = u"Default model"_s;
    item.description = u"Used for new chats. Each chat can switch in the panel"_s;
    item.keywords = {u"model"_s, u"cloud"_s, u"on this device"_s, u"new chats"_s};
    item.value = modelLabel(controller->defaultOption());
    QPointer<AssistantController> live(controller);
    item.control = [live](QWidget *parent) -> QWidget * {
      AssistantController *c = live.data();
      return c ? new DefaultModelSetting(*c, parent) : nullptr;
    };
    tuvoAi.items.append(item);
  }
  if (ChatStore *chats = m_inputs.chats) {
    SettingsItem item;
    item.key = u"tuvo-ai-clear-history"_s;
    item.title = u"Clear chat history"_s;
    item.description = clearHistorySubtitle(chats->syncsChats());
    item.keywords = {u"delete chats"_s, u"history"_s, u"conversations"_s};
    item.control = [self](QWidget *parent) -> QWidget * {
      return new CompactButton(
          u"tuvo-ai-clear"_s, u"Clear…"_s,
          [self] {
            if (AssistantSection *section = self.data()) section->clearChatHistory();
          },
          CompactButton::Kind::danger, parent);
    };
    tuvoAi.items.append(item);
  }
  QList<SettingsItemGroup> out{tuvoAi};

  QList<ProviderStatus> statuses = controller->statuses();
  if (statuses.isEmpty()) return out;
  std::stable_sort(statuses.begin(), statuses.end(), [](const ProviderStatus &a, const ProviderStatus &b) {
    return accountRowOrder(a.kind) < accountRowOrder(b.kind);
  });
  SettingsItemGroup accounts;
  accounts.heading = u"Your accounts"_s;
  accounts.headingNote = QString::fromUtf16(kAccountsGroupNote);
  for (const ProviderStatus &status : statuses) {
    SettingsItem item;
    item.key = u"tuvo-account-"_s + tuvoAccountKindName(status.kind);
    item.title = providerRowTitle(status.kind);
    item.description = providerStatusText(status);
    item.keywords = accountSearchWords(status.kind);
    // The closure outlives the loop and the local status list, so it keeps a copy of the kind and
    // not the reference.
    const TuvoAccountKind kind = status.kind;
    item.custom = [self, kind](QWidget *parent) -> QWidget * {
      AssistantSection *section = self.data();
      return section ? section->accountRow(kind, parent) : nullptr;
    };
    accounts.items.append(item);
  }
  out.append(accounts);
  return out;
}

}  // namespace tuvo
