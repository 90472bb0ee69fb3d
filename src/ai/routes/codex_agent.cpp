/*
 * Drives the "codex" command line, and answers only after its version and its list of enabled
 * features have been accepted. checkFeatures() runs that check once, shares it between callers
 * that arrive together and caches the verdict until forgetCaches(). isSignedIn() and agentAnswer()
 * both wait for it before running anything else, while models() goes straight to the model list.
 * The coroutines hold the alive token across waits, since the object may be gone when they resume,
 * and m_generation keeps a check begun before forgetCaches() from filling the caches afterwards.
 */
#include "ai/routes/codex_agent.h"

#include "core/json/json.h"

#include <QPromise>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Being noreturn, it lets callers use the value they have just tested without a return after the
// call. The version is passed only when that version itself is the reason for refusing.
[[noreturn]] void failCodex(std::optional<QString> unsupportedVersion = std::nullopt) {
  throw AiFailureException(AgentFailure{TuvoAccountKind::codex, std::move(unsupportedVersion)});
}

// Both forbiddenOn and unusable refuse the agent, but only forbiddenOn makes runFeaturesCheck()
// record the version as unsupported. Unusable means the list could not be read, which says nothing
// about the version.
enum class FeaturesVerdict { allowed, forbiddenOn, unusable };

// Takes the first column as the name and the last as the state, whatever stands between.
// "shell_tool stable true" gives forbiddenOn, as that name is not on the allowed list, while
// "memories experimental false" passes. Lines whose last column is neither true nor false, such as
// headings, are skipped.
FeaturesVerdict judgeFeatures(const QString &featuresList) {
  static const QRegularExpression blanks(u"\\s+"_s);
  bool anyLine = false;
  for (const QString &line : featuresList.split(u'\n')) {
    const QStringList columns = line.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (columns.size() < 2) continue;
    const QString &state = columns.last();
    if (state != u"true"_s && state != u"false"_s) continue;
    anyLine = true;
    if (state == u"true"_s && !codexAllowedFeatures().contains(columns.first())) return FeaturesVerdict::forbiddenOn;
  }
  // Output without a single readable line must not pass as "nothing forbidden", so empty text ends
  // as unusable.
  return anyLine ? FeaturesVerdict::allowed : FeaturesVerdict::unusable;
}

}  // namespace

// Shared by the feature check and by codexExecArguments(), so the list is judged under the same
// switches an answer runs with. A switch added for answers alone would not be reflected in that
// check.
QStringList codexBaseArguments() {
  static const QStringList kDisabled{u"shell_tool"_s,
                                     u"unified_exec"_s,
                                     u"unified_exec_tty"_s,
                                     u"unified_exec_zsh_fork"_s,
                                     u"write_stdin_approval"_s,
                                     u"sleep_tool"_s,
                                     u"worktrees"_s,
                                     u"workspace_dependencies"_s,
                                     u"in_app_local_automation"_s,
                                     u"daemon_auto_start"_s,
                                     u"skill_mcp_dependency_install"_s,
                                     u"apps"_s,
                                     u"plugins"_s,
                                     u"plugin_sharing"_s,
                                     u"remote_plugin"_s,
                                     u"goals"_s,
                                     u"browser_use"_s,
                                     u"browser_use_external"_s,
                                     u"browser_use_full_cdp_access"_s,
                                     u"in_app_browser"_s,
                                     u"computer_use"_s,
                                     u"code_mode_host"_s,
                                     u"image_generation"_s,
                                     u"view_image"_s,
                                     u"multi_agent"_s,
                                     u"memories"_s,
                                     u"hooks"_s,
                                     u"skill_search"_s,
                                     u"tool_suggest"_s};
  // The inner quotes belong to the values: each setting is a single argument of the form
  // key=value.
  QStringList arguments{u"--config"_s, u"approval_policy=\"never\""_s,
                        u"--config"_s, u"web_search=\"disabled\""_s,
                        u"--config"_s, u"mcp_servers={}"_s};
  for (const QString &feature : kDisabled) arguments << u"--disable"_s << feature;
  return arguments;
}

QStringList codexExecArguments() {
  return QStringList{u"--sandbox"_s, u"read-only"_s} + codexBaseArguments() +
         QStringList{u"--ignore-user-config"_s, u"--ignore-rules"_s, u"--skip-git-repo-check"_s,
                     u"--ephemeral"_s,          u"--color"_s,        u"never"_s};
}

// An allow list, matched by exact name: a feature that is reported as on and missing here refuses
// the agent, including one that a later release introduces.
const QStringList &codexAllowedFeatures() {
  static const QStringList kAllowed{u"auth_elicitation"_s,
                                    u"collaboration_modes"_s,
                                    u"compaction_image_budget"_s,
                                    u"content_item_kinds"_s,
                                    u"enable_request_compression"_s,
                                    u"fast_mode"_s,
                                    u"guardian_approval"_s,
                                    u"guardian_reuse_parent_compaction"_s,
                                    u"in_app_chat"_s,
                                    u"in_app_dictation"_s,
                                    u"in_app_updates"_s,
                                    u"item_ids"_s,
                                    u"mentions_v2"_s,
                                    u"realtime_conversation"_s,
                                    u"resize_all_images"_s,
                                    u"shell_snapshot"_s,
                                    u"sqlite"_s,
                                    u"steer"_s,
                                    u"system_proxy_fallback"_s,
                                    u"terminal_resize_reflow"_s,
                                    u"tool_call_mcp_elicitation"_s,
                                    u"tool_search_always_defer_mcp_tools"_s,
                                    u"tui_app_server"_s,
                                    u"unbounded_connection_retries"_s,
                                    u"unified_exec"_s};
  return kAllowed;
}

// Uses the first three-part number anywhere in the text, so "codex-cli 0.40.2" is read as major 0
// and minor 40. The patch number must be present but is not compared. Major has to be 0 and minor
// may equal kHighestMinor. Digits too long for 64 bits clear the ok flags and count as
// unsupported.
bool codexVersionSupported(const QString &version) {
  static const QRegularExpression triple(u"(\\d+)\\.(\\d+)\\.\\d+"_s);
  const QRegularExpressionMatch match = triple.match(version);
  if (!match.hasMatch()) return false;
  bool majorOk = false;
  bool minorOk = false;
  const qint64 major = match.captured(1).toLongLong(&majorOk);
  const qint64 minor = match.captured(2).toLongLong(&minorOk);
  return majorOk && minorOk && major == 0 && minor <= CodexAgent::kHighestMinor;
}

bool codexFeaturesAllowed(const QString &featuresList) {
  return judgeFeatures(featuresList) == FeaturesVerdict::allowed;
}

// Picks the listed model with the lowest priority number. Text that is not JSON throws
// json::ParseError instead of giving none; a missing "models" leaves the list empty and so gives
// none.
std::optional<ModelOption> codexModelFrom(const QString &debugModels) {
  const json::Value root = json::parse(debugModels);
  json::Array models;
  if (root.isObject()) {
    const json::Value listed = root[u"models"];
    if (listed.isArray()) {
      models = listed.toArray();
    } else if (!listed.isNull()) {
      return std::nullopt;
    }
  }
  // One above the largest signed 32-bit value, so a model without an integer priority ranks behind
  // those whose priority fits in 32 bits.
  constexpr qint64 kNoPriority = 2147483648LL;
  std::optional<ModelOption> best;
  qint64 bestPriority = 0;
  for (const json::Value &model : models) {
    if (!model.isObject() || model[u"visibility"].toString() != u"list"_s || !model[u"slug"].isString() ||
        !model[u"display_name"].isString())
      continue;
    const json::Value tools = model[u"experimental_supported_tools"];
    // Absent, null or an empty array is accepted; a model that names experimental tools, or holds
    // another type here, is passed over.
    if (!tools.isNull() && !(tools.isArray() && tools.toArray().isEmpty())) continue;
    const json::Value priority = model[u"priority"];
    const qint64 rank = priority.isInt() ? priority.toInt() : kNoPriority;
    // On a tie the earlier entry stays. With priorities 5, 1, 1 and none, the second model
    // replaces the first and the last two are skipped.
    if (best && rank >= bestPriority) continue;
    best = ModelOption{TuvoModelKind::codex, model[u"slug"].toString(), u"Codex"_s};
    bestPriority = rank;
  }
  return best;
}

CodexAgent::CodexAgent(LocalAgentOptions options)
    : LocalAgentRunner(TuvoAccountKind::codex, u"codex"_s, tuvoAccountLabel(TuvoAccountKind::codex),
                       std::move(options)) {}

void CodexAgent::forgetCaches() {
  LocalAgentRunner::forgetCaches();
  m_features.reset();
  m_checking.reset();
  m_unsupported.reset();
  // A check still running compares this number with the one it started with and then leaves the
  // members alone. Its own waiters still get its result.
  ++m_generation;
}

// Callers that arrive during a check wait on the same future, so the program is not started once
// for each. The task itself is not awaited: its result or exception comes back through the
// promise, which the shared pointer keeps alive.
QCoro::Task<bool> CodexAgent::checkFeatures() {
  if (m_features) co_return *m_features;
  if (!m_checking) {
    auto done = std::make_shared<QPromise<bool>>();
    done->start();
    m_checking = done->future();
    runFeaturesCheck(done);
  }
  // A copy of its own, because the check resets m_checking when it ends. No member is touched
  // after the wait, so the object may be gone by then.
  const QFuture<bool> pending = *m_checking;
  co_await pending;
  co_return pending.result();
}

// Catches every exception so that the promise is finished on failure too and the waiters resume.
// No version, an unsupported version or a non-zero exit leaves allowed false.
QCoro::Task<void> CodexAgent::runFeaturesCheck(std::shared_ptr<QPromise<bool>> done) {
  const std::shared_ptr<bool> alive = aliveToken();
  const int generation = m_generation;
  bool allowed = false;
  std::optional<QString> unsupported;
  std::exception_ptr failure;
  try {
    const std::optional<QString> found = co_await version();
    if (found && *alive) {
      if (!codexVersionSupported(*found)) {
        unsupported = found;
      } else {
        const QStringList featuresList = QStringList{u"features"_s, u"list"_s} + codexBaseArguments();
        const AgentRunResult listed = co_await run(featuresList, std::nullopt, kOutputCap, true);
        if (listed.exitCode == 0) {
          const FeaturesVerdict verdict = judgeFeatures(listed.output);
          allowed = verdict == FeaturesVerdict::allowed;
          if (verdict == FeaturesVerdict::forbiddenOn) unsupported = found;
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The token is tested first, as m_generation may be read only while the object exists.
  if (*alive && generation == m_generation) {
    m_checking.reset();
    // A refusal is cached like an approval, but an exception is not, so the next call checks
    // again. The members are set before the promise finishes because agentAnswer() reads
    // m_unsupported right after its wait.
    if (!failure) {
      m_features = allowed;
      m_unsupported = unsupported;
    }
  }
  if (failure) {
    done->setException(failure);
  } else {
    done->addResult(allowed);
  }
  done->finish();
}

// Returns exactly one option or throws; a failed run and a list without a suitable model end in
// the same failure.
QCoro::Task<QList<ModelOption>> CodexAgent::models() {
  const QStringList debugModels{u"debug"_s, u"models"_s};
  const AgentRunResult listed = co_await run(debugModels, std::nullopt, kModelsCap);
  if (listed.exitCode != 0) failCodex();
  const std::optional<ModelOption> option = codexModelFrom(listed.output);
  if (!option) failCodex();
  co_return QList<ModelOption>{*option};
}

QCoro::Task<bool> CodexAgent::isSignedIn() {
  const std::shared_ptr<bool> alive = aliveToken();
  const bool allowed = co_await checkFeatures();
  if (!allowed || !*alive) co_return false;
  const QStringList loginStatus{u"login"_s, u"status"_s};
  const AgentRunResult status = co_await run(loginStatus);
  co_return status.exitCode == 0;
}

QCoro::Task<std::optional<QString>> CodexAgent::agentAnswer(ModelOption option, AnswerRequest request) {
  const std::shared_ptr<bool> alive = aliveToken();
  if (option.id.isEmpty()) failCodex();
  const bool allowed = co_await checkFeatures();
  if (!*alive) failCodex();
  // m_unsupported may be empty here, for example when the feature list could not be read; the
  // failure then names no version.
  if (!allowed) failCodex(m_unsupported);
  const std::optional<QString> expected = co_await version();
  if (!*alive) failCodex();
  // The closing "-" makes "codex exec" read its prompt from standard input.
  const QStringList arguments =
      QStringList{u"exec"_s, u"--model"_s, option.id} + codexExecArguments() + QStringList{u"-"_s};
  // There is no separate system prompt argument in this call, so the prompt goes first in the
  // input, with a blank line before the envelope.
  QString input = assistantSystemPrompt(request.at) + u"\n\n"_s + buildAnswerEnvelope(request);
  const AgentRunResult answered = co_await run(arguments, input, kOutputCap, false, expected);
  // A non-zero exit gives none, whatever was printed. A clean exit with only blanks gives an empty
  // string.
  if (answered.exitCode != 0) co_return std::nullopt;
  co_return answered.output.trimmed();
}

}  // namespace tuvo
