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

// Where a link lies and how its strings follow from the note, without the strings: a list
// of these copies and frees as plain memory, so a long note's links can be kept per key.
// Offsets are 32-bit, as the editor's parse keeps them.
struct LinkPlace {
  qint32 start = 0;
  qint32 end = 0;
  // The units of a lower-case "http://" or "https://" the text starts with, else 0.
  qint8 scheme = 0;
  // A markdown link (its strings come from its destination), else an address in the text.
  bool markdown = false;
  // Shown as an address in the text: true for those, and for a markdown link at the very
  // place of one.
  bool bare = true;

  [[nodiscard]] LinkPlace shiftedBy(qsizetype d) const {
    LinkPlace out = *this;
    out.start = qint32(start + d);
    out.end = qint32(end + d);
    return out;
  }
  friend bool operator==(const LinkPlace &, const LinkPlace &) = default;
};

using LinkPlaces = QList<LinkPlace>;

// The place of a link found in `text` (a markdown one when `markdown`).
[[nodiscard]] LinkPlace placeOf(QStringView text, const LinkMatch &link, bool markdown, bool bare);

// The link an address found in `text` at `place` stands for.
[[nodiscard]] LinkMatch addressAt(QStringView text, const LinkPlace &place);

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
