#pragma once

#include "editor/field/views/editor_line_layout.h"

#include <QColor>
#include <QList>

#include <memory>
#include <optional>

namespace tuvo {

class CalcResultChip;
class EditorTextField;
class ResultLeader;
class UiTheme;
struct CalcDocumentResult;

// The calculation results of the visible lines: a chip at the right end of the column and a
// leader from the text to it, as children of the field's viewport. Only visible lines get
// views; the decoration callback only looks results up.
class CalcResultsLayer {
public:
  struct Config {
    std::shared_ptr<const CalcDocumentResult> results;
    bool shown = false;
    std::optional<double> titleGap;
    double sidePadding = 0;
    double columnWidth = 0;
    std::shared_ptr<const UiTheme> theme;
  };

  static constexpr double kLeaderGap = 6;

  explicit CalcResultsLayer(EditorTextField &field);
  ~CalcResultsLayer();
  CalcResultsLayer(const CalcResultsLayer &) = delete;
  CalcResultsLayer &operator=(const CalcResultsLayer &) = delete;

  void setConfig(Config config);
  [[nodiscard]] const Config &config() const { return m_config; }
  // The field's line decoration for `line`: the title gap, or room for the line's result.
  [[nodiscard]] std::optional<LineDecoration> decoration(qsizetype line) const;
  // Whether the field needs a decoration source at all.
  [[nodiscard]] bool decorates() const;
  // Puts the views beside the visible lines after a layout or a scroll.
  void place();

  [[nodiscard]] QList<CalcResultChip *> shownChips() const;
  [[nodiscard]] CalcResultChip *chipOfLine(int line) const;

private:
  struct Slot {
    int line = -1;
    CalcResultChip *chip = nullptr;
    ResultLeader *leader = nullptr;
  };
  [[nodiscard]] bool hasResult(qsizetype line) const;
  Slot &slotAt(int index);

  EditorTextField &m_field;
  Config m_config;
  QColor m_leaderColour;
  QList<Slot> m_slots;
};

}  // namespace tuvo
