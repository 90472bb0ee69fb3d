/*
 * Chooses the model option for the next answer and tells whether its route is open.
 * effectiveOption makes the choice, and checkRoute either passes an option or returns the blocker,
 * for most routes with alternatives that canRun accepts. AnswerRoutes keeps only a reference to
 * its RouteState, which itself refers to the settings, so both must outlive it, and each call
 * reads their current values. The free functions at the end word labels, account states and
 * refusals.
 */
#include "ai/answers/answer_routes.h"

#include "ai/chats/assistant_settings.h"
#include "ai/chats/chat.h"
#include "ai/recaps/recap_period.h"
#include "kit/icon_glyph.h"
#include "model/note_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// modelLabel searches this list by id, so a label changed here also changes there.
QList<ModelOption> openRouterPresetOptions() {
  return {{TuvoModelKind::openRouter, u"google/gemini-3.8-flash"_s, u"Fast"_s},
          {TuvoModelKind::openRouter, u"openai/gpt-5.5"_s, u"Strong"_s},
          {TuvoModelKind::openRouter, u"anthropic/claude-sonnet-5.5"_s, u"Careful"_s}};
}

// modelLabel repeats these two labels and tells them apart by the id "opus", so keep both places
// in step.
QList<ModelOption> claudeCodeOptions() {
  return {{TuvoModelKind::claudeCode, u"sonnet"_s, u"Claude Code"_s},
          {TuvoModelKind::claudeCode, u"opus"_s, u"Claude Code, deeper"_s}};
}

// checkRoute relies on none meaning that no outside account is involved: it then looks at sign-in
// and cloud consent instead of an account's state.
std::optional<TuvoAccountKind> accountKindFor(TuvoModelKind kind) {
  switch (kind) {
    case TuvoModelKind::codex: return TuvoAccountKind::codex;
    case TuvoModelKind::claudeCode: return TuvoAccountKind::claudeCode;
    case TuvoModelKind::openRouter: return TuvoAccountKind::openRouter;
    case TuvoModelKind::device:
    case TuvoModelKind::cloud: return std::nullopt;
  }
  return std::nullopt;
}

QString keyEnding(const QString &key) { return key.size() > 4 ? key.right(4) : key; }

ProviderStatus openRouterStatus(const std::optional<QString> &key, bool rejected, const QList<ModelOption> &models) {
  // Rejection is tested first, because a rejected key can still be present and would otherwise
  // count as connected. Both failing states carry an empty model list, so fallbackOption and
  // alternativesFor find nothing to offer from them.
  if (rejected) return {TuvoAccountKind::openRouter, TuvoAccountStatus::error, {}, std::nullopt, true};
  if (!key) return {TuvoAccountKind::openRouter, TuvoAccountStatus::notConnected, {}, std::nullopt, true};
  return {TuvoAccountKind::openRouter, TuvoAccountStatus::connected, models, keyEnding(*key), true};
}

QString aiFailureTypeName(const AiFailure &failure) {
  // Indexed by the variant's position, so the names must follow the order of the types in
  // AiFailure: index 1 is AiBusyError. A type added there needs a name here, or the lookup reads
  // past the array.
  static const char *const names[] = {"AiError", "AiBusyError", "AgentFailure", "CloudSignedOutError", "AiOfflineError"};
  return QString::fromLatin1(names[failure.index()]);
}

// Says whether an option may be tried, not whether consent was given. OpenRouter passes without a
// look at its key, the agents depend on their account, and the device route never passes.
bool AnswerRoutes::canRun(const ModelOption &option) const {
  switch (option.kind) {
    case TuvoModelKind::openRouter: return true;
    case TuvoModelKind::claudeCode: return accountReady(TuvoAccountKind::claudeCode, option);
    case TuvoModelKind::codex: return accountReady(TuvoAccountKind::codex, option);
    case TuvoModelKind::cloud: return m_state.signedIn;
    case TuvoModelKind::device: return false;
  }
  return false;
}

bool AnswerRoutes::accountUsable(TuvoAccountKind kind) const {
  // OpenRouter is not subject to the settings' account switch here; the other kinds are.
  return kind == TuvoAccountKind::openRouter || m_state.settings.accountEnabled(kind);
}

bool AnswerRoutes::accountReady(TuvoAccountKind kind, const ModelOption &option) const {
  if (!accountUsable(kind)) return false;
  const auto entry = m_state.agents.find(kind);
  // An agent not looked at yet, or one that failed, still gets the question.
  if (entry == m_state.agents.end() || entry->second.status != TuvoAccountStatus::connected) return true;
  // Once an agent is connected its list decides, so an option it does not list is refused, and an
  // empty list refuses them all.
  return std::any_of(entry->second.models.begin(), entry->second.models.end(),
                     [&](const ModelOption &m) { return m.sameAs(option); });
}

ModelOption AnswerRoutes::effectiveOption() const {
  // The current chat's model wins over the option picked for the next chat, and that over the
  // default.
  const ModelOption option = m_state.currentChatModel  ? *m_state.currentChatModel
                             : m_state.chosenOption    ? *m_state.chosenOption
                                                       : defaultOption();
  if (canRun(option)) return option;
  // An option that can neither run nor be replaced is still returned, so checkRoute can give the
  // reason for it.
  return replacementFor(option).value_or(option);
}

ModelOption AnswerRoutes::defaultOption() const {
  const std::optional<ModelOption> stored = m_state.settings.defaultModel();
  // Without a stored default, a signed-in person gets the cloud, and anyone else the first model
  // an enabled account offers.
  if (!stored) return m_state.signedIn ? cloudModelOption() : fallbackOption();
  if (canRun(*stored)) return *stored;
  return replacementFor(*stored).value_or(*stored);
}

std::optional<ModelOption> AnswerRoutes::replacementFor(const ModelOption &option) const {
  // Only Codex options are replaced. If a chat's Codex model is no longer listed by the connected
  // agent, the first listed model takes its place.
  if (option.kind != TuvoModelKind::codex) return std::nullopt;
  const auto entry = m_state.agents.find(TuvoAccountKind::codex);
  if (entry == m_state.agents.end() || entry->second.models.isEmpty()) return std::nullopt;
  const ModelOption first = entry->second.models.first();
  // With the Codex account switched off its first model cannot run either, so there is no
  // replacement.
  if (!canRun(first)) return std::nullopt;
  return first;
}

ModelOption AnswerRoutes::fallbackOption() const {
  if (m_state.signedIn) return cloudModelOption();
  for (const ProviderStatus &status : statuses())
    if (status.enabled && !status.models.isEmpty()) return status.models.first();
  // Reached when signed out with no account offering a model. The cloud option is returned all the
  // same, and checkRoute then answers it with NeedsSignIn.
  return cloudModelOption();
}

// The cloud comes first when signed in, then the models in the order of statuses(). The option
// asked about is left out, so a blocker does not offer the very choice it blocks.
QList<ModelOption> AnswerRoutes::alternativesFor(const ModelOption &option) const {
  QList<ModelOption> out;
  if (m_state.signedIn && option.kind != TuvoModelKind::cloud) out.append(cloudModelOption());
  for (const ProviderStatus &status : statuses()) {
    if (!status.enabled) continue;
    for (const ModelOption &model : status.models)
      if (!model.sameAs(option) && canRun(model)) out.append(model);
  }
  return out;
}

NeedsSignIn AnswerRoutes::signInBlocker(const ModelOption &option) const { return {alternativesFor(option)}; }

std::optional<RouteBlocker> AnswerRoutes::checkRoute(const ModelOption &option, bool recordingChat) const {
  const std::optional<TuvoAccountKind> account = accountKindFor(option.kind);
  if (!account) {
    if (option.kind == TuvoModelKind::device)
      return RouteUnavailable{u"This device can't run an on-device model."_s, alternativesFor(option), true};
    // Sign-in comes before consent, so nobody is asked to agree to a route they cannot use yet.
    if (!m_state.signedIn) return signInBlocker(option);
    if (m_state.settings.hasCloudConsent()) return std::nullopt;
    // Consent for recordings opens the cloud only to a chat about a recording; the general consent
    // above covers both kinds.
    if (recordingChat && m_state.settings.hasRecordingCloudConsent()) return std::nullopt;
    return NeedsCloudConsent{recordingChat};
  }
  // Availability comes before consent here too. The version is passed on so that a refused Codex
  // can be told apart from a missing one.
  if (!canRun(option)) {
    const auto entry = m_state.agents.find(*account);
    return ProviderNotConnected{*account, alternativesFor(option),
                                entry != m_state.agents.end() ? entry->second.unsupportedVersion : std::nullopt};
  }
  if (!m_state.settings.hasAccountConsent(*account)) return NeedsAccountConsent{*account};
  return std::nullopt;
}

std::optional<RouteBlocker> AnswerRoutes::modelAvailability(const ModelOption &option) const {
  // checkRoute looks at consent last, so turning a consent blocker into none cannot hide another
  // obstacle.
  std::optional<RouteBlocker> blocker = checkRoute(option);
  if (blocker && (std::holds_alternative<NeedsCloudConsent>(*blocker) ||
                  std::holds_alternative<NeedsAccountConsent>(*blocker)))
    return std::nullopt;
  return blocker;
}

QList<ProviderStatus> AnswerRoutes::statuses() const {
  return {agentStatus(TuvoAccountKind::codex), agentStatus(TuvoAccountKind::claudeCode), m_state.openRouter};
}

ProviderStatus AnswerRoutes::agentStatus(TuvoAccountKind kind) const {
  // Starts as not connected, which is what a kind without an entry keeps.
  ProviderStatus status{kind, TuvoAccountStatus::notConnected, {}, std::nullopt, true};
  status.enabled = m_state.settings.accountEnabled(kind);
  const auto entry = m_state.agents.find(kind);
  if (entry != m_state.agents.end()) {
    status.state = entry->second.status;
    status.unsupportedVersion = entry->second.unsupportedVersion;
  }
  // The entry can be read here because the state is connected only if an entry was found above. A
  // disabled or unconnected agent keeps an empty list, so its models are not offered as
  // alternatives.
  if (status.enabled && status.state == TuvoAccountStatus::connected) status.models = entry->second.models;
  return status;
}

QString modelLabel(const ModelOption &option) {
  switch (option.kind) {
    case TuvoModelKind::device: return u"On this device"_s;
    case TuvoModelKind::cloud: return u"Tuvo AI Cloud"_s;
    case TuvoModelKind::codex: return u"Codex"_s;
    case TuvoModelKind::claudeCode: return option.id == u"opus" ? u"Claude Code, deeper"_s : u"Claude Code"_s;
    case TuvoModelKind::openRouter:
      // An id outside the presets, such as one from an older choice, gets the general label "Your
      // key".
      for (const ModelOption &preset : openRouterPresetOptions())
        if (preset.id == option.id) return preset.label;
      return u"Your key"_s;
  }
  return {};
}

const IconGlyph &modelKindIcon(TuvoModelKind kind) {
  switch (kind) {
    case TuvoModelKind::device: return iconComputer();
    case TuvoModelKind::cloud: return iconCloud();
    case TuvoModelKind::codex:
    case TuvoModelKind::claudeCode: return iconTerminal();
    case TuvoModelKind::openRouter: return iconKey();
  }
  return iconCloud();
}

QString unsupportedCodexText(const QString &version) {
  return u"This Codex version ("_s + version + u") is newer than Tuvo Notes supports (0.160)"_s;
}

QString providerStatusText(const ProviderStatus &status) {
  // OpenRouter is handled apart because it depends on a key and not on a program found on the
  // computer. In both switches the default covers connecting as well as notConnected.
  if (status.kind == TuvoAccountKind::openRouter) {
    switch (status.state) {
      case TuvoAccountStatus::connected:
        return u"Key ending "_s + status.keyEnding.value_or(QString()) + u", kept on this computer"_s;
      case TuvoAccountStatus::error: return u"This key was rejected"_s;
      default: return u"Get a key, then add it here, for answers from a plan you pay for"_s;
    }
  }
  // Signing in again cannot help a version this application does not know yet.
  if (status.state == TuvoAccountStatus::error && status.unsupportedVersion)
    return unsupportedCodexText(*status.unsupportedVersion);
  switch (status.state) {
    case TuvoAccountStatus::connected: return u"Found on this computer"_s;
    case TuvoAccountStatus::error: return u"Signed out. Sign in there, then check again"_s;
    default: return u"Not found on this computer. Install it, sign in, then check again"_s;
  }
}

QString recordingUnreadableMessage(const NoteRef &recording, const NoteStore &notes) {
  const std::optional<Note> note = notes.findNote(recording.noteId);
  // Hidden is tested before trashed, so a note that is both is reported as hidden. A note that is
  // not found falls through to the message about the missing transcript.
  if (note && (*note)->hiddenAt) return u"Tuvo AI doesn't read hidden notes."_s;
  if (note && (*note)->trashedAt) return u"Tuvo AI doesn't read notes in Recently deleted."_s;
  return u"This recording has no transcript to read."_s;
}

QString periodUnreadableMessage(const RecapPeriod &period) {
  return u"Tuvo AI can\u2019t read "_s + period.label() + u" here. Remove it to ask about all your notes."_s;
}

}  // namespace tuvo
