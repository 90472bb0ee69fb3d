#pragma once

// An assistant over real note and chat stores whose cloud slot answers from a script that
// can be held back, for the panel's tests.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/panel/assistant_panel_controller.h"
#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"
#include "testing/voice/await_task.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qcoro/qcorosignal.h>

namespace tuvo::testing {

class HeldProvider final : public AnswerProvider {
public:
  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override {
    (void)option;
    asked.append(request.question);
    if (holding) co_await qCoro(&gate, &Observable::changed);
    co_return QStringLiteral("An answer.");
  }
  void release() {
    holding = false;
    gate.changed();
  }
  QStringList asked;
  bool holding = false;
  Observable gate;
};

class PanelAccount final : public Observable {
public:
  void set(bool in) {
    signedIn = in;
    notifyChanged();
  }
  bool signedIn = true;
};

class PanelFixture : public NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    AssistantControllerOptions options;
    options.account.changes = &account;
    options.account.signedIn = [this] { return account.signedIn; };
    options.account.sessionToken = [this] {
      return account.signedIn ? std::optional<QString>(QStringLiteral("tok")) : std::nullopt;
    };
    options.providers[int(TuvoModelKind::cloud)] = cloud;
    options.clock = &clock;
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
  }
  // A stored chat changed at `at`, not current.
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
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  PanelAccount account;
  std::shared_ptr<HeldProvider> cloud = std::make_shared<HeldProvider>();
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
  AssistantPanelController panel;
};

}  // namespace tuvo::testing
