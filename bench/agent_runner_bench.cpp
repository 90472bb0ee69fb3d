// The command-line agents' own cost, with the fake command line (testing/ai/fake-agent):
// one run (fresh folder, reduced environment, start without a shell, output, folder removed;
// goal < 100 ms), a whole Claude Code answer (its version check and the answer), and how far
// past the time limit a hung tree of six processes is stopped and killed (goal < 0.5 s).
#include "ai/routes/claude_code_agent.h"

#include "testing/ai/agent_rig.h"
#include "testing/voice/await_task.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using tuvo::testing::AgentRig;
using tuvo::testing::awaitTask;

AgentRig &claudeRig() {
  static AgentRig rig;
  static const bool installed = [] {
    rig.install(u"claude"_s);
    rig.script(u"claude"_s, u"version"_s, "2.1.348 (Claude Code)\n");
    rig.script(u"claude"_s, u"status"_s, "", 0);
    rig.script(u"claude"_s, u"answer"_s, R"({"is_error":false,"result":"On Tuesday."})");
    return true;
  }();
  (void)installed;
  return rig;
}

tuvo::AnswerRequest benchRequest() {
  tuvo::AnswerRequest request;
  request.question = u"When is the dentist?"_s;
  request.notes = {tuvo::ContextNote{u"n"_s, u"Dentist"_s, QString(8000, u'x'), tuvo::Instant::fromMillis(0)}};
  request.at = tuvo::Instant::fromMillis(1'772'000'000'000);
  return request;
}

void BM_OneAgentRun(benchmark::State &state) {
  tuvo::ClaudeCodeAgent agent(claudeRig().options());
  for (auto _ : state) {
    const tuvo::AgentRunResult result = awaitTask(agent.run(QStringList{u"auth"_s, u"status"_s}));
    benchmark::DoNotOptimize(result.exitCode);
  }
  claudeRig().forgetRuns();
}
BENCHMARK(BM_OneAgentRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClaudeCodeAnswer(benchmark::State &state) {
  tuvo::ClaudeCodeAgent agent(claudeRig().options());
  const tuvo::AnswerRequest request = benchRequest();
  const tuvo::ModelOption sonnet{tuvo::TuvoModelKind::claudeCode, u"sonnet"_s, {}};
  (void)awaitTask(agent.version());
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(awaitTask(agent.answer(sonnet, request)));
    } catch (const tuvo::AiFailureException &e) {
      state.SkipWithError(tuvo::aiFailureTypeName(e.failure()).toStdString().c_str());
      break;
    }
  }
  claudeRig().forgetRuns();
}
BENCHMARK(BM_ClaudeCodeAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time past the limit only (manual time), from the limit to the failure in hand.
void BM_KillHungTreeOfSix(benchmark::State &state) {
  AgentRig rig;
  rig.install(u"claude"_s);
  rig.script(u"claude"_s, u"version"_s, "2.1.348 (Claude Code)\n");
  rig.script(u"claude"_s, u"answer"_s, "", 0, u"hang"_s);
  constexpr auto kLimit = std::chrono::milliseconds(300);
  tuvo::ClaudeCodeAgent agent(rig.options(kLimit));
  (void)awaitTask(agent.version());
  const tuvo::ModelOption sonnet{tuvo::TuvoModelKind::claudeCode, u"sonnet"_s, {}};
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    try {
      (void)awaitTask(agent.answer(sonnet, benchRequest()));
      state.SkipWithError("a hung agent answered");
    } catch (const tuvo::AiFailureException &) {
    }
    const double past = double(clock.nsecsElapsed()) / 1e9 - std::chrono::duration<double>(kLimit).count();
    state.SetIterationTime(std::max(past, 0.0));
    if (rig.read(u"claude"_s, u"tree"_s).trimmed().split('\n').size() != 6) state.SkipWithError("not six processes");
    rig.forgetRuns();
  }
}
BENCHMARK(BM_KillHungTreeOfSix)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
