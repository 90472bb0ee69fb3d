#pragma once

// What the quiet line under a note's text says, segment by segment, before it is measured.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// "Ann is typing…", "Ann and Bo are typing…", "Ann and 3 others are typing…"; names trimmed,
// blanks and repeats dropped; none for nobody.
[[nodiscard]] std::optional<QString> typingPresenceText(const QStringList &names);

// "12 EUR" with a no-break space, so the code stays with its amount.
[[nodiscard]] QString compactCurrencyGap(const QString &text);

struct FooterCoEditor {
  QString id;
  QString name;
  friend bool operator==(const FooterCoEditor &, const FooterCoEditor &) = default;
};

struct FooterInputs {
  QDateTime editedAt;  // in the chosen time zone
  QDateTime now;
  std::optional<QDate> shownDay;
  int done = 0;
  int total = 0;
  std::optional<QString> totalText;
  bool totalHighlighted = false;
  QList<FooterCoEditor> coEditors;
  std::optional<QString> readOnlyLabel;
  friend bool operator==(const FooterInputs &, const FooterInputs &) = default;
};

enum class FooterSegmentKind { edited, progress, total, presence, readOnly };

struct FooterSegment {
  FooterSegmentKind kind;
  QString key;
  QString text;  // the total's value alone; the presence sentence without its dots
  friend bool operator==(const FooterSegment &, const FooterSegment &) = default;
};

inline constexpr int kFooterPresenceDots = 3;

// The segments that apply, in the row's order; separators go between them.
[[nodiscard]] QList<FooterSegment> footerSegments(const FooterInputs &in);

}  // namespace tuvo
