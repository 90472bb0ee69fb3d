#pragma once

// The Codex command line: read-only, every tool and plug-in switched off, answers on
// standard output; a version above the highest one known, or a feature outside the known
// list switched on, keeps it from answering at all.
#include "ai/routes/local_agent_runner.h"

#include <QFuture>

namespace tuvo {

[[nodiscard]] QStringList codexBaseArguments();
[[nodiscard]] QStringList codexExecArguments();
[[nodiscard]] const QStringList &codexAllowedFeatures();
// Whether a version text names 0.x with x at most the highest minor version known.
[[nodiscard]] bool codexVersionSupported(const QString &version);
// The features list passes: at least one usable line, none with an unknown feature on.
[[nodiscard]] bool codexFeaturesAllowed(const QString &featuresList);
// The one option of "debug models": the listed model without experimental tools of least
// priority; none when nothing qualifies. Throws json::ParseError for output that is not JSON.
[[nodiscard]] std::optional<ModelOption> codexModelFrom(const QString &debugModels);

class CodexAgent final : public LocalAgentRunner {
public:
  static constexpr int kHighestMinor = 160;
  static constexpr qint64 kModelsCap = 2097152;

  explicit CodexAgent(LocalAgentOptions options = {});

  QCoro::Task<QList<ModelOption>> models() override;
  QCoro::Task<bool> isSignedIn() override;
  // Computed once and shared with every caller that arrives while it runs.
  QCoro::Task<bool> checkFeatures();
  // The version found when the last check refused it for its version or its features.
  [[nodiscard]] std::optional<QString> unsupportedVersion() const override { return m_unsupported; }
  void forgetCaches() override;

protected:
  QCoro::Task<std::optional<QString>> agentAnswer(ModelOption option, AnswerRequest request) override;

private:
  QCoro::Task<void> runFeaturesCheck(std::shared_ptr<QPromise<bool>> done);

  std::optional<bool> m_features;
  std::optional<QFuture<bool>> m_checking;
  std::optional<QString> m_unsupported;
  int m_generation = 0;
};

}  // namespace tuvo
