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
  return {};
}

QString voiceTakeTitle(VoiceTakeKind kind, const std::optional<QString> &instruction) {
  if (kind != VoiceTakeKind::custom) return voiceTakeChipLabel(kind);
  const QString trimmed = instruction ? instruction->trimmed() : QString();
  return trimmed.isEmpty() ? QStringLiteral("Your own words") : trimmed;
}

QString earlierTimeLabel(const QDateTime &at, const QDateTime &now) {
  const QDateTime local = at.toLocalTime();
  const QDate day = local.date();
  const QDate today = now.toLocalTime().date();
  const QLocale c = QLocale::c();
  if (day == today) return QStringLiteral("%1:%2").arg(local.time().hour()).arg(local.time().minute(), 2, 10, QChar(u'0'));
  QString label = c.dayName(day.dayOfWeek(), QLocale::ShortFormat) + u' ' + QString::number(day.day()) + u' ' +
                  c.monthName(day.month(), QLocale::ShortFormat);
  if (day.year() != today.year()) label += u' ' + QString::number(day.year());
  return label;
}

QList<EarlierItem> earlierItems(const VoiceAttachment &voice) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QList<EarlierItem> items;
  for (const WrittenPost &post : voice.takes) {
    EarlierItem item;
    item.post = post;
    item.title = voiceTakeTitle(post.kind, post.instruction);
    item.preview = post.text.trimmed().replace(blanks, QStringLiteral(" "));
    item.at = post.at;
    items.append(std::move(item));
  }
  // Stable, so that two posts written in one millisecond keep their stored order reversed.
  std::reverse(items.begin(), items.end());
  std::stable_sort(items.begin(), items.end(), [](const EarlierItem &a, const EarlierItem &b) { return a.at > b.at; });
  return items;
}

QString postWriteErrorText(const std::exception_ptr &error, const SpeechFailureReader &failures) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SummariserUnavailable &e) {
    return e.message();
  } catch (...) {
    if (failures && failures(error)) return transcriptionErrorText(error, failures);
  }
  return QString::fromUtf16(kPostWriteFailed);
}

}  // namespace tuvo
