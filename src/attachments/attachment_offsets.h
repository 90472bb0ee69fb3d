#pragma once

#include "attachments/attachment.h"
#include "core/json/json_value.h"

#include <QList>
#include <QStringView>

#include <functional>
#include <optional>

namespace tuvo {

// The attachments that sit on a U+FFFC of `body`, the first for each offset, by offset.
[[nodiscard]] QList<Attachment> attachmentOffsets(const QList<Attachment> &attachments, QStringView body);

// A stored list read record by record and matched to the body; not a list gives none.
[[nodiscard]] QList<Attachment> readAttachmentList(const json::Value &value, QStringView body);

// The stretch [start, end) of the old body that an edit replaced.
struct ReplacedRange {
  qsizetype start = 0;
  qsizetype end = 0;
};

// Found from the selection before the edit when it explains the two bodies (a deletion at a
// caret is tried before the caret first), else from their common prefix and suffix.
[[nodiscard]] ReplacedRange replacedRange(QStringView oldBody, QStringView newBody,
                                          std::optional<qsizetype> selectionStart = std::nullopt,
                                          std::optional<qsizetype> selectionEnd = std::nullopt);

// Attachments before the range stay, those at or after its end move with the text, those
// inside lose their anchor; the rest is matched to the new body.
[[nodiscard]] QList<Attachment> shiftAttachmentsOver(const QList<Attachment> &attachments, QStringView newBody,
                                                     qsizetype oldLength, ReplacedRange replaced);

[[nodiscard]] QList<Attachment> shiftAttachments(const QList<Attachment> &attachments, QStringView newBody,
                                                 QStringView oldBody,
                                                 std::optional<qsizetype> selectionStart = std::nullopt,
                                                 std::optional<qsizetype> selectionEnd = std::nullopt);

// "\n" count, plus one for a last line without a break; 0 for the empty body.
[[nodiscard]] qsizetype lineCount(QStringView body);

struct MovedAttachmentLine {
  QList<Attachment> attachments;
  QString body;
  std::function<qsizetype(qsizetype oldOffset)> mapping;
};

// Moves line `from`, which must hold exactly one U+FFFC, to sit before line `to` (to may be
// lineCount for the end). Nothing when the move is not possible or changes nothing.
[[nodiscard]] std::optional<MovedAttachmentLine> moveAttachmentLine(QStringView body,
                                                                    const QList<Attachment> &attachments,
                                                                    qsizetype to, qsizetype from);

}  // namespace tuvo
