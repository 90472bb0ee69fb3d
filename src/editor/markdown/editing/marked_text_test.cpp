// Test notation for text values: "‸" marks a caret, "⟦" and "⟧" a selection from base to
// extent (base first when it is the start).
#include "editor/markdown/editing/marked_text.h"

namespace tuvo::markdown::test {

EditorTextValue marked(QString s) {
  EditorTextValue v;
  const qsizetype caret = s.indexOf(u'‸');
  if (caret >= 0) {
    s.remove(caret, 1);
    v.selection = EditorSelection::caret(caret);
  } else {
    const qsizetype a = s.indexOf(u'⟦');
    if (a >= 0) s.remove(a, 1);
    const qsizetype b = s.indexOf(u'⟧');
    if (b >= 0) s.remove(b, 1);
    if (a >= 0 && b >= 0) v.selection = EditorSelection::range(a, b);
  }
  v.text = s;
  return v;
}

QString shown(const EditorTextValue &v) {
  QString s = v.text;
  if (!v.selection.isValid()) return s;
  if (v.selection.isCollapsed()) return s.insert(v.selection.base, u'‸');
  s.insert(v.selection.end(), v.selection.base < v.selection.extent ? u'⟧' : u'⟦');
  s.insert(v.selection.start(), v.selection.base < v.selection.extent ? u'⟦' : u'⟧');
  return s;
}

}  // namespace tuvo::markdown::test
