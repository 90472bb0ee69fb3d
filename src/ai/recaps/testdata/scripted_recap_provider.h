#pragma once

// A provider answering recap requests from a script, one reply a request, in order, and the
// days a test placed its notes on.
#include "ai/assistant/answer_provider.h"

#include <QDate>
#include <QHash>

#include <deque>
#include <functional>

namespace tuvo::recap_test {

using namespace Qt::StringLiterals;

// An empty script answers "TITLE: A day".
class ScriptedProvider final : public AnswerProvider {
public:
  struct Reply {
    std::optional<QString> text;
    AiFailure failure = AiError{u"scripted failure"_s, true};
  };
  QCoro::Task<QString> answer(ModelOption, AnswerRequest request) override {
    asked.append(request);
    if (onAsked) onAsked(request);
    Reply reply{u"TITLE: A day"_s};
    if (!replies.empty()) {
      reply = replies.front();
      replies.pop_front();
    }
    if (!reply.text) throw AiFailureException(reply.failure);
    co_return *reply.text;
  }
  QList<AnswerRequest> asked;
  std::deque<Reply> replies;
  std::function<void(const AnswerRequest &)> onAsked;
};

inline ScriptedProvider::Reply busy() { return {std::nullopt, AiBusyError{u"busy"_s, true, std::chrono::seconds(90)}}; }
inline ScriptedProvider::Reply unreachable() { return {std::nullopt, AiOfflineError{}}; }

// The day view's placing of the notes a test put on days.
inline std::function<std::optional<QDate>(const QString &)> placedOn(const QHash<QString, QDate> &days) {
  return [&days](const QString &id) -> std::optional<QDate> {
    if (const auto it = days.constFind(id); it != days.constEnd()) return *it;
    return std::nullopt;
  };
}

}  // namespace tuvo::recap_test
