#pragma once

#include <QLabel>

namespace tuvo {

// A label that never reads its text as markup: names and titles come from other devices.
inline QLabel *plainLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace tuvo
