#pragma once

#include "core/observable.h"

#include <QSet>
#include <QString>

#include <optional>

namespace tuvo {

class JsonFileStore;

enum class SummaryEngine { device, cloud };
enum class TranscriptEngine { device, cloud };

[[nodiscard]] QString summaryEngineName(SummaryEngine engine);
[[nodiscard]] QString transcriptEngineName(TranscriptEngine engine);

// The person's voice settings over the settings file. A key that is missing or of another
// type reads as its default; every setter does nothing when the value is unchanged, else
// writes its key at once and tells the listeners (the pending-noise set tells nobody).
class VoiceSettings : public Observable {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxInstructionLength = 2000;

  explicit VoiceSettings(JsonFileStore &store, QObject *parent = nullptr);

  // Reads every key; the root calls it when the stores are loaded.
  void load();

  // None: detect the language automatically.
  [[nodiscard]] const std::optional<QString> &language() const { return m_language; }
  [[nodiscard]] bool summarize() const { return m_summarize; }
  [[nodiscard]] std::optional<qint64> transcriptionDeclinedVersion() const { return m_declinedVersion; }
  [[nodiscard]] SummaryEngine summaryEngine() const { return m_summaryEngine; }
  [[nodiscard]] TranscriptEngine transcriptEngine() const { return m_transcriptEngine; }
  // None: the default instruction applies.
  [[nodiscard]] const std::optional<QString> &summaryInstruction() const { return m_summaryInstruction; }
  [[nodiscard]] bool liveTranslation() const { return m_liveTranslation; }
  [[nodiscard]] const std::optional<QString> &liveTranslateTo() const { return m_liveTranslateTo; }
  [[nodiscard]] bool liveOnLockScreen() const { return m_liveOnLockScreen; }
  [[nodiscard]] bool removeNoise() const { return m_removeNoise; }
  [[nodiscard]] const QSet<QString> &noiseOff() const { return m_noiseOff; }
  [[nodiscard]] const QSet<QString> &noisePending() const { return m_noisePending; }
  [[nodiscard]] bool isNoiseOff(const QString &key) const { return m_noiseOff.contains(key); }

  void setSummarize(bool value);
  void setRemoveNoise(bool value);
  // An empty text counts as none, which is written as null.
  void setLanguage(const std::optional<QString> &code);
  void setDeclinedVersion(std::optional<qint64> version);
  void setTranscriptEngine(TranscriptEngine engine);
  void setSummaryEngine(SummaryEngine engine);
  // Trimmed; empty or equal to `defaultText` removes the key; cut to 2000 characters.
  void setSummaryInstruction(const std::optional<QString> &text, const QString &defaultText);
  void setNoiseOff(const QString &key, bool off);
  void setNoisePending(const QString &key, bool pending);

private:
  JsonFileStore &m_store;
  std::optional<QString> m_language;
  bool m_summarize = true;
  std::optional<qint64> m_declinedVersion;
  SummaryEngine m_summaryEngine = SummaryEngine::cloud;
  TranscriptEngine m_transcriptEngine = TranscriptEngine::cloud;
  std::optional<QString> m_summaryInstruction;
  bool m_liveTranslation = false;
  std::optional<QString> m_liveTranslateTo;
  bool m_liveOnLockScreen = false;
  bool m_removeNoise = false;
  QSet<QString> m_noiseOff;
  QSet<QString> m_noisePending;
};

}  // namespace tuvo
