#pragma once

// A provider answering recap requests from a script, one reply a request, in order, and the
// days a test placed its notes on.
#include "ai/assistant/answer_provider.h"
#include "ai/recaps/recap_material.h"

#include <QDate>
#include <QHash>
#include <QSemaphore>

#include <deque>
#include <functional>
#include <memory>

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

// Inputs a worker may read: a copy of the days as they stand, and tags read only through
// `gate` (a gathering on the worker waits there while the gate is shut).
inline void detachBehindGate(RecapInputs &in, const QHash<QString, QDate> &days, std::shared_ptr<QSemaphore> gate,
                             quint64 sourcesRevision) {
  in.noteDay = [copy = days](const QString &id) -> std::optional<QDate> {
    if (const auto it = copy.constFind(id); it != copy.constEnd()) return *it;
    return std::nullopt;
  };
  in.tagsOf = [gate = std::move(gate)](const QString &) {
    gate->acquire();
    gate->release();
    return QList<Tag>{};
  };
  in.sourcesRevision = sourcesRevision;
  in.detached = true;
}

}  // namespace tuvo::recap_test
