#pragma once

// The Claude Code command line: printed answers as one JSON object, with every tool, MCP
// server, slash command and session file switched off.
#include "ai/routes/local_agent_runner.h"

namespace tuvo {

[[nodiscard]] QStringList claudeCodeSafetyArguments();
// "result" of an object whose "is_error" is not true; none for anything else.
[[nodiscard]] std::optional<QString> claudeCodeResultFrom(const QString &output);

class ClaudeCodeAgent final : public LocalAgentRunner {
public:
  explicit ClaudeCodeAgent(LocalAgentOptions options = {});

  QCoro::Task<QList<ModelOption>> models() override;
  QCoro::Task<bool> isSignedIn() override;

protected:
  QCoro::Task<std::optional<QString>> agentAnswer(ModelOption option, AnswerRequest request) override;
};

}  // namespace tuvo
