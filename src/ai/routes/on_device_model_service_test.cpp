// The device route over the real summariser and a fake model runtime that streams its reply.
#include "ai/routes/on_device_model_service.h"

#include "ai/answers/answer_routes.h"
#include "testing/ai/ai_failure_of.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_llm_runtime.h"
#include "voice/transcription/on_device_summariser.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::awaitTask;

class FakeDownloads final : public Observable {
public:
  // Raises the changed signal that the service's constructor connects to, standing in for a
  // download that has finished.
  void finishOne() { notifyChanged(); }
};

struct DeviceRig {
  // The options hold the address of the fake runtime and a lambda that reads installed through
  // this, so a test can change either after construction. The rig must therefore stay where it was
  // built.
  DeviceRig() {
    QFile model(folder.filePath(QString::fromLatin1(OnDeviceSummariser::kModelFile)));
    EXPECT_TRUE(model.open(QIODevice::WriteOnly));
    OnDeviceSummariserOptions options;
    options.runtime = &runtime;
    options.modelReady = [this] { return installed; };
    options.modelFolder = folder.path();
    summariser = std::make_unique<OnDeviceSummariser>(options);
    service = std::make_unique<OnDeviceModelService>(*summariser, &downloads);
  }
  QTemporaryDir folder;
  testing::FakeLlmRuntime runtime;
  bool installed = true;
  FakeDownloads downloads;
  // Declared after what it uses and before the service that refers to it, so destruction in
  // reverse order takes the service down first.
  std::unique_ptr<OnDeviceSummariser> summariser;
  std::unique_ptr<OnDeviceModelService> service;
};

AnswerRequest deviceQuestion(const QString &text) {
  AnswerRequest request;
  request.question = text;
  // A fixed instant gives the same system prompt on every run, which lets a test compare whole
  // prompts.
  request.at = Instant::fromMillis(1'772'000'000'000);
  return request;
}

const ModelOption kDevice{TuvoModelKind::device, u"gemma-4-e2b-it-litertlm"_s, u"On this device"_s};

TEST(OnDeviceModel, RefreshFindsTheRouteUnsupportedAndTellsItsListeners) {
  DeviceRig rig;
  QSignalSpy told(rig.service.get(), &Observable::changed);
  EXPECT_EQ(rig.service->readiness(), std::nullopt);
  EXPECT_EQ(AnswerRoutes::deviceAvailability().status, DeviceModelStatus::unavailable);
  rig.service->refresh();
  EXPECT_EQ(rig.service->readiness(), SummarizerReadiness::unsupported);
  EXPECT_EQ(AnswerRoutes::deviceAvailability().option, std::nullopt);
  rig.downloads.finishOne();  // the download manager's changes are passed on
  // One notification comes from refresh and one from the download manager, hence two.
  EXPECT_EQ(told.count(), 2);
}

TEST(OnDeviceModel, AnswersComeFromTheStreamedReplyInTurn) {
  DeviceRig rig;
  const AnswerRequest first = deviceQuestion(u"When is the plan?"_s);
  QString a;
  QString b;
  // The service and the request come in as parameters, which a coroutine keeps in its own frame.
  // The output is only a reference, so a and b must outlive the tasks.
  auto one = [](OnDeviceModelService *s, AnswerRequest r, QString &out) -> QCoro::Task<void> {
    out = co_await s->answer(kDevice, r);
  };
  // A QCoro task runs at once up to its first suspension, so the first answer is already under way
  // when the next lines ask for more.
  QCoro::Task<void> started = one(rig.service.get(), first, a);
  // A voice summary asked meanwhile never runs beside it: this platform's summariser refuses.
  EXPECT_THROW(awaitTask(rig.summariser->summarise(std::nullopt, std::nullopt, u"en"_s, u"notes"_s)),
               SummariserUnavailable);
  awaitTask(one(rig.service.get(), deviceQuestion(u"And the other?"_s), b));
  awaitTask(std::move(started));
  EXPECT_EQ(a, u"The plan is on Tuesday."_s);
  EXPECT_EQ(b, a);
  // Two questions overlapped, yet at most one generation was active, and the single open shows
  // that the second reused the loaded model.
  EXPECT_EQ(rig.runtime.maxActive, 1);
  EXPECT_EQ(rig.runtime.opens, 1);
  EXPECT_EQ(rig.runtime.replyTokens, (QList<int>{520, 520}));
  ASSERT_EQ(rig.runtime.prompts.size(), 2);
  EXPECT_EQ(rig.runtime.prompts.first(), assistantSystemPrompt(first.at) + u"\n\n"_s + buildAnswerEnvelope(first));
}

TEST(OnDeviceModel, NothingBackAMissingModelAndAFailedLoadAreRetryableErrors) {
  const struct {
    const char *name;
    bool installed;
    bool failOpen;
    QStringList pieces;
    QString message;
    // How often the runtime was asked to open a model: a missing model is refused before that, so
    // 0, while a failed load still counts as 1.
    int opens;
  } cases[] = {
      {"only line feeds", true, false, {u"\n"_s, u"\n\n"_s}, u"The model came back with nothing."_s, 1},
      {"not downloaded", false, false, {u"x"_s}, u"Download the summary model to write summaries on this device."_s, 0},
      {"load fails", true, true, {u"x"_s}, u"The model did not load."_s, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DeviceRig rig;
    rig.installed = c.installed;
    rig.runtime.failOpen = c.failOpen;
    rig.runtime.pieces = c.pieces;
    EXPECT_EQ(testing::aiFailureOf(rig.service->answer(kDevice, deviceQuestion(u"q"_s))),
              AiFailure(AiError{c.message, true}));
    EXPECT_EQ(rig.runtime.opens, c.opens);
    // This can only fail in the row without a model, where nothing may have been loaded.
    EXPECT_FALSE(rig.summariser->isLoaded() && !c.installed);
  }
}

}  // namespace
}  // namespace tuvo
