/*
 * Builds the row for typing a new task: a line edit, and beside it a chip that shows the target
 * note and opens a menu to change it. The row keeps the note, the candidates and the key hint, and
 * pushes them to its children in restyle(), which runs after each setter and when the line edit
 * gains or loses focus. The chip shows what setInputs() last gave it. A picked note, a submit and
 * an Escape are only reported through callbacks, so a pick shows on the chip once setTarget() is
 * called with it.
 */
#include "tasks/views/task_add_field.h"

#include "tasks/views/task_cards.h"
#include "tasks/views/tasks_screen_rules.h"
#include "kit/icon_set.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace tuvo {

namespace {

// The null check on labelOf matters because calling an empty std::function throws; the note's own
// title serves instead.
QString chipLabelFor(const std::optional<Note> &note, const TasksNoteChip::LabelOf &labelOf) {
  if (!note) return QStringLiteral("No note");
  return labelOf ? labelOf(*note) : note->displayTitle();
}

}  // namespace

TasksNoteChip::TasksNoteChip(const TaskViewEnv &env, LabelOf labelOf, OnPick onPick, QWidget *parent)
    : TaskSurface(parent), m_env(env), m_labelOf(std::move(labelOf)), m_onPick(std::move(onPick)) {
  setObjectName(QStringLiteral("tasks-note-picker"));
  setToolTip(QStringLiteral("Add to a note"));
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(QStringLiteral("Add to a note"));
  setCursor(Qt::PointingHandCursor);
  setTabFocusable(true);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 8, 0, 8, 0);
  row->setSpacing(0);
  m_square = new NoteTagSquare(env, std::nullopt, 8, this);
  row->addWidget(m_square, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 6);
  m_label = new TaskText(QStringLiteral("No note"), taskTextStyle(env.palette.secondaryText, 12, 16), env.s(), 1, this);
  m_label->setShrinks(true);
  row->addWidget(m_label, 1, Qt::AlignVCenter);
  addScaledSpacing(*row, 6);
  m_chevron = new GlyphIcon(iconChevronDown(), 12, env.palette.mutedText.toQColor(), this);
  row->addWidget(m_chevron, 0, Qt::AlignVCenter);
  setScaledMinimumHeight(*this, 28);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setOnTap([this] { (void)openMenu(); });
}

// The row calls this on every restyle and resize, so it must stay cheap and must not call back
// into the row.
void TasksNoteChip::setInputs(const std::optional<Note> &note, QList<Note> candidates, bool showChevron,
                              double maxWidth) {
  m_candidates = std::move(candidates);
  m_square->setNote(m_env, note);
  m_label->setText(chipLabelFor(note, m_labelOf));
  setAccessibleName(QStringLiteral("Add to a note: ") + m_label->text());
  m_chevron->setVisible(showChevron);
  m_maxWidth = maxWidth;
  // Qt does not accept a negative maximum width, so a very narrow row gives 0. The fraction is cut
  // off: 151.9 becomes 151, while maxWidth() still reports 151.9.
  setMaximumWidth(std::max(0, int(maxWidth)));
  updateGeometry();
}

// Asks for the explicit hidden flag, since isVisible() would also be false while a parent is not
// shown yet.
bool TasksNoteChip::chevronShown() const { return !m_chevron->isHidden(); }

QPointer<MenuView> TasksNoteChip::openMenu() {
  // Unplaced, there is nothing to hang the menu from.
  if (!isVisible() || width() <= 0 || height() <= 0) return nullptr;
  QList<MenuEntry> entries;
  const auto entry = [](const QString &id, const QString &label) {
    MenuEntry e;
    e.action.id = id;
    e.action.label = label;
    return e;
  };
  // The ids are positions: "0" is no note and "1" is the first candidate. onResult below relies on
  // this shift by one.
  entries.append(entry(QStringLiteral("0"), QStringLiteral("No note")));
  for (qsizetype i = 0; i < m_candidates.size(); ++i)
    entries.append(entry(QString::number(i + 1), chipLabelFor(m_candidates[i], m_labelOf)));
  ContextMenuConfig config;
  config.globalPosition = mapToGlobal(QPoint(0, height() + interfaceScale().lengthPx(4)));
  config.entries = std::move(entries);
  // The notes are those offered when the menu opened.
  config.onResult = [pick = m_onPick, notes = m_candidates](std::optional<QString> id) {
    // No id, or no callback to tell, leaves the target as it is.
    if (!id || !pick) return;
    bool ok = false;
    const int index = id->toInt(&ok);
    // Index equal to size() is valid because of the shift. With three notes the ids run from 0 to
    // 3, and id 3 reads notes[2].
    if (!ok || index < 0 || index > notes.size()) return;
    if (index == 0) pick(std::nullopt);
    else pick(notes[index - 1]->id);
  };
  return showContextMenu(this, std::move(config));
}

void TasksNoteChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const InterfaceScale &k = interfaceScale();
  // The pill is drawn 2 units short at the top and the bottom, so the area that takes a press is
  // taller than what is seen.
  const QRectF box = QRectF(rect()).adjusted(0, k.length(2), 0, -k.length(2));
  const Colour fill = isHovered() ? m_env.theme.hoverFill(m_env.palette.chipFill) : m_env.palette.chipFill;
  const double radius = k.length(6);
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  painter.fillPath(path, fill.toQColor());
  if (hasFocus()) paintTaskFocusRing(painter, box, radius, m_env.palette.focusRing);
}

TaskAddField::TaskAddField(const TaskViewEnv &env, TaskAddFieldActions actions, QWidget *parent)
    : QWidget(parent), m_env(env), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("tasks-add-row"));
  setScaledMinimumHeight(*this, 40);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 12, 0, 8, 0);
  row->setSpacing(0);
  m_plus = new GlyphIcon(iconAdd(), 16, env.palette.mutedText.toQColor(), this);
  row->addWidget(m_plus, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 10);
  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("tasks-add-field"));
  m_field->setFrame(false);
  m_field->setPlaceholderText(QStringLiteral("Add a task…"));
  m_field->setFont(taskFont(taskTextStyle(env.palette.primaryText, 13, 18), env.s()));
  const int lineMargin = interfaceScale().lengthPx(11);
  // Two margins of 11 leave 18 of the row's minimum height of 40 for the text. They belong to the
  // line edit, so a press just above or below the text still lands in it.
  m_field->setTextMargins(0, lineMargin, 0, lineMargin);
  m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
  QPalette colours = m_field->palette();
  colours.setColor(QPalette::Base, Qt::transparent);
  colours.setColor(QPalette::Text, env.palette.primaryText.toQColor());
  colours.setColor(QPalette::PlaceholderText, env.palette.mutedText.toQColor());
  m_field->setPalette(colours);
  // Only the text margins above and below the line, as at every zoom.
  m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
  // The row learns of the line edit's focus changes and of Escape only through this filter.
  m_field->installEventFilter(this);
  row->addWidget(m_field, 1);
  addScaledSpacing(*row, 8);
  m_chip = new TasksNoteChip(env, m_actions.labelOf, m_actions.onPickNote, this);
  row->addWidget(m_chip, 0, Qt::AlignVCenter);
  addScaledSpacing(*row, 10);
  m_hint = new TaskText(QString(), keyHintTextStyle(env.palette.mutedText), env.s(), 1, this);
  m_hint->setHiddenFromAccessibility(true);
  setScaledMargins(*m_hint, 2, 0, 2, 0);
  row->addWidget(m_hint, 0, Qt::AlignVCenter);
  // Neither the text nor the focus is touched here; clearing the field after a submit is up to the
  // callback.
  connect(m_field, &QLineEdit::returnPressed, this, [this] {
    if (m_actions.onSubmit) m_actions.onSubmit();
  });
  // Must stay last: it uses the plus, the chip and the hint without null checks.
  restyle();
}

void TaskAddField::setTarget(const std::optional<Note> &note, QList<Note> candidates) {
  m_note = note;
  m_candidates = std::move(candidates);
  restyle();
}

void TaskAddField::setKeyHint(const std::optional<QString> &hint) {
  m_keyHint = hint;
  restyle();
}

// The chip lies inside this row too, so it is ruled out by name: focus on the chip does not count
// as focus on the field.
bool TaskAddField::isFocused() const {
  const QWidget *focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus)) && focus != m_chip;
}

// Focus on the line edit turns the plus to the accent colour, hides the chip's chevron and shows
// "↵" in place of the key hint.
void TaskAddField::restyle() {
  const bool focused = m_field->hasFocus();
  m_plus->setColour((focused ? m_env.palette.accent : m_env.palette.mutedText).toQColor());
  m_chip->setInputs(m_note, m_candidates, !focused, taskAddChipMaxWidth(width(), interfaceScale().zoom));
  m_hint->setText(focused ? QStringLiteral("↵") : m_keyHint.value_or(QString()));
  // Reads the text set just above, so the order matters. Without focus and without a key hint the
  // label is empty and takes no room.
  m_hint->setVisible(!m_hint->text().isEmpty());
}

bool TaskAddField::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field) {
    // Qt moves the focus before it sends these events, so hasFocus() in restyle() already gives
    // the new state. The event is not consumed, as the line edit needs it for its cursor.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) restyle();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      if (m_actions.onEscape) m_actions.onEscape();
      // Escape is consumed even without a callback, so it reaches neither the line edit nor the
      // widgets around it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TaskAddField::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  const double radius = interfaceScale().length(7);
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  painter.fillPath(path, m_env.palette.cardFill.toQColor());
  paintHighContrastOutline(painter, box, radius, m_env);
}

void TaskAddField::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Only the chip's width limit depends on the row's width, so a full restyle is not needed.
  m_chip->setInputs(m_note, m_candidates, !m_field->hasFocus(), taskAddChipMaxWidth(width(), interfaceScale().zoom));
}

}  // namespace tuvo
