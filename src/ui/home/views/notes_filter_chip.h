#pragma once

#include <QAbstractButton>

#include <functional>

namespace tuvo {

// The pill that names the filters in force; a press clears them all.
class ActiveFiltersChip final : public QAbstractButton {
  Q_OBJECT

public:
  ActiveFiltersChip(const QString &text, bool drawings, std::function<void()> onClear, QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace tuvo
