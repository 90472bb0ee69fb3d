#pragma once

// A stand-in for the device's language-model runtime: the reply comes in timed pieces (as a
// model server streams it), opening the model can fail, and every prompt is kept. It counts
// generations running at once, which must never be more than one.
#include "voice/transcription/on_device_summariser.h"

#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace tuvo::testing {

class FakeLlmRuntime final : public LlmRuntime {
public:
  QStringList pieces{QStringLiteral("  The plan "), QStringLiteral("is on "), QStringLiteral("Tuesday.  ")};
  std::chrono::milliseconds pieceDelay{20};
  bool failOpen = false;
  QStringList prompts;
  QList<int> replyTokens;
  int opens = 0;
  int active = 0;
  int maxActive = 0;

  QCoro::Task<void> initialise() override { co_return; }
  QCoro::Task<std::unique_ptr<LlmModel>> open(QString, int) override {
    ++opens;
    if (failOpen)
      throw SummariserUnavailable(SummarizerReadiness::needsDownload, QStringLiteral("The model did not load."));
    co_return std::make_unique<Model>(this);
  }

private:
  class Conversation final : public LlmConversation {
  public:
    explicit Conversation(FakeLlmRuntime *runtime) : m_runtime(runtime) {}
    QCoro::Task<QString> send(QString text) override {
      FakeLlmRuntime *runtime = m_runtime;
      runtime->prompts.append(text);
      runtime->maxActive = std::max(runtime->maxActive, ++runtime->active);
      QString whole;
      const QStringList script = runtime->pieces;
      for (const QString &piece : script) {
        co_await QCoro::sleepFor(runtime->pieceDelay);
        whole += piece;
      }
      --runtime->active;
      co_return whole;
    }
    void close() override {}

  private:
    FakeLlmRuntime *m_runtime;
  };
  class Model final : public LlmModel {
  public:
    explicit Model(FakeLlmRuntime *runtime) : m_runtime(runtime) {}
    std::unique_ptr<LlmConversation> openConversation(int tokens, double, double) override {
      m_runtime->replyTokens.append(tokens);
      return std::make_unique<Conversation>(m_runtime);
    }
    void close() override {}

  private:
    FakeLlmRuntime *m_runtime;
  };
};

}  // namespace tuvo::testing
