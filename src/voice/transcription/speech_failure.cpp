/*
 * Turns failures of the speech service into a code to record and a sentence to show. A raw
 * exception first goes through the reader the caller hands in, and the kind it reports selects the
 * result. The text for a refusal by the server is then looked up by its code, so a stored code and
 * a fresh exception share the same sentences. The only state is constant text and tables.
 */
#include "voice/transcription/speech_failure.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Stands in for any code without its own sentence, for example "engine-unavailable".
const QString kNotAvailableText = u"That action is not available."_s;

// Both forms are plural, so the sentence that follows can go on with "use the cloud". "de" gives
// "German summaries"; no language, or a key not listed exactly such as "de-AT", gives "Summaries
// in this language".
QString summaryLanguageLead(const std::optional<QString> &lang) {
  static const QHash<QString, QString> names{
      {u"en"_s, u"English"_s}, {u"es"_s, u"Spanish"_s}, {u"fr"_s, u"French"_s},     {u"de"_s, u"German"_s},
      {u"hi"_s, u"Hindi"_s},   {u"pt"_s, u"Portuguese"_s}, {u"it"_s, u"Italian"_s}, {u"nl"_s, u"Dutch"_s},
      {u"ja"_s, u"Japanese"_s}, {u"zh"_s, u"Chinese"_s}};
  // A missing language also becomes the end iterator, so one comparison below covers both cases
  // and the iterator is dereferenced only on a hit.
  const auto it = lang ? names.constFind(*lang) : names.constEnd();
  return it == names.constEnd() ? u"Summaries in this language"_s : *it + u" summaries"_s;
}

// Calling an empty std::function would throw, so a missing reader is treated like a failure the
// reader does not know.
std::optional<SpeechFailure> readFailure(const std::exception_ptr &error, const SpeechFailureReader &reader) {
  if (!error || !reader) return std::nullopt;
  return reader(error);
}

}  // namespace

bool isFinalTranscriptionCode(const QString &code) {
  static const QSet<QString> finals{u"speech-consent-required"_s, u"speech-too-large"_s,
                                    u"speech-too-long"_s,         u"speech-unreadable"_s,
                                    u"speech-retry-limit"_s,      u"summary-needs-cloud"_s,
                                    u"summary-needs-cloud-sign-in"_s, u"engine-unavailable"_s};
  return finals.contains(code);
}

QString transcriptionErrorText(const QString &code, const std::optional<QString> &lang) {
  static const QHash<QString, QString> texts{
      {u"server-unreachable"_s, u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s},
      {u"speech-unavailable"_s, u"Transcription is temporarily unavailable. Retrying soon."_s},
      {u"session-rejected"_s, u"Sign in again to transcribe voice notes."_s},
      {u"speech-consent-required"_s, u"Turn on transcription first."_s},
      {u"speech-busy"_s, u"Another recording is processing. This one is next."_s},
      {u"speech-too-large"_s, u"This recording exceeds the size limit."_s},
      {u"speech-too-long"_s, u"This recording is longer than 30 minutes."_s},
      {u"speech-unreadable"_s, u"Tuvo couldn’t read this recording."_s},
      {u"speech-job-unknown"_s, u"Transcribe this recording again first."_s},
      {u"speech-summary-limit"_s, u"Summary rewrite limit reached for this recording."_s},
      {u"speech-summary-failed"_s, u"Could not write a summary. The transcript is here."_s},
      {u"speech-retry-limit"_s, u"Retry limit reached. Transcribe again."_s},
  };
  // The two summary codes are handled outside the table because their sentences start with the
  // language.
  if (code == u"summary-needs-cloud")
    return summaryLanguageLead(lang) + u" on this device use the cloud. Choose Cloud for summaries in Settings › Voice & AI."_s;
  if (code == u"summary-needs-cloud-sign-in")
    return summaryLanguageLead(lang) +
           u" on this device use the cloud. Sign in, then choose Cloud for summaries in Settings › Voice & AI."_s;
  return texts.value(code, kNotAvailableText);
}

QString transcriptionErrorText(const std::exception_ptr &error, const SpeechFailureReader &reader) {
  const std::optional<SpeechFailure> failure = readFailure(error, reader);
  if (!failure) return u"That did not work."_s;
  switch (failure->kind) {
  case SpeechFailure::Kind::updateRequired: return u"Update Tuvo Notes to keep transcribing."_s;
  case SpeechFailure::Kind::serverError: {
    // The server's body may name the language; anything but a string counts as no language.
    const json::Value lang = failure->body.value(u"lang");
    return transcriptionErrorText(failure->code, lang.isString() ? std::optional(lang.toString()) : std::nullopt);
  }
  case SpeechFailure::Kind::unreachable: return transcriptionErrorText(u"server-unreachable"_s);
  case SpeechFailure::Kind::session: return transcriptionErrorText(u"session-rejected"_s);
  case SpeechFailure::Kind::client: return failure->message;
  }
  // Every enumerator returns above, so this is reached only by a kind outside the enum.
  return u"That did not work."_s;
}

QString transcriptionErrorCode(const std::exception_ptr &error, const SpeechFailureReader &reader) {
  const std::optional<SpeechFailure> failure = readFailure(error, reader);
  if (!failure) return u"error"_s;
  switch (failure->kind) {
  case SpeechFailure::Kind::unreachable:
    // A 429 answer has reached the server and gives "speech-unavailable".
    return failure->reachedServer ? u"speech-unavailable"_s : u"server-unreachable"_s;
  case SpeechFailure::Kind::session: return u"session-rejected"_s;
  // Passed on unchanged, so it may be a code the tables above do not know.
  case SpeechFailure::Kind::serverError: return failure->code;
  // Covers updateRequired and client. "error" is not in the final set.
  default: return u"error"_s;
  }
}

}  // namespace tuvo
