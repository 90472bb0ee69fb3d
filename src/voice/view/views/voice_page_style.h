#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

namespace tuvo {

// The page's text in the app's font: size in px, weight, optionally with tabular figures.
[[nodiscard]] QFont voicePageFont(double size, double weight = 400, bool tabular = false);
// Gives the view that font and keeps it at that size as the zoom changes.
void setVoicePageFont(QWidget &view, double size, double weight = 400, bool tabular = false);
void setLabelColour(QLabel *label, const QColor &colour);

}  // namespace tuvo
