#pragma once

// A summariser whose rewrites answer at once or wait until the test lets each one go.
#include "voice/transcription/summarisers.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <stdexcept>

namespace tuvo::testing {

class ScriptedSummariser final : public Summariser {
public:
  struct Call {
    QString instruction;
    std::optional<QString> jobId;
    QString language;
    QString text;
  };
  QList<Call> calls;
  bool hold = false;
  // Thrown by the next rewrites (a held one throws it when failed).
  std::exception_ptr failure;

  [[nodiscard]] SummarizerReadiness readiness() const override { return SummarizerReadiness::ready; }
  [[nodiscard]] bool supports(const QString &) const override { return true; }
  QCoro::Task<SummaryResult> summarise(std::optional<QString>, std::optional<QString>, QString, QString) override {
    throw std::logic_error("not scripted");
  }
  QCoro::Task<QString> rewrite(QString instruction, std::optional<QString> jobId, QString language,
                               QString text) override {
    calls.append({instruction, jobId, language, text});
    if (!hold) {
      if (failure) std::rethrow_exception(failure);
      co_return u"Written: "_qs + text;
    }
    auto waiting = std::make_shared<Held>();
    waiting->promise.start();
    m_held.append(waiting);
    QFuture<QString> future = waiting->promise.future();
    const QString answer = co_await future;
    if (waiting->error) std::rethrow_exception(waiting->error);
    co_return answer;
  }
  [[nodiscard]] qsizetype heldCount() const { return m_held.size(); }
  // Lets the oldest held rewrite answer with `text`, or fail with `failure`.
  void release(const QString &text) { finishOldest(text, nullptr); }
  void fail(std::exception_ptr error) { finishOldest(QString(), std::move(error)); }

private:
  struct Held {
    QPromise<QString> promise;
    std::exception_ptr error;
  };
  void finishOldest(const QString &text, std::exception_ptr error) {
    if (m_held.isEmpty()) return;
    const std::shared_ptr<Held> held = m_held.takeFirst();
    held->error = std::move(error);
    held->promise.addResult(text);
    held->promise.finish();
  }
  QList<std::shared_ptr<Held>> m_held;
};

}  // namespace tuvo::testing
