/*
 * Builds the cards and rows around the task list: the end of the day, the finished count, the
 * empty message, the waiting tasks and a finished task. Each constructor lays out its children and
 * takes its words from the text helpers, and presses go out through the callbacks passed in. Most
 * content is fixed once built, so new counts or items need a new widget. The finished task row is
 * the exception: it rebuilds its body when a resize changes whether the note link fits beside the
 * text. The paint helpers at the top give cards a common edge and outline.
 */
#include "tasks/views/task_cards.h"

#include "core/text/formatters.h"
#include "tasks/views/task_card_texts.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/glyph_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tuvo {

// Paints from back to front: shadow, edge, fill. Each shape covers most of the one before, so the
// order cannot change. The shadow reaches one scaled unit below the box, and the caller has to
// leave that room.
void paintRankingCardDecoration(QPainter &painter, const QRectF &box, const TaskViewEnv &env) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double radius = interfaceScale().length(14);
  if (!env.theme.isDark()) {
    painter.setBrush(Colour::black().withAlpha8(10).toQColor());
    painter.drawRoundedRect(box.translated(0, interfaceScale().length(1)), radius, radius);
  }
  // The ring: the card edge as a shadow spread by half a pixel.
  painter.setBrush(env.palette.cardEdge.toQColor());
  painter.drawRoundedRect(box, radius, radius);
  painter.setBrush(env.palette.cardFill.toQColor());
  // The fill is half a pixel smaller on each side, which leaves the edge colour visible as a thin
  // ring. The radius shrinks by the same half so that the ring keeps its width around the corners.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  painter.restore();
}

void paintHighContrastOutline(QPainter &painter, const QRectF &box, double radius, const TaskViewEnv &env) {
  if (!env.theme.highContrast) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(env.palette.border.toQColor(), 1));
  painter.setBrush(Qt::NoBrush);
  // A stroke lies half on each side of its path. Moved in by 0.5, a pen of width 1 on a box from 0
  // to 100 covers 0 to 1 and 99 to 100, so nothing is cut off at the widget's edge.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.restore();
}

TaskCardFrame::TaskCardFrame(const TaskViewEnv &env, QWidget *parent) : TaskSurface(parent), m_env(env) {}

void TaskCardFrame::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // Room below for the shadow.
  paintRankingCardDecoration(p, QRectF(rect()).adjusted(0, 0, 0, -interfaceScale().length(1)), m_env);
}

EndOfDayCard::EndOfDayCard(const TaskViewEnv &env, int finishedCount, QList<QWidget *> rows,
                           std::function<void()> onKeepGoing, QWidget *parent)
    : TaskCardFrame(env, parent) {
  setObjectName(QStringLiteral("tasks-evening"));
  const TaskPalette &pal = env.palette;
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 16, 18, 16, 16);
  column->setSpacing(0);
  auto *header = new QHBoxLayout;
  setScaledSpacing(*header, 8);
  header->addWidget(new GlyphIcon(taskGlyphSunset(), 16, pal.secondaryText.toQColor(), this), 0, Qt::AlignVCenter);
  auto *title = new TaskText(QStringLiteral("Done for today."), taskTextStyle(pal.primaryText, 15, 22, 520), env.s(),
                             1, this);
  title->setAccessibleRole(QAccessible::Heading);
  header->addWidget(title, 1);
  column->addLayout(header);
  addScaledSpacing(*column, 4);
  // The number left is the number of row widgets, so the list must hold exactly one widget for
  // each task left.
  m_body = new TaskText(endOfDayBodyText(finishedCount, int(rows.size())), taskTextStyle(pal.secondaryText, 13, 18),
                        env.s(), 4, this);
  column->addWidget(m_body);
  addScaledSpacing(*column, 10);
  for (QWidget *row : rows) {
    // The card becomes the parent and so deletes the rows with itself. The rows must not be null,
    // and they keep the order of the list.
    row->setParent(this);
    column->addWidget(row);
  }
  addScaledSpacing(*column, 14);
  auto *label = new TaskText(QStringLiteral("Keep going"), taskTextStyle(pal.primaryText, 13, 18, 460), env.s());
  m_keepGoing = new TaskPillButton(env, QStringLiteral("Keep going"), std::move(onKeepGoing), {label},
                                   pal.inlineCardFill, {32, 32, 6, 12}, this);
  m_keepGoing->setObjectName(QStringLiteral("tasks-keep-going"));
  column->addWidget(m_keepGoing, 0, Qt::AlignLeft);
}

DoneTodayCard::DoneTodayCard(const TaskViewEnv &env, int count, std::function<void()> onOpenDone, QWidget *parent)
    : TaskSurface(parent), m_env(env), m_label(doneTodayLabel(count)) {
  setObjectName(QStringLiteral("tasks-finished-today"));
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(m_label);
  setAccessibleDescription(QStringLiteral("Opens Done"));
  setOnTap(std::move(onOpenDone));
  const TaskPalette &pal = env.palette;
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 10, 0, 10, 0);
  row->setSpacing(0);
  row->addWidget(new GlyphIcon(iconTick(), 16, pal.mutedText.toQColor(), this), 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 10);
  auto *text = new TaskText(m_label, taskTextStyle(pal.secondaryText, 13, 18, 460), env.s(), 1, this);
  // The whole row is already announced as a button with this same text; without this a screen
  // reader could meet it twice.
  text->setHiddenFromAccessibility(true);
  row->addWidget(text, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(new GlyphIcon(iconChevronRight(), 14, pal.mutedText.toQColor(), this), 0, Qt::AlignVCenter);
  setScaledMinimumHeight(*this, 36);
}

void DoneTodayCard::paintEvent(QPaintEvent *) {
  // At rest nothing is painted and the background behind the row shows through.
  if (!isHovered()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_env.palette.softFill.toQColor());
  const double radius = interfaceScale().length(6);
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

TasksEmptyMessage::TasksEmptyMessage(const TaskViewEnv &env, const QString &message, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("tasks-empty"));
  auto *box = new QHBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  m_text = new TaskText(message, taskTextStyle(env.palette.primaryText, 15, 20, 600), env.s(), 3, this);
  box->addWidget(m_text, 1, Qt::AlignLeft);
}

// Stacks the given widgets without gaps and takes them over as children, so they are deleted with
// the group. None of them may be null.
TaskRowGroup::TaskRowGroup(QList<QWidget *> children, QWidget *parent) : QWidget(parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (QWidget *child : children) {
    child->setParent(this);
    column->addWidget(child);
  }
}

WaitingTasksRow::WaitingTasksRow(const TaskViewEnv &env, QList<TaskItem> items, TaskDayOf dayOf,
                                 std::function<void(const QString &noteId)> openNote, QWidget *parent)
    : TaskSurface(parent), m_env(env) {
  setObjectName(QStringLiteral("tasks-later"));
  QList<std::optional<QDate>> days;
  // One entry is added for every item, even without a day, so that an index into days is also an
  // index into items.
  for (const TaskItem &item : items) days.append(dayOf ? dayOf(item) : std::nullopt);
  m_first = waitingFirstIndex(days);
  const TaskPalette &pal = env.palette;
  const QString count = waitingCountText(int(items.size()));
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 10, 0, 10, 0);
  row->setSpacing(0);
  auto *lead = new QWidget(this);
  setScaledFixedSize(*lead, 30, 20);
  auto *leadLayout = new QHBoxLayout(lead);
  setScaledMargins(*leadLayout, 2, 2, 0, 2);
  leadLayout->addWidget(new GlyphIcon(iconCalendar(), 16, pal.mutedText.toQColor(), lead), 0, Qt::AlignLeft);
  row->addWidget(lead, 0, Qt::AlignVCenter);
  m_count = new TaskText(count, taskTextStyle(pal.secondaryText, 13, 18), env.s(), 1, this);
  // The text's own width is ignored, so a long count gives way in a narrow row instead of pushing
  // the day and the chevron out.
  m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  row->addWidget(m_count, 1, Qt::AlignVCenter);
  setScaledMinimumHeight(*this, 36);
  // Without any day there is nothing to open: the row stays plain text, with no day, no chevron
  // and no tap, and m_day is not created here.
  if (!m_first) {
    setAccessibleRole(QAccessible::StaticText);
    setAccessibleName(count);
    return;
  }
  const QDate day = *days[*m_first];
  addScaledSpacing(*row, 10);
  m_day = new TaskText(taskDayLabel(day), taskTextStyle(pal.mutedText, 12, 16), env.s(), 1, this);
  row->addWidget(m_day, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 16);
  row->addWidget(new GlyphIcon(iconChevronRight(), 12, pal.mutedText.toQColor(), this), 0, Qt::AlignVCenter);
  // The row stands for all waiting tasks, but the day shown, the description and the press all
  // belong to this one item, the earliest.
  const TaskItem first = items[*m_first];
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(waitingAccessibleLabel(int(items.size()), day));
  setAccessibleDescription(QStringLiteral("Open ") + first.note.displayTitle());
  if (openNote) {
    // Only the id is kept for the press, not the whole item.
    const QString noteId = first.note->id;
    setOnTap([openNote, noteId] { openNote(noteId); });
  }
}

void WaitingTasksRow::paintEvent(QPaintEvent *) {
  // A row that cannot be pressed gets no hover fill, so it does not look like a button. That is
  // the case without a day or without an openNote callback.
  if (!isHovered() || !hasTap()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_env.palette.softFill.toQColor());
  const double radius = interfaceScale().length(6);
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

DoneTaskRow::DoneTaskRow(const TaskViewEnv &env, TaskItem item, std::optional<QString> noteLabel,
                         std::function<void()> onUntick, std::function<void()> onOpenNote, QWidget *parent)
    : QWidget(parent),
      m_env(env),
      m_item(std::move(item)),
      m_noteLabel(std::move(noteLabel)),
      m_onOpenNote(std::move(onOpenNote)) {
  setObjectName(m_item.id());
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 10, 0, 10, 0);
  row->setSpacing(0);
  m_check = new TaskCheckBox(env, std::move(onUntick), m_item.text, true, this);
  row->addWidget(m_check, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 12);
  m_body = new QWidget(this);
  // The body takes whatever width the check box and the time leave, whatever its text would like.
  // The width decision in buildBody() rests on this, as the body's contents must not set its
  // width.
  m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(m_body, 1, Qt::AlignVCenter);
  const std::optional<QDateTime> done = m_item.doneDay();
  // A task without a done day gets an empty label. The minimum width below still holds its place,
  // so bodies line up from row to row.
  m_time = new TaskText(done ? formatClockTime(done->time()) : QString(),
                        taskTextStyle(env.theme.tertiaryText, 12.5, 16), env.s(), 1, this);
  m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setScaledMinimumWidth(*m_time, 44);
  row->addWidget(m_time, 0, Qt::AlignVCenter);
  setScaledMinimumHeight(*this, 38);
  // Runs before the row has a real size, so the first layout is chosen for an assumed width and
  // resizeEvent() corrects it if needed.
  buildBody();
}

double DoneTaskRow::bodyWidth() const {
  // Until the row has been given a size, the body's width means nothing, so 600 is assumed, as in
  // buildBody().
  return testAttribute(Qt::WA_Resized) ? m_body->width() : 600;
}

void DoneTaskRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Applies the row's layout now. Otherwise m_body could still have its old width when it is
  // measured on the next line.
  layout()->activate();
  // Rebuilds only when the choice flips. With s16 at 1, going from 260 to 210 keeps the widgets,
  // and going on to 190 moves the link below. Without a note label there is no link to move.
  if (m_noteLabel && doneRowLinkBelow(m_body->width(), m_env.s16()) != m_linkBelow) buildBody();
}

void DoneTaskRow::buildBody() {
  const double width = m_body->width() > 0 && testAttribute(Qt::WA_Resized) ? m_body->width() : 600;
  m_linkBelow = m_noteLabel && doneRowLinkBelow(width, m_env.s16());
  if (m_built) {
    for (QWidget *child : m_body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
      // deleteLater() waits for the event loop, so the old widgets are hidden at once to keep them
      // from showing along with the new ones.
      child->hide();
      child->deleteLater();
    }
  }
  // A widget takes only one layout, so the old one must go before a new one is created on m_body.
  // On the first build this is null and the delete does nothing.
  delete m_body->layout();
  m_built = true;
  // The old chip is about to be deleted, and a new one is made only when there is a note label.
  m_chip = nullptr;
  // The link goes under the text when the body is narrow and beside it otherwise. The casts give
  // both branches of the choice the same type.
  QBoxLayout *box = m_linkBelow || !m_noteLabel ? static_cast<QBoxLayout *>(new QVBoxLayout(m_body))
                                                : static_cast<QBoxLayout *>(new QHBoxLayout(m_body));
  box->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*box, m_linkBelow ? 0 : 12);
  m_text = new TaskText(m_item.text, makeTextStyleForWeight(400, m_env.theme.tickedText, 16, 28), m_env.s(), 1, m_body);
  m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  box->addWidget(m_text, 1);
  if (m_noteLabel) {
    m_chip = new NoteLinkChip(m_env, m_item.note, *m_noteLabel, m_onOpenNote, m_body);
    // Beside the text the chip is limited so that the task keeps most of the width: a body of 400
    // at zoom 1 allows it 160. Below the text it has a line to itself and needs no limit.
    if (!m_linkBelow) m_chip->setMaximumWidth(int(doneRowChipMaxWidth(width, interfaceScale().zoom)));
    box->addWidget(m_chip, 0, Qt::AlignLeft | Qt::AlignVCenter);
  }
}

}  // namespace tuvo
