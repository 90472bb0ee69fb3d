#pragma once

// Which route the next answer takes, whether that route can answer now, and the texts that
// name options, routes and account states. The rules read the assistant's state and change
// nothing; the assistant controller hands them that state and asks again after each change.
#include "ai/model_option.h"

#include <QList>
#include <QString>

#include <chrono>
#include <map>
#include <optional>
#include <variant>

namespace tuvo {

class AssistantSettings;
struct IconGlyph;
struct NoteRef;
struct RecapPeriod;
class NoteStore;

enum class TuvoAccountStatus { notConnected, connecting, connected, error };

// The fixed options besides the cloud's (cloudModelOption).
[[nodiscard]] QList<ModelOption> openRouterPresetOptions();
[[nodiscard]] QList<ModelOption> claudeCodeOptions();

// codex, claudeCode and openRouter to the account of that name; device and cloud to none.
[[nodiscard]] std::optional<TuvoAccountKind> accountKindFor(TuvoModelKind kind);

// One outside account as the settings and the picker show it; built on each request.
struct ProviderStatus {
  TuvoAccountKind kind = TuvoAccountKind::codex;
  TuvoAccountStatus state = TuvoAccountStatus::notConnected;
  QList<ModelOption> models;
  std::optional<QString> keyEnding;
  bool enabled = true;
  // A Codex refused for its version or its features: the version it gave.
  std::optional<QString> unsupportedVersion = std::nullopt;
  friend bool operator==(const ProviderStatus &, const ProviderStatus &) = default;
};

// The last four characters of a key longer than four, else the whole key.
[[nodiscard]] QString keyEnding(const QString &key);
// The OpenRouter account from its client's key, rejected flag and model list.
[[nodiscard]] ProviderStatus openRouterStatus(const std::optional<QString> &key, bool rejected,
                                              const QList<ModelOption> &models);

enum class DeviceModelStatus { builtIn, notDownloaded, downloading, ready, needsSystemFeature, unavailable };
struct Availability {
  DeviceModelStatus status = DeviceModelStatus::unavailable;
  std::optional<ModelOption> option;
  std::optional<QString> message;
  qint64 received = 0;
  qint64 total = 0;
  friend bool operator==(const Availability &, const Availability &) = default;
};

// Why the chosen option cannot answer now; no blocker means it can.
struct NeedsCloudConsent {
  bool forRecording = false;
  friend bool operator==(const NeedsCloudConsent &, const NeedsCloudConsent &) = default;
};
struct NeedsAccountConsent {
  TuvoAccountKind kind = TuvoAccountKind::codex;
  friend bool operator==(const NeedsAccountConsent &, const NeedsAccountConsent &) = default;
};
struct NeedsSignIn {
  QList<ModelOption> alternatives;
  friend bool operator==(const NeedsSignIn &, const NeedsSignIn &) = default;
};
struct ProviderNotConnected {
  TuvoAccountKind kind = TuvoAccountKind::codex;
  QList<ModelOption> alternatives;
  // A Codex refused for its version or its features: the version it gave. Signing in cannot
  // help it, so the card says so instead of "signed out".
  std::optional<QString> unsupportedVersion = std::nullopt;
  friend bool operator==(const ProviderNotConnected &, const ProviderNotConnected &) = default;
};
struct RouteUnavailable {
  QString message;
  QList<ModelOption> alternatives;
  bool retryable = false;
  friend bool operator==(const RouteUnavailable &, const RouteUnavailable &) = default;
};
struct RouteOffline {
  friend bool operator==(const RouteOffline &, const RouteOffline &) = default;
};
using RouteBlocker =
    std::variant<NeedsCloudConsent, NeedsAccountConsent, NeedsSignIn, ProviderNotConnected, RouteUnavailable, RouteOffline>;

// What an answer provider fails with; the controller turns each into a blocker.
struct AiError {
  QString message;
  bool retryable = false;
  friend bool operator==(const AiError &, const AiError &) = default;
};
// An AiError that says when to try again.
struct AiBusyError {
  QString message;
  bool retryable = true;
  std::chrono::milliseconds retryAfter{0};
  friend bool operator==(const AiBusyError &, const AiBusyError &) = default;
};
struct AgentFailure {
  TuvoAccountKind kind = TuvoAccountKind::codex;
  std::optional<QString> unsupportedVersion = std::nullopt;  // a Codex refused for its version
  friend bool operator==(const AgentFailure &, const AgentFailure &) = default;
};
struct CloudSignedOutError {
  friend bool operator==(const CloudSignedOutError &, const CloudSignedOutError &) = default;
};
struct AiOfflineError {
  friend bool operator==(const AiOfflineError &, const AiOfflineError &) = default;
};
using AiFailure = std::variant<AiError, AiBusyError, AgentFailure, CloudSignedOutError, AiOfflineError>;
// The failure's type as the log line names it ("AiBusyError").
[[nodiscard]] QString aiFailureTypeName(const AiFailure &failure);

// The models an agent listed and how it was found.
struct AgentEntry {
  QList<ModelOption> models;
  TuvoAccountStatus status = TuvoAccountStatus::notConnected;
  std::optional<QString> unsupportedVersion = std::nullopt;
  friend bool operator==(const AgentEntry &, const AgentEntry &) = default;
};
// codex and claudeCode only; a kind without an entry counts as not connected.
using AgentStatusTable = std::map<TuvoAccountKind, AgentEntry>;

// What the route rules read of the assistant's state at one moment.
struct RouteState {
  explicit RouteState(const AssistantSettings &assistantSettings) : settings(assistantSettings) {}

  const AssistantSettings &settings;
  bool signedIn = false;
  AgentStatusTable agents;
  ProviderStatus openRouter = openRouterStatus(std::nullopt, false, {});
  // The model of the current chat; none without a current chat.
  std::optional<ModelOption> currentChatModel;
  // The option picked for the next chat, when one was picked.
  std::optional<ModelOption> chosenOption;
};

// The controller's route rules over one state.
class AnswerRoutes {
public:
  explicit AnswerRoutes(const RouteState &state) : m_state(state) {}

  [[nodiscard]] bool canRun(const ModelOption &option) const;
  [[nodiscard]] bool accountUsable(TuvoAccountKind kind) const;
  [[nodiscard]] bool accountReady(TuvoAccountKind kind, const ModelOption &option) const;
  [[nodiscard]] ModelOption effectiveOption() const;
  [[nodiscard]] ModelOption defaultOption() const;
  [[nodiscard]] std::optional<ModelOption> replacementFor(const ModelOption &option) const;
  [[nodiscard]] ModelOption fallbackOption() const;
  [[nodiscard]] QList<ModelOption> alternativesFor(const ModelOption &option) const;
  [[nodiscard]] std::optional<RouteBlocker> checkRoute(const ModelOption &option, bool recordingChat = false) const;
  [[nodiscard]] NeedsSignIn signInBlocker(const ModelOption &option) const;
  // The route check without the consent steps: recaps do not ask for consent.
  [[nodiscard]] std::optional<RouteBlocker> modelAvailability(const ModelOption &option) const;
  // codex, claudeCode, openRouter, always in this order.
  [[nodiscard]] QList<ProviderStatus> statuses() const;
  [[nodiscard]] ProviderStatus agentStatus(TuvoAccountKind kind) const;
  // No usable system model on this platform.
  [[nodiscard]] static Availability deviceAvailability() { return {}; }

private:
  const RouteState &m_state;
};

[[nodiscard]] QString modelLabel(const ModelOption &option);
[[nodiscard]] const IconGlyph &modelKindIcon(TuvoModelKind kind);
// "This Codex version (<version>) is newer than Tuvo Notes supports (0.160)".
[[nodiscard]] QString unsupportedCodexText(const QString &version);
[[nodiscard]] QString providerStatusText(const ProviderStatus &status);
// Why a chat about a recording finds nothing to read; the recording's note is looked up
// among all notes.
[[nodiscard]] QString recordingUnreadableMessage(const NoteRef &recording, const NoteStore &notes);
[[nodiscard]] QString periodUnreadableMessage(const RecapPeriod &period);

}  // namespace tuvo
