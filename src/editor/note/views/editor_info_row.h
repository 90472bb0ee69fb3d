#pragma once

#include "core/time/instant.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <optional>

namespace tuvo {

// The note's info row under the title as far as the editor fills it today: the edited day
// and time, and the read-only reason.
class EditorInfoRow final : public QWidget {
  Q_OBJECT

public:
  static constexpr double kHeight = 17.5;

  explicit EditorInfoRow(QWidget *parent = nullptr);

  void setContent(const QDateTime &editedAt, const QDateTime &now, std::optional<QString> readOnlyReason);
  void setColour(const QColor &muted);
  [[nodiscard]] QString text() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QDateTime m_edited;
  QDateTime m_now;
  std::optional<QString> m_readOnly;
  QColor m_colour;
};

}  // namespace tuvo
