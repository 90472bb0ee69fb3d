/*
 * Builds the labels, buttons and invitation rows the sharing dialogs share, and works out where
 * their panel sits. Sizes come in as unscaled pixels and are passed through the interface scale
 * here or in the kit's helpers. The button helpers build on one another: glyphButton starts from
 * shareButton, and each icon is set through setGlyphIcon. InvitationRowFrame keeps two lines and
 * moves the same answer widgets between them as its width changes.
 */
#include "ui/sharing/views/share_widgets.h"

#include "kit/icon_set.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/text_style.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "ui/sharing/share_pieces.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

QFont shareFont(int px, int weight) {
  QFont font(kInterfaceFamily);
  font.setPixelSize(std::max(1, int(std::lround(interfaceScale().textSize(px)))));
  font.setWeight(QFont::Weight(weight));
  return font;
}

void setShareFont(QWidget &view, int px, int weight) {
  // Passes the unscaled px beside the font already scaled from it, so the size can be worked out
  // again from px.
  setInterfaceFont(view, shareFont(px, weight), px);
}

QLabel *shareText(const QString &value, int px, const Colour &colour, QWidget *parent, int weight) {
  auto *label = new QLabel(value, parent);
  // A QLabel otherwise guesses the format, and a name or title that looks like markup would be
  // rendered instead of shown as typed.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setShareFont(*label, px, weight);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(p);
  return label;
}

// Wraps the text with QTextLayout and looks one line past the limit to learn whether anything is
// left. With lines = 2 and text that wraps to three, the third line sets `more`, and the second is
// then replaced by everything from its start, elided to the width.
QString cutToLines(const QString &text, const QFont &font, int width, int lines) {
  if (width <= 0 || lines <= 0) return text;
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList kept;
  qsizetype lastStart = 0;
  bool more = false;
  for (int i = 0;; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (i == lines) {
      more = true;
      break;
    }
    lastStart = line.textStart();
    kept.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  // Text that fits goes back untouched, without the line breaks that the cut form has.
  if (!more) return text;
  // The last line takes the rest of the text, cut where it no longer fits.
  kept.last() = QFontMetrics(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
  return kept.join(u'\n');
}

QPushButton *shareButton(const QString &key, const QString &label, bool filled, QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(key);
  b->setProperty("buttonKind", filled ? u"filled"_s : u"text"_s);
  return b;
}

namespace {

// The glyph in the colours of a text button's label, enabled and not.
void setGlyphIcon(QPushButton *button, const IconGlyph &glyph, int px) {
  const UiTheme &ui = currentUiTheme(button);
  button->setIcon(glyphButtonIcon(glyph, ui.accentText.toQColor(), ui.textMuted.toQColor()));
  setScaledIconSize(*button, px);
}

}  // namespace

QPushButton *glyphButton(const QString &key, const IconGlyph &glyph, const QString &label, QWidget *parent) {
  // The button has no label of its own, so the tooltip and the accessible name are the only words
  // it carries.
  QPushButton *button = shareButton(key, QString(), false, parent);
  setGlyphIcon(button, glyph, 16);
  button->setToolTip(label);
  button->setAccessibleName(label);
  return button;
}

void addLeadingGlyph(QPushButton *button, const IconGlyph &glyph) { setGlyphIcon(button, glyph, 14); }

void addDropChevron(QPushButton *button) {
  setGlyphIcon(button, iconChevronDown(), 12);
  // The icon after the label.
  button->setLayoutDirection(Qt::RightToLeft);
}

// Unscaled, a 600 wide window gives min(480, 600 - 40) = 480 at x = 60, and a 400 wide one gives
// 360 at x = 20. Without a window, 600 by 720 is assumed.
QRect sharePanelRect(const QWidget *window) {
  constexpr int kPanelMaxWidth = 480;
  constexpr int kSideGap = 20;
  constexpr int kBottomGap = 24;
  const int height = window ? window->height() : 720;
  const int width = window ? window->width() : 600;
  const int top = sharePanelTopGap(height);
  const int side = interfaceScale().lengthPx(kSideGap);
  const int panelWidth = std::min(interfaceScale().lengthPx(kPanelMaxWidth), width - 2 * side);
  // In a short window the floor of 200 wins over the bottom gap.
  const int panelHeight = std::max(200, height - top - interfaceScale().lengthPx(kBottomGap));
  return {(width - panelWidth) / 2, top, panelWidth, panelHeight};
}

InvitationRowFrame::InvitationRowFrame(const QString &key, QHBoxLayout *line, QList<QWidget *> answers,
                                       QWidget *parent)
    : QWidget(parent), m_line(line), m_under(new QHBoxLayout), m_answers(std::move(answers)) {
  setObjectName(key + QStringLiteral("-row"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  line->setContentsMargins(0, 0, 0, 0);
  column->addLayout(line);
  // The stretch goes in first, so answers added after it are pushed to the right.
  m_under->addStretch(1);
  column->addLayout(m_under);
  place(true);
}

void InvitationRowFrame::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Compared in real pixels, not scaled: 560 keeps the answers in the row, 559 moves them under
  // it.
  place(width() >= kSplitWidth);
}

void InvitationRowFrame::place(bool inRow) {
  // Resizes that stay on one side of the limit do nothing. m_inRow starts as true, so m_placed is
  // what lets the constructor's place(true) through.
  if (m_placed && inRow == m_inRow) return;
  QHBoxLayout *from = inRow ? m_under : m_line;
  QHBoxLayout *to = inRow ? m_line : m_under;
  // Taken in list order both ways, so the answers keep their left to right order after every move.
  for (QWidget *answer : m_answers) {
    if (m_placed) from->removeWidget(answer);
    to->addWidget(answer);
  }
  m_placed = true;
  m_inRow = inRow;
}

}  // namespace tuvo
