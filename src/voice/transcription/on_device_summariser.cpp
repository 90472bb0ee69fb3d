/*
 * Answers free-form prompts with a local language model and refuses to summarise or rewrite. A
 * prompt goes from answer to generate, which waits for any earlier generation, gets the shared
 * model from load and sends the text on a new conversation. Callers that arrive during a load wait
 * on the same future, which runLoad finishes. A generation stops the idle timer and starts it
 * again when done; the timer's unload closes the model. The coroutines can outlast the object, so
 * they hold a QPointer to it.
 */
#include "voice/transcription/on_device_summariser.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tuvo {

OnDeviceSummariser::OnDeviceSummariser(OnDeviceSummariserOptions options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? m_options.scheduler : &QtScheduler::instance()) {}

OnDeviceSummariser::~OnDeviceSummariser() {
  unload();
}

QCoro::Task<SummaryResult> OnDeviceSummariser::summarise(std::optional<QString>, std::optional<QString>, QString,
                                                         QString) {
  throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kUnsupported));
  // Never reached, but it makes this a coroutine, so the exception travels in the task and
  // surfaces where the caller awaits it.
  co_return {};
}

QCoro::Task<QString> OnDeviceSummariser::rewrite(QString, std::optional<QString>, QString, QString) {
  throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kUnsupported));
  co_return {};
}

QCoro::Task<QString> OnDeviceSummariser::answer(QString instructions, QString prompt) {
  QString whole = instructions + u"\n\n"_s + prompt;
  const QString answered = co_await generate(std::move(whole), kAnswerTokens);
  const QString text = answered.trimmed();
  if (text.isEmpty()) throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kNothing));
  co_return text;
}

QCoro::Task<QString> OnDeviceSummariser::generate(QString prompt, int tokenLimit) {
  QPointer<OnDeviceSummariser> self(this);
  // One at a time: each waits for the one before it.
  while (m_running) {
    // A copy, because release() empties m_running during the wait. When several waiters wake, the
    // first to run takes the slot and the others go round the loop again.
    const QFuture<void> earlier = *m_running;
    co_await earlier;
    if (!self) throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kUnsupported));
  }
  auto running = std::make_shared<QPromise<void>>();
  running->start();
  m_running = running->future();
  // Runs on success and on failure. The slot is emptied before the promise finishes, so a woken
  // waiter does not find the finished generation still in it.
  const auto release = [self, running] {
    if (OnDeviceSummariser *owner = self.data()) owner->m_running.reset();
    running->finish();
  };
  QString answer;
  try {
    if (!m_options.modelReady || !m_options.modelReady())
      throw SummariserUnavailable(SummarizerReadiness::needsDownload, QString::fromUtf16(kNeedsDownload));
    // A timer left by the previous answer could otherwise close the model in the middle of this
    // one.
    m_idle.cancel();
    LlmModel *model = co_await load();
    if (!self) throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kUnsupported));
    std::unique_ptr<LlmConversation> conversation = model->openConversation(tokenLimit, 1.0, 0.2);
    std::exception_ptr failure;
    try {
      QString message = prompt;
      answer = co_await conversation->send(std::move(message));
    } catch (...) {
      // Held back so that the conversation is closed and the idle timer set after a failed send
      // too.
      failure = std::current_exception();
    }
    conversation->close();
    if (self) {
      m_idle = m_scheduler->schedule(std::chrono::duration_cast<std::chrono::milliseconds>(m_options.idle), this,
                                     [this] { unload(); });
    }
    if (failure) std::rethrow_exception(failure);
  } catch (...) {
    release();
    throw;
  }
  release();
  co_return answer;
}

QCoro::Task<LlmModel *> OnDeviceSummariser::load() {
  QPointer<OnDeviceSummariser> self(this);
  if (!m_model) {
    QFuture<void> loading;
    if (m_loading) {
      loading = *m_loading;
    } else {
      auto done = std::make_shared<QPromise<void>>();
      done->start();
      loading = done->future();
      // Stored before runLoad starts: a load that ends without suspending resets m_loading itself,
      // and a later assignment would leave a finished load in place.
      m_loading = loading;
      runLoad(done);
    }
    co_await loading;
    loading.waitForFinished();  // passes a failed load on
  }
  if (!self || !m_model)
    throw SummariserUnavailable(SummarizerReadiness::needsDownload, QString::fromUtf16(kModelMissing));
  co_return m_model.get();
}

QCoro::Task<void> OnDeviceSummariser::runLoad(std::shared_ptr<QPromise<void>> done) {
  QPointer<OnDeviceSummariser> self(this);
  try {
    if (!m_options.runtime)
      throw SummariserUnavailable(SummarizerReadiness::unsupported, QString::fromUtf16(kUnsupported));
    LlmRuntime *runtime = m_options.runtime;
    co_await runtime->initialise();
    const QString file = QDir(m_options.modelFolder).filePath(QString::fromLatin1(kModelFile));
    if (!QFileInfo::exists(file))
      throw SummariserUnavailable(SummarizerReadiness::needsDownload, QString::fromUtf16(kModelMissing));
    QString path = file;
    std::unique_ptr<LlmModel> model = co_await runtime->open(std::move(path), kMaxTokens);
    if (self) {
      m_model = std::move(model);
    } else if (model) {
      // The owner went away during the open, so nobody else would close this model.
      model->close();
    }
  } catch (...) {
    done->setException(std::current_exception());
  }
  // Reset after a failure too, so the next caller starts a new load instead of getting the old
  // error.
  if (self) m_loading.reset();
  done->finish();
}

void OnDeviceSummariser::unload() {
  m_idle.cancel();
  // Moved out first, so m_model is already empty while close() runs and a second unload does
  // nothing.
  std::unique_ptr<LlmModel> model = std::move(m_model);
  if (!model) return;
  try {
    model->close();
  } catch (...) {
  }
}

}  // namespace tuvo
