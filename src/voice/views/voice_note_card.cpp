/*
 * Draws and lays out the content of a voice note tile: play button, seekable waveform, noise sign,
 * optional remove button, and the title, time and status text painted straight onto the card. New
 * data enters through the card's setData, which hands it to the button and the waveform and then
 * places the children again, because the time text and the noise sign decide how wide the waveform
 * may be. The widgets refer to the tile's style, and the card reads the tile's hover and press
 * flags while painting, so the tile must outlive them.
 */
#include "voice/views/voice_note_card.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/small_icon_button.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/views/voice_note_tile.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kBarWidthShare = 0.55;  // of each bar's slot
constexpr double kRestAlpha = 0.35;
constexpr double kOutline = 1;
// QPainter counts angles in sixteenths of a degree, so this is three quarters of a circle.
constexpr int kSpinnerSpan = 270 * 16;

QFont titleFont(const VoiceNoteTileStyle &s) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, s.titleSize, 500));
}

// Tabular figures share one width, so the line does not shift as the time runs, and the total
// measured in waveformWidth can stand for an elapsed time with as many digits.
QFont metaFont(const VoiceNoteTileStyle &s) {
  return fontOf(makeTextStyle(currentUiTheme().textMuted, std::nullopt, s.metaSize, 400,
                              TextStyleOptions().tabularFigures()));
}

}  // namespace

VoicePlayButton::VoicePlayButton(const VoiceNoteTileStyle &style, QWidget *parent)
    : QAbstractButton(parent), m_style(style) {
  setObjectName(u"voice-play"_s);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  setData({});
}

QSize VoicePlayButton::sizeHint() const {
  return {m_style.playSize, m_style.playSize};
}

void VoicePlayButton::setData(const VoiceNoteTileData &data) {
  m_data = data;
  const QString label = voicePlayButtonLabel(m_data);
  setToolTip(label);
  setAccessibleName(label);
  update();
}

void VoicePlayButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush((underMouse() || isDown() ? ui.fillHover : ui.fill).toQColor());
  p.drawEllipse(QRectF(rect()));
  const double g = m_style.playGlyph;
  const QRectF glyph(QPointF(width() / 2.0 - g / 2, height() / 2.0 - g / 2), QSizeF(g, g));
  // The danger colour goes with the alert glyph alone: a failure still set while the note plays or
  // opens does not tint the pause glyph or the arc. The cases below use the same ranking.
  const QColor colour = (m_data.failure && !m_data.playing && !m_data.opening) ? ui.dangerColour().toQColor()
                                                                                : ui.text.toQColor();
  if (m_data.playing) {
    paintGlyph(p, iconPause(), glyph, colour);
  } else if (m_data.opening) {
    p.setPen(QPen(colour, kIconStrokeWidth, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(glyph.adjusted(2, 2, -2, -2), 90 * 16, kSpinnerSpan);
  } else if (m_data.failure) {
    paintGlyph(p, iconAlertCircle(), glyph, colour);
  } else {
    paintGlyph(p, iconPlay(), glyph, colour);
  }
}

VoiceWaveform::VoiceWaveform(const VoiceNoteTileStyle &style, std::function<void(double)> onSeek, QWidget *parent)
    : QWidget(parent), m_style(style), m_onSeek(std::move(onSeek)) {
  setObjectName(u"voice-waveform"_s);
  setToolTip(u"Skip to a point"_s);
}

// Bar i covers the peaks from i*n/bars up to (i+1)*n/bars: with 90 peaks and 32 bars, bar 0 takes
// peaks 0 and 1, bar 1 takes 2 to 4. No peaks give a row of zeros, not an empty list, so a flat
// waveform is still drawn.
QList<double> VoiceWaveform::bars(const QList<double> &peaks, int bars) {
  QList<double> out;
  if (bars <= 0) return out;
  const qsizetype n = peaks.size();
  for (int i = 0; i < bars; ++i) {
    double v = 0;
    if (n > 0) {
      const qsizetype from = std::min(n - 1, i * n / bars);
      // Keeps at least one peak in a bar. With 10 peaks in 32 bars, bar 4 would run from 1 to 1;
      // this widens it to peak 1, so neighbouring bars repeat a peak instead of falling to zero.
      const qsizetype to = std::max(from + 1, (i + 1) * n / bars);
      for (qsizetype k = from; k < to && k < n; ++k)
        if (std::isfinite(peaks[k])) v = std::max(v, peaks[k]);
    }
    out.append(std::clamp(v, 0.0, 1.0));
  }
  return out;
}

void VoiceWaveform::setData(const VoiceNoteTileData &data) {
  m_bars = bars(data.peaks, m_style.waveformBars);
  m_position = data.position;
  update();
}

void VoiceWaveform::paintEvent(QPaintEvent *) {
  if (width() <= 0 || m_bars.isEmpty()) return;
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double top = m_style.waveformTop;
  const double band = std::max(1.0, double(height() - m_style.waveformTop - m_style.waveformBottom));
  const double slot = double(width()) / m_bars.size();
  const double barW = std::max(1.0, slot * kBarWidthShare);
  // Without a position the mark lies at -1, left of every bar's middle, so nothing is accented. At
  // 0.4 of 160 px it lies at 64, and the 13 bars with middles from 2.5 to 62.5 are accented.
  const double played = m_position ? std::clamp(*m_position, 0.0, 1.0) * width() : -1;
  for (int i = 0; i < m_bars.size(); ++i) {
    const double h = std::max(2.0, m_bars[i] * band);
    const double x = i * slot + (slot - barW) / 2;
    const QRectF bar(x, top + (band - h) / 2, barW, h);
    p.setBrush(x + barW / 2 <= played ? ui.accent.toQColor() : ui.textMuted.withAlpha(kRestAlpha).toQColor());
    p.drawRoundedRect(bar, barW / 2, barW / 2);
  }
}

void VoiceWaveform::mousePressEvent(QMouseEvent *event) {
  // An accepted left press stops here and does not reach the card, so it cannot start the tile's
  // tap. Qt passes presses of other buttons on to the card.
  event->setAccepted(event->button() == Qt::LeftButton);
}

void VoiceWaveform::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (m_onSeek) m_onSeek(voiceSeekFraction(event->position().x(), width()));
}

VoiceNoteCard::VoiceNoteCard(const VoiceNoteTile &tile, QWidget *parent) : QWidget(parent), m_tile(tile) {
  const VoiceNoteTileStyle &s = tile.style();
  const VoiceNoteTileConfig &c = tile.config();
  setObjectName(u"voice-chip-card"_s);
  m_play = new VoicePlayButton(s, this);
  const auto onPlay = c.onPlayPause;
  connect(m_play, &QAbstractButton::clicked, this, [onPlay] {
    if (onPlay) onPlay();
  });
  m_waveform = new VoiceWaveform(s, c.onSeek, this);
  m_noise = new GlyphIcon(iconWaveform(), s.noiseSign, currentUiTheme().textMuted.toQColor(), this);
  m_noise->setToolTip(u"Noise removed"_s);
  m_noise->setSemanticLabel(u"Noise removed"_s);
  // Decided once, at construction: without onRemove there is no button, m_remove stays null and
  // columnRect gives its room to the text.
  if (c.onRemove) {
    // The button scales its glyph with the window itself.
    m_remove = new CompactIconButton(iconClose(), u"Remove voice note"_s, c.onRemove, tile.baseStyle().removeGlyph,
                                     this);
    m_remove->setObjectName(u"remove-voice-note"_s);
  }
  setData(c.data);
}

// The tile has already overwritten the style this card refers to, so sizeHint gives the new size.
// The button's size is fixed and would otherwise stay as it was built.
void VoiceNoteCard::restyle() {
  m_play->setFixedSize(m_play->sizeHint());
  layoutChildren();
  update();
}

void VoiceNoteCard::setData(const VoiceNoteTileData &data) {
  m_data = data;
  m_play->setData(data);
  m_waveform->setData(data);
  layoutChildren();
  update();
}

bool VoiceNoteCard::noiseOn() const {
  return m_data.noise && m_data.noise->stage == VoiceTileNoise::Stage::on;
}

QString VoiceNoteCard::metaLine() const {
  QString line = voiceNoteTimeText(m_data);
  if (auto meta = voiceNoteMetaText(m_data)) line += u" · "_s + *meta;
  return line;
}

QColor VoiceNoteCard::fillColour() const {
  const UiTheme &ui = currentUiTheme(this);
  const Colour base = ui.panelFill();
  // Pressed is asked first because a pressed tile is normally hovered too; the second hoverFill
  // step sets its fill apart from the hover fill.
  if (m_tile.pressed()) return ui.hoverFill(ui.hoverFill(base)).toQColor();
  if (m_tile.hovered()) return ui.hoverFill(base).toQColor();
  return base.toQColor();
}

QColor VoiceNoteCard::outlineColour() const {
  const UiTheme &ui = currentUiTheme(this);
  return (m_tile.pressed() || m_tile.hovered() ? ui.border : ui.cardBorder).toQColor();
}

// The room between the play button and the right edge or remove button. In a 460 px card it starts
// at 10+40+12 = 62 and, with the remove button, ends at 460-6-28-12 = 414, which leaves 352 px;
// without the button it is 384. A card that is too narrow gives width 0.
QRect VoiceNoteCard::columnRect() const {
  const VoiceNoteTileStyle &s = m_tile.style();
  const int left = s.paddingLeft + s.playSize + s.columnGap;
  int right = width() - (m_remove ? s.paddingRightWithRemove : s.paddingRight);
  if (m_remove) right -= s.removeSize + s.columnGap;
  return {left, s.columnTop, std::max(0, right - left), s.titleHeight + s.waveformHeight};
}

// Reserves the total twice plus separators whether or not a position is set, so the waveform keeps
// its width when playback starts. The status text after the dot is not counted. The rest is
// clamped between 0 and waveformMaxWidth.
int VoiceNoteCard::waveformWidth(int lineWidth) const {
  const VoiceNoteTileStyle &s = m_tile.style();
  VoiceNoteTileData whole;
  whole.durationMs = m_data.durationMs;
  const QString total = voiceNoteTimeText(whole);
  const double reserved = textWidth(total + u" / "_s + total + u" · "_s, metaFont(s));
  const double w = lineWidth - s.waveformGap - reserved - (noiseOn() ? m_noise->width() + s.noiseSignGap : 0);
  return int(std::clamp(std::floor(w), 0.0, double(s.waveformMaxWidth)));
}

void VoiceNoteCard::layoutChildren() {
  const VoiceNoteTileStyle &s = m_tile.style();
  m_play->move(s.paddingLeft, (height() - s.playSize) / 2);
  if (m_remove) {
    m_remove->setFixedSize(s.removeSize, s.removeSize);
    m_remove->move(width() - s.paddingRightWithRemove - s.removeSize, (height() - s.removeSize) / 2);
  }
  const QRect column = columnRect();
  const int waveW = waveformWidth(column.width());
  m_waveform->setGeometry(column.left(), column.top() + s.titleHeight, waveW, s.waveformHeight);
  m_waveform->setVisible(waveW > 0);
  const int metaTop = column.top() + s.titleHeight + s.waveformTop;
  // The sign is as large as the card's scale says, which may differ from the window's zoom.
  if (m_noise->size() != QSize(s.noiseSign, s.noiseSign)) m_noise->setFixedSize(s.noiseSign, s.noiseSign);
  m_noise->move(column.left() + waveW + s.waveformGap, metaTop + (s.metaLineHeight - m_noise->height()) / 2);
  m_noise->setVisible(noiseOn());
}

void VoiceNoteCard::resizeEvent(QResizeEvent *) {
  layoutChildren();
}

bool VoiceNoteCard::event(QEvent *event) {
  // A child that changed its own size (the noise sign at a new zoom) asks to be placed again.
  if (event->type() == QEvent::LayoutRequest) {
    layoutChildren();
    update();
  }
  return QWidget::event(event);
}

void VoiceNoteCard::paintEvent(QPaintEvent *) {
  const VoiceNoteTileStyle &s = m_tile.style();
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(outlineColour(), kOutline));
  p.setBrush(fillColour());
  // A stroke is centred on its path, so moving the path in by half the pen width keeps the outline
  // inside the widget.
  const double half = kOutline / 2;
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), s.radius, s.radius);

  const QRect column = columnRect();
  const QFont title = titleFont(s);
  // The chevron's room is taken off first, so a long title cannot push it out of the column:
  // 352-3-13 leaves 336 px.
  const TextBlock titleText =
      layoutText(voiceNoteTitle(m_data), title, std::max(0, column.width() - s.chevronGap - s.chevronSize), 1,
                 s.titleHeight);
  titleText.paint(p, column.topLeft(), ui.text.toQColor());
  const double chevronX = column.left() + titleText.size().width() + s.chevronGap;
  paintGlyph(p, iconChevronRight(),
             QRectF(chevronX, column.top() + (s.titleHeight - s.chevronSize) / 2.0, s.chevronSize, s.chevronSize),
             ui.textMuted.toQColor());

  // Must agree with layoutChildren, which places the noise sign after the waveform and the gap. A
  // hidden waveform counts as 0, but its gap stays.
  int textLeft = column.left() + (m_waveform->isVisible() ? m_waveform->width() : 0) + s.waveformGap;
  if (noiseOn()) textLeft += m_noise->width() + s.noiseSignGap;
  const int metaTop = column.top() + s.titleHeight + s.waveformTop;
  const QColor metaColour = (voiceNoteMetaIsBusy(m_data) ? ui.accent : ui.textMuted).toQColor();
  // QRect::right() is left + width - 1, hence the added pixel.
  layoutText(metaLine(), metaFont(s), std::max(0, column.right() + 1 - textLeft), 1, s.metaLineHeight)
      .paint(p, QPointF(textLeft, metaTop), metaColour);
}

}  // namespace tuvo
