/*
 * Turns a recap story into the cover's texts and paints them in two widgets, the top and the
 * bottom of the card. The top stacks title, year and headline downwards from y = 0; heightForWidth
 * adds up the same steps that paintEvent walks through, so a gap, font or line limit changed in
 * one must change in the other, or the headline no longer fits its widget. The bottom has a fixed
 * height and paints the counts beside a box kept for the mascot. No layout is stored: the text is
 * laid out again for the width at hand.
 */
#include "ai/recaps/views/recap_cover_card.h"

#include "ai/recaps/recap_cards.h"

#include "ai/recaps/recap_text.h"
#include "kit/views/palette_text.h"
#include "kit/theme/text_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tuvo {

namespace {

constexpr double kYearSize = 108;
constexpr double kYearLine = 116;
constexpr int kYearGap = 10;
constexpr int kHeadlineGap = 14;
constexpr int kMascotWidth = 150;
constexpr int kMascotHeight = 212;
constexpr int kMascotGap = 8;

QFont titleFont(const QColor &c) {
  return fontOf(makeDisplayTextStyle(Colour::fromArgb(c.rgba()), 15, 20, 500));
}
QFont yearFont(const QColor &c) {
  return fontOf(makeHandwrittenTextStyle(Colour::fromArgb(c.rgba()), kYearSize, kYearLine, 600, -2));
}
QFont headlineFont(const QColor &c, double size, double line) {
  return fontOf(makeHandwrittenTextStyle(Colour::fromArgb(c.rgba()), size, line, 500));
}
QFont countsFont(const QColor &c) {
  return fontOf(makeDisplayTextStyle(Colour::fromArgb(c.rgba()), 14, 20, 400, true));
}

}  // namespace

RecapCoverStory recapCoverStory(const RecapStory &story) {
  const RecapPeriod &period = story.recap.period;
  return {period.kind, period.first, recapCoverDate(period), normalizeRecapWhitespace(story.headline()),
          recapSummaryLine(period.kind, story.recap.facts.counts)};
}

RecapCoverTop::RecapCoverTop(RecapCoverStory story, QColor headlineColour, QColor textColour, QWidget *parent)
    : QWidget(parent), m_story(std::move(story)), m_headline(headlineColour), m_text(textColour) {
  setAccessibleName(m_story.periodTitle + QStringLiteral(". ") + m_story.headline);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The year is measured at full size and shrunk only when it is wider than the space: a natural
// width of 240 in 180 px gives 0.75. A width of 0 or less gives 1, which also keeps paintEvent
// from dividing by 0.
double RecapCoverTop::yearScale(int width) const {
  const double natural = textWidth(QString::number(m_story.firstDay.year()), yearFont(m_headline));
  if (natural <= 0 || width <= 0) return 1;
  return std::min(1.0, width / natural);
}

QString RecapCoverTop::shownHeadline(int width) const {
  const double line = showsYear() ? 38 : 50;
  return layoutText(m_story.headline, headlineFont(m_headline, headlineSize(), line), width, headlineMaxLines(), line)
      .shown;
}

int RecapCoverTop::heightForWidth(int width) const {
  // The 20 is the title's line. A year at scale 1 takes 20 + 10 + 116 + 14 = 160 px before its
  // headline, the other kinds 20 + 14 = 34.
  double h = 20;
  if (showsYear()) h += kYearGap + kYearLine * yearScale(width);
  const double line = showsYear() ? 38 : 50;
  h += kHeadlineGap +
       layoutText(m_story.headline, headlineFont(m_headline, headlineSize(), line), width, headlineMaxLines(), line)
           .size()
           .height();
  return int(std::ceil(h));
}

QSize RecapCoverTop::sizeHint() const {
  return {320, heightForWidth(320)};
}

void RecapCoverTop::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  double y = 0;
  layoutText(m_story.periodTitle, titleFont(m_text), width(), 1, 20).paint(p, QPointF(0, y), m_text);
  y += 20;
  if (showsYear()) {
    y += kYearGap;
    const double scale = yearScale(width());
    p.save();
    p.translate(0, y);
    p.scale(scale, scale);  // anchored at the left
    p.setFont(yearFont(m_headline));
    p.setPen(m_headline);
    // The painter is scaled here, so the width is divided by the scale to reach the widget's right
    // edge again: at scale 0.5, 60 px become 121 units, the extra 1 being slack for rounding.
    p.drawText(QRectF(0, 0, width() / scale + 1, kYearLine), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(m_story.firstDay.year()));
    p.restore();
    y += kYearLine * scale;
  }
  y += kHeadlineGap;
  const double line = showsYear() ? 38 : 50;
  layoutText(m_story.headline, headlineFont(m_headline, headlineSize(), line), width(), headlineMaxLines(), line)
      .paint(p, QPointF(0, y), m_headline);
}

RecapCoverBottom::RecapCoverBottom(RecapCoverStory story, QColor textColour, QImage mascot, QWidget *parent)
    : QWidget(parent), m_story(std::move(story)), m_text(textColour), m_mascot(std::move(mascot)) {
  setAccessibleName(m_story.countsLine);  // the mascot means nothing to assistive technology
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kMascotHeight);
}

QSize RecapCoverBottom::sizeHint() const {
  return {320, kMascotHeight};
}

QRect RecapCoverBottom::mascotRect() const {
  return {width() - kMascotWidth, height() - kMascotHeight, kMascotWidth, kMascotHeight};
}

void RecapCoverBottom::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // At 360 px this leaves 360 - 150 - 8 = 202 for the text. The floor of 1 keeps a very narrow
  // widget from asking for a zero or negative width.
  const int countsWidth = std::max(1, width() - kMascotWidth - kMascotGap);
  const TextBlock counts = layoutText(m_story.countsLine, countsFont(m_text), countsWidth, 20, 20);
  counts.paint(p, QPointF(0, height() - counts.size().height()), m_text);
  if (m_mascot.isNull()) return;
  const QRect box = mascotRect();
  const QSize fitted = m_mascot.size().scaled(box.size(), Qt::KeepAspectRatio);
  // The fitted picture can be smaller than the box in one direction, so it is centred there.
  const QRect target(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, m_mascot);
}

}  // namespace tuvo
