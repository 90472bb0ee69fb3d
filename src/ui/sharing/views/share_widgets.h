#pragma once

// The texts and buttons every sharing dialog is made of.
#include "kit/theme/colour.h"

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tuvo {

[[nodiscard]] QFont shareFont(int px, int weight = 400);
// Plain text, wrapped, in the colour.
QLabel *shareText(const QString &value, int px, const Colour &colour, QWidget *parent, int weight = 400);
// The text as it fits `lines` lines of `width`, the last cut with an ellipsis when more is left.
[[nodiscard]] QString cutToLines(const QString &text, const QFont &font, int width, int lines);
// A text or filled button with its control key.
QPushButton *shareButton(const QString &key, const QString &label, bool filled, QWidget *parent);
struct IconGlyph;
// A text button showing only the glyph; `label` is its tooltip and what assistive technology says.
QPushButton *glyphButton(const QString &key, const IconGlyph &glyph, const QString &label, QWidget *parent);
// Puts the glyph before the button's label.
void addLeadingGlyph(QPushButton *button, const IconGlyph &glyph);
// Puts the kit's down chevron after the button's label: the button opens a menu.
void addDropChevron(QPushButton *button);
// Where a sharing panel sits over `window`: centred, at most 480 wide, below the top gap.
[[nodiscard]] QRect sharePanelRect(const QWidget *window);

}  // namespace tuvo
