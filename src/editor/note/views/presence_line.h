#pragma once

// The people in a shared note right now, above its text: a dot in each one's colour and
// their names.

#include "editor/field/footer_row.h"

#include <QColor>
#include <QWidget>

namespace tuvo {

class PresenceLine final : public QWidget {
  Q_OBJECT

public:
  // Before the window's zoom; the editor places it at the zoom.
  static constexpr double kHeight = 16;

  explicit PresenceLine(QWidget *parent = nullptr);
  void setPeople(QList<FooterCoEditor> people);
  void setColours(const QColor &text, bool dark);
  [[nodiscard]] const QList<FooterCoEditor> &people() const { return m_people; }
  // "Bo", "Bo, Cy"; what the line reads out.
  [[nodiscard]] QString text() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<FooterCoEditor> m_people;
  QColor m_text;
  bool m_dark = false;
};

}  // namespace tuvo
