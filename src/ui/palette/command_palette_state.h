#pragma once

#include "ui/palette/palette_entry.h"

#include <QList>
#include <QString>

#include <functional>

namespace tuvo {

class CommandPaletteEntries;

// The picker that replaces the list during the "Tag note…" flow.
class PaletteTagPicker {
public:
  virtual ~PaletteTagPicker() = default;
  virtual void moveHighlight(int delta) = 0;
  virtual void chooseHighlighted() = 0;
};

enum class PaletteKey { down, up, enter, tab, other };
enum class PaletteKeyPhase { press, repeat, release };

// The palette's list state and keyboard without widgets.
class CommandPaletteState {
public:
  CommandPaletteState(const CommandPaletteEntries &source, std::function<void(const PaletteTarget &)> onPick);

  [[nodiscard]] const QList<PaletteEntry> &entries() const { return m_entries; }
  [[nodiscard]] int selected() const { return m_selected; }
  [[nodiscard]] const QString &query() const { return m_query; }
  [[nodiscard]] QList<int> selectableIndexes() const;

  void onQueryChanged(const QString &text);
  void moveSelection(int delta);
  void activate(int index);
  // The pointer entered a row.
  void pointAt(int index);
  // True when the palette took the key; the text field sees the rest.
  bool handleKey(PaletteKey key, PaletteKeyPhase phase);

  void startTagging(PaletteTagPicker *picker) { m_picker = picker; }
  [[nodiscard]] bool isTagging() const { return m_picker != nullptr; }
  // Whether Tab asks the assistant for the current query.
  [[nodiscard]] bool canAskAssistant() const;
  [[nodiscard]] QString enterHint() const;

private:
  void selectFirst();

  const CommandPaletteEntries &m_source;
  std::function<void(const PaletteTarget &)> m_onPick;
  QString m_query;
  QList<PaletteEntry> m_entries;
  int m_selected = 0;
  PaletteTagPicker *m_picker = nullptr;
};

}  // namespace tuvo
