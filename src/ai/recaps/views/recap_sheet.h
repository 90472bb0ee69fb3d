#pragma once

#include "ai/recaps/recap_actions.h"
#include "ai/recaps/recap_drawer.h"
#include "ai/recaps/recap_period.h"
#include "ai/recaps/recap_story.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tuvo {

class PopoverRoute;
class RecapStore;

struct RecapSheetInputs {
  RecapPeriod period;
  RecapStore *store = nullptr;  // none: the header and the picker alone, around `today`
  RecapActions actions = {};
  bool anchored = true;  // a popover beside its row; else a bottom sheet
  // A made recap's story, whose cover the made step shows, and watching it.
  std::function<std::optional<RecapStory>(const RecapPeriod &)> storyFor = {};
  std::function<void(const RecapPeriod &)> openStory = {};
  std::function<void()> onClose = {};
  QDate today = {};
};

// The panel of one recap period: a header that names the chosen period and closes the
// panel, a picker of a day, a week, a month and a year around the period it opened on, and
// the body of where the chosen period stands, read from the recap store whenever it changes.
class RecapSheet final : public QWidget {
  Q_OBJECT

public:
  explicit RecapSheet(RecapSheetInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] const RecapPeriod &chosen() const { return m_chosen; }
  [[nodiscard]] const QList<RecapPeriod> &choices() const { return m_choices; }
  void choose(const RecapPeriod &period);
  // The body's step; none without a store, or while its job is gathered.
  [[nodiscard]] std::optional<RecapDrawerStep> step() const { return m_step; }

  [[nodiscard]] QLabel *title() const { return m_title; }
  [[nodiscard]] QLabel *subtitle() const { return m_subtitle; }
  [[nodiscard]] QAbstractButton *closeButton() const { return m_close; }
  [[nodiscard]] QAbstractButton *segment(RecapKind kind) const;
  // The body's control or text of that key ("recap-create", "recap-changed", …), or null.
  [[nodiscard]] QWidget *part(const QString &key) const;
  // Where the made step's cover picture goes; the story's thumbnail fills it.
  [[nodiscard]] QWidget *thumbnailSlot() const { return m_thumbnailSlot; }

private:
  void refresh();
  void rebuildBody();
  void close();
  // Closes the sheet, then runs `then`.
  void leaveFor(std::function<void()> then);
  void start();

  RecapSheetInputs m_in;
  QDate m_today;
  QList<RecapPeriod> m_choices;
  RecapPeriod m_chosen;
  std::optional<RecapDrawerStep> m_step;
  QWidget *m_badge;
  QLabel *m_title;
  QLabel *m_subtitle;
  QAbstractButton *m_close;
  QList<QAbstractButton *> m_segments;
  QVBoxLayout *m_column;
  QWidget *m_body = nullptr;
  QWidget *m_thumbnailSlot = nullptr;
  bool m_refreshQueued = false;
};

// Opens the recap sheet of a period in a popover beside `anchor` (global coordinates), which
// a press outside dismisses; without an anchor, as a bottom sheet over `context`'s window.
// A made recap as the sheet offers it: the story of a period, and watching it.
struct RecapSheetStory {
  std::function<std::optional<RecapStory>(const RecapPeriod &)> storyFor;
  std::function<void(const RecapPeriod &)> openStory;
};
QPointer<PopoverRoute> showRecapSheetFor(QWidget *context, const RecapPeriod &period,
                                         const std::optional<QRectF> &anchor, RecapStore *store,
                                         const RecapActions &actions, QDate today, RecapSheetStory story = {});

}  // namespace tuvo
