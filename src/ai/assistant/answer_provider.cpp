/*
 * Fails every question; the unreached co_return makes the method a coroutine, so the failure
 * arrives through its task.
 */
#include "ai/assistant/answer_provider.h"

namespace tuvo {

QCoro::Task<QString> UnbuiltProvider::answer(ModelOption, AnswerRequest) {
  if (m_kind) throw AiFailureException(AgentFailure{*m_kind});
  throw AiFailureException(AiError{QStringLiteral("This device can't run an on-device model."), false});
  co_return QString();
}

}  // namespace tuvo
