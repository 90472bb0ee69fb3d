#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace tuvo {

// A web address found in plain text. Offsets are UTF-16 units, [start, end).
struct LinkMatch {
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;    // as written in the note
  QString target;  // the text when it has an http(s) scheme, else "https://" + text

  friend bool operator==(const LinkMatch &, const LinkMatch &) = default;
};

using LinkList = QList<LinkMatch>;

// Every address in the text, sorted by start, with or without a scheme or "www.".
[[nodiscard]] LinkList detectLinks(QStringView text);

// Whether a candidate without scheme and without "www." counts as an address: it has a
// path, query, fragment or port, or its host ends in a two-letter or a known ending.
[[nodiscard]] bool looksLikeDomain(QStringView candidate, const QUrl &target);

// The end of an address once sentence punctuation and unbalanced closing brackets are cut.
[[nodiscard]] qsizetype trimLinkEnd(QStringView text, qsizetype start, qsizetype end);

// The text with every unit of every link (sorted by start) replaced by a space; the same
// string, unchanged, when no link lies inside it.
[[nodiscard]] QString maskLinks(const QString &text, const LinkList &links);

// The next match of the link pattern starting at or after `from`, before any trimming or
// checks: start and end, or −1 and −1. `domainFailsBefore` carries what one scan learnt
// to the next call; start it at 0 for each text.
struct LinkCandidate {
  qsizetype start;
  qsizetype end;
};
[[nodiscard]] LinkCandidate nextLinkCandidate(QStringView text, qsizetype from, qsizetype &domainFailsBefore);

// Position of the first "//" of the line that is not part of a link, or −1.
[[nodiscard]] qsizetype commentStart(QStringView line, const LinkList &links);

}  // namespace tuvo
