/*
 * Builds the small outlined button and sets the text size of widgets in the interface font.
 */
#include "ui/home/views/home_view_helpers.h"

#include "kit/icon_glyph.h"
#include "kit/theme/views/interface_font.h"
#include "kit/views/elided_label.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace tuvo {

QPushButton *smallGlyphButton(const IconGlyph &glyph, const QString &text, std::function<void()> action,
                              QWidget *parent) {
  // In a pane narrower than its label the label gives way rather than the button being cut.
  auto *button = new ElidedButton(glyphQIcon(glyph, currentUiTheme(parent).textSecondary.toQColor(), 14), text, parent);
  button->setProperty("buttonKind", QStringLiteral("outlined"));
  button->setCursor(Qt::PointingHandCursor);
  setTextSize(button, 13);
  // The button is also the connection's context, so the action lives no longer than the button; an
  // empty action makes a click do nothing.
  QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
    if (action) action();
  });
  return button;
}

// Starts from the widget's current font but overwrites slant and weight, so leaving them out gives
// upright text at 400.
void setTextSize(QWidget *widget, int pixelSize, bool italic, int weight) {
  QFont f = widget->font();
  f.setItalic(italic);
  f.setWeight(QFont::Weight(weight));
  setInterfaceFont(*widget, f, pixelSize);
}

}  // namespace tuvo
