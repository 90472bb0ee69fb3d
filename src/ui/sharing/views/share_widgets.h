#pragma once

// The texts and buttons every sharing dialog is made of.
#include "kit/theme/colour.h"

#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tuvo {

[[nodiscard]] QFont shareFont(int px, int weight = 400);
// Plain text, wrapped, in the colour.
QLabel *shareText(const QString &value, int px, const Colour &colour, QWidget *parent, int weight = 400);
// A text or filled button with its control key.
QPushButton *shareButton(const QString &key, const QString &label, bool filled, QWidget *parent);

}  // namespace tuvo
