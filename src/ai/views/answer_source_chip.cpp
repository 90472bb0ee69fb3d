/*
 * Paints a clickable row with a note icon, a title and a date, and runs the given action on a
 * click while the title is present. Painting fixes the date at the right edge first and cuts the
 * title to the space left over, so a narrow chip loses title text before date text.
 */
#include "ai/views/answer_source_chip.h"

#include "kit/icon_glyph.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kChipHeight = 30;
constexpr double kChipRadius = 7;
constexpr int kChipPadH = 8;
constexpr int kChipIcon = 14;
constexpr int kChipGap = 8;

// The black is never seen: a QFont carries no colour, and paintEvent sets a pen before each text.
// Measuring and painting share these two fonts so that the widths agree.
QFont chipTitleFont() { return FontLibrary::fontFor(makeGeistTextStyle(Colour::black(), 13, 16)); }
QFont chipDateFont() { return FontLibrary::fontFor(makeGeistTextStyle(Colour::black(), 13, 16, 600)); }

}  // namespace

AnswerSourceChip::AnswerSourceChip(std::optional<QString> title, QString date, QString key,
                                   std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_title(std::move(title)), m_date(std::move(date)), m_action(std::move(action)) {
  setObjectName(key);
  setText(shownTitle());
  // The text is painted by hand, so the date reaches assistive technology only through this name.
  setAccessibleName(shownTitle() + u", "_s + m_date);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);  // repaints as the pointer comes and goes
  if (available()) setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A chip without a note stays enabled and still emits clicked, so the test belongs here.
    // Calling an empty std::function would throw, hence the second test.
    if (available() && m_action) m_action();
  });
}

// Only a missing title counts as gone; a present but empty one is shown empty and stays tappable.
QString AnswerSourceChip::shownTitle() const { return m_title.value_or(u"Note not available"_s); }

QSize AnswerSourceChip::sizeHint() const {
  const int text = QFontMetrics(chipTitleFont()).horizontalAdvance(shownTitle()) +
                   QFontMetrics(chipDateFont()).horizontalAdvance(m_date);
  // With a 90 px title and a 60 px date this gives 16 + 14 + 16 + 150 = 196 px.
  return {2 * kChipPadH + kChipIcon + 2 * kChipGap + text, kChipHeight};
}

QSize AnswerSourceChip::minimumSizeHint() const { return {2 * kChipPadH + kChipIcon + kChipGap, kChipHeight}; }

void AnswerSourceChip::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Relies on WA_Hover, set in the constructor, to get a repaint when the pointer enters or
  // leaves.
  if (underMouse()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
    p.fillPath(path, theme.panelFill().toQColor());
  }
  const double mid = height() / 2.0;
  paintGlyph(p, iconNote(), QRectF(kChipPadH, mid - kChipIcon / 2.0, kChipIcon, kChipIcon), theme.textSecondary.toQColor());

  const QFont date = chipDateFont();
  const int dateWidth = QFontMetrics(date).horizontalAdvance(m_date);
  const int dateLeft = width() - kChipPadH - dateWidth;
  p.setFont(date);
  p.setPen(theme.textMuted.toQColor());
  p.drawText(QRect(dateLeft, 0, dateWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_date);

  const QFont title = chipTitleFont();
  const int titleLeft = kChipPadH + kChipIcon + kChipGap;
  // At 196 px with a 60 px date, dateLeft is 128 and titleLeft 30, so room is 90, just what
  // sizeHint counted for the title. A narrower chip elides, and the clamp keeps room from going
  // negative.
  const int room = std::max(0, dateLeft - kChipGap - titleLeft);
  p.setFont(title);
  p.setPen((available() ? theme.text : theme.textMuted).toQColor());
  const QString shown = QFontMetrics(title).elidedText(shownTitle(), Qt::ElideRight, room);
  p.drawText(QRect(titleLeft, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace tuvo
