/*
 * Holds the palette's rows, query and selection, and turns keys into moves and picks without
 * touching a widget. Each new query rebuilds the rows from the source and puts the selection back
 * on the first selectable one; arrows, pointing and Enter then work on indexes into that rebuilt
 * list. Once a tag picker is set, arrows and Enter go to it instead, while the rows and the query
 * stay as they were.
 */
#include "ui/palette/command_palette_state.h"

#include "ui/palette/command_palette_entries.h"

#include <algorithm>

namespace tuvo {

CommandPaletteState::CommandPaletteState(const CommandPaletteEntries &source,
                                         std::function<void(const PaletteTarget &)> onPick)
    : m_source(source), m_onPick(std::move(onPick)) {
  onQueryChanged(QString());
}

QList<int> CommandPaletteState::selectableIndexes() const {
  QList<int> out;
  for (int i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].isSelectable()) out.append(i);
  return out;
}

void CommandPaletteState::selectFirst() {
  const QList<int> s = selectableIndexes();
  // With nothing selectable, 0 may name a section label or lie past an empty list, so readers
  // check the index first.
  m_selected = s.isEmpty() ? 0 : s.first();
}

void CommandPaletteState::onQueryChanged(const QString &text) {
  m_query = text;
  m_entries = m_source.buildEntries(text);
  selectFirst();
}

void CommandPaletteState::moveSelection(int delta) {
  const QList<int> s = selectableIndexes();
  if (s.isEmpty()) return;
  const int pos = int(s.indexOf(m_selected));
  // Stops at the ends: with selectable rows 1, 2 and 4 and row 4 selected, down gives position 3,
  // cut back to 2, so row 4 stays. A selection that is not in the list has position -1, from which
  // either direction lands on the first row.
  const int next = std::clamp(pos + delta, 0, int(s.size()) - 1);
  m_selected = s[next];
}

void CommandPaletteState::activate(int index) {
  if (index < 0 || index >= m_entries.size()) return;
  const PaletteEntry entry = m_entries[index];  // the action may rebuild the list
  if (entry.action)
    entry.action();
  else if (entry.target && m_onPick)
    m_onPick(*entry.target);
}

void CommandPaletteState::pointAt(int index) {
  if (index >= 0 && index < m_entries.size() && m_entries[index].isSelectable()) m_selected = index;
}

bool CommandPaletteState::canAskAssistant() const {
  const QString q = m_query.trimmed();
  return m_source.inputs().assistantEnabled && m_source.scope() == PaletteScope::all && !q.isEmpty() &&
         !q.startsWith(u'#');
}

bool CommandPaletteState::handleKey(PaletteKey key, PaletteKeyPhase phase) {
  if (phase == PaletteKeyPhase::release) return false;
  switch (key) {
    case PaletteKey::down:
    case PaletteKey::up: {
      const int delta = key == PaletteKey::down ? 1 : -1;
      if (m_picker)
        m_picker->moveHighlight(delta);
      else
        moveSelection(delta);
      return true;
    }
    case PaletteKey::enter:
      // Holding Enter must choose once.
      if (phase == PaletteKeyPhase::repeat) return false;
      if (m_picker)
        m_picker->chooseHighlighted();
      else
        activate(m_selected);
      return true;
    case PaletteKey::tab:
      // A refused Tab counts as not taken, so the caller can still pass it on to the field.
      if (phase == PaletteKeyPhase::repeat || m_picker || !canAskAssistant()) return false;
      if (m_onPick) m_onPick(AskAssistantTarget{m_query.trimmed()});
      return true;
    case PaletteKey::other: break;
  }
  return false;
}

QString CommandPaletteState::enterHint() const {
  if (m_selected >= 0 && m_selected < m_entries.size() && m_entries[m_selected].isSelectable()) {
    const auto &target = m_entries[m_selected].target;
    if (target && std::holds_alternative<SettingsEntryTarget>(*target)) return QStringLiteral("Open in Settings");
    if (target && std::holds_alternative<TagFilterTarget>(*target)) return QStringLiteral("Filter notes");
  }
  return QStringLiteral("Open");
}

}  // namespace tuvo
