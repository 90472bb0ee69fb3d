#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace tuvo {

struct IconGlyph;

// A small outlined button with a glyph, as the empty states use them.
[[nodiscard]] QPushButton *smallGlyphButton(const IconGlyph &glyph, const QString &text, std::function<void()> action,
                                            QWidget *parent);
// A label in the interface font at a pixel size.
void setTextSize(QWidget *widget, int pixelSize, bool italic = false, int weight = 400);

}  // namespace tuvo
