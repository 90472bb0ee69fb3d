/*
 * Finds an amount in a line that mixes words with a calculation. Each way in splits the text into
 * tokens, picks a shorter text by their positions and has the calculator attempt it, keeping only
 * results of a fitting kind. Assignments and labelled lines first isolate the part after their
 * sign, then fall back on dropping stray words and on the amount at the end of the line. The word
 * tests share the calculator's sheet and catalogue, so what counts as a plain word depends on the
 * names defined so far.
 */
#include "calc/notes/calc_salvage.h"

#include "calc/calc_words.h"
#include "calc/eval/zone_time.h"
#include "calc/notes/calculator.h"
#include "core/regex/regex.h"

#include <QSet>

namespace tuvo {
namespace {

// Words after which a bare number is more likely a position, date or count than an amount, as in
// "room 12" or "march 5". The argument has to be in lower case already, as neither the set nor the
// pattern folds case.
bool isCountingWord(const QString &lower) {
  static const QSet<QString> words = {
      u"at"_qs,      u"on"_qs,    u"by"_qs,      u"in"_qs,      u"from"_qs,     u"to"_qs,     u"until"_qs,
      u"till"_qs,    u"since"_qs, u"before"_qs,  u"after"_qs,   u"around"_qs,   u"about"_qs,  u"for"_qs,
      u"of"_qs,      u"chapter"_qs, u"page"_qs,  u"room"_qs,    u"step"_qs,     u"day"_qs,    u"week"_qs,
      u"month"_qs,   u"year"_qs,  u"part"_qs,    u"version"_qs, u"item"_qs,     u"line"_qs,   u"no"_qs,
      u"number"_qs,  u"level"_qs, u"floor"_qs,   u"seat"_qs,    u"table"_qs,    u"gate"_qs,   u"platform"_qs,
      u"row"_qs,     u"round"_qs, u"phase"_qs,   u"episode"_qs, u"season"_qs,   u"lesson"_qs, u"section"_qs,
      u"scene"_qs,   u"question"_qs};
  static const Regex monthOrDay(
      uR"(^(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sept?(?:ember)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?|mon(?:day)?|tue(?:s(?:day)?)?|wed(?:nesday)?|thu(?:rs?(?:day)?)?|fri(?:day)?|sat(?:urday)?|sun(?:day)?)$)");
  return words.contains(lower) || monthOrDay.test(lower);
}

bool hasDigit(const QString &s) {
  for (QChar c : s)
    if (c >= u'0' && c <= u'9') return true;
  return false;
}

bool isMinus(const CalcToken &t) { return t.type == TokenType::Operator && (t.text == u"-" || t.text == u"−"); }

// A sign or symbol counts only with something to apply to: "$5", "$-5", "-5" and "-$5" start an
// amount at their first token, a "$" at the end of the line does not.
bool isAmountStart(const QList<CalcToken> &tokens, qsizetype j) {
  const CalcToken &t = tokens[j];
  const TokenType next = j + 1 < tokens.size() ? tokens[j + 1].type : TokenType::Eof;
  if (t.type == TokenType::Number || t.type == TokenType::LParen) return true;
  if (t.type == TokenType::CurrencySymbol)
    return next == TokenType::Number || next == TokenType::LParen ||
           (j + 1 < tokens.size() && tokens[j + 1].type == TokenType::Operator && tokens[j + 1].text == u"-");
  if (isMinus(t))
    return next == TokenType::Number || next == TokenType::CurrencySymbol || next == TokenType::LParen;
  return false;
}

bool isAmountToken(const CalcToken &t) {
  return t.type == TokenType::Number || t.type == TokenType::Percent || t.type == TokenType::CurrencySymbol;
}

bool isDivisionConnector(const CalcToken &t) {
  return (t.type == TokenType::Operator && (t.text == u"/" || t.text == u"÷")) ||
         (t.type == TokenType::Identifier && t.text.toLower() == u"per");
}

}  // namespace

bool CalcSalvage::isKnownWord(const QString &lower) const {
  return calcwords::isKeyword(lower) || calcwords::isAggregateWord(lower) || calcwords::isConstantWord(lower) ||
         calcwords::isBooleanWord(lower) || calcwords::isFunctionName(lower);
}

// A word that strayWords may drop. Variables are looked up as typed, the other names in lower
// case. Date words pass here, unlike in isLabelWord, and words with digits do not.
bool CalcSalvage::isPlainWord(const CalcToken &t) {
  if (t.type != TokenType::Identifier || hasDigit(t.text)) return false;
  const QString lower = t.text.toLower();
  return !m_calc.m_sheet->hasVariable(t.text) && !isKnownWord(lower) && !m_calc.m_catalogue.lookup(lower);
}

// Looser than isPlainWord in that unknown tokens and words with digits count as label text,
// stricter in that date words do not.
bool CalcSalvage::isLabelWord(const CalcToken &t) {
  if (t.type == TokenType::Unknown) return true;
  if (t.type != TokenType::Identifier) return false;
  const QString lower = t.text.toLower();
  return !m_calc.m_sheet->hasVariable(t.text) && !isKnownWord(lower) && !calcwords::isDateWord(lower) &&
         !m_calc.m_catalogue.lookup(lower);
}

// Judges the tokens before end, which must hold at least one word; numbers alone describe nothing.
// An operator other than minus, a percent sign or a currency symbol refuses the prefix, so that a
// calculation is not cut in half: in "Hotel $100 + $20" the start at "$20" is refused and the one
// at "$100" is taken.
bool CalcSalvage::isDescriptivePrefix(const QList<CalcToken> &tokens, qsizetype end) {
  bool descriptive = false;
  for (qsizetype k = 0; k < end; ++k) {
    const CalcToken &t = tokens[k];
    switch (t.type) {
    case TokenType::Number:
    case TokenType::LParen:
    case TokenType::RParen:
    case TokenType::Comma:
    case TokenType::Unknown:
      break;
    case TokenType::Operator:
      if (!isMinus(t)) return false;
      break;
    case TokenType::Identifier: {
      const QString lower = t.text.toLower();
      if (isKnownWord(lower) || calcwords::isDateWord(lower)) return false;
      // A variable would be part of a calculation, unless the sheet has it marked as a label.
      if (m_calc.m_sheet->hasVariable(t.text) && !m_calc.m_sheet->isLabel(t.text)) return false;
      descriptive = true;
      break;
    }
    default:
      return false;
    }
  }
  return descriptive;
}

bool CalcSalvage::acceptsPlainAmount(const QList<CalcToken> &tokens, qsizetype j, bool top) {
  const CalcToken &amount = tokens[j];
  if (amount.type != TokenType::Number) return false;
  static const Regex fourDigits(uR"(^\d{4}$)");
  if (top && fourDigits.test(amount.text)) {
    // The answer now depends on today's date, so it must not be cached, whichever way the
    // comparison goes. With 2025 as the current year, 2020 to 2030 are taken for years and
    // refused, and 2031 goes on to the other checks.
    m_calc.m_sheet->makeUncacheable();
    const int year = timeInZone(m_calc.m_clock().micros(), m_calc.m_timeZone).date().year();
    if (std::abs(amount.value.value_or(0) - year) <= 5) return false;
  }
  // From the amount on, only numbers and words may follow; an operator or symbol there means more
  // than a plain amount.
  for (qsizetype k = j; k < tokens.size(); ++k)
    if (tokens[k].type != TokenType::Number && tokens[k].type != TokenType::Identifier) return false;
  QString lastWord;
  for (qsizetype k = 0; k < j; ++k) {
    const CalcToken &t = tokens[k];
    if (t.type == TokenType::Identifier && !hasDigit(t.text))
      lastWord = t.text.toLower();
    else if (!isMinus(t))
      return false;
  }
  // "Coffee 4" and "Coffee - 4" are accepted, "room 4" is not, and neither is a number with no
  // word before it.
  return !lastWord.isEmpty() && !isCountingWord(lastWord);
}

std::optional<LineOutcome> CalcSalvage::assignment(const QString &text) {
  const QList<CalcToken> tokens = significantTokens(text);
  if (tokens.size() < 3 || tokens[0].type != TokenType::Identifier || tokens[1].type != TokenType::Operator ||
      !calcwords::isAssignmentStart(tokens[0].text, tokens[1].text))
    return std::nullopt;
  // A colon also follows ordinary labels, so it assigns only when what comes after it reads as
  // arithmetic.
  if (tokens[1].text == u":" &&
      !isArithmeticTail(tokens.mid(2), 0, [this](const QString &n) { return m_calc.m_sheet->hasVariable(n); }))
    return std::nullopt;
  const QString name = tokens[0].text;
  const QString head = text.left(tokens[1].end);
  const QString rest = text.mid(tokens[1].end);
  CalcSheet &sheet = *m_calc.m_sheet;
  // The attempts below run with the "name =" head in front and may set the variable even when
  // their result is then rejected. Its value and label mark are therefore saved first and put back
  // if nothing is accepted; on success the new value stays.
  const std::optional<CalcValue> before = sheet.variable(name);
  const bool wasLabel = before && sheet.isLabel(name);
  if (auto out = strayWords(rest, head)) return out;
  if (auto out = trailingAmount(rest, head, Cover::None)) return out;
  if (!before) {
    if (sheet.hasVariable(name)) sheet.removeVariable(name);
  } else {
    sheet.setVariable(name, *before);
    if (wasLabel) sheet.setLabel(name, true);
  }
  return std::nullopt;
}

std::optional<LineOutcome> CalcSalvage::separator(const QString &text) {
  const QList<CalcToken> tokens = significantTokens(text);
  QList<qsizetype> candidates;
  // Colons are tried from right to left, leaving out the first and last token, which lack text on
  // one side. With fewer than three tokens the loop does not run.
  for (qsizetype k = tokens.size() - 2; k >= 1; --k)
    if (tokens[k].type == TokenType::Operator && tokens[k].text == u":") candidates.append(k);
  for (qsizetype k = 0; k < tokens.size(); ++k) {
    if (tokens[k].type == TokenType::Operator && tokens[k].text == u"=") {
      // Only the first "=" is looked at, and only with two or more tokens before it; a single name
      // there has the form of an assignment.
      if (k >= 2 && k != tokens.size() - 1) candidates.append(k);
      break;
    }
  }
  for (qsizetype k : candidates) {
    const CalcToken &sep = tokens[k];
    const CalcToken &left = tokens[k - 1];
    if (k + 1 < tokens.size()) {
      const CalcToken &right = tokens[k + 1];
      // A colon set tight between two numbers, as in "10:30", belongs to them and separates
      // nothing.
      if (left.type == TokenType::Number && right.type == TokenType::Number && left.end == sep.start &&
          right.start == sep.end)
        continue;
    }
    bool labelBefore = false;
    for (qsizetype b = 0; b < k && !labelBefore; ++b) labelBefore = isLabelWord(tokens[b]);
    if (!labelBefore) continue;
    const QString after = text.mid(sep.end).trimmed();
    if (after.isEmpty()) continue;
    if (auto out = m_calc.attempt(after)) return out;
    if (auto out = strayWords(after, QString())) return out;
    if (auto out = trailingAmount(after, QString(), Cover::None)) return out;
  }
  return std::nullopt;
}

// Drops words that only name what an amount counts: "3 nights * 80" is attempted as "3 * 80". A
// plain word at the very end refuses the line, and the first token is never dropped.
std::optional<LineOutcome> CalcSalvage::strayWords(const QString &text, const QString &prefix) {
  const QList<CalcToken> tokens = significantTokens(text);
  if (tokens.size() < 2 || isPlainWord(tokens.last())) return std::nullopt;
  QList<bool> removed(tokens.size(), false);
  bool any = false;
  for (qsizetype j = 1; j < tokens.size(); ++j) {
    if (!isPlainWord(tokens[j]) || startsTimesX(tokens, j)) continue;
    // A dropped word passes this on to the next, so both words in "3 long nights * 80" go.
    if (removed[j - 1] || isAmountToken(tokens[j - 1])) {
      removed[j] = any = true;
    } else if (j > 1 && isDivisionConnector(tokens[j - 1]) && (removed[j - 2] || isAmountToken(tokens[j - 2]))) {
      // The connector goes with its word: "80 per night * 3" becomes "80 * 3", where a "per" left
      // behind would have nothing to divide by.
      removed[j - 1] = removed[j] = any = true;
    }
  }
  if (!any) return std::nullopt;
  QString cut;
  qsizetype from = 0;
  for (qsizetype j = 0; j < tokens.size(); ++j) {
    if (!removed[j]) continue;
    // Cutting by token positions keeps the rest of the text exactly as typed.
    cut += text.mid(from, tokens[j].start - from);
    from = tokens[j].end;
  }
  cut += text.mid(from);
  auto out = m_calc.attempt(prefix + cut);
  if (!out) return std::nullopt;
  const ResultKind k = kind(out->result.value);
  if (k != ResultKind::Number && k != ResultKind::Currency && k != ResultKind::Unit) return std::nullopt;
  out->salvaged = true;
  return out;
}

std::optional<LineOutcome> CalcSalvage::trailingAmount(const QString &text, const QString &prefix, Cover cover) {
  const QList<CalcToken> tokens = significantTokens(text);
  if (tokens.size() < 2) return std::nullopt;
  // Starts nearest the end are tried first, so in "Lunch - $12" the amount is $12, with the minus
  // read as a dash, before -$12 is considered.
  for (qsizetype j = tokens.size() - 1; j >= 1; --j) {
    if (!isAmountStart(tokens, j) || !isDescriptivePrefix(tokens, j)) continue;
    auto out = m_calc.attempt(prefix + text.mid(tokens[j].start));
    if (!out) continue;
    const ResultKind k = kind(out->result.value);
    if (k == ResultKind::Currency || k == ResultKind::Unit) return out;
    // A result with a currency or unit speaks for itself; a bare number is weaker evidence, so it
    // needs a cover other than None and the stricter word checks. If refused, the search goes on
    // further left.
    if (cover != Cover::None && out->result.value.is<NumberValue>() &&
        acceptsPlainAmount(tokens, j, cover == Cover::Top))
      return out;
  }
  return std::nullopt;
}

}  // namespace tuvo
