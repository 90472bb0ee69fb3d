/*
 * Builds the Tasks sidebar from widgets: a search row and filter rows in a scrolling list, an
 * inline help card and a footer line with a help popover. TasksSidebar lays out the fixed frame
 * once, and setInputs then rebuilds the list on each call while the inline card lives on until its
 * callback is gone. The footer works apart from that: pointer and focus events set three flags,
 * and one function turns them into showing the popover or hiding it after a delay. The same card
 * class serves both places, but the popover belongs to the top-level window, so the footer has to
 * delete it itself. Guarded pointers track both cards, as either can go away before its holder.
 */
#include "tasks/views/tasks_sidebar.h"

#include "tasks/views/tasks_screen_rules.h"
#include "kit/icon_set.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/popover.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tuvo {

namespace {

// Each entry becomes one bulleted row, in this order. The third is two adjacent literals joined by
// the compiler, so a comma dropped between entries would silently merge two rows into one.
constexpr const char *kHowTasksWorksLines[] = {
    "Today has one list. New tasks join the end.",
    "To choose, Tasks shows two at a time. Pick the more important one with ← or →, and the next one comes in.",
    "Your last pick becomes Do now, and earlier picks wait in Up next. Not finished sends a task to the end of the "
    "list.",
    "A task left alone for two weeks asks if you still want it.",
};

// The small square before each line of the card.
class HowBullet final : public QWidget {
public:
  HowBullet(const Colour &colour, QWidget *parent) : QWidget(parent), m_colour(colour) {
    setScaledFixedSize(*this, 4, 11);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape below is given in unscaled units, so the painter takes on the zoom.
    painter.scale(interfaceScale().zoom, interfaceScale().zoom);
    QPainterPath path;
    // A radius of 2 on a 4 by 4 box rounds it to a full dot. Its centre lies at 7 + 2 = 9, half of
    // the 18 given to the text style of the line beside it.
    path.addRoundedRect(QRectF(0, 7, 4, 4), 2, 2);
    painter.fillPath(path, m_colour.toQColor());
  }

private:
  Colour m_colour;
};

}  // namespace

// The row is a snapshot of one choice: label, count and selection are fixed here, and a change of
// any of them needs a new row. Its object name is the key that TasksSidebar::row() looks up.
TaskFilterRow::TaskFilterRow(const TaskViewEnv &env, const TaskFilterChoice &choice, bool selected,
                             std::function<void()> onTap, QWidget *parent)
    : TaskSurface(parent), m_env(env), m_selected(selected) {
  setObjectName(taskFilterRowKey(choice));
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(choice.label);
  setCheckState(selected);
  setOnTap(std::move(onTap));
  setTabFocusable(true);
  setScaledFixedHeight(*this, 32);
  const TaskThemeRoles &theme = env.theme;
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 10, 0, 14, 0);
  setScaledSpacing(*row, 10);
  // The slot is 16 wide whichever mark it holds, so an 8 wide square and a 16 wide icon leave the
  // labels aligned. Labels start at 10 + 16 + 10 = 36, the same as in the search row.
  auto *slot = new QWidget(this);
  setScaledFixedSize(*slot, 16, 16);
  auto *slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  // The no-note case is tested first and passes an empty note to the square. Choices with neither
  // flag nor note get an icon, a tick for done tasks and a list for the rest.
  if (choice.isNoNote) {
    slotLayout->addWidget(new NoteTagSquare(env, std::nullopt, 8, slot), 0, Qt::AlignCenter);
  } else if (choice.note) {
    slotLayout->addWidget(new NoteTagSquare(env, choice.note, 8, slot), 0, Qt::AlignCenter);
  } else {
    const Colour colour = selected ? theme.primaryText : theme.tertiaryText;
    slotLayout->addWidget(
        new GlyphIcon(choice.filter.done ? iconTick() : iconListBulleted(), 16, colour.toQColor(), slot), 0,
        Qt::AlignCenter);
  }
  row->addWidget(slot);
  m_label = new TaskText(choice.label, taskTextStyle(theme.primaryText, 13, 18), env.s(), 2, this);
  m_label->setShrinks(true);
  row->addWidget(m_label, 1);
  TextStyle countStyle = taskTextStyle(selected ? theme.secondaryText : theme.tertiaryText, 12, 16);
  // Tabular figures give all digits one width, so counts in different rows line up.
  countStyle.features = {FontFeature{QStringLiteral("tnum"), 1}};
  m_count = new TaskText(QString::number(choice.count), countStyle, env.s(), 1, this);
  m_count->setObjectName(QStringLiteral("tasks-filter-count"));
  row->addWidget(m_count);
}

void TaskFilterRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = interfaceScale().length(6);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius, radius);
  // The fills stack: a selected row under the pointer gets the hover fill on top of the selected
  // one, and the focus ring comes last so that neither covers it.
  if (m_selected) painter.fillPath(path, m_env.theme.selectedFill.toQColor());
  if (isHovered()) painter.fillPath(path, m_env.theme.hoverFill(Colour::transparent()).toQColor());
  if (hasFocus()) paintTaskFocusRing(painter, QRectF(rect()), radius, m_env.palette.focusRing);
}

// An empty callback means no button, and gotItButton() then returns null. Only the popover form
// sets its own width, since the inline card takes its width from the layout it sits in.
HowTasksWorksCard::HowTasksWorksCard(const TaskViewEnv &env, std::function<void()> onGotIt, bool popover,
                                     QWidget *parent)
    : QWidget(parent), m_env(env), m_popover(popover) {
  setObjectName(popover ? QStringLiteral("tasks-method-card") : QStringLiteral("tasks-how-it-works"));
  if (popover) setScaledFixedWidth(*this, 316);
  const TaskThemeRoles &theme = env.theme;
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 16, 14, 16, 14);
  setScaledSpacing(*column, 6);
  auto *title = new TaskText(QStringLiteral("How Tasks works"), taskTextStyle(theme.primaryText, 13, 18, 500), env.s(),
                             1, this);
  title->setAccessibleRole(QAccessible::Heading);
  column->addWidget(title);
  addScaledSpacing(*column, 2);
  for (const char *line : kHowTasksWorksLines) {
    auto *row = new QHBoxLayout;
    setScaledSpacing(*row, 8);
    row->addWidget(new HowBullet(theme.accent, this), 0, Qt::AlignTop);
    // The lines hold arrow characters outside ASCII, so they must be decoded as UTF-8.
    auto *text = new TaskText(QString::fromUtf8(line), taskTextStyle(theme.secondaryText, 12, 18), env.s(), 20, this);
    row->addWidget(text, 1);
    column->addLayout(row);
  }
  if (onGotIt) {
    addScaledSpacing(*column, 4);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *label = new TaskText(QStringLiteral("Got it"), taskTextStyle(theme.primaryText, 12, 16, 460), env.s());
    m_gotIt = new TaskPillButton(env, QStringLiteral("Got it"), std::move(onGotIt), {label}, env.palette.buttonFill,
                                 {24, 24, 5, 10}, this);
    m_gotIt->setObjectName(QStringLiteral("tasks-got-it"));
    // The card is the button's ink surface.
    m_gotIt->setPressInk(theme.splash);
    row->addWidget(m_gotIt);
    column->addLayout(row);
  }
}

void HowTasksWorksCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen of width 1 is centred on its path, so the half-unit inset keeps the whole stroke inside
  // the widget. For a width of 316 the path runs from 0.5 to 315.5 and the stroke from 0 to 316.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = interfaceScale().length(12);
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  painter.fillPath(path, m_env.palette.inlineCardFill.toQColor());
  painter.setPen(QPen(m_env.palette.border.toQColor(), 1));
  painter.drawPath(path);
}

void HowTasksWorksCard::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  // The footer listens to this for its popover, so that the card stays open while the pointer is
  // on it.
  emit hoverChanged(true);
}

void HowTasksWorksCard::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  emit hoverChanged(false);
}

// Without a scheduler the shared Qt one is used. It is held by reference, so one that is passed in
// must outlive the footer.
TasksMethodFooter::TasksMethodFooter(const TaskViewEnv &env, Scheduler *scheduler, QWidget *parent)
    : QWidget(parent), m_env(env), m_scheduler(scheduler ? *scheduler : QtScheduler::instance()) {
  setObjectName(QStringLiteral("tasks-method-line"));
  setFocusPolicy(Qt::StrongFocus);
  // The extra 8 equals the bottom margin below, so the text is centred in the upper 44.
  setScaledFixedHeight(*this, 44 + 8);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 20, 0, 20, 8);
  setScaledSpacing(*row, 6);
  m_label = new TaskText(QStringLiteral("One list, two tasks at a time"),
                         taskTextStyle(env.theme.tertiaryText, 12, 16), env.s(), 1, this);
  row->addWidget(m_label, 0, Qt::AlignVCenter);
  m_info = new GlyphIcon(iconInfoCircle(), 14, env.theme.tertiaryText.toQColor(), this);
  row->addWidget(m_info, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

TasksMethodFooter::~TasksMethodFooter() {
  // The card is a child of the window and would otherwise outlive the footer. If the window has
  // already destroyed it, the guarded pointer is null and nothing is left to do.
  if (HowTasksWorksCard *card = m_card.data()) card->deleteLater();
}

bool TasksMethodFooter::popoverShown() const {
  const HowTasksWorksCard *card = m_card.data();
  return card && card->isVisible();
}

void TasksMethodFooter::setLineHovered(bool hovered) {
  m_lineHovered = hovered;
  changed();
}

void TasksMethodFooter::setCardHovered(bool hovered) {
  m_cardHovered = hovered;
  changed();
}

void TasksMethodFooter::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  setLineHovered(true);
}

void TasksMethodFooter::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  setLineHovered(false);
}

void TasksMethodFooter::focusInEvent(QFocusEvent *event) {
  // The base handler asks for a repaint, which is what makes the focus ring appear here and vanish
  // on focus out.
  QWidget::focusInEvent(event);
  m_focused = true;
  changed();
}

void TasksMethodFooter::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  m_focused = false;
  changed();
}

// Call this after any of the three flags is set. A pending hide is cancelled first, whatever the
// new state, so at most one is waiting. Say the pointer leaves the line at 0 ms and reaches the
// card at 90 ms: the hide due at 150 ms is dropped and the popover stays, which lets the pointer
// cross the gap between them.
void TasksMethodFooter::changed() {
  m_hide.cancel();
  if (!m_lineHovered && !m_cardHovered && !m_focused) {
    m_hide = m_scheduler.schedule(kHideDelay, this, [this] {
      // The card is looked up again because it may have been destroyed during the delay. It is
      // hidden, not deleted, so the next show reuses it.
      HowTasksWorksCard *card = m_card.data();
      if (card && card->isVisible()) {
        card->hide();
        restyle();
      }
    });
    return;
  }
  showPopover();
}

// Also runs when the popover is already up, for instance when focus joins hover, and then reuses
// the same card. Being a child of the window lets it extend beyond the sidebar without being
// clipped.
void TasksMethodFooter::showPopover() {
  QWidget *overlay = window();
  HowTasksWorksCard *card = m_card.data();
  if (!card) {
    card = new HowTasksWorksCard(m_env, {}, true, overlay);
    m_card = card;
    connect(card, &HowTasksWorksCard::hoverChanged, this, [this](bool hovered) { setCardHovered(hovered); });
  }
  // Over the line's start, and placed again when a zoom grows the card or the window moves the line.
  keepPlaced(card, [line = QPointer<TasksMethodFooter>(this)](QWidget &shown, const QWidget &window) {
    const TasksMethodFooter *footer = line.data();
    if (!footer) return;
    // Width is settled before height, as the wrapped text makes the height depend on it. Neither
    // is asked to exceed the window.
    const int w = std::min(std::clamp(shown.sizeHint().width(), shown.minimumWidth(), shown.maximumWidth()),
                           window.width());
    const int h = shown.hasHeightForWidth() ? shown.heightForWidth(w) : shown.sizeHint().height();
    shown.resize(w, std::min(h, window.height()));
    const QPoint lineTopLeft = footer->mapTo(&window, QPoint(0, 0));
    const InterfaceScale &k = interfaceScale();
    // With the line at (0, 700), a card 200 high and no zoom, x is 0 - 12 = -12 and is clamped to
    // 0, and y is 700 - 4 - 200 = 496. The inner max keeps the upper bound from falling below 0,
    // since clamp is undefined when its bounds are reversed.
    const int x = lineTopLeft.x() - k.lengthPx(12);
    const int y = lineTopLeft.y() - k.lengthPx(4) - shown.height();
    shown.move(std::clamp(x, 0, std::max(0, window.width() - shown.width())),
               std::clamp(y, 0, std::max(0, window.height() - shown.height())));
  });
  card->show();
  card->raise();
  // Must follow show(), because the colour is chosen from whether the card is visible.
  restyle();
}

void TasksMethodFooter::restyle() {
  const Colour colour = popoverShown() ? m_env.theme.secondaryText : m_env.theme.tertiaryText;
  m_label->setColour(colour);
  m_info->setColour(colour.toQColor());
}

void TasksMethodFooter::paintEvent(QPaintEvent *) {
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const InterfaceScale &k = interfaceScale();
  // The bottom inset of 12 is the 8 of margin plus 4, so in the height of 52 the ring runs from 4
  // to 40, centred on the text at 22.
  paintTaskFocusRing(painter, QRectF(rect()).adjusted(k.length(12), k.length(4), -k.length(12), -k.length(12)),
                     k.length(6), m_env.palette.focusRing);
}

TasksSidebar::TasksSidebar(const TaskViewEnv &env, QWidget *header, Scheduler *scheduler, QWidget *parent)
    : QWidget(parent), m_env(env) {
  setObjectName(QStringLiteral("tasks-sidebar"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (header) {
    // The sidebar becomes the header's parent and so deletes it. A null header just leaves the
    // list at the top.
    header->setParent(this);
    column->addWidget(header);
  }
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  m_list = new QWidget(scroll);
  m_list->setObjectName(QStringLiteral("tasks-filters"));
  m_listLayout = new QVBoxLayout(m_list);
  setScaledMargins(*m_listLayout, 8, 0, 8, 12);
  m_listLayout->setSpacing(0);
  // The list's layout is already in place, as QScrollArea requires before it is given its widget.
  // The stretch below gives the list all spare height, which holds the card and footer at the
  // foot.
  scroll->setWidget(m_list);
  column->addWidget(scroll, 1);
  m_cardSlot = new QWidget(this);
  auto *cardLayout = new QVBoxLayout(m_cardSlot);
  setScaledMargins(*cardLayout, 12, 0, 12, 4);
  column->addWidget(m_cardSlot);
  m_footer = new TasksMethodFooter(env, scheduler, this);
  column->addWidget(m_footer);
}

// Safe to repeat: the list is emptied and built anew each time, so pointers to its rows, search
// row or heading must not be kept across calls.
void TasksSidebar::setInputs(TasksSidebarInputs inputs) {
  while (QLayoutItem *item = m_listLayout->takeAt(0)) {
    // Out of the layout it keeps its old width until it is deleted: gone from sight now.
    if (QWidget *w = item->widget()) {
      w->hide();
      // Deletion waits for the event loop, so a row whose tap leads back here is not destroyed
      // while its own handler runs.
      w->deleteLater();
    }
    // takeAt hands over the item, and deleting it does not delete its widget. Spacing and the
    // final stretch have no widget and end here.
    delete item;
  }
  // The search row.
  {
    auto *search = new TaskSurface(m_list);
    search->setObjectName(QStringLiteral("tasks-search"));
    search->setAccessibleRole(QAccessible::Button);
    search->setAccessibleName(inputs.searchLabel);
    search->setOnTap(inputs.onSearch);
    search->setTabFocusable(true);
    setScaledFixedHeight(*search, 32);
    auto *row = new QHBoxLayout(search);
    setScaledMargins(*row, 10, 0, 14, 0);
    setScaledSpacing(*row, 10);
    row->addWidget(new GlyphIcon(iconSearch(), 16, m_env.theme.tertiaryText.toQColor(), search));
    row->addWidget(new TaskText(inputs.searchLabel, taskTextStyle(m_env.theme.secondaryText, 13, 18), m_env.s(), 1,
                                search),
                   1);
    if (!inputs.searchShortcut.isEmpty())
      row->addWidget(new TaskText(inputs.searchShortcut, keyHintTextStyle(m_env.palette.mutedText), m_env.s(), 1,
                                  search));
    m_listLayout->addWidget(search);
    addScaledSpacing(*m_listLayout, 4);
  }
  const QList<TaskFilterChoice> choices = inputs.taskList.filterChoices(inputs.labelOf, inputs.items);
  for (qsizetype i = 0; i < choices.size(); ++i) {
    const TaskFilterChoice &choice = choices[i];
    // The heading goes before the third choice, so five choices give two rows, the heading and
    // three rows, while two choices give no heading.
    if (i == 2) {
      auto *label = new QWidget(m_list);
      label->setObjectName(QStringLiteral("tasks-from-notes"));
      setScaledFixedHeight(*label, 36);
      auto *labelLayout = new QVBoxLayout(label);
      setScaledMargins(*labelLayout, 10, 0, 0, 6);
      labelLayout->addStretch(1);
      labelLayout->addWidget(new TaskText(QStringLiteral("From notes"), taskTextStyle(m_env.theme.tertiaryText, 12, 16),
                                          m_env.s(), 1, label));
      m_listLayout->addWidget(label);
    }
    // Copied because the row's callback outlives the local list of choices.
    const TaskFilter filter = choice.filter;
    m_listLayout->addWidget(new TaskFilterRow(m_env, choice, taskFilterRowSelected(choice, inputs.activeFilter),
                                              [select = inputs.onSelect, filter] {
                                                if (select) select(filter);
                                              },
                                              m_list));
    addScaledSpacing(*m_listLayout, 2);
  }
  m_listLayout->addStretch(1);
  // Unlike the rows, an existing card is kept across calls, along with the callback it was built
  // with. It is created when a callback first arrives and dropped when a call comes without one.
  HowTasksWorksCard *card = m_card.data();
  if (inputs.onGotIt && !card) {
    card = new HowTasksWorksCard(m_env, inputs.onGotIt, false, m_cardSlot);
    m_card = card;
    m_cardSlot->layout()->addWidget(card);
  } else if (!inputs.onGotIt && card) {
    card->deleteLater();
    card = nullptr;
    // Cleared by hand, since the guarded pointer would only become null once the deferred deletion
    // runs, and inlineCard() would return the dying card until then.
    m_card = nullptr;
  }
  // Hiding the slot removes its margins from the column too, and takes a card awaiting deletion
  // out of sight.
  m_cardSlot->setVisible(card != nullptr);
}

QList<TaskFilterRow *> TasksSidebar::rows() const {
  QList<TaskFilterRow *> out;
  for (TaskFilterRow *row : m_list->findChildren<TaskFilterRow *>(Qt::FindDirectChildrenOnly))
    if (!row->property("_q_deleted").toBool()) out.append(row);
  return out;
}

// Searches the layout, not the child widgets, because replaced rows leave the layout at once but
// remain children until they are deleted. Spacers yield a null widget, which the cast passes
// through. Returns null for an unknown key.
TaskFilterRow *TasksSidebar::row(const QString &key) const {
  for (int i = 0; i < m_listLayout->count(); ++i)
    if (auto *row = qobject_cast<TaskFilterRow *>(m_listLayout->itemAt(i)->widget()); row && row->objectName() == key)
      return row;
  return nullptr;
}

// Null before the first setInputs and whenever there are fewer than three choices.
QWidget *TasksSidebar::fromNotesLabel() const {
  for (int i = 0; i < m_listLayout->count(); ++i)
    if (QWidget *w = m_listLayout->itemAt(i)->widget(); w && w->objectName() == QLatin1String("tasks-from-notes"))
      return w;
  return nullptr;
}

void TasksSidebar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The order matters if the sidebar fill is translucent, as it then blends with the background
  // beneath it.
  painter.fillRect(rect(), m_env.theme.background.toQColor());
  painter.fillRect(rect(), m_env.theme.sidebarFill.toQColor());
}

}  // namespace tuvo
