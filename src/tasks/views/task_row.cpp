/*
 * Shows one task as a row and rebuilds its contents when the arrangement has to change. New
 * inputs, hover and resizing all lead to replan(), which gathers the current state, gets a plan
 * from planTaskRow() and calls build() if the plan differs or the caller insists. build() replaces
 * the whole content widget, so child pointers taken from a row hold only until the next rebuild.
 * The flash runs apart from this: a repeating timer updates m_flash and asks for a repaint. The
 * "More" button and a right press open the same menu.
 */
#include "tasks/views/task_row.h"

#include "core/time/clock.h"
#include "tasks/views/task_card_texts.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tuvo {

QPointer<MenuView> showTaskMenu(QWidget *context, QPoint globalPosition, const TaskMenuEntries &entries) {
  ContextMenuConfig config;
  config.globalPosition = globalPosition;
  config.entries = taskMenuItems(entries);
  // The choice is looked up in the list the menu was opened with, not in a newer one.
  config.onResult = [entries](std::optional<QString> id) { runTaskMenuChoice(entries, id); };
  return showContextMenu(context, std::move(config));
}

// A non-primary button passes an empty optional as its fill. The object name follows the label,
// "Keep" giving "tasks-review-keep", so rewording a label also renames its button.
TaskPillButton *TaskReviewButton::create(const TaskViewEnv &env, const QString &label, std::function<void()> action,
                                         bool primary, QWidget *parent) {
  const Colour colour = primary ? env.palette.primaryText : env.palette.secondaryText;
  auto *text = new TaskText(label, taskTextStyle(colour, 12, 16), env.s());
  std::optional<Colour> fill;
  if (primary) fill = env.palette.softFill;
  auto *button = new TaskPillButton(env, label, std::move(action), {text}, fill, {24, 24, 4, 9}, parent);
  button->setObjectName(QStringLiteral("tasks-review-") + label.toLower());
  return button;
}

TaskRow::TaskRow(const TaskViewEnv &env, TaskRowInputs inputs, QWidget *parent)
    : TaskSurface(parent), m_env(env), m_inputs(std::move(inputs)) {
  setAccessibleRole(QAccessible::ListItem);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  // Must exist before replan(true), because build() adds the content through layout().
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  replan(true);
  if (m_inputs.flash) startFlash();
}

// Another key means the widget now stands for another task, so a running flash is stopped and a
// new one may start. With the same key m_flashStarted stays set even after the flash has ended, so
// a repeated flash request does nothing. The rebuild is forced because texts and callbacks can
// change while the plan stays equal.
void TaskRow::setInputs(TaskRowInputs inputs) {
  // Compared before the move below overwrites the old key.
  const bool sameRow = inputs.key == m_inputs.key;
  m_inputs = std::move(inputs);
  if (!sameRow) {
    m_flashTimer.cancel();
    m_flashStarted = false;
    m_flash = 0;
  }
  replan(true);
  if (m_inputs.flash && !m_flashStarted) startFlash();
}

// The row's side margins.
double TaskRow::bodyWidth() const { return std::max(0, width() - interfaceScale().lengthPx(8 + 10)); }

// Worked out at each call from the flash value and the plan, so a flash tick needs a repaint but
// no rebuild.
std::optional<Colour> TaskRow::background() const {
  return taskRowBackground(m_flash, m_plan.hoverActive, m_env.theme.highlight, m_env.palette.softFill);
}

// Hover and resize pass false and keep the present widgets while the arrangement stays the same;
// the constructor and setInputs() pass true and always rebuild.
void TaskRow::replan(bool force) {
  TaskRowInput in;
  in.done = m_inputs.done;
  in.hovered = isHovered();
  in.hasNoteLabel = m_inputs.noteLabel.has_value();
  // Before the first layout the row plans for a comfortable width.
  in.width = testAttribute(Qt::WA_Resized) ? bodyWidth() : 600;
  in.s = m_env.s();
  in.s16 = m_env.s16();
  in.zoom = interfaceScale().zoom;
  const TaskRowPlan plan = planTaskRow(m_inputs.item, m_inputs.now, in);
  // A plan field that build() reads and that can change on its own through hover or width has to
  // be compared here, or the old widgets would stay.
  const bool changed = plan.underReview != m_plan.underReview || plan.hoverActive != m_plan.hoverActive ||
                       plan.wide != m_plan.wide || plan.promptBelow != m_plan.promptBelow ||
                       plan.linkBelow != m_plan.linkBelow || plan.noteColumnWidth != m_plan.noteColumnWidth ||
                       plan.promptInline != m_plan.promptInline;
  // Stored before build(), which takes the new plan from the member.
  m_plan = plan;
  if (force || changed) build();
  update();
}

void TaskRow::build() {
  // The old content disappears at once but is deleted later by the event loop. A rebuild can be
  // set off from a handler of one of its own children, such as a button's click, and deleting it
  // on the spot would destroy an object still in use.
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  // Clears the optional parts, so that an accessor returns null for one this plan leaves out
  // instead of a widget about to be deleted. The check box and the text are made anew on each pass
  // and need no clearing.
  m_noteChip = nullptr;
  m_noteColumn = nullptr;
  m_prompt = nullptr;
  m_stillWant = nullptr;
  m_added = nullptr;
  m_more = nullptr;
  m_requeue = nullptr;
  m_badge = nullptr;
  m_keep = nullptr;
  m_remove = nullptr;

  const TaskViewEnv &env = m_env;
  const TaskPalette &pal = env.palette;
  const TaskRowInputs &in = m_inputs;
  m_content = new QWidget(this);
  auto *row = new QHBoxLayout(m_content);
  setScaledMargins(*row, 8, 0, 10, 0);
  row->setSpacing(0);
  setScaledMinimumHeight(*m_content, 36);

  m_checkBox = new TaskCheckBox(env, in.onToggle, in.item.text, in.done, m_content);
  row->addWidget(m_checkBox, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 8);

  // A lambda because the prompt can go below the text or beside it. The question may be left out,
  // while the two buttons are part of every prompt.
  const auto makePrompt = [&] {
    auto *prompt = new QWidget(m_content);
    auto *run = new QHBoxLayout(prompt);
    run->setContentsMargins(0, 0, 0, 0);
    setScaledSpacing(*run, 4);
    if (m_plan.stillWant) {
      m_stillWant = new TaskText(QStringLiteral("Still want this?"), taskTextStyle(pal.mutedText, 12, 16), env.s(), 1,
                                 prompt);
      run->addWidget(m_stillWant, 0, Qt::AlignVCenter);
    }
    m_keep = TaskReviewButton::create(env, QStringLiteral("Keep"), in.onKeep, true, prompt);
    m_remove = TaskReviewButton::create(env, QStringLiteral("Remove"), in.onRemove, false, prompt);
    run->addWidget(m_keep, 0, Qt::AlignVCenter);
    run->addWidget(m_remove, 0, Qt::AlignVCenter);
    prompt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_prompt = prompt;
    return prompt;
  };
  // Dereferences noteLabel, so it may be called only when there is one. The note column checks
  // that itself; linkBelow relies on the hasNoteLabel that replan() gave to the plan.
  const auto makeChip = [&] {
    m_noteChip = new NoteLinkChip(env, in.item.note, *in.noteLabel, in.onOpenNote, m_content);
    return m_noteChip;
  };

  auto *column = new QVBoxLayout;
  setScaledMargins(*column, 0, 4, 0, 4);
  setScaledSpacing(*column, 2);
  m_text = new TaskText(taskRowText(in.item), taskTextStyle(m_plan.mutedText ? pal.mutedText : pal.primaryText, 13, 18),
                        env.s(), 1, m_content);
  // Ignoring the width hint keeps a long task from demanding its full length; the text gets what
  // the stretch of its column leaves.
  m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  m_text->setOnTap(in.onOpenDetails);
  m_text->setAccessibleRole(QAccessible::Button);
  column->addWidget(m_text);
  if (m_plan.linkBelow) column->addWidget(makeChip(), 0, Qt::AlignLeft);
  if (m_plan.promptBelow) column->addWidget(makePrompt(), 0, Qt::AlignLeft);
  row->addLayout(column, 1);

  // The prompt takes precedence: if the plan also has an added label, the date is not shown.
  if (m_plan.promptInline) {
    addScaledSpacing(*row, 10);
    row->addWidget(makePrompt(), 0, Qt::AlignVCenter);
  } else if (m_plan.addedLabel) {
    addScaledSpacing(*row, 10);
    // Both instants become dates in the same zone, so the calendar day counts and not the hours
    // passed: a task added at 23:30 and seen at 00:30 was added on the previous date.
    const QDate now = m_inputs.now.toDateTime(env.zone).date();
    const QDate added = Instant::fromMillis(in.item.entry.addedAt).toDateTime(env.zone).date();
    m_added = new TaskText(QStringLiteral("Added ") + taskShortDate(added, now), taskTextStyle(pal.mutedText, 12, 16),
                           env.s(), 1, m_content);
    row->addWidget(m_added, 0, Qt::AlignVCenter);
  }
  if (m_plan.moreButton) {
    addScaledSpacing(*row, 8);
    auto *glyph = new GlyphIcon(iconMoreVertical(), 14, pal.secondaryText.toQColor());
    m_more = new TaskPillButton(env, QStringLiteral("More"), [this] { openMenuFromMore(); }, {glyph}, pal.buttonFill,
                                {24, 24, 4, 5}, m_content);
    m_more->setToolTip(QStringLiteral("More"));
    row->addWidget(m_more, 0, Qt::AlignVCenter);
  }
  if (m_plan.requeueGlyph) {
    addScaledSpacing(*row, 8);
    auto *glyph = new GlyphIcon(taskGlyphRequeue(), 14, pal.mutedText.toQColor(), m_content);
    glyph->setToolTip(QStringLiteral("Not finished, moved to the end"));
    glyph->setSemanticLabel(QStringLiteral("Not finished, moved to the end"));
    m_requeue = glyph;
    row->addWidget(glyph, 0, Qt::AlignVCenter);
  }
  if (m_plan.detailsBadge) {
    m_badge = new TaskDetailsBadge(env, in.item, m_content);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
  }
  addScaledSpacing(*row, 16);
  if (!m_plan.linkBelow) {
    // The column keeps its width even without a label, when it holds nothing but the stretch.
    // int() drops the fraction, so 120.8 becomes 120.
    m_noteColumn = new QWidget(m_content);
    m_noteColumn->setFixedWidth(int(m_plan.noteColumnWidth));
    auto *noteBox = new QHBoxLayout(m_noteColumn);
    noteBox->setContentsMargins(0, 0, 0, 0);
    if (in.noteLabel) noteBox->addWidget(makeChip(), 0, Qt::AlignLeft | Qt::AlignVCenter);
    noteBox->addStretch(1);
    row->addWidget(m_noteColumn, 0, Qt::AlignVCenter);
  }

  layout()->addWidget(m_content);
  // A child created while its parent is already on screen starts hidden, so a rebuild has to show
  // it.
  m_content->show();

  // Offers the menu's entries as custom actions of the row as well, skipping list places that hold
  // no entry.
  QList<std::pair<QString, std::function<void()>>> actions;
  for (const std::optional<TaskMenuEntry> &entry : in.menuEntries) {
    if (entry) actions.append({entry->label, entry->action});
  }
  setCustomActions(actions);
  setAccessibleName(taskRowText(in.item));
}

void TaskRow::openMenuFromMore() {
  TaskPillButton *more = m_more;
  // The button exists only while the plan asks for it, and before it has a size and is visible
  // there is no sensible place for the menu.
  if (!more || !more->testAttribute(Qt::WA_Resized) || !more->isVisible()) return;
  // QRect's bottom is the last row inside, hence the extra 1. At a zoom of 1, a 24 px high button
  // has its bottom at 23, and 23 + 5 = 28 leaves a gap of 4 px.
  showTaskMenu(this, more->mapToGlobal(more->rect().bottomLeft() + QPoint(0, interfaceScale().lengthPx(1 + 4))),
               m_inputs.menuEntries);
}

void TaskRow::hoverChanged() { replan(false); }

// The first resize also replaces the assumed width of 600 with the real one.
void TaskRow::resizeEvent(QResizeEvent *event) {
  TaskSurface::resizeEvent(event);
  replan(false);
}

void TaskRow::mousePressEvent(QMouseEvent *event) {
  // A right press ends here even when there are no entries, so the base class does not see it as
  // the start of a tap.
  if (event->button() == Qt::RightButton) {
    event->accept();
    if (!m_inputs.menuEntries.isEmpty()) {
      showTaskMenu(this, event->globalPosition().toPoint(), m_inputs.menuEntries);
    }
    return;
  }
  TaskSurface::mousePressEvent(event);
}

void TaskRow::paintEvent(QPaintEvent *) {
  const std::optional<Colour> fill = background();
  if (!fill) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill->toQColor());
  const double radius = interfaceScale().length(6);
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

void TaskRow::startFlash() {
  m_flashStarted = true;
  // The start time and the ticks must come from the same scheduler as the clock read in
  // tickFlash(), or the elapsed time would mix two clocks.
  Scheduler &scheduler = m_env.animations ? *m_env.animations : QtScheduler::instance();
  m_flashStart = scheduler.clock().now();
  m_flash = 1;
  m_flashTimer = scheduler.scheduleRepeating(std::chrono::milliseconds(16), this, [this] { tickFlash(); });
  update();
}

// The value follows from the time elapsed, not from the number of ticks, so late or dropped ticks
// do not lengthen the flash. At zero the timer stops, while m_flashStarted stays set for
// setInputs().
void TaskRow::tickFlash() {
  const Scheduler &scheduler = m_env.animations ? *m_env.animations : QtScheduler::instance();
  // Whole thousands only: a count of 16500 is passed on as 16.
  const qint64 elapsed = (scheduler.clock().now() - m_flashStart).count() / 1000;
  m_flash = taskFlashValue(elapsed);
  if (m_flash <= 0) {
    m_flash = 0;
    m_flashTimer.cancel();
  }
  update();
}

}  // namespace tuvo
