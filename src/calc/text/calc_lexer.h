/*
 * Declares the calculator's tokens and the lexer that produces them. A CalcLexer walks one text by
 * repeated nextToken() calls while position() is below the text's length, and tokenize() wraps
 * that loop. The lexer holds a view, so the text must outlive it.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

enum class TokenType {
  Number,
  Identifier,
  CurrencySymbol,
  Operator,
  Percent,
  LParen,
  RParen,
  Comma,
  Comment,
  Whitespace,
  Unknown,
  Eof
};

[[nodiscard]] QString tokenTypeName(TokenType type);  // "TokenType.number", …

// Offsets count UTF-16 code units of the source, with end exclusive.
struct CalcToken {
  TokenType type = TokenType::Eof;
  QString text;
  qsizetype start = 0;
  qsizetype end = 0;
  std::optional<double> value;  // numbers only
};

// Cuts a calculation text into tokens; never fails, every code unit lands in one token.
class CalcLexer {
public:
  explicit CalcLexer(QStringView source) : m_source(source) {}

  [[nodiscard]] CalcToken nextToken();
  [[nodiscard]] qsizetype position() const { return m_position; }

private:
  [[nodiscard]] CalcToken make(TokenType type, qsizetype start, qsizetype end);
  [[nodiscard]] CalcToken decimalNumber(qsizetype start);
  [[nodiscard]] CalcToken basedNumber(qsizetype start, int base);
  // Gives 0 past the end, so lookahead needs no bounds check; i must not be negative.
  [[nodiscard]] char16_t at(qsizetype i) const { return i < m_source.size() ? m_source[i].unicode() : 0; }
  [[nodiscard]] bool groupPatternAt(qsizetype comma) const;

  QStringView m_source;
  qsizetype m_position = 0;
};

[[nodiscard]] QList<CalcToken> tokenize(QStringView text);

[[nodiscard]] bool isCalcBlank(char16_t c);
[[nodiscard]] bool isCalcOperatorChar(char16_t c);
[[nodiscard]] bool isCalcIdentifierChar(char16_t c);

}  // namespace tuvo
