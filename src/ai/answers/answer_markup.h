#pragma once

// The small markdown an answer is written in, read into blocks of styled spans: paragraphs,
// headings, list items and code. Not markdown at large: headings and bold keep the body
// weight, a list item is a line of its own, and a link is tappable only when its target
// occurs in the text the caller trusts (the question and the notes the answer read).
#include "ai/answers/answer_links.h"
#include "core/regex/regex.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

struct AnswerSpan {
  QString text;
  // Bold or heading text: the body weight, heavier only when the platform asks for bold text.
  bool strong = false;
  bool italic = false;
  bool code = false;
  // The " (host)" after a tappable link: muted, a pixel smaller, body weight, upright.
  bool hostNote = false;
  // Set on a tappable link's label only.
  std::optional<AnswerLink> link = {};
  friend bool operator==(const AnswerSpan &, const AnswerSpan &) = default;
};

enum class AnswerBlockKind { paragraph, heading, listItem, code };

struct AnswerBlock {
  AnswerBlockKind kind = AnswerBlockKind::paragraph;
  QList<AnswerSpan> spans;  // empty for code
  QString marker;           // a list item's "•", or its number as written ("3.", "12)")
  bool numbered = false;
  QString code;             // a code block's lines joined with "\n"
  friend bool operator==(const AnswerBlock &, const AnswerBlock &) = default;
};

// The column of blocks of an answer, top to bottom.
[[nodiscard]] QList<AnswerBlock> parseAnswerText(QStringView text, QStringView linkSourceText);

// The inline rules over one text: code, bold, italic and links, left to right. `strong` and
// `italic` are the style the text is already in.
[[nodiscard]] QList<AnswerSpan> parseAnswerInline(QStringView text, QStringView linkSourceText, bool strong = false,
                                                  bool italic = false);

// The inline pattern's matches, earliest first and without overlap, as a global search
// would find them (but without rescanning a line for every opener that has no closer).
[[nodiscard]] QList<RegexMatch> inlineMarkupMatches(QStringView text);

// The spans' texts joined: what a block reads as.
[[nodiscard]] QString plainTextOf(const QList<AnswerSpan> &spans);

}  // namespace tuvo
