#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

namespace tuvo::markdown {

// Attachment placeholders (U+FFFC) put into note text. The text side is computed here; the
// attachment records ride along as a template parameter so that this library does not link
// the attachments feature: `A` needs `offset()` and `withOffset(qsizetype)`, and an
// `attachmentOffsets(QList<A>, QStringView)` found by argument lookup re-matches a list to a text.

struct PlaceholderPlan {
  QString text;
  qsizetype at = 0;          // where the inserted text starts
  qsizetype inserted = 0;    // its length
  QList<qsizetype> offsets;  // of the new placeholders
  qsizetype caret = 0;
};
// `ownLines`: each placeholder on a line of its own (files) rather than all in one row.
[[nodiscard]] PlaceholderPlan planPlaceholders(const QString &text, qsizetype offset, qsizetype count, bool ownLines);
// The first U+FFFC of `newText` behind the part both texts share.
[[nodiscard]] std::optional<qsizetype> firstNewPlaceholder(QStringView oldText, QStringView newText);
// Blanks to insert at a placeholder line's start so it stays inside the task item above:
// {offset, count}, or none.
struct PlaceholderIndent {
  qsizetype at = 0;
  qsizetype count = 0;
};
[[nodiscard]] std::optional<PlaceholderIndent> placeholderLineIndent(QStringView oldText, const QString &newText);

template <typename A>
struct PlaceholderInsert {
  QString text;
  QList<A> attachments;
  qsizetype caret = 0;
};

template <typename A>
PlaceholderInsert<A> placeInsert(const QString &text, qsizetype offset, const QList<A> &attachments,
                                 const QList<A> &added, bool ownLines) {
  if (added.isEmpty())
    return {text, attachmentOffsets(attachments, text), std::clamp<qsizetype>(offset, 0, text.size())};
  const PlaceholderPlan plan = planPlaceholders(text, offset, added.size(), ownLines);
  QList<A> all;
  for (const A &a : attachments) all.append(a.offset() >= plan.at ? a.withOffset(a.offset() + plan.inserted) : a);
  for (qsizetype i = 0; i < added.size(); ++i) all.append(added[i].withOffset(plan.offsets[i]));
  return {plan.text, attachmentOffsets(all, plan.text), plan.caret};
}

template <typename A>
PlaceholderInsert<A> insertAttachmentPlaceholders(const QString &text, qsizetype offset, const QList<A> &attachments,
                                                  const QList<A> &added) {
  return placeInsert(text, offset, attachments, added, false);
}

template <typename A>
PlaceholderInsert<A> insertAttachmentPlaceholder(const QString &text, qsizetype offset, const QList<A> &attachments,
                                                 const A &added) {
  return placeInsert(text, offset, attachments, QList<A>{added}, false);
}

template <typename A>
std::pair<QList<A>, QString> appendAttachmentPlaceholders(const QString &text, const QList<A> &attachments,
                                                          const A &added) {
  PlaceholderInsert<A> out = placeInsert(text, text.size(), attachments, QList<A>{added}, false);
  return {std::move(out.attachments), std::move(out.text)};
}

template <typename A>
PlaceholderInsert<A> insertFilePlaceholders(const QString &text, qsizetype offset, const QList<A> &attachments,
                                            const QList<A> &added) {
  return placeInsert(text, offset, attachments, added, true);
}

template <typename A>
PlaceholderInsert<A> indentPlaceholderLine(QStringView oldText, const PlaceholderInsert<A> &insert) {
  const auto indent = placeholderLineIndent(oldText, insert.text);
  if (!indent) return insert;
  PlaceholderInsert<A> out;
  out.text = insert.text;
  out.text.insert(indent->at, QString(indent->count, u' '));
  for (const A &a : insert.attachments)
    out.attachments.append(a.offset() >= indent->at ? a.withOffset(a.offset() + indent->count) : a);
  out.caret = insert.caret + indent->count;
  return out;
}

}  // namespace tuvo::markdown
