#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace tuvo {

// Explains a keyword of a calculation line: a title above a description, at most 300 wide.
// It takes no pointer input; the overlay places it over the keyword's rectangle.
class CalcKeywordTooltip final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMaxWidth = 300;

  CalcKeywordTooltip(const QString &title, const QString &description, QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;
  // Places it by the popover rule over `globalAnchor`, inside its parent, and again when it
  // or the window changes size.
  void placeAt(const QRectF &globalAnchor);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *m_panel;
};

QPointer<CalcKeywordTooltip> showCalcKeywordTooltip(QWidget *context, const QRectF &globalAnchor,
                                                    const QString &title, const QString &description);

}  // namespace tuvo
