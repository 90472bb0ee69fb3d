/*
 * Keeps the voice settings in memory and mirrors them to keys of the JSON store. load() fills the
 * fields, with a default for a value of the wrong type. A setter compares the new value with the
 * field, then updates the field, and then writes the store, so a listener told afterwards finds
 * both up to date. load() must run before the setters: until then the fields hold defaults, and
 * setting a default would be skipped as unchanged even if the store holds something else.
 */
#include "voice/voice_settings.h"

#include "store/json_file_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// These texts are part of the stored format: under another key text, a saved value would read as
// missing.
const QString kLanguageKey = u"voice.language.v1"_s;
const QString kSummarizeKey = u"voice.summarize.v1"_s;
const QString kDeclinedKey = u"voice.transcriptionDeclinedVersion.v1"_s;
const QString kSummaryEngineKey = u"voice.summaryEngine.v1"_s;
const QString kTranscriptEngineKey = u"voice.transcriptEngine.v1"_s;
const QString kInstructionKey = u"voice.summaryInstruction.v1"_s;
const QString kLiveTranslationKey = u"voice.liveTranslation.v1"_s;
const QString kLiveTranslateToKey = u"voice.liveTranslateTo.v1"_s;
const QString kLiveOnLockScreenKey = u"voice.liveOnLockScreen.v1"_s;
const QString kRemoveNoiseKey = u"voice.removeNoise.v1"_s;
const QString kNoiseOffKey = u"voice.noiseOff.v1"_s;
const QString kNoisePendingKey = u"voice.noisePending.v1"_s;

std::optional<QString> voiceNonEmptyText(const json::Value &v) {
  if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
  return v.toString();
}

QSet<QString> voiceKeySet(const json::Value &v) {
  QSet<QString> out;
  if (!v.isArray()) return out;
  // Items that are not text are skipped and the rest kept: ["h1", 3, "h2"] gives h1 and h2.
  for (const json::Value &item : v.toArray()) {
    if (item.isString()) out.insert(item.toString());
  }
  return out;
}

json::Value voiceKeySetJson(const QSet<QString> &set) {
  // A QSet has no fixed order; sorting makes equal sets give equal JSON.
  QStringList sorted(set.begin(), set.end());
  sorted.sort();
  json::Array out;
  for (const QString &s : sorted) out.append(s);
  return out;
}

}  // namespace

// load() compares the stored text with the same word and reads anything else as cloud, so the two
// must change together.
QString summaryEngineName(SummaryEngine engine) {
  return engine == SummaryEngine::device ? u"device"_s : u"cloud"_s;
}

QString transcriptEngineName(TranscriptEngine engine) {
  return engine == TranscriptEngine::device ? u"device"_s : u"cloud"_s;
}

// Only a reference is kept, so the store must outlive this object.
VoiceSettings::VoiceSettings(JsonFileStore &store, QObject *parent) : Observable(parent), m_store(store) {}

void VoiceSettings::load() {
  m_language = voiceNonEmptyText(m_store.get(kLanguageKey));
  const json::Value summarize = m_store.get(kSummarizeKey);
  // The default is on, so the type is checked first: a stored text "false" leaves summaries on.
  m_summarize = summarize.isBool() ? summarize.toBool() : true;
  const json::Value declined = m_store.get(kDeclinedKey);
  m_declinedVersion = declined.isInt() ? std::optional<qint64>(declined.toInt()) : std::nullopt;
  m_summaryEngine = m_store.get(kSummaryEngineKey).toString() == u"device"_s ? SummaryEngine::device : SummaryEngine::cloud;
  m_transcriptEngine =
      m_store.get(kTranscriptEngineKey).toString() == u"device"_s ? TranscriptEngine::device : TranscriptEngine::cloud;
  const json::Value instruction = m_store.get(kInstructionKey);
  // Reset first, since the next line assigns only a text with content; a second load() would
  // otherwise keep the old one. Outer spaces in the stored text are kept.
  m_summaryInstruction.reset();
  if (instruction.isString() && !instruction.toString().trimmed().isEmpty()) m_summaryInstruction = instruction.toString();
  m_liveTranslation = m_store.get(kLiveTranslationKey).toBool(false);
  m_liveTranslateTo = voiceNonEmptyText(m_store.get(kLiveTranslateToKey));
  m_liveOnLockScreen = m_store.get(kLiveOnLockScreenKey).toBool(false);
  m_removeNoise = m_store.get(kRemoveNoiseKey).toBool(false);
  m_noiseOff = voiceKeySet(m_store.get(kNoiseOffKey));
  m_noisePending = voiceKeySet(m_store.get(kNoisePendingKey));
  notifyChanged();
}

void VoiceSettings::setSummarize(bool value) {
  if (value == m_summarize) return;
  m_summarize = value;
  m_store.putNow(kSummarizeKey, value);
  notifyChanged();
}

void VoiceSettings::setRemoveNoise(bool value) {
  if (value == m_removeNoise) return;
  m_removeNoise = value;
  m_store.putNow(kRemoveNoiseKey, value);
  notifyChanged();
}

void VoiceSettings::setLanguage(const std::optional<QString> &code) {
  // Empty becomes none before the comparison, so clearing a language that is not set writes
  // nothing.
  const std::optional<QString> next = code && !code->isEmpty() ? code : std::nullopt;
  if (next == m_language) return;
  m_language = next;
  m_store.putNow(kLanguageKey, next ? json::Value(*next) : json::Value());
  notifyChanged();
}

void VoiceSettings::setDeclinedVersion(std::optional<qint64> version) {
  if (version == m_declinedVersion) return;
  m_declinedVersion = version;
  // Null is not an integer, so load() reads it back as none.
  m_store.putNow(kDeclinedKey, version ? json::Value(*version) : json::Value());
  notifyChanged();
}

void VoiceSettings::setTranscriptEngine(TranscriptEngine engine) {
  if (engine == m_transcriptEngine) return;
  m_transcriptEngine = engine;
  m_store.putNow(kTranscriptEngineKey, transcriptEngineName(engine));
  notifyChanged();
}

void VoiceSettings::setSummaryEngine(SummaryEngine engine) {
  if (engine == m_summaryEngine) return;
  m_summaryEngine = engine;
  m_store.putNow(kSummaryEngineKey, summaryEngineName(engine));
  notifyChanged();
}

void VoiceSettings::setSummaryInstruction(const std::optional<QString> &text, const QString &defaultText) {
  std::optional<QString> next;
  if (text) {
    const QString trimmed = text->trimmed();
    // The trimmed text is compared with `defaultText` as given, so the default must have no outer
    // spaces to match. The cut comes before the comparison with the field, so a long text set
    // twice counts as unchanged.
    if (!trimmed.isEmpty() && trimmed != defaultText) next = trimmed.left(kMaxInstructionLength);
  }
  if (next == m_summaryInstruction) return;
  m_summaryInstruction = next;
  // The store cannot drop a key; null reads as no instruction, like a missing key.
  m_store.putNow(kInstructionKey, next ? json::Value(*next) : json::Value());
  notifyChanged();
}

void VoiceSettings::setNoiseOff(const QString &key, bool off) {
  // Already in the wanted state: adding a key twice or removing an absent one writes nothing.
  if (m_noiseOff.contains(key) == off) return;
  QSet<QString> next = m_noiseOff;
  if (off)
    next.insert(key);
  else
    next.remove(key);
  m_noiseOff = next;
  m_store.putNow(kNoiseOffKey, voiceKeySetJson(next));
  notifyChanged();
}

void VoiceSettings::setNoisePending(const QString &key, bool pending) {
  if (m_noisePending.contains(key) == pending) return;
  QSet<QString> next = m_noisePending;
  if (pending)
    next.insert(key);
  else
    next.remove(key);
  m_noisePending = next;
  // An emptied set is stored as an empty array, not as null.
  m_store.putNow(kNoisePendingKey, voiceKeySetJson(next));
}

}  // namespace tuvo
