#pragma once

// The line protocol a recap is written in ("TITLE: …", "HIGHLIGHT: title | text", …): what
// the model's answer keeps once tied to the period's material, and the same lines written back.
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"
#include "attachments/attachment.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

class Regex;

struct RecapHighlight {
  QString noteId;
  QString title;
  QString text;
  friend bool operator==(const RecapHighlight &, const RecapHighlight &) = default;
};

struct RecapQuote {
  QString noteId;
  QString voiceId;  // the voice attachment's hash
  QString title;
  qint64 atMs = 0;  // where the quoted words begin in the recording
  QString text;
  friend bool operator==(const RecapQuote &, const RecapQuote &) = default;
};

struct RecapTopic {
  QString name;
  QString text;
  friend bool operator==(const RecapTopic &, const RecapTopic &) = default;
};

struct RecapMoment {
  int month = 1;
  QString text;
  friend bool operator==(const RecapMoment &, const RecapMoment &) = default;
};

struct RecapAnswer {
  std::optional<QString> title;
  QList<RecapHighlight> highlights;
  std::optional<RecapQuote> quote;
  QList<RecapTopic> topics;
  QList<RecapMoment> moments;  // by month
  std::optional<QString> line;
  std::optional<QString> next;

  // The protocol lines joined by line feeds; empty for an empty answer.
  [[nodiscard]] QString toText() const;
  [[nodiscard]] bool isEmpty() const { return toText().isEmpty(); }
  friend bool operator==(const RecapAnswer &, const RecapAnswer &) = default;
};

struct RecapVoiceRef {
  QString noteId;
  Attachment voice;
};

// What answer lines may be tied to: note titles, voice notes and, for a year, the months
// that have material.
struct RecapItemIndex {
  QHash<QString, QString> noteIdsByTitle;
  QHash<QString, RecapVoiceRef> voicesByTitle;
  QSet<int> months;

  [[nodiscard]] static RecapItemIndex build(const RecapMaterial &material);
  // By title key; a title the answer format cut short ("…") finds the one note it begins.
  [[nodiscard]] std::optional<QString> noteIdFor(const QString &title) const;
  [[nodiscard]] std::optional<RecapVoiceRef> voiceFor(const QString &title) const;
  // One more item, as the maker adds those it sent.
  void add(const RecapItem &item, const RecapPeriod &period);
};

// The key a title is looked up by: the title the model was shown, lower-cased.
[[nodiscard]] QString recapItemTitleKey(const QString &title);

// Never fails: lines that cannot be used are skipped.
[[nodiscard]] RecapAnswer parseRecapAnswer(QStringView answer, const RecapPeriod &period, const RecapItemIndex &index);

// A line that, with its invisible characters, "**" and blanks cleaned up, starts with a tag.
[[nodiscard]] const Regex &recapTagLinePattern();
// A HIGHLIGHT or QUOTE line; its group is the note title.
[[nodiscard]] const Regex &recapSourceLinePattern();
// The line as the patterns above read it: invisible characters blank, "**" gone, blanks collapsed.
[[nodiscard]] QString recapLineForPatterns(QStringView line);
[[nodiscard]] bool isRecapLine(QStringView line);

[[nodiscard]] QStringList splitRecapFields(QStringView text, int fields);
[[nodiscard]] QString stripRecapQuotes(QStringView text);
[[nodiscard]] std::optional<int> monthFromName(QStringView text);
[[nodiscard]] QStringList transcriptWords(QStringView text);
// Where the quote's words (three at least) first follow one another in the transcript.
[[nodiscard]] std::optional<qint64> findQuoteTime(const Attachment &voice, QStringView quote);

}  // namespace tuvo
