#pragma once

#include "ai/recaps/recap_period.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace tuvo {

class PopoverRoute;

// The panel of one recap period: a header that names the chosen period and closes the
// panel, and a picker of a day, a week, a month and a year around the period it opened on.
class RecapSheet final : public QWidget {
  Q_OBJECT

public:
  RecapSheet(RecapPeriod period, QDate today, std::function<void()> onClose, QWidget *parent = nullptr);

  [[nodiscard]] const RecapPeriod &chosen() const { return m_chosen; }
  [[nodiscard]] const QList<RecapPeriod> &choices() const { return m_choices; }
  void choose(const RecapPeriod &period);

  [[nodiscard]] QLabel *title() const { return m_title; }
  [[nodiscard]] QLabel *subtitle() const { return m_subtitle; }
  [[nodiscard]] QAbstractButton *closeButton() const { return m_close; }
  [[nodiscard]] QAbstractButton *segment(RecapKind kind) const;

private:
  void refresh();

  QDate m_today;
  QList<RecapPeriod> m_choices;
  RecapPeriod m_chosen;
  QLabel *m_title;
  QLabel *m_subtitle;
  QAbstractButton *m_close;
  QList<QAbstractButton *> m_segments;
};

// Opens the recap sheet of a period in a popover beside `anchor` (global coordinates), which
// a press outside dismisses.
QPointer<PopoverRoute> showRecapSheetFor(QWidget *context, const RecapPeriod &period, const QRectF &anchor, QDate today);

}  // namespace tuvo
