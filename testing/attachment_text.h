#pragma once

#include "core/text/attachment_char.h"

#include <QString>

#include <cstddef>

namespace tuvo {

// Test texts mark an attachment's place with "▣"; the literal puts the real character there:
// u"a\n▣\nb"_att.
inline QString operator""_att(const char16_t *text, std::size_t size) {
  QString out = QString::fromUtf16(text, qsizetype(size));
  out.replace(u'▣', QChar(kAttachmentChar));
  return out;
}

}  // namespace tuvo
