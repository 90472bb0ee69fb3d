#pragma once

// The AiFailure an answer ends with; a test failure when it answers instead.
#include "ai/assistant/answer_provider.h"
#include "testing/voice/await_task.h"

#include <gtest/gtest.h>

namespace tuvo::testing {

inline AiFailure aiFailureOf(QCoro::Task<QString> task) {
  try {
    const QString text = awaitTask(std::move(task));
    ADD_FAILURE() << "answered " << text.toStdString();
  } catch (const AiFailureException &e) {
    return e.failure();
  }
  return AiError{};
}

}  // namespace tuvo::testing
