/*
 * Draws a suggested text as a row with an icon and at most two lines, and calls the given function
 * on a click. Measuring and painting share suggestionLines: heightForWidth counts its lines to
 * size the row, and paintEvent draws them. Both must therefore pass it the same font and the same
 * text width, or the row would be sized for other lines than it shows.
 */
#include "ai/views/suggestion_button.h"

#include "kit/icon_glyph.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Equals a row of one line, 16 + 2 * 9 = 34. Two lines make it 2 * 16 + 18 = 50.
constexpr int kSuggestionMinHeight = 34;
constexpr double kSuggestionRadius = 7;
constexpr int kSuggestionPadH = 10;
constexpr int kSuggestionPadV = 9;
constexpr int kSuggestionIcon = 14;
constexpr int kSuggestionGap = 8;
constexpr int kSuggestionLineHeight = 16;
constexpr int kSuggestionMaxLines = 2;

QFont suggestionFont() { return FontLibrary::fontFor(makeGeistTextStyle(Colour::black(), 13, kSuggestionLineHeight)); }

// At most two lines, the second cut with an ellipsis.
QStringList suggestionLines(const QString &text, const QFont &font, int width) {
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A row narrower than its paddings, icon and gap gives a negative width, for example 30 - 20 -
    // 14 - 8 = -12, so at least 1 is used.
    line.setLineWidth(std::max(1, width));
    if (lines.size() == kSuggestionMaxLines - 1) {
      // The last line is given all the text that is left, not just the part that fits, because
      // elidedText adds the ellipsis only when it sees an overflow. With a limit of two this runs
      // once one line is in the list.
      lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, std::max(1, width)));
      break;
    }
    // The space at which the line was broken still belongs to it; trimming drops it.
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

}  // namespace

SuggestionButton::SuggestionButton(const QString &text, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap)) {
  setText(text);
  setAccessibleName(text);
  // A press leaves the keyboard focus in the ask box.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repaints as the pointer comes and goes
  // The width takes what the layout offers, while the height follows from heightForWidth.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // An empty function is allowed: the click then does nothing.
    if (m_onTap) m_onTap();
  });
}

int SuggestionButton::heightForWidth(int width) const {
  // The text gets what padding, icon and gap leave over: 240 - 20 - 14 - 8 = 198 at a width of
  // 240. paintEvent repeats this sum, so a change here must be made there too.
  const int lines = int(suggestionLines(text(), suggestionFont(), width - 2 * kSuggestionPadH - kSuggestionIcon - kSuggestionGap).size());
  return std::max(kSuggestionMinHeight, std::max(1, lines) * kSuggestionLineHeight + 2 * kSuggestionPadV);
}

QSize SuggestionButton::sizeHint() const { return {240, heightForWidth(240)}; }
QSize SuggestionButton::minimumSizeHint() const { return {2 * kSuggestionPadH + kSuggestionIcon + kSuggestionGap, kSuggestionMinHeight}; }

void SuggestionButton::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSuggestionRadius, kSuggestionRadius);
  const Colour fill = theme.panelFill();
  // underMouse() is read at paint time, so the hover fill depends on the repaints that WA_Hover
  // brings.
  p.fillPath(path, (underMouse() ? theme.hoverFill(fill) : fill).toQColor());
  p.setPen(QPen(theme.border.toQColor(), 1));
  p.drawPath(path);

  const QStringList lines = suggestionLines(text(), suggestionFont(), width() - 2 * kSuggestionPadH - kSuggestionIcon - kSuggestionGap);
  const int textHeight = int(lines.size()) * kSuggestionLineHeight;
  // Centres the block of lines: in a row 50 high two lines take 32 and start at 9.
  const int top = (height() - textHeight) / 2;
  paintGlyph(p, iconSparkles(), QRectF(kSuggestionPadH, height() / 2.0 - kSuggestionIcon / 2.0, kSuggestionIcon, kSuggestionIcon),
             theme.textSecondary.toQColor());
  p.setFont(suggestionFont());
  p.setPen(theme.text.toQColor());
  const int left = kSuggestionPadH + kSuggestionIcon + kSuggestionGap;
  for (int i = 0; i < lines.size(); ++i) {
    p.drawText(QRect(left, top + i * kSuggestionLineHeight, width() - left - kSuggestionPadH, kSuggestionLineHeight),
               Qt::AlignVCenter | Qt::AlignLeft, lines[i]);
  }
}

}  // namespace tuvo
