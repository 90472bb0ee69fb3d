#pragma once

// The person's own Codex or Claude Code command line as an answer route: found on this
// computer, run without a shell in an empty folder of its own with a reduced environment, a
// time limit and a cap on what it may print, and asked whether it is signed in and which
// models it offers.
#include "ai/assistant/answer_provider.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tuvo {

struct AgentRunResult {
  int exitCode = -1;
  QString output;
};

// Failures the runner turns into AgentFailure before they leave it.
struct AgentNotInstalled final : std::exception {
  [[nodiscard]] const char *what() const noexcept override { return "the agent's command was not found"; }
};
struct AgentVersionChanged final : std::exception {
  [[nodiscard]] const char *what() const noexcept override { return "the agent's command changed"; }
};

struct LocalAgentOptions {
  std::chrono::milliseconds timeLimit{120000};
  std::chrono::milliseconds exitWait{5000};
  // The application's environment, read once.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

using EnvironmentEntries = QList<std::pair<QString, QString>>;

// Where the command is looked for, in order: PATH's absolute entries, the home folder's
// usual places for the command, the fixed system folders, APPDATA's npm folder.
[[nodiscard]] QStringList agentSearchFolders(const QProcessEnvironment &environment, const QString &commandName);
// The first folder holding an executable regular file of that name, links resolved.
[[nodiscard]] std::optional<QString> findCommandIn(const QStringList &folders, const QString &commandName);
// The child's whole environment: the allowed variables, PATH, TMPDIR, then the extras.
[[nodiscard]] QProcessEnvironment agentEnvironment(const QProcessEnvironment &application,
                                                   const QStringList &searchFolders, const QString &runFolder,
                                                   const EnvironmentEntries &extra = {});
// A model id from a (possibly synced) chat may go into argv: no leading "-", only letters,
// digits and ". _ : / -".
[[nodiscard]] bool isSafeModelId(const QString &id);

class LocalAgentRunner;

// A fresh look at an agent: caches forgotten, the command looked up, the sign-in checked and
// the models listed.
[[nodiscard]] QCoro::Task<AgentEntry> probeAgent(LocalAgentRunner &agent);

class LocalAgentRunner : public AnswerProvider {
public:
  static constexpr qint64 kOutputCap = 65536;

  LocalAgentRunner(TuvoAccountKind kind, QString commandName, QString displayName, LocalAgentOptions options);
  ~LocalAgentRunner() override;

  // The agent's own answer, then the sign-in check for an empty one; every failure as the
  // controller reads it.
  QCoro::Task<QString> answer(ModelOption option, AnswerRequest request) final;
  virtual QCoro::Task<QList<ModelOption>> models() = 0;
  virtual QCoro::Task<bool> isSignedIn() = 0;

  [[nodiscard]] TuvoAccountKind kind() const { return m_kind; }
  [[nodiscard]] const QString &commandName() const { return m_commandName; }
  [[nodiscard]] const QString &displayName() const { return m_displayName; }
  [[nodiscard]] const LocalAgentOptions &options() const { return m_options; }

  // The executable, cached from the first lookup.
  [[nodiscard]] std::optional<QString> findCommand();
  // "--version" trimmed, cached; none when it fails or prints nothing.
  QCoro::Task<std::optional<QString>> version();
  // Forgets the executable, the version and what the agent checked on top.
  virtual void forgetCaches();
  // The version the last check refused as newer than this application knows.
  [[nodiscard]] virtual std::optional<QString> unsupportedVersion() const { return std::nullopt; }

  QCoro::Task<AgentRunResult> run(QStringList arguments, std::optional<QString> input = std::nullopt,
                                  qint64 outputCap = kOutputCap, bool freshHome = false,
                                  std::optional<QString> expectedVersion = std::nullopt);

protected:
  // Nothing or empty when the agent gave no answer.
  virtual QCoro::Task<std::optional<QString>> agentAnswer(ModelOption option, AnswerRequest request) = 0;
  // Lives as long as the runner; answers on their way read it after each wait.
  [[nodiscard]] std::shared_ptr<bool> aliveToken() const { return m_alive; }

private:
  QCoro::Task<AgentRunResult> spawn(QStringList arguments, std::optional<QString> input, qint64 outputCap,
                                    EnvironmentEntries extra);

  TuvoAccountKind m_kind;
  QString m_commandName;
  QString m_displayName;
  LocalAgentOptions m_options;
  std::optional<QString> m_executable;
  std::optional<QString> m_version;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
