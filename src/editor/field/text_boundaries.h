#pragma once

#include "editor/field/field_host.h"

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// One kind of text boundary over the field's whole text: for an offset, the leading
// boundary at or before it and the trailing boundary after it; either may be absent.
class TextBoundary {
public:
  virtual ~TextBoundary() = default;
  [[nodiscard]] virtual std::optional<qsizetype> leadingAt(qsizetype offset) const = 0;
  [[nodiscard]] virtual std::optional<qsizetype> trailingAt(qsizetype offset) const = 0;
};

// Grapheme clusters: an emoji sequence or a letter with its accents is one step.
class CharacterBoundary final : public TextBoundary {
public:
  explicit CharacterBoundary(const QString &text) : m_text(text) {}
  [[nodiscard]] std::optional<qsizetype> leadingAt(qsizetype offset) const override;
  [[nodiscard]] std::optional<qsizetype> trailingAt(qsizetype offset) const override;

private:
  const QString &m_text;
};

// Words of the text from the start of the line before the offset's line to the end of the
// line after it, so a lookup never scans more than three lines.
class WordBoundary final : public TextBoundary {
public:
  explicit WordBoundary(const QString &text) : m_text(text) {}
  [[nodiscard]] std::optional<qsizetype> leadingAt(qsizetype offset) const override;
  [[nodiscard]] std::optional<qsizetype> trailingAt(qsizetype offset) const override;

private:
  const QString &m_text;
};

// The visual row's edges as the field's line layout reports them.
class LineEdgeBoundary final : public TextBoundary {
public:
  LineEdgeBoundary(const FieldHost &host, qsizetype length) : m_host(host), m_length(length) {}
  [[nodiscard]] std::optional<qsizetype> leadingAt(qsizetype offset) const override;
  [[nodiscard]] std::optional<qsizetype> trailingAt(qsizetype offset) const override;

private:
  const FieldHost &m_host;
  qsizetype m_length;
};

// Text between line breaks.
class ParagraphBoundary final : public TextBoundary {
public:
  explicit ParagraphBoundary(const QString &text) : m_text(text) {}
  [[nodiscard]] std::optional<qsizetype> leadingAt(qsizetype offset) const override;
  [[nodiscard]] std::optional<qsizetype> trailingAt(qsizetype offset) const override;

private:
  const QString &m_text;
};

class DocumentBoundary final : public TextBoundary {
public:
  explicit DocumentBoundary(qsizetype length) : m_length(length) {}
  [[nodiscard]] std::optional<qsizetype> leadingAt(qsizetype) const override { return 0; }
  [[nodiscard]] std::optional<qsizetype> trailingAt(qsizetype offset) const override;

private:
  qsizetype m_length;
};

// Forward: the trailing boundary at the offset, else the length; backward: the leading one
// at offset - 1, else 0. Downstream.
[[nodiscard]] TextPosition stepBeyond(const TextBoundary &boundary, TextPosition from, bool forward,
                                      qsizetype length);
// Like stepBeyond but from offset - 1 for an upstream position and without the -1 backward;
// forward ends upstream (at a row's end), backward downstream.
[[nodiscard]] TextPosition stepTo(const TextBoundary &boundary, TextPosition from, bool forward, qsizetype length);

// The word around an offset of one line's text: [start, end) between word boundaries.
[[nodiscard]] TextRange wordRangeIn(QStringView line, qsizetype offset);

// Graphemes: previous and next cluster edges, clamped to [0, length].
[[nodiscard]] qsizetype previousGrapheme(const QString &text, qsizetype offset);
[[nodiscard]] qsizetype nextGrapheme(const QString &text, qsizetype offset);

}  // namespace tuvo
