/*
 * Turns the JSON arguments of a tool call into checked values, and throws a ToolError with a plain
 * sentence when one does not fit. The readers look an argument up through present, which treats a
 * missing one and a JSON null alike: requireText refuses it, while the others return nothing or an
 * empty list. The two checks at the end work on text already read: one on an offset into it, the
 * other on text meant for a note. Nothing is kept between calls.
 */
#include "ai/connector/connector_arguments.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Whole numbers a double still holds exactly.
constexpr qint64 kExactLimit = qint64(1) << 53;

const json::Value *present(const json::Object &arguments, const QString &name) {
  const json::Value *value = arguments.find(name);
  return value && !value->isNull() ? value : nullptr;
}

// A string an answer may quote back: half of a character would break the answer's text.
QString wholeText(const json::Value &value, const QString &name) {
  if (text::hasLoneSurrogate(value.stringView())) throw ToolError(name + u" holds half of a character."_s);
  return value.toString();
}

}  // namespace

// An empty string counts as given and is returned; only a missing or null argument is refused as
// required.
QString requireText(const json::Object &arguments, const QString &name) {
  const json::Value *value = present(arguments, name);
  if (!value) throw ToolError(name + u" is required."_s);
  if (!value->isString()) throw ToolError(name + u" must be text."_s);
  return wholeText(*value, name);
}

std::optional<QString> readText(const json::Object &arguments, const QString &name, std::optional<qsizetype> max) {
  const json::Value *value = present(arguments, name);
  if (!value) return std::nullopt;
  if (!value->isString()) throw ToolError(name + u" must be text."_s);
  // Counts UTF-16 units, so an emoji uses two; a text of exactly max units passes.
  if (max && value->stringView().size() > *max)
    throw ToolError(name + u" is longer than "_s + QString::number(*max) + u" characters."_s);
  return wholeText(*value, name);
}

std::optional<bool> readBool(const json::Object &arguments, const QString &name) {
  const json::Value *value = present(arguments, name);
  if (!value) return std::nullopt;
  if (!value->isBool()) throw ToolError(name + u" must be true or false."_s);
  return value->toBool();
}

std::optional<qint64> readWholeNumber(const json::Object &arguments, const QString &name, qint64 min,
                                      std::optional<qint64> max) {
  const json::Value *value = present(arguments, name);
  if (!value) return std::nullopt;
  // Builds the error and leaves the throw to the caller, so each refusal gives the same range.
  auto refuse = [&]() -> ToolError {
    QString sentence = name + u" must be a whole number from "_s + QString::number(min);
    if (max) sentence += u" to "_s + QString::number(*max);
    return ToolError(sentence + u"."_s);
  };
  qint64 number = 0;
  if (value->isInt()) {
    number = value->toInt();
  } else if (value->isDouble()) {
    const double d = value->toDouble();
    // Checked before converting: a cast of a double beyond int64 is undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > double(kExactLimit)) throw refuse();
    number = qint64(d);
  } else {
    throw refuse();
  }
  // The exact limit holds for integers too, so 2^53 + 1 is refused even when the caller sets no
  // max.
  if (number > kExactLimit || number < -kExactLimit || number < min || (max && number > *max)) throw refuse();
  return number;
}

QStringList readNameList(const json::Object &arguments, const QString &name) {
  const json::Value *value = present(arguments, name);
  if (!value) return {};
  if (!value->isArray()) throw ToolError(name + u" is a list of names."_s);
  QStringList names;
  for (const json::Value &item : value->toArray()) {
    if (!item.isString()) throw ToolError(name + u" is a list of names."_s);
    names.append(item.toString());
  }
  // 100 names pass and 101 do not; repeated names are kept and counted.
  if (names.size() > 100) throw ToolError(name + u" is too long."_s);
  // Called only for its throw.
  for (const QString &item : names) (void)wholeText(json::Value(item), name);
  return names;
}

void checkCharacterBoundary(QStringView text, qsizetype offset) {
  // In "a🎉" offset 2 is refused, while 1 and 3 lie on the character's edges and pass.
  if (text::splitsSurrogatePair(text, offset))
    throw ToolError(u"That offset falls inside a character. Offsets count UTF-16 code units."_s);
}

QString checkNoteText(const QString &text, qsizetype max, const QString &label) {
  QString normal = text;
  // The pair goes first: replacing a lone \r first would turn one \r\n into two line breaks.
  normal.replace(u"\r\n"_s, u"\n"_s);
  normal.replace(u'\r', u'\n');
  // Measured after the line breaks are unified, so "a\r\nb" counts as 3 units, not 4.
  if (normal.size() > max)
    throw ToolError(u"The "_s + label + u" is longer than "_s + QString::number(max) + u" characters."_s);
  const QStringView units(normal);
  for (qsizetype i = 0; i < units.size(); ++i) {
    const char16_t c = units[i].unicode();
    bool refused = (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F || c == kAttachmentChar;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1].unicode())) {
        // Steps over the low half, which the next round would otherwise take for a lone one.
        ++i;
      } else {
        refused = true;
      }
    } else if (QChar::isLowSurrogate(c)) {
      refused = true;
    }
    if (refused) throw ToolError(u"The "_s + label + u" has characters a note can’t hold."_s);
  }
  // Callers must go on with this text, not their argument, or the old line breaks stay.
  return normal;
}

}  // namespace tuvo
