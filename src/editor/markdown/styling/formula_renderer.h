#pragma once

#include "kit/theme/colour.h"

#include <QString>

namespace tuvo::markdown {

// A typeset formula: an opaque handle of the view that shows it and its size in unscaled
// logical pixels.
struct RenderedFormula {
  quintptr view = 0;
  double width = 0;
  double height = 0;
  double baseline = 0;
  friend bool operator==(const RenderedFormula &, const RenderedFormula &) = default;
};

// The formula engine as the styling sees it (the editor's formula render cache).
class FormulaRenderer {
public:
  virtual ~FormulaRenderer() = default;
  // Whether the cleaned-up LaTeX parses without error.
  [[nodiscard]] virtual bool canRender(const QString &latex) = 0;
  [[nodiscard]] virtual RenderedFormula render(const QString &latex, const Colour &colour, int occurrence, bool display,
                                               double fontSize, double maxWidth) = 0;
  virtual void dispose() {}
};

// Renders nothing: every formula shows its source.
class SourceOnlyFormulaRenderer final : public FormulaRenderer {
public:
  [[nodiscard]] bool canRender(const QString &) override { return false; }
  [[nodiscard]] RenderedFormula render(const QString &, const Colour &, int, bool, double, double) override {
    return {};
  }
};

}  // namespace tuvo::markdown
