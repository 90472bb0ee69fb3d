/*
 * Follows a save indicator and turns its state into text, tooltip, accessible name and opacity.
 * The indicator's signal, a new notice and a new text scale all end in rebuild(), which sets the
 * fade and asks for a new layout and paint. sizeHint() and paintEvent() each ask entry() afresh,
 * so they stay in step with the indicator without a stored copy.
 */
#include "kit/views/save_state_label.h"

#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover_card.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace tuvo {

namespace {

// The glyph does not follow the text scale: text starts at 16 + 4 = 20 px at any scale.
constexpr int kStateGlyph = 16;
constexpr int kStateGlyphGap = 4;

}  // namespace

TextStyle plainTextStyle(const Colour &colour, double fontSize, double lineHeight) {
  return makeTextStyle(colour, lineHeight, fontSize, 400);
}

SaveStateLabel::SaveStateLabel(SaveIndicator &indicator, TextStyle style, bool withGlyph, QWidget *parent)
    : QWidget(parent), m_indicator(&indicator), m_style(std::move(style)), m_withGlyph(withGlyph) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  m_opacity = new QGraphicsOpacityEffect(this);
  m_opacity->setOpacity(1);
  setGraphicsEffect(m_opacity);
  m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
  m_fade->setDuration(int(SaveIndicator::kFade.count()));
  m_fade->setEasingCurve(QEasingCurve::Linear);
  // Only the end is fixed here; the start is set when a fade begins, from the opacity at that
  // moment.
  m_fade->setEndValue(0.0);
  connect(&indicator, &Observable::changed, this, &SaveStateLabel::rebuild);
  rebuild();
}

void SaveStateLabel::setNotice(std::optional<SaveStatus> notice) {
  if (notice == m_notice) return;
  m_notice = std::move(notice);
  rebuild();
}

void SaveStateLabel::setTextScale(double scale) {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (scale == m_scale || !(scale > 0)) return;
  m_scale = scale;
  rebuild();
}

std::optional<SaveStatus> SaveStateLabel::entry() const {
  const SaveIndicator *indicator = m_indicator.data();
  // The pointer turns null if the indicator is destroyed first; the label then has nothing to show
  // and a size of 0 by 0.
  return indicator ? indicator->iconFor(m_notice) : std::nullopt;
}

bool SaveStateLabel::failed() const {
  const SaveIndicator *indicator = m_indicator.data();
  return indicator && indicator->failureShown();
}

bool SaveStateLabel::fadingOut() const {
  const SaveIndicator *indicator = m_indicator.data();
  // A notice or a failure keeps the label fully opaque even while the indicator is in its fading
  // phase.
  return indicator && !m_notice && !indicator->failureShown() && indicator->phase() == SavePhase::fading;
}

QColor SaveStateLabel::textColour() const {
  if (failed()) return toToolkitTheme(currentUiThemePtr()).scheme.error.toQColor();
  return m_style.colour.value_or(currentUiTheme(this).textMuted).toQColor();
}

QFont SaveStateLabel::textFont() const {
  TextStyle scaled = m_style;
  scaled.fontSize = m_style.fontSize.value_or(12) * m_scale;
  return fontOf(scaled);
}

double SaveStateLabel::textMinimumWidth() const {
  // Without the glyph nothing has to stay in place, and a failure or notice does not alternate
  // with "Saving…", so no width is held back.
  if (!m_withGlyph || failed() || m_notice) return 0;
  return textWidth(QStringLiteral("Saving…"), textFont());
}

double SaveStateLabel::opacity() const { return m_opacity->opacity(); }

void SaveStateLabel::rebuild() {
  const std::optional<SaveStatus> shown = entry();
  setToolTip(shown && shown->detail ? *shown->detail : QString());
  if (fadingOut()) {
    // Gone for assistive technology while it fades.
    setAccessibleName(QString());
    if (animationsDisabled(this)) {
      m_opacity->setOpacity(0);
    } else if (m_fade->state() != QAbstractAnimation::Running && m_opacity->opacity() > 0) {
      m_fade->setStartValue(m_opacity->opacity());
      m_fade->start();
    }
  } else {
    // Stopped before the opacity is set, or the next step of the animation would overwrite the 1.
    m_fade->stop();
    m_opacity->setOpacity(1);
    setAccessibleName(shown ? shown->label : QString());
  }
  updateGeometry();
  update();
}

QSize SaveStateLabel::sizeHint() const {
  const std::optional<SaveStatus> shown = entry();
  if (!shown) return {0, 0};
  const QFont font = textFont();
  const double text = std::max(textWidth(shown->label, font), textMinimumWidth());
  const double size = m_style.fontSize.value_or(12) * m_scale;
  // The style's height is a multiple of the font size: 1.5 at size 12 and scale 2 gives 36 px.
  const double line = m_style.height ? *m_style.height * size : QFontMetricsF(font).height();
  const double glyph = m_withGlyph ? kStateGlyph + kStateGlyphGap : 0;
  const double height = std::max(line, m_withGlyph ? double(kStateGlyph) : 0.0);
  // Rounded up, so that a fraction of a pixel does not cut the text.
  return {int(std::ceil(glyph + text)), int(std::ceil(height))};
}

void SaveStateLabel::paintEvent(QPaintEvent *) {
  const std::optional<SaveStatus> shown = entry();
  if (!shown) return;
  const QColor colour = textColour();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  double x = 0;
  const double midY = height() / 2.0;
  if (m_withGlyph) {
    paintGlyph(p, shown->icon, QRectF(0, midY - kStateGlyph / 2.0, kStateGlyph, kStateGlyph), colour);
    x = kStateGlyph + kStateGlyphGap;
  }
  p.setFont(textFont());
  p.setPen(colour);
  // A label narrower than the glyph and its gap gives the text a width of 0, not a negative one.
  p.drawText(QRectF(x, 0, std::max(0.0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             shown->label);
}

}  // namespace tuvo
