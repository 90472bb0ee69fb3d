/*
 * Holds the bold or italic chosen at a caret with no text to wrap, and later tells whether the
 * caret still stands right behind the closing markers last typed, so that one style can end there
 * while the other stays pending.
 */
#include "editor/markdown/editing/emphasis_marker.h"

namespace tuvo::markdown {

bool EmphasisMarker::matches(qsizetype caret, bool strong, const QString &text) const {
  if (!closeStart || !closeEnd || resumeAt != caret) return false;
  if (*closeEnd > text.size() || *closeEnd < *closeStart || *closeStart < 0) return false;
  const QStringView m = QStringView(text).mid(*closeStart, *closeEnd - *closeStart);
  if (strong) return m.contains(u"**") || m.contains(u"__");
  // Italic needs an odd count: "***" closes bold and italic, "**" bold alone.
  return m.count(u'*') % 2 == 1 || m.count(u'_') % 2 == 1;
}

void EmphasisMarker::toggle(qsizetype caret, bool strong) {
  // A pending style belongs to one caret, so toggling at another starts from none.
  if (caret != position) {
    bold = false;
    italic = false;
  }
  position = caret;
  if (strong)
    bold = !bold;
  else
    italic = !italic;
  if (caret < 0 || (!bold && !italic)) position = -1;
}

void EmphasisMarker::keepOther(bool strong, const QString &text) {
  if (!resumeAt) return;
  const qsizetype at = *resumeAt;
  // Both answers are taken before reset(), which clears the offsets that matches() reads.
  const bool keepBold = !strong && matches(at, true, text);
  const bool keepItalic = strong && matches(at, false, text);
  reset();
  if (keepBold || keepItalic) {
    bold = keepBold;
    italic = keepItalic;
    position = at;
  }
}

}  // namespace tuvo::markdown
