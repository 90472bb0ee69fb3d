/*
 * Turns TeX sources into measured views and remembers both, so that laying out an unchanged
 * formula asks the typesetter nothing. `layout` measures a key, shrinks the font if the formula is
 * too wide, and then finds or builds the view for that key and slot. Answers that are still
 * pending are not remembered; when the typesetter reports a landing, the owner is called back and
 * is expected to lay out again. Sources that are over the limits or fail to typeset are shown and
 * measured as plain text.
 */
#include "editor/note/formula_render_cache.h"

#include "editor/markdown/styling/text_measurer.h"

#include <QRegularExpression>

#include <cmath>

namespace tuvo {

size_t qHash(const FormulaKey &key, size_t seed) {
  return qHashMulti(seed, key.source, key.display, key.fontSize, key.colour.a, key.colour.r, key.colour.g,
                    key.colour.b);
}

// Works in two passes, the second over the output of the first. Each pass copies the text between
// matches unchanged and continues at the end of the last match.
QString normaliseTex(const QString &source) {
  static const QRegularExpression environments(u"\\\\(begin|end)\\{(align|alignat|equation|split)\\*?\\}"_qs);
  // Puts braces around a sized delimiter that follows a phantom without them: "\vphantom\Big("
  // becomes "\vphantom{\Big(}". A phantom that already has braces does not match.
  static const QRegularExpression phantoms(
      u"\\\\([vh]?phantom)\\s*(\\\\[Bb]igg?[lmr]?\\s*(?:\\\\[A-Za-z]+|\\\\.|[^\\s\\\\{}]))"_qs);
  QString out;
  out.reserve(source.size());
  qsizetype at = 0;
  for (auto it = environments.globalMatch(source); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(source).mid(at, m.capturedStart() - at);
    const QString env = m.captured(2);
    // The begin and end of an equation are dropped and its body stays. The star is lost in every
    // case, while the "{2}" after an alignat lies behind the match and is kept.
    if (env != u"equation")
      out += u'\\' + m.captured(1) + (env == u"alignat" ? u"{alignedat}"_qs : u"{aligned}"_qs);
    at = m.capturedEnd();
  }
  out += QStringView(source).mid(at);
  QString done;
  done.reserve(out.size());
  at = 0;
  for (auto it = phantoms.globalMatch(out); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    done += QStringView(out).mid(at, m.capturedStart() - at);
    done += u'\\' + m.captured(1) + u'{' + m.captured(2) + u'}';
    at = m.capturedEnd();
  }
  done += QStringView(out).mid(at);
  return done;
}

// Depth 100 passes and 101 fails. The early return below zero catches "}{", whose final count
// would be 0.
bool formulaWithinLimits(const QString &source) {
  if (source.size() > kFormulaMaxSource) return false;
  int depth = 0;
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    if (c == u'\\') {
      ++i;  // an escaped brace opens nothing
    } else if (c == u'{') {
      if (++depth > kFormulaMaxBraceDepth) return false;
    } else if (c == u'}') {
      if (--depth < 0) return false;
    }
  }
  return depth == 0;
}

OffscreenMeasurer::OffscreenMeasurer(std::shared_ptr<const markdown::TextMeasurer> text) : m_text(std::move(text)) {}

// Without a text measurer a source counts half the font size per character: 4 characters at 14 are
// 28 wide.
FormulaMetrics OffscreenMeasurer::measure(const FormulaView &view) const {
  if (view.typeset()) return view.drawn;
  const double size = view.key.fontSize;
  double width = static_cast<double>(view.key.source.size()) * size * 0.5;
  if (m_text) {
    markdown::MeasureRun run;
    run.text = view.key.source;
    run.style.text.fontSize = size;
    width = m_text->advance({run}, 1);
  }
  return {size, size * 4 / 3, width};
}

FormulaRenderCache::FormulaRenderCache(std::shared_ptr<FormulaTypesetter> typesetter,
                                       std::shared_ptr<const markdown::TextMeasurer> textMeasurer)
    : m_typesetter(std::move(typesetter)), m_textMeasurer(std::move(textMeasurer)) {
  if (m_typesetter) m_listener = m_typesetter->listen([this] { landed(); });
}

// The typesetter may be shared and outlive this cache, and its listener holds a bare `this`.
FormulaRenderCache::~FormulaRenderCache() {
  if (m_typesetter) m_typesetter->unlisten(m_listener);
}

FormulaLayout FormulaRenderCache::layout(const QString &source, const Colour &colour, int slot, bool display,
                                         double fontSize, double maxWidth) {
  FormulaKey key{source, display, fontSize, colour};
  FormulaMetrics metrics = measureKey(key);
  // A `maxWidth` of 0 means no bound. For a width of 400 at size 15.4 and room for 200, 15.4 * 200
  // / 400 * 0.98 is 7.546, rounded down to 7.5. The shrunk size becomes part of the key, so it is
  // measured and kept separately.
  if (maxWidth > 0 && metrics.width > maxWidth) {
    key.fontSize = std::floor(fontSize * maxWidth / metrics.width * 0.98 * 10) / 10;
    metrics = measureKey(key);
  }
  // Stand-ins of pending formulas are not in `m_views`; bound them with it.
  if (m_views.size() > kViewsLimit || m_byHandle.size() > 2 * kViewsLimit) {
    // Handles given out earlier now answer null from `view`. `m_nextHandle` keeps counting, so an
    // old handle never points at a newer view.
    m_views.clear();
    m_byHandle.clear();
  }
  const SlotKey slotKey{key, slot};
  // 0 can mean "not found" because handles start at 1.
  quintptr handle = m_views.value(slotKey, 0);
  if (handle == 0) {
    Built built = buildFormulaView(key);
    handle = m_nextHandle++;
    m_byHandle.insert(handle, built.view);
    // A stand-in for a formula still being typeset is not kept, so the next restyle asks again.
    if (!built.pending) m_views.insert(slotKey, handle);
  }
  return {metrics.baseline, handle, metrics.height, metrics.width};
}

FormulaMetrics FormulaRenderCache::measureKey(const FormulaKey &key) {
  if (const auto it = m_metrics.constFind(key); it != m_metrics.cend()) return *it;
  // Checked before the insert, so up to 513 entries are held and the next new key empties the
  // table.
  if (m_metrics.size() > kMetricsLimit) m_metrics.clear();
  if (!m_measurer) m_measurer = std::make_unique<OffscreenMeasurer>(m_textMeasurer);
  const Built built = buildFormulaView(key);
  const FormulaMetrics metrics = m_measurer->measure(*built.view);
  // Failures are stored like drawings, so a bad formula is not asked for on each restyle.
  if (built.pending)
    m_pending.insert(key);
  else
    m_metrics.insert(key, metrics);
  return metrics;
}

FormulaRenderCache::Built FormulaRenderCache::buildFormulaView(const FormulaKey &key) {
  Built built{std::make_shared<FormulaView>(), false};
  // The view keeps the source as written; the normalised text goes only to the typesetter.
  built.view->key = key;
  if (!m_typesetter || !formulaWithinLimits(key.source)) return built;
  const FormulaTypesetter::Result r = m_typesetter->typeset(normaliseTex(key.source), key.display, key.fontSize);
  switch (r.state) {
  case FormulaTypesetter::State::pending:
    built.pending = true;
    break;
  case FormulaTypesetter::State::typeset:
    built.view->svg = r.svg;
    built.view->drawn = r.metrics;
    break;
  case FormulaTypesetter::State::failed:
    break;
  }
  return built;
}

void FormulaRenderCache::landed() {
  if (m_pending.isEmpty()) return;
  // Emptied before the callback, which may lay out again and add keys that are still pending.
  // Emptying after it would lose those, and their landing would go unreported.
  m_pending.clear();
  if (m_onChanged) m_onChanged();
}

// Checks the limits only; a source that passes can still fail in the typesetter and show as text.
bool FormulaRenderCache::canRender(const QString &latex) { return formulaWithinLimits(latex); }

markdown::RenderedFormula FormulaRenderCache::render(const QString &latex, const Colour &colour, int occurrence,
                                                     bool display, double fontSize, double maxWidth) {
  const FormulaLayout l = layout(latex, colour, occurrence, display, fontSize, maxWidth);
  return {l.view, l.width, l.height, l.baseline};
}

// The listener and the handle counter stay, so the cache can be used again and refills on demand.
void FormulaRenderCache::dispose() {
  m_measurer.reset();
  m_metrics.clear();
  m_views.clear();
  m_byHandle.clear();
  m_pending.clear();
}

std::shared_ptr<const FormulaView> FormulaRenderCache::view(quintptr handle) const { return m_byHandle.value(handle); }

void FormulaRenderCache::setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }

}  // namespace tuvo
