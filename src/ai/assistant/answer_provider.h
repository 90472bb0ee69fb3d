#pragma once

// What answers a question: one provider a route, each given the option and the request and
// giving the answer text or failing with an AiFailure.
#include "ai/answers/answer_prompts.h"
#include "ai/answers/answer_routes.h"
#include "ai/model_option.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tuvo {

// How a provider's AiFailure travels out of its coroutine.
class AiFailureException final : public std::exception {
public:
  explicit AiFailureException(AiFailure failure) : m_failure(std::move(failure)) {}
  [[nodiscard]] const AiFailure &failure() const noexcept { return m_failure; }
  [[nodiscard]] const char *what() const noexcept override { return "the assistant could not answer"; }

private:
  AiFailure m_failure;
};

class AnswerProvider {
public:
  virtual ~AnswerProvider() = default;
  // The trimmed, non-empty answer; throws AiFailureException.
  virtual QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) = 0;
};

// A route whose provider is not here yet: an outside account's answers fail as that account
// failing; the device's (no account) as a route this device cannot run.
class UnbuiltProvider final : public AnswerProvider {
public:
  explicit UnbuiltProvider(std::optional<TuvoAccountKind> kind) : m_kind(kind) {}
  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) override;

private:
  std::optional<TuvoAccountKind> m_kind;
};

}  // namespace tuvo
