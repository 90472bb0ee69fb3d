/*
 * Draws a speaker's name as a chip with a coloured dot, and lines up such chips under a
 * transcript's speaker count. One optional callback decides how everything behaves: with it the
 * chips can be clicked to rename and the row adds a hint, without it they are mere labels. The row
 * binds each speaker's number into its chip's callback, so a chip knows nothing of numbers.
 */
#include "voice/view/views/speaker_chip.h"

#include "attachments/voice_helpers.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/voice_page_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tuvo {

QColor speakerChipColour(const QWidget *context, qint64 speaker) {
  return currentUiTheme(context).speakerColour(static_cast<int>(speaker)).toQColor();
}

SpeakerChip::SpeakerChip(const QString &name, const QColor &colour, bool boxed, std::function<void()> rename,
                         QWidget *parent)
    : QAbstractButton(parent), m_colour(colour), m_boxed(boxed), m_rename(std::move(rename)) {
  setText(name);
  setObjectName(QStringLiteral("voice-speaker-chip"));
  setVoicePageFont(*this, 12);
  if (m_rename) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Rename ") + name);
    connect(this, &QAbstractButton::clicked, this, [this] { m_rename(); });
  } else {
    setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);
    // Clicks pass through to the widget beneath, so a chip that can't rename doesn't swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  setFixedHeight(m_boxed ? 22 : 20);
}

QSize SpeakerChip::sizeHint() const {
  const int side = m_boxed ? 8 : 4;
  // Padding, dot 7, gap 6, name, padding: 29 plus the name when boxed, 21 without a box.
  // paintEvent uses the same numbers, so they must change together.
  return {side + 7 + 6 + fontMetrics().horizontalAdvance(text()) + side, m_boxed ? 22 : 20};
}

void SpeakerChip::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (m_boxed) {
    p.setPen(QPen(theme.border.toQColor(), 1));
    p.setBrush(theme.raisedFill().toQColor());
    p.drawRoundedRect(box, 6, 6);
  }
  // Only a chip that can rename gets the hover tint, drawn over the box but under the dot and
  // name.
  if (m_rename && (underMouse() || isDown())) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.hoverTint().toQColor());
    p.drawRoundedRect(box, m_boxed ? 6 : 7, m_boxed ? 6 : 7);
  }
  const int side = m_boxed ? 8 : 4;
  p.setPen(Qt::NoPen);
  p.setBrush(m_colour);
  p.drawEllipse(QRectF(side, (height() - 7) / 2.0, 7, 7));
  p.setPen(theme.textSecondary.toQColor());
  p.setFont(font());
  // The 13 is the dot's 7 plus the gap of 6, so a boxed name starts at 21.
  p.drawText(QRectF(side + 13, 0, width() - side - 13, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

SpeakerNamesRow::SpeakerNamesRow(const Transcript &transcript, std::function<void(qint64)> rename, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("voice-speakers-row"));
  const UiTheme &theme = currentUiTheme(this);
  auto *layout = new QHBoxLayout(this);
  setScaledMargins(*layout, 22, 8, 22, 8);
  setScaledSpacing(*layout, 8);
  const auto numbers = transcript.speakerNumbers();
  auto *count = new QLabel(QStringLiteral("%1 speakers").arg(numbers.size()), this);
  setVoicePageFont(*count, 12);
  setLabelColour(count, theme.textMuted.toQColor());
  layout->addWidget(count);
  for (const qint64 n : numbers) {
    std::function<void()> action;
    // Stays empty without a rename callback, which is what makes the chip a plain label. The
    // number is captured by value because the loop variable ends with each pass.
    if (rename) action = [rename, n] { rename(n); };
    auto *chip = new SpeakerChip(speakerDisplayName(transcript, n), speakerChipColour(this, n), true, action, this);
    m_chips.append(chip);
    layout->addWidget(chip);
  }
  if (rename) {
    auto *hint = new QLabel(QStringLiteral("Tap a name to change it."), this);
    hint->setObjectName(QStringLiteral("voice-speakers-hint"));
    setVoicePageFont(*hint, 12);
    setLabelColour(hint, theme.textMuted.toQColor());
    layout->addWidget(hint);
  }
  // Takes up the spare width, so the chips stay together at the left.
  layout->addStretch(1);
}

void SpeakerNamesRow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(QPen(currentUiTheme(this).border.toQColor(), 1));
  // Half a pixel above the bottom edge, the one pixel line fills exactly the last row of pixels.
  p.drawLine(QPointF(22, height() - 0.5), QPointF(width() - 22, height() - 0.5));
}

}  // namespace tuvo
