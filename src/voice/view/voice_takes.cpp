/*
 * Turns a recording's written posts and its chats into the texts the AI panel shows. The Earlier
 * list is built by copying both kinds into one row type, with titles and previews from the helpers
 * here, and then sorting the rows by time. The other functions word a label, a time or a failed
 * writing. Apart from one compiled pattern nothing is kept between calls; results depend on the
 * arguments and the local time zone.
 */
#include "voice/view/voice_takes.h"

#include "attachments/attachment.h"
#include "voice/transcription/summarisers.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tuvo {

QString voiceTakeChipLabel(VoiceTakeKind kind) {
  switch (kind) {
    case VoiceTakeKind::x: return QStringLiteral("Create X post");
    case VoiceTakeKind::linkedin: return QStringLiteral("Create LinkedIn post");
    case VoiceTakeKind::custom: return QStringLiteral("Your own words…");
  }
  // Reached just for a value outside the listed kinds. Leaving out a default lets compilers that
  // check enum switches point out a kind added later.
  return {};
}

QString voiceTakeTitle(VoiceTakeKind kind, const std::optional<QString> &instruction) {
  if (kind != VoiceTakeKind::custom) return voiceTakeChipLabel(kind);
  // A missing instruction and one of blanks both end up empty here and get the general title.
  const QString trimmed = instruction ? instruction->trimmed() : QString();
  return trimmed.isEmpty() ? QStringLiteral("Your own words") : trimmed;
}

QString earlierTimeLabel(const QDateTime &at, const QDateTime &now) {
  // Both times are made local before their dates are compared, since the same instant can fall on
  // different days in different zones.
  const QDateTime local = at.toLocalTime();
  const QDate day = local.date();
  const QDate today = now.toLocalTime().date();
  // The C locale keeps day and month names English whatever the user's locale.
  const QLocale c = QLocale::c();
  // Only the minute is padded: hour 9, minute 5 gives "9:05".
  if (day == today) return QStringLiteral("%1:%2").arg(local.time().hour()).arg(local.time().minute(), 2, 10, QChar(u'0'));
  QString label = c.dayName(day.dayOfWeek(), QLocale::ShortFormat) + u' ' + QString::number(day.day()) + u' ' +
                  c.monthName(day.month(), QLocale::ShortFormat);
  if (day.year() != today.year()) label += u' ' + QString::number(day.year());
  return label;
}

namespace {

QString oneLine(const QString &text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  // Line breaks count as blanks too, so "a\n\n b" becomes "a b".
  return text.trimmed().replace(blanks, QStringLiteral(" "));
}

}  // namespace

std::optional<TranslateCommand> latestTranslateRequest(const Chat &chat) {
  // Stops at the newest user message whether or not it is a command, so an older translate command
  // behind a later question is not found.
  for (qsizetype i = chat.messages.size() - 1; i >= 0; --i)
    if (chat.messages[i].role == TuvoRole::user) return parseTranslateCommand(chat.messages[i].text);
  return std::nullopt;
}

QString endingAnswersText(const Chat &chat) {
  // Walks back to the start of the closing run: question, answer, answer gives 1. A chat ending
  // with a question leaves this at the size, and the result is empty.
  qsizetype first = chat.messages.size();
  while (first > 0 && chat.messages[first - 1].role == TuvoRole::assistant) --first;
  QStringList texts;
  for (qsizetype i = first; i < chat.messages.size(); ++i) texts.append(chat.messages[i].text);
  return texts.join(u'\n');
}

QString chatPreview(const Chat &chat) {
  const QList<ChatMessage> &m = chat.messages;
  if (m.isEmpty()) return {};
  qsizetype i = m.size() - 1;
  if (m[i].role == TuvoRole::assistant) {
    while (i > 0 && m[i - 1].role == TuvoRole::assistant) --i;
    return m[i].text;
  }
  // The last message is a question here. For Q1, A1, A2, Q2 this returns A2, whereas a chat ending
  // at A2 returned A1 above.
  for (qsizetype j = i; j >= 0; --j)
    if (m[j].role == TuvoRole::assistant) return m[j].text;
  return m.last().text;
}

QList<EarlierItem> earlierItems(const VoiceAttachment &voice, const QList<Chat> &chats) {
  QList<EarlierItem> items;
  for (const WrittenPost &post : voice.takes) {
    EarlierItem item;
    item.post = post;
    item.title = voiceTakeTitle(post.kind, post.instruction);
    item.preview = oneLine(post.text);
    item.at = post.at;
    items.append(std::move(item));
  }
  for (const Chat &chat : chats) {
    EarlierItem item;
    // A set id is what tells a chat row from a post row; the row's post keeps its default value.
    item.chatId = chat.id;
    item.translation = latestTranslateRequest(chat).has_value();
    item.title = chat.title;
    item.preview = oneLine(chatPreview(chat));
    // Milliseconds, to be comparable with the time of a post in the sort below.
    item.at = chat.updatedAt.toMillis();
    items.append(std::move(item));
  }
  // Stable, so that two posts written in one millisecond keep their stored order reversed.
  std::reverse(items.begin(), items.end());
  // Rows with equal times keep the reversed order: posts P1, P2 and chat C at one time come out as
  // C, P2, P1.
  std::stable_sort(items.begin(), items.end(), [](const EarlierItem &a, const EarlierItem &b) { return a.at > b.at; });
  return items;
}

// Rethrows the stored error so that the catch clauses can tell its type. A null error throws
// nothing and gets the general sentence, as does an error the reader does not recognise.
QString postWriteErrorText(const std::exception_ptr &error, const SpeechFailureReader &failures) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SummariserUnavailable &e) {
    return e.message();
  } catch (...) {
    // The reader is tested before it is called, as it may be empty.
    if (failures && failures(error)) return transcriptionErrorText(error, failures);
  }
  return QString::fromUtf16(kPostWriteFailed);
}

}  // namespace tuvo
