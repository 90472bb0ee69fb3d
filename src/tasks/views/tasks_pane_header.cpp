/*
 * Builds the two widgets of the pane header: a title with a day beside it, and a progress ring
 * with its count and a "Choose again" button. The title widget is passive and shows what setInputs
 * gives it. The progress widget pulls its numbers from the controller in rebuild, which runs at
 * construction, on each change the controller reports and on each new filter. The counting and
 * wording rules live in tasks_screen_rules, so this code only wires them to widgets.
 */
#include "tasks/views/tasks_pane_header.h"

#include "tasks/task_list_controller.h"
#include "tasks/views/task_card_texts.h"
#include "tasks/views/tasks_screen_rules.h"
#include "kit/icon_set.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/done_progress_ring.h"
#include "kit/views/glyph_icon.h"

#include <QHBoxLayout>

namespace tuvo {

TasksBandTitle::TasksBandTitle(const TaskViewEnv &env, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tasks-band-title"));
  // Maximum width keeps the band from growing past its size hint, while the layout may still
  // shrink it.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 9);
  m_title = new TaskText(QString(), taskTextStyle(env.theme.primaryText, 13, 18), env.s(), 2, this);
  m_title->setAccessibleRole(QAccessible::Heading);
  m_title->setShrinks(true);
  row->addWidget(m_title, 0, Qt::AlignBaseline);
  m_day = new TaskText(QString(), taskTextStyle(env.palette.mutedText, 13, 18), env.s(), 2, this);
  m_day->setShrinks(true);
  row->addWidget(m_day, 0, Qt::AlignBaseline);
}

void TasksBandTitle::setInputs(const QString &title, const QDateTime &day) {
  m_title->setText(title);
  m_day->setText(taskDayLabel(day.date()));
}

TasksProgressHeader::TasksProgressHeader(const TaskViewEnv &env, TaskListController &controller,
                                         std::function<void()> onChooseAgain, QWidget *parent)
    : QWidget(parent), m_env(env), m_controller(&controller) {
  setObjectName(QStringLiteral("tasks-progress"));
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 0, 0, 8, 0);
  row->setSpacing(0);
  const TaskThemeRoles &theme = env.theme;
  DoneProgressRing::Colours colours;
  colours.fill = theme.accentTint.toQColor();
  colours.check = theme.onAccent.toQColor();
  // Only a light theme sets the ring's own colour; a dark one keeps the default that Colours
  // starts with.
  if (!theme.isDark()) colours.ring = theme.secondaryText.toQColor();
  m_ring = new DoneProgressRing(0, 0, colours, 14, this);
  setScaledFixedSize(*m_ring, 14, 14);
  row->addWidget(m_ring, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 6);
  TextStyle style = taskTextStyle(env.palette.mutedText, 12, 16);
  // Tabular figures give every digit the same width, so the label does not jitter as the counts
  // change.
  style.features = {FontFeature{QStringLiteral("tnum"), 1}};
  m_text = new TaskText(QString(), style, env.s(), 1, this);
  m_text->setObjectName(QStringLiteral("tasks-done-today"));
  m_text->setHiddenFromAccessibility(true);
  row->addWidget(m_text, 0, Qt::AlignVCenter);
  // The gap is a widget and not layout spacing, because rebuild has to hide it together with its
  // neighbours.
  m_gap = new QWidget(this);
  setScaledFixedWidth(*m_gap, 14);
  row->addWidget(m_gap);
  auto *glyph = new GlyphIcon(iconRefresh(), 14, theme.secondaryText.toQColor());
  auto *gap = new QWidget;
  setScaledFixedWidth(*gap, 6);
  auto *label = new TaskText(QStringLiteral("Choose again"), taskTextStyle(theme.secondaryText, 13, 18), env.s());
  m_chooseAgain = new TaskPillButton(env, QStringLiteral("Choose again"), std::move(onChooseAgain),
                                     {glyph, gap, label}, std::nullopt, {28, 28, 6, 8}, this);
  m_chooseAgain->setObjectName(QStringLiteral("tasks-choose-again"));
  row->addWidget(m_chooseAgain, 0, Qt::AlignVCenter);
  // With this as the context object, the connection ends when the header is destroyed. The first
  // rebuild comes last since it touches the ring, text, gap and button made above.
  connect(&controller, &Observable::changed, this, [this] { rebuild(); });
  rebuild();
}

void TasksProgressHeader::setFilter(const TaskFilter &filter) {
  m_filter = filter;
  rebuild();
}

void TasksProgressHeader::rebuild() {
  TaskListController *controller = m_controller.data();
  // The QPointer turns null once the controller is destroyed; the header then keeps what it last
  // showed.
  if (!controller) return;
  // Midnight, in local time, of the day on the controller's clock, so a test clock moves the count
  // as well.
  const QDateTime today(QDateTime::fromMSecsSinceEpoch(controller->nowMillis()).date(), QTime(0, 0));
  const int finished = controller->taskList().doneCountSince(today, m_filter.noteId);
  const int open = int(controller->visibleItems(m_filter.noteId).size());
  // The total is what is still open plus what was finished today: 2 open and 3 finished read as "3
  // of 5".
  const int total = open + finished;
  m_ring->setVisible(total > 0);
  m_text->setVisible(total > 0);
  if (total > 0) {
    m_ring->setProgress(finished, total);
    m_text->setText(tasksDoneTodayText(finished, total));
  }
  const bool offered = chooseAgainOffered(controller->upNextView(m_filter.noteId));
  m_chooseAgain->setVisible(offered);
  // The gap separates count and button, so it shows only when both do.
  m_gap->setVisible(offered && total > 0);
}

}  // namespace tuvo
