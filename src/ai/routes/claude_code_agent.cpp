/*
 * Drives the "claude" command line for sign-in checks and answers, on top of the process handling
 * in LocalAgentRunner. An answer first needs a known version, then one run whose printed JSON goes
 * through claudeCodeResultFrom(). Each coroutine that goes on using the object after a wait holds
 * the alive token, because the object may be destroyed while it is suspended.
 */
#include "ai/routes/claude_code_agent.h"

#include "core/json/json.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QStringList claudeCodeSafetyArguments() {
  return {
      u"--tools"_s,
      QString(),
      u"--allowedTools"_s,
      QString(),
      u"--disallowedTools"_s,
      u"Bash,PowerShell,Read,Write,Edit,MultiEdit,NotebookEdit,Glob,Grep,LS,WebFetch,WebSearch,Task,Agent,Skill,TodoWrite"_s,
      u"--permission-mode"_s,
      u"dontAsk"_s,
      u"--safe-mode"_s,
      u"--strict-mcp-config"_s,
      u"--mcp-config"_s,
      u"{\"mcpServers\":{}}"_s,
      u"--disable-slash-commands"_s,
      u"--no-session-persistence"_s};
}

std::optional<QString> claudeCodeResultFrom(const QString &output) {
  json::Value reply;
  try {
    reply = json::parse(output.trimmed());
  } catch (const json::ParseError &) {
    return std::nullopt;
  }
  // A missing "is_error" counts as false. A "result" that is an empty string is still returned as
  // an empty answer, not as none.
  if (!reply.isObject() || reply[u"is_error"].toBool(false) || !reply[u"result"].isString()) return std::nullopt;
  return reply[u"result"].toString().trimmed();
}

ClaudeCodeAgent::ClaudeCodeAgent(LocalAgentOptions options)
    : LocalAgentRunner(TuvoAccountKind::claudeCode, u"claude"_s, tuvoAccountLabel(TuvoAccountKind::claudeCode),
                       std::move(options)) {}

QCoro::Task<QList<ModelOption>> ClaudeCodeAgent::models() {
  co_return claudeCodeOptions();
}

QCoro::Task<bool> ClaudeCodeAgent::isSignedIn() {
  const std::shared_ptr<bool> alive = aliveToken();
  // Without a version there is no program to ask, so "auth status" is not run. After the second
  // wait only the local status is read, which is why the token is not tested again.
  const std::optional<QString> found = co_await version();
  if (!found || !*alive) co_return false;
  const QStringList authStatus{u"auth"_s, u"status"_s};
  const AgentRunResult status = co_await run(authStatus);
  co_return status.exitCode == 0;
}

QCoro::Task<std::optional<QString>> ClaudeCodeAgent::agentAnswer(ModelOption option, AnswerRequest request) {
  const std::shared_ptr<bool> alive = aliveToken();
  const std::optional<QString> expected = co_await version();
  if (!expected || !*alive) throw AiFailureException(AgentFailure{TuvoAccountKind::claudeCode});
  const QStringList arguments =
      QStringList{u"--print"_s, u"--model"_s, option.id} + claudeCodeSafetyArguments() +
      QStringList{u"--output-format"_s, u"json"_s, u"--system-prompt"_s, assistantSystemPrompt(request.at)};
  // The system prompt travels as an argument and the envelope as the run's input. The version
  // found above goes along as the expected one. The exit code is not consulted here: the reply's
  // own "is_error" decides.
  const AgentRunResult answered = co_await run(arguments, buildAnswerEnvelope(request), kOutputCap, false, expected);
  co_return claudeCodeResultFrom(answered.output);
}

}  // namespace tuvo
