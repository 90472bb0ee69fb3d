/*
 * Lets a test drive the assistant without a network. Questions go through the real controller to
 * ScriptedAnswers, which records them and then answers, fails or waits as told; HarnessAccount
 * supplies the sign-in state and announces its changes. The fixture wires these together in SetUp
 * and takes them down in reverse.
 */
#pragma once

// Test support: a real assistant controller over real note and chat stores, an account that
// signs in and out, and providers that answer or fail as a test scripts them.
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "testing/model/note_store_fixture.h"
#include "testing/voice/await_task.h"

#include <qcoro/qcorosignal.h>

#include <deque>
#include <memory>
#include <optional>

namespace tuvo::testing {

class ScriptedAnswers final : public AnswerProvider {
public:
  // The question is recorded before any wait, so a test can see it while the answer is held. The
  // script is read after the wait, so a failure queued in the meantime still applies. Each call
  // takes one entry: {nullopt, failure} answers the first and fails the second.
  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override {
    asked.append(option);
    questions.append(request.question);
    if (holding) co_await qCoro(&gate, &Observable::changed);
    std::optional<AiFailure> failure;
    if (!failures.empty()) {
      failure = failures.front();
      failures.pop_front();
    }
    if (failure) throw AiFailureException(*failure);
    co_return QStringLiteral("An answer.");
  }
  // Lets a held answer go.
  void release() {
    // Cleared before the signal, so a question asked in response to it is not held as well.
    holding = false;
    emit gate.changed();
  }
  QList<ModelOption> asked;
  QStringList questions;
  std::deque<std::optional<AiFailure>> failures;  // none: answer
  bool holding = false;  // answers wait for release()
  Observable gate;
};

class HarnessAccount final : public Observable {
public:
  void set(bool in) {
    // Set before the notice, so listeners that ask at once get the new value.
    signedIn = in;
    notifyChanged();
  }
  bool signedIn = true;
};

class AssistantHarness : public NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    AssistantControllerOptions options;
    options.account.changes = &account;
    // Reads the account at each call, so a later set() counts without rebuilding the controller.
    options.account.signedIn = [this] { return account.signedIn; };
    options.account.sessionToken = [this] {
      return account.signedIn ? std::optional<QString>(QStringLiteral("tok")) : std::nullopt;
    };
    options.providers[int(TuvoModelKind::device)] = device;
    options.providers[int(TuvoModelKind::cloud)] = cloud;
    options.providers[int(TuvoModelKind::openRouter)] = openRouter;
    options.clock = &clock;
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
  }
  void TearDown() override {
    // The controller goes first, since it is built over the chats and notes.
    controller.reset();
    chats.reset();
    NoteStoreFixture::TearDown();
  }

  void run(QCoro::Task<void> task) { awaitTask(std::move(task)); }
  [[nodiscard]] AssistantSettings &settings() { return chats->settings(); }
  // The current chat's messages after the question: its answers.
  [[nodiscard]] qsizetype answers() const {
    const std::optional<Chat> chat = controller->currentChat();
    if (!chat) return 0;
    return std::count_if(chat->messages.begin(), chat->messages.end(),
                         [](const ChatMessage &m) { return m.role == TuvoRole::assistant; });
  }

  HarnessAccount account;
  // Shared, so the test can go on scripting and inspecting the providers that the controller
  // holds.
  std::shared_ptr<ScriptedAnswers> device = std::make_shared<ScriptedAnswers>();
  std::shared_ptr<ScriptedAnswers> cloud = std::make_shared<ScriptedAnswers>();
  std::shared_ptr<ScriptedAnswers> openRouter = std::make_shared<ScriptedAnswers>();
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
};

}  // namespace tuvo::testing
