#pragma once

#include <QWidget>

namespace tuvo {

class UiTheme;

// Stands in for an attachment of a kind this version cannot show. No action.
class NewerVersionBlock final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHeight = 32;

  explicit NewerVersionBlock(const UiTheme &theme, QWidget *parent = nullptr);

  [[nodiscard]] static QString message() { return QStringLiteral("Needs a newer Tuvo Notes"); }
  [[nodiscard]] QSize sizeHint() const override { return {240, kHeight}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_fill;
  QColor m_border;
  QColor m_text;
};

}  // namespace tuvo
