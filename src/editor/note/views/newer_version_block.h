#pragma once

#include <QWidget>

namespace tuvo {

// Stands in for an attachment of a kind this version cannot show. No action.
class NewerVersionBlock final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHeight = 32;

  explicit NewerVersionBlock(QWidget *parent = nullptr);

  [[nodiscard]] static QString message() { return QStringLiteral("Needs a newer Tuvo Notes"); }
  // The note text's zoom, which its box and line are drawn at.
  void setScale(double scale);
  [[nodiscard]] double scale() const { return m_scale; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  double m_scale = 1;
};

}  // namespace tuvo
