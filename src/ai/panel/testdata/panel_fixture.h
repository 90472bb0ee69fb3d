#pragma once

// The assistant harness with a panel controller and chats stored as the list shows them.
#include "ai/answers/testdata/assistant_harness.h"
#include "ai/panel/assistant_panel_controller.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace tuvo::testing {

class PanelFixture : public AssistantHarness {
protected:
  // A stored chat of one question changed at `at`, not current.
  Chat storedChat(const QString &id, const QString &title, Instant at,
                  std::optional<RecapPeriod> scope = std::nullopt) {
    Chat chat;
    chat.id = id;
    chat.title = title;
    chat.createdAt = chat.updatedAt = chat.titleAt = chat.modelAt = at;
    chat.model = cloudModelOption();
    chat.scope = scope;
    ChatMessage question;
    question.id = id + QStringLiteral("-q");
    question.role = TuvoRole::user;
    question.text = title;
    question.at = at;
    chat.messages = {question};
    chats->putChat(chat);
    return chat;
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  AssistantPanelController panel;
};

}  // namespace tuvo::testing
