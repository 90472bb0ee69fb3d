/*
 * Shows the details of one task and sends what is typed to a TaskDetailsWriter. Both the
 * constructor and setItem() work out whether the note can be edited, bring the text into the
 * field, rebuild the thumbnail and finish with refreshState(), which decides what is visible.
 * Typing takes the other direction: the field's change signal goes to the writer, and a flag keeps
 * text filled in by the sheet from being written back. The sheet stands either beside the list at
 * a set width or over it.
 */
#include "tasks/views/task_details_sheet.h"

#include "tasks/task_list_controller.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tuvo {

namespace {

// The text is created without a parent because the button's constructor adopts its children. The
// hit height and the pill height are both 32, so the painted pill fills the area that can be
// clicked.
TaskPillButton *detailsTextButton(const TaskViewEnv &env, const QString &label, const Colour &colour, int size,
                                  int lineHeight, std::function<void()> action, int inset, QWidget *parent) {
  auto *text = new TaskText(label, taskTextStyle(colour, size, lineHeight), env.s());
  auto *button = new TaskPillButton(env, label, std::move(action), {text}, std::nullopt, {32, 32, 4, inset}, parent);
  return button;
}

}  // namespace

// The writer is built from m_item and not from item, which has been moved from by then. That
// relies on m_item being declared ahead of m_writer, as members are initialised in the order of
// their declaration.
TaskDetailsSheet::TaskDetailsSheet(const TaskViewEnv &env, TaskItem item, TaskListController &controller,
                                   std::function<void()> onClose, std::function<void()> onOpenNote, QWidget *parent)
    : QWidget(parent), m_env(env), m_item(std::move(item)), m_controller(controller),
      m_writer(std::make_unique<TaskDetailsWriter>(controller, m_item)), m_onClose(std::move(onClose)) {
  setObjectName(QStringLiteral("tasks-details"));
  // Its width beside the list is its size hint, at the zoom of the moment.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  const TaskThemeRoles &theme = env.theme;
  auto *outer = new QVBoxLayout(this);
  // The 1 px on the left is kept free of children for the divider line that paintEvent() draws
  // there.
  outer->setContentsMargins(1, 0, 0, 0);
  outer->setSpacing(0);

  auto *header = new QWidget(this);
  header->setObjectName(QStringLiteral("tasks-details-header"));
  header->setFixedHeight(int(std::round(52 * env.s())));
  auto *headerRow = new QHBoxLayout(header);
  setScaledMargins(*headerRow, 20, 0, 12, 0);
  headerRow->addWidget(new TaskText(QStringLiteral("Details"), taskTextStyle(theme.primaryText, 13, 18), env.s(), 1, header));
  headerRow->addStretch(1);
  // The button gets a lambda even when there is no close callback, so it remains focusable and the
  // check happens on the press.
  m_close = detailsTextButton(
      env, QStringLiteral("Close"), theme.secondaryText, 13, 18,
      [this] {
        if (m_onClose) m_onClose();
      },
      8, header);
  m_close->setObjectName(QStringLiteral("tasks-details-close"));
  headerRow->addWidget(m_close);
  outer->addWidget(header);
  auto *divider = new QWidget(this);
  divider->setFixedHeight(1);
  // A plain QWidget does not paint its palette's window colour by itself; without this the divider
  // would be invisible.
  divider->setAutoFillBackground(true);
  QPalette dividerColour = divider->palette();
  dividerColour.setColor(QPalette::Window, theme.divider.toQColor());
  divider->setPalette(dividerColour);
  outer->addWidget(divider);

  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *body = new QWidget(scroll);
  auto *column = new QVBoxLayout(body);
  setScaledMargins(*column, 20, 24, 20, 20);
  column->setSpacing(0);
  m_words = new TaskText(m_item.text, taskTextStyle(theme.primaryText, 15, 20), env.s(), 1000, body);
  column->addWidget(m_words);
  addScaledSpacing(*column, 8);
  m_thumbSlot = new QWidget(body);
  auto *thumbRow = new QHBoxLayout(m_thumbSlot);
  thumbRow->setContentsMargins(0, 0, 0, 0);
  // The thumbnail is later inserted at index 0, ahead of this stretch, which holds it to the left.
  thumbRow->addStretch(1);
  column->addWidget(m_thumbSlot);
  m_add = detailsTextButton(env, QStringLiteral("Add details"), theme.accentText, 13, 20, [this] { addDetails(); }, 0, body);
  m_add->setObjectName(QStringLiteral("tasks-details-add"));
  column->addWidget(m_add, 0, Qt::AlignLeft);
  m_field = new QPlainTextEdit(body);
  m_field->setObjectName(QStringLiteral("tasks-details-field"));
  m_field->setFrameShape(QFrame::NoFrame);
  m_field->setFont(taskFont(taskTextStyle(theme.secondaryText, 13, 20), env.s()));
  // Removes the margin a text document has by default, which would set the typed text further in
  // than the labels around it.
  m_field->document()->setDocumentMargin(0);
  setScaledMinimumHeight(*m_field, 80);
  QPalette fieldColours = m_field->palette();
  fieldColours.setColor(QPalette::Base, Qt::transparent);
  fieldColours.setColor(QPalette::Text, theme.secondaryText.toQColor());
  m_field->setPalette(fieldColours);
  column->addWidget(m_field);
  addScaledSpacing(*column, 4);
  m_hint = new TaskText(QString(), taskTextStyle(theme.tertiaryText, 13, 18), env.s(), 4, body);
  m_hint->setObjectName(QStringLiteral("tasks-details-hint"));
  column->addWidget(m_hint);
  addScaledSpacing(*column, 8);
  m_openNote = detailsTextButton(env, QStringLiteral("Open in note"), theme.accentText, 13, 16, std::move(onOpenNote), 0, body);
  m_openNote->setObjectName(QStringLiteral("tasks-details-open-note"));
  column->addWidget(m_openNote, 0, Qt::AlignLeft);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged also fires when the sheet itself sets the text. Without the m_filling check,
    // merely showing a task would write its details back into the note.
    if (m_filling || !m_editable) return;
    m_writer->write(m_field->toPlainText());
    refreshState();
  });
  m_editable = m_controller.canEditNote(m_item.note);
  fill(readTaskDetails(m_item.note->body, m_item.line));
  rebuildThumbnail();
  refreshState();
}

TaskDetailsSheet::~TaskDetailsSheet() = default;

void TaskDetailsSheet::setItem(TaskItem item) {
  // Compared before the next line replaces m_item; afterwards the ids would always match.
  const bool sameTask = item.id() == m_item.id();
  m_item = std::move(item);
  m_editable = m_controller.canEditNote(m_item.note);
  m_words->setText(m_item.text);
  const QString text = readTaskDetails(m_item.note->body, m_item.line);
  if (sameTask) {
    m_writer->setItem(m_item);
    // Never under the person's typing.
    if (text != m_field->toPlainText() && !m_field->hasFocus()) fill(text);
  } else {
    // Another task needs a writer of its own, or typing would go to the previous task. The field
    // is refilled here even when it has the focus, and m_adding is reset so that the new task may
    // offer its add button.
    m_writer = std::make_unique<TaskDetailsWriter>(m_controller, m_item);
    m_adding = false;
    fill(text);
  }
  rebuildThumbnail();
  refreshState();
}

// True when there is nothing to show and the person has not asked to add anything. Once m_adding
// is set, the field stays open even if it is emptied again, until another task is shown.
bool TaskDetailsSheet::inAddState() const {
  return !m_adding && m_field->toPlainText().trimmed().isEmpty() && !m_item.details;
}

// setPlainText() emits textChanged before it returns, so the flag covers exactly the signal caused
// by this call.
void TaskDetailsSheet::fill(const QString &text) {
  m_filling = true;
  m_field->setPlainText(text);
  m_filling = false;
}

void TaskDetailsSheet::addDetails() {
  if (!m_editable) return;
  // Set before refreshState(), which would otherwise find the add state still on and keep the
  // field hidden. The field in turn has to be visible before it can take the focus straight away.
  m_adding = true;
  refreshState();
  m_field->setFocus(Qt::OtherFocusReason);
  m_writer->addDetails();
}

// Derives the visible parts from the current state, so it must run after any change to m_editable,
// m_adding, the item or the text. A read-only note without details shows neither the button nor
// the field, just the hint.
void TaskDetailsSheet::refreshState() {
  const bool adding = inAddState();
  m_add->setVisible(adding && m_editable);
  m_field->setVisible(!adding);
  m_field->setReadOnly(!m_editable);
  m_field->setPlaceholderText(m_editable ? QStringLiteral("Add details") : QString());
  QString hint;
  if (!m_editable) hint = QStringLiteral("You can view this note, not change it.");
  else if (adding) hint = QStringLiteral("Writes under the task, in its note.");
  m_hint->setText(hint);
  m_hint->setVisible(!hint.isEmpty());
}

void TaskDetailsSheet::rebuildThumbnail() {
  if (m_thumbnail) {
    // Deleted at once and not later, so the old thumbnail has left the layout before the new one
    // goes in.
    delete m_thumbnail;
    m_thumbnail = nullptr;
  }
  if (m_item.details) {
    // The thumbnail follows the zoom itself; the text size on top of it.
    m_thumbnail = new TaskThumbnail(m_env, m_item, *m_item.details, int(std::round(72 * interfaceScale().text)),
                                    m_thumbSlot);
    static_cast<QHBoxLayout *>(m_thumbSlot->layout())->insertWidget(0, m_thumbnail);
  }
  // A task can have details without a thumbnail to show. Hiding the whole slot keeps an empty row
  // out of the column.
  m_thumbSlot->setVisible(m_thumbnail && !m_thumbnail->isEmpty());
}

void TaskDetailsSheet::setCoversList(bool covers) {
  if (covers == m_covers) return;
  m_covers = covers;
  setSizePolicy(covers ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Preferred);
  // sizeHint() depends on m_covers, so the parent layout has to ask for it again.
  updateGeometry();
}

QSize TaskDetailsSheet::sizeHint() const {
  QSize hint = QWidget::sizeHint();
  if (!m_covers) hint.setWidth(interfaceScale().lengthPx(kWidth));
  return hint;
}

void TaskDetailsSheet::keyPressEvent(QKeyEvent *event) {
  // Beside the list, Escape belongs to the list.
  if (m_covers && event->key() == Qt::Key_Escape && !event->isAutoRepeat() && m_onClose) {
    event->accept();
    m_onClose();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TaskDetailsSheet::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), m_env.theme.surface.toQColor());
  painter.fillRect(QRect(0, 0, 1, height()), m_env.theme.divider.toQColor());
}

}  // namespace tuvo
