#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/parsed_note_queries.h"

namespace tuvo::markdown {

// A conceal mask carried from one parse and selection to the next. Only the stretch the parse
// made anew, the conceals and formulas the old and the new selection show and the tables whose
// drawing changed are worked out again; the rest is the old mask moved by the edit. Always
// equal to `concealMask` of the same inputs.
class KeptConcealMask {
public:
  using TableDrawn = std::function<bool(const TableSpan &)>;

  // From scratch.
  void rebuild(const ParsedNote &parsed, TextSelection selection, const FormulaPredicate &canRender, bool editing,
               bool revealAtCaret, const TableDrawn &tableDrawn);
  // From the last mask: `stretch` is what differs between its parse and `parsed` (see
  // MarkdownParseCache::Reparse); `tablesChangedFrom` where in `parsed` the tables outside it
  // begin that `tableDrawn` may now answer otherwise for (past the text: none).
  void update(const ParsedNote &parsed, const ChangedRange &stretch, TextSelection selection,
              const FormulaPredicate &canRender, bool editing, bool revealAtCaret, const TableDrawn &tableDrawn,
              qsizetype tablesChangedFrom);

  [[nodiscard]] const ConcealMask &mask() const { return m_mask; }

  // What the last update changed in the lists of the mask before it, whose storage it names: the
  // ranges that start before `start` are the old ones, those from `newEnd` on the old ones from
  // `oldEnd` on moved, but for the neighbours an update joined to a range of the stretch.
  struct ListChange {
    const void *before = nullptr;
    ChangedRange stretch;
  };
  [[nodiscard]] const ListChange &hiddenChange() const { return m_hiddenChange; }
  [[nodiscard]] const ListChange &ornamentsChange() const { return m_ornamentsChange; }

private:
  // An item the mask shows rather than hides: its range and its index in its list.
  struct Shown {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype index = 0;
    bool bySelection = false;
  };
  struct Work;

  ConcealMask m_mask;
  ListChange m_hiddenChange;
  ListChange m_ornamentsChange;
  QList<Shown> m_shownConceals;
  QList<Shown> m_shownMaths;
  QList<TextRange> m_undrawnTables;
  // No conceal lies further than this from the bounds of its owner and content, and no
  // formula is longer: what a selection shows is found near it. Only ever grows.
  qsizetype m_reach = 0;
  qsizetype m_conceals = 0;
  qsizetype m_maths = 0;
  qsizetype m_textSize = 0;
  bool m_editing = false;
  bool m_revealAtCaret = false;
};

}  // namespace tuvo::markdown
