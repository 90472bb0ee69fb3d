#pragma once

#include "editor/note/formula_render_cache.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThread>

#include <memory>

namespace tuvo {

class TexScript;

// A typeset formula at a font size of one pixel: SVG text and its size in ems.
struct TexDrawing {
  QByteArray svg;
  FormulaMetrics em;
  QString error;  // set when the source could not be typeset
  [[nodiscard]] bool ok() const { return error.isEmpty(); }
};

// The TeX engine in a script engine of its own, from the module that carries both (opened
// with the first formula; without it every formula fails). Not thread-safe: one thread uses
// it. Loading takes about half a second, so it happens at the first formula.
class TexEngine {
public:
  explicit TexEngine(int msPerFormula = 2000);
  ~TexEngine();
  TexEngine(const TexEngine &) = delete;
  TexEngine &operator=(const TexEngine &) = delete;

  // Whether the engine's module opens and this build has its script.
  [[nodiscard]] static bool available();
  [[nodiscard]] TexDrawing typeset(const QString &source, bool display);
  void setTimeLimit(int msPerFormula) { m_msPerFormula = msPerFormula; }

private:
  bool load();
  std::unique_ptr<TexScript> m_script;
  bool m_broken = false;
  int m_msPerFormula;
};

// Reads the size and baseline from the engine's SVG (its view box is in thousandths of an em).
[[nodiscard]] TexDrawing texDrawingFromSvg(const QString &svg);

// Typesets on a worker thread with its own engine; answers pending until the drawing lands.
class TexTypesetter final : public QObject, public FormulaTypesetter {
  Q_OBJECT

public:
  explicit TexTypesetter(int msPerFormula = 2000);
  ~TexTypesetter() override;
  // The one of the process while any editor holds it: the engine loads once.
  [[nodiscard]] static std::shared_ptr<TexTypesetter> shared();

  [[nodiscard]] Result typeset(const QString &normalisedSource, bool display, double fontSize) override;
  [[nodiscard]] int waiting() const { return static_cast<int>(m_asked.size()); }

private:
  void land(const QString &source, bool display, const TexDrawing &drawing);

  static constexpr int kDrawingsLimit = 2048;
  QThread m_thread;
  QObject *m_worker = nullptr;  // lives on m_thread
  std::shared_ptr<TexEngine> m_engine;
  QHash<QString, TexDrawing> m_drawings;  // by display flag and source
  QSet<QString> m_asked;
};

}  // namespace tuvo
