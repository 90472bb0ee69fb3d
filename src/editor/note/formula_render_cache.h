#pragma once

#include "editor/markdown/styling/formula_renderer.h"
#include "kit/theme/colour.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace tuvo::markdown {
class TextMeasurer;
}

namespace tuvo {

struct FormulaKey {
  QString source;
  bool display = false;
  double fontSize = 0;
  Colour colour;
  friend bool operator==(const FormulaKey &, const FormulaKey &) = default;
};
[[nodiscard]] size_t qHash(const FormulaKey &key, size_t seed = 0);

// In logical pixels at the key's font size; `baseline` is measured from the top.
struct FormulaMetrics {
  double baseline = 0;
  double height = 0;
  double width = 0;
  friend bool operator==(const FormulaMetrics &, const FormulaMetrics &) = default;
};

struct FormulaLayout {
  double baseline = 0;
  quintptr view = 0;
  double height = 0;
  double width = 0;
};

// A built formula: the engine's drawing, or the source itself when it could not be typeset.
struct FormulaView {
  FormulaKey key;
  // SVG whose "currentColor" stands for the key's colour; empty when the source shows.
  QByteArray svg;
  // The engine's size of the drawing (unused when the source shows).
  FormulaMetrics drawn;
  [[nodiscard]] bool typeset() const { return !svg.isEmpty(); }
};

// Rewrites the constructs the engine lacks into equivalent ones it has.
[[nodiscard]] QString normaliseTex(const QString &source);

// Formulas are outside input: longer or deeper ones show as their source without reaching
// the engine.
inline constexpr qsizetype kFormulaMaxSource = 4000;
inline constexpr int kFormulaMaxBraceDepth = 100;
// Whether the source may be handed to the engine at all (length, brace balance and depth).
[[nodiscard]] bool formulaWithinLimits(const QString &source);

// The TeX engine as the cache sees it. A typesetter may answer later: it then tells its
// listeners (on the caller's thread) and the same question answers at once. Caches of
// several editors may share one.
class FormulaTypesetter {
public:
  enum class State { pending, typeset, failed };
  struct Result {
    State state = State::pending;
    QByteArray svg;
    FormulaMetrics metrics;
  };
  virtual ~FormulaTypesetter() = default;
  [[nodiscard]] virtual Result typeset(const QString &normalisedSource, bool display, double fontSize) = 0;
  int listen(std::function<void()> onLanded) {
    m_listeners.insert(++m_lastListener, std::move(onLanded));
    return m_lastListener;
  }
  void unlisten(int id) { m_listeners.remove(id); }

protected:
  void notifyLanded() {
    const auto listeners = m_listeners;
    for (const auto &f : listeners) f();
  }

private:
  QHash<int, std::function<void()>> m_listeners;
  int m_lastListener = 0;
};

// Sizes built views without showing them: a typeset view by its drawing, the source by the
// text measurer.
class OffscreenMeasurer {
public:
  explicit OffscreenMeasurer(std::shared_ptr<const markdown::TextMeasurer> text);
  [[nodiscard]] FormulaMetrics measure(const FormulaView &view) const;

private:
  std::shared_ptr<const markdown::TextMeasurer> m_text;
};

// One per note text controller: measures and builds formula views once per key, shrinking a
// formula wider than its room, so restyling an unchanged note typesets nothing.
class FormulaRenderCache final : public markdown::FormulaRenderer {
public:
  static constexpr int kMetricsLimit = 512;
  static constexpr int kViewsLimit = 1024;

  FormulaRenderCache(std::shared_ptr<FormulaTypesetter> typesetter,
                     std::shared_ptr<const markdown::TextMeasurer> textMeasurer);
  ~FormulaRenderCache() override;

  [[nodiscard]] FormulaLayout layout(const QString &source, const Colour &colour, int slot, bool display,
                                     double fontSize, double maxWidth);

  // markdown::FormulaRenderer
  [[nodiscard]] bool canRender(const QString &latex) override;
  [[nodiscard]] markdown::RenderedFormula render(const QString &latex, const Colour &colour, int occurrence,
                                                 bool display, double fontSize, double maxWidth) override;
  void dispose() override;

  // The built view behind a handle of `layout`, or null once the views were emptied.
  [[nodiscard]] std::shared_ptr<const FormulaView> view(quintptr handle) const;
  // Called when a formula that showed its source meanwhile came back typeset.
  void setOnChanged(std::function<void()> onChanged);

  [[nodiscard]] qsizetype metricsCount() const { return m_metrics.size(); }
  [[nodiscard]] qsizetype viewCount() const { return m_views.size(); }
  [[nodiscard]] bool hasMeasurer() const { return m_measurer != nullptr; }

private:
  struct Built {
    std::shared_ptr<FormulaView> view;
    bool pending = false;
  };
  struct SlotKey {
    FormulaKey key;
    int slot = 0;
    friend bool operator==(const SlotKey &, const SlotKey &) = default;
    friend size_t qHash(const SlotKey &k, size_t seed = 0) { return tuvo::qHash(k.key, seed) ^ ::qHash(k.slot, seed); }
  };

  FormulaMetrics measureKey(const FormulaKey &key);
  Built buildFormulaView(const FormulaKey &key);
  void landed();

  std::shared_ptr<FormulaTypesetter> m_typesetter;
  std::shared_ptr<const markdown::TextMeasurer> m_textMeasurer;
  std::unique_ptr<OffscreenMeasurer> m_measurer;
  QHash<FormulaKey, FormulaMetrics> m_metrics;
  QHash<SlotKey, quintptr> m_views;
  QHash<quintptr, std::shared_ptr<FormulaView>> m_byHandle;
  // Keys answered with their source while the engine works on them: not remembered.
  QSet<FormulaKey> m_pending;
  quintptr m_nextHandle = 1;
  std::function<void()> m_onChanged;
  int m_listener = 0;
};

}  // namespace tuvo
