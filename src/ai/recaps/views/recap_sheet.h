#pragma once

#include "ai/recaps/recap_period.h"
#include "ai/recaps/recap_story.h"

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

// A made recap as the sheet offers it: the story of a period, and watching it.
struct RecapSheetStory {
  std::function<std::optional<RecapStory>(const RecapPeriod &)> storyFor;
  std::function<void(const RecapPeriod &)> openStory;
};

// The panel of one recap period: a header that names the chosen period and closes the
// panel, and a picker of a day, a week, a month and a year around the period it opened on.
class RecapSheet final : public QWidget {
  Q_OBJECT

public:
  RecapSheet(RecapPeriod period, QDate today, std::function<void()> onClose, QWidget *parent = nullptr,
             RecapSheetStory story = {});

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
  RecapSheetStory m_story;
  std::function<void()> m_onClose;
  QWidget *m_watch = nullptr;  // the made recap's row
};

// Opens the recap sheet of a period in a popover beside `anchor` (global coordinates), which
// a press outside dismisses.
QPointer<PopoverRoute> showRecapSheetFor(QWidget *context, const RecapPeriod &period, const QRectF &anchor, QDate today,
                                         RecapSheetStory story = {});

}  // namespace tuvo
