/*
 * Tells whether a converted body shows anything, and spells the paste enums as "Type.value". Each
 * name function indexes its array with the enumerator's integer value, so an array has to list its
 * names in the order block.h declares them, and a new enumerator needs its name at the matching
 * position.
 */
#include "formats/blocks/block.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"

namespace tuvo {

bool hasVisibleText(const ConvertedBody &body) {
  for (const QChar c : body.text) {
    // Images do not count: a body of one U+FFFC and some spaces gives false.
    if (c != QChar(kAttachmentChar) && !text::isWhiteSpace(c.unicode())) return true;
  }
  return false;
}

QString pasteStyleText(PasteStyle style) {
  static const char16_t *const kNames[] = {u"bold", u"italic", u"underline", u"strike", u"superscript", u"subscript"};
  return QStringLiteral("PasteStyle.") + QString::fromUtf16(kNames[int(style)]);
}

QString pasteAlignText(PasteAlign align) {
  static const char16_t *const kNames[] = {u"none", u"center", u"right"};
  return QStringLiteral("PasteAlign.") + QString::fromUtf16(kNames[int(align)]);
}

QString pasteKindText(PasteKind kind) {
  static const char16_t *const kNames[] = {u"nothing", u"text", u"markdown", u"html", u"rtf", u"code"};
  return QStringLiteral("PasteKind.") + QString::fromUtf16(kNames[int(kind)]);
}

QString pasteTargetText(PasteTarget target) {
  static const char16_t *const kNames[] = {u"text", u"code", u"table"};
  return QStringLiteral("PasteTarget.") + QString::fromUtf16(kNames[int(target)]);
}

}  // namespace tuvo
