/*
 * Builds the card that asks which of two tasks matters more, with a button to end the questions.
 * TaskRankingFlow takes its inputs once, in the constructor, derives the texts from them and
 * creates the child widgets; an answer leaves through the callbacks in those inputs, and the pair
 * itself is not changed here. Hover or focus on StopChoosingButton travels through its callback to
 * setStopHighlighted(), which lights the left PickCard. A resize goes to placeCards(), which moves
 * the same three widgets between a row and a column.
 */
#include "tasks/views/task_ranking_flow.h"

#include "core/text/formatters.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/done_progress_ring.h"
#include "kit/views/glyph_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tuvo {

// The accessible name speaks for the card as a whole: a caption "Now" and a task "Call" give "Now:
// Call". The caption, the task text and "Pick" are hidden from accessibility, or they would be
// read out a second time.
PickCard::PickCard(const TaskViewEnv &env, const QString &caption, const TaskItem &item,
                   const std::optional<QString> &noteLabel, const std::optional<QString> &addedLabel,
                   const QString &keyLabel, std::function<void()> onPick, QWidget *parent)
    : TaskSurface(parent), m_env(env) {
  const TaskPalette &pal = env.palette;
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(caption + QStringLiteral(": ") + item.text);
  // The callback is copied here before the next line moves it into the tap handler. In the other
  // order the custom action would receive a moved-from function.
  setCustomActions({{QStringLiteral("Pick"), onPick}});
  setOnTap(std::move(onPick));
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 14, 12, 14, 12);
  setScaledSpacing(*column, 4);
  m_caption = new TaskText(caption, taskTextStyle(pal.keyHintText, 12, 16), env.s(), 1, this);
  m_caption->setHiddenFromAccessibility(true);
  column->addWidget(m_caption);
  auto *text = new TaskText(item.text, taskTextStyle(pal.primaryText, 14, 20), env.s(), 4, this);
  text->setHiddenFromAccessibility(true);
  column->addWidget(text);
  addScaledSpacing(*column, 2);
  auto *meta = new QHBoxLayout;
  meta->setSpacing(0);
  m_meta = new TaskMetaLine(env, item, noteLabel, addedLabel, this);
  // The stretch of 1 gives the meta line the spare width, which pushes "Pick" and the key hint to
  // the right edge.
  meta->addWidget(m_meta, 1, Qt::AlignVCenter);
  addScaledSpacing(*meta, 8);
  m_pick = new TaskText(QStringLiteral("Pick"), taskTextStyle(pal.secondaryText, 12, 16, 500), env.s(), 1, this);
  m_pick->setHiddenFromAccessibility(true);
  meta->addWidget(m_pick, 0, Qt::AlignVCenter);
  addScaledSpacing(*meta, 6);
  meta->addWidget(new KeyHint(env, keyLabel, this), 0, Qt::AlignVCenter);
  column->addLayout(meta);
  // Takes up spare height at the bottom, so the contents stay at the top when the other card in
  // the row is taller.
  column->addStretch(1);
}

// Lights the card without the pointer. isHighlighted() accepts either hover or this flag, so
// clearing the flag leaves a hovered card lit.
void PickCard::setOutsideHighlight(bool on) {
  if (m_outside == on) return;
  m_outside = on;
  restyle();
}

void PickCard::hoverChanged() { restyle(); }

// "Pick" is a child widget with a colour of its own and has to be told the new one. The frame and
// the fill are chosen in paintEvent(), so a repaint is enough for them.
void PickCard::restyle() {
  m_pick->setColour(isHighlighted() ? m_env.palette.primaryText : m_env.palette.secondaryText);
  update();
}

void PickCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = isHighlighted();
  p.setPen(QPen((on ? m_env.palette.focusRing : m_env.palette.border).toQColor(), 1));
  p.setBrush((on ? m_env.palette.selectedFill : m_env.palette.chipFill).toQColor());
  const double radius = interfaceScale().length(7);
  // A 1 px pen is centred on its path, so the half-pixel inset keeps the stroke inside the widget:
  // on a 200 px wide card the path runs from 0.5 to 199.5 and the line covers 0 to 200.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

StopChoosingButton::StopChoosingButton(const TaskViewEnv &env, const QString &championText,
                                       std::function<void()> onStop, std::function<void(bool)> onHighlight,
                                       QWidget *parent)
    : TaskSurface(parent), m_env(env), m_onHighlight(std::move(onHighlight)) {
  setObjectName(QStringLiteral("tasks-start"));
  setAccessibleRole(QAccessible::Button);
  setAccessibleName(stopChoosingAccessibleLabel(championText));
  setOnTap(std::move(onStop));
  setActivatesWithKeys(true);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, kInset, 0, kInset, 0);
  setScaledSpacing(*row, 8);
  m_text = new TaskText(QStringLiteral("Stop choosing"), taskTextStyle(env.palette.mutedText, 12, 16), env.s(), 1, this);
  m_text->setShrinks(true);
  m_text->setHiddenFromAccessibility(true);
  row->addWidget(m_text, 0, Qt::AlignVCenter);
  row->addWidget(new KeyHint(env, QStringLiteral("↵"), this), 0, Qt::AlignVCenter);
  setScaledMinimumHeight(*this, 28);
  // Maximum makes the size hint the upper limit, so the button grows no wider than its contents.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StopChoosingButton::hoverChanged() { changed(); }
void StopChoosingButton::focusChanged() { changed(); }

// Shared by the hover and focus handlers, whose states can overlap. Hover on, focus on, hover off,
// focus off gives active true, true, true, false, so the callback runs twice: once with true, once
// with false. m_reported is set before the call, so a callback that leads back here finds the
// state up to date.
void StopChoosingButton::changed() {
  const bool active = isActive();
  m_text->setColour(active ? m_env.palette.secondaryText : m_env.palette.mutedText);
  update();
  if (active == m_reported) return;
  m_reported = active;
  if (m_onHighlight) m_onHighlight(active);
}

void StopChoosingButton::paintEvent(QPaintEvent *) {
  // Hover alone shows in the text colour; the ring is kept for keyboard focus.
  if (!hasFocus()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(m_env.palette.focusRing.toQColor(), 1));
  p.setBrush(Qt::NoBrush);
  // The ring holds the 16 px line with 3 px above and below it, and runs to the sides.
  const InterfaceScale &k = interfaceScale();
  // Capped at the widget's height so the ring cannot stick out. With a text scale of 1 and a
  // length(6) of 6 it is 16 + 6 = 22 px, and in a 28 px high button it starts at (28 - 22) / 2 =
  // 3.
  const double h = std::min<double>(height(), 16 * m_env.s() + k.length(6));
  const QRectF ring(0, (height() - h) / 2, width(), h);
  const double radius = k.length(6);
  p.drawRoundedRect(ring.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

TaskRankingFlow::TaskRankingFlow(const TaskViewEnv &env, TaskRankingInputs inputs, QWidget *parent)
    : TaskCardFrame(env, parent), m_inputs(std::move(inputs)), m_texts(rankingTexts(m_inputs.pair, m_inputs.explanation)) {
  setObjectName(QStringLiteral("tasks-pair"));
  const TaskPalette &pal = env.palette;
  // Refers to the member, since the constructor's own parameter has been moved from by now.
  const UpNextPair &pair = m_inputs.pair;
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, kSideInset, 16, kSideInset, 10);
  setScaledSpacing(*column, 12);

  if (m_inputs.justDone) {
    // The line ends with the time of completion, so a task without one gets no line at all.
    if (const std::optional<QDateTime> doneAt = m_inputs.justDone->doneDay()) {
      auto *justDone = new QWidget(this);
      justDone->setObjectName(QStringLiteral("tasks-just-done"));
      auto *row = new QHBoxLayout(justDone);
      row->setContentsMargins(0, 0, 0, 0);
      setScaledSpacing(*row, 8);
      row->addWidget(new GlyphIcon(iconCheckCircle(), 16, pal.secondaryText.toQColor(), justDone), 0, Qt::AlignVCenter);
      auto *text = new TaskText(justDoneText(*m_inputs.justDone), taskTextStyle(pal.secondaryText, 13, 18), env.s(), 2,
                                justDone);
      row->addWidget(text, 1, Qt::AlignVCenter);
      const TextStyle timeStyle = makeTextStyle(pal.mutedText, 16, 12, 400, TextStyleOptions{}.tabularFigures());
      row->addWidget(new TaskText(formatClockTime(doneAt->time()), timeStyle, env.s(), 1, justDone), 0,
                     Qt::AlignVCenter);
      column->addWidget(justDone);
    }
  }

  auto *top = new QVBoxLayout;
  setScaledSpacing(*top, 4);
  auto *header = new QHBoxLayout;
  setScaledSpacing(*header, 8);
  auto *title = new TaskText(QStringLiteral("Which is more important?"), taskTextStyle(pal.primaryText, 15, 22),
                             env.s(), 1, this);
  title->setAccessibleRole(QAccessible::Heading);
  header->addWidget(title, 1);
  auto *chip = new QHBoxLayout;
  setScaledSpacing(*chip, 6);
  // Otherwise m_ring stays null and the chip consists of the label alone.
  if (m_texts.showRing) {
    m_ring = new DoneProgressRing(pair.position, pair.total, {pal.mutedText.toQColor(), pal.cardFill.toQColor(), {}},
                                  14, this);
    setScaledFixedSize(*m_ring, 14, 14);
    m_ring->setAccessibleName(QString());
    chip->addWidget(m_ring, 0, Qt::AlignVCenter);
  }
  m_chipLabel = new TaskText(m_texts.chipLabel,
                             makeTextStyle(pal.mutedText, 16, 12, 400, TextStyleOptions{}.tabularFigures()), env.s(),
                             1, this);
  chip->addWidget(m_chipLabel, 0, Qt::AlignVCenter);
  header->addLayout(chip);
  top->addLayout(header);
  if (m_texts.explanation) {
    auto *explain = new TaskText(*m_texts.explanation, taskTextStyle(pal.secondaryText, 12, 16), env.s(), 4, this);
    explain->setObjectName(QStringLiteral("tasks-pair-explain"));
    top->addWidget(explain);
  }
  column->addLayout(top);

  // Calling an empty std::function throws, so an unset noteLabel is turned into "no label" here.
  const auto label = [this](const TaskItem &item) {
    return m_inputs.noteLabel ? m_inputs.noteLabel(item) : std::optional<QString>();
  };
  const QTimeZone zone = env.zone;
  // The champion stands on the left and answers with onKeep, the challenger on the right with
  // onPick. The arrows are passed as key hint labels; this constructor binds no key to them.
  m_left = new PickCard(env, m_texts.leftCaption, pair.champion, label(pair.champion),
                        rankingAddedLabel(pair.champion, false, pair.newOnly, m_inputs.now, zone),
                        QStringLiteral("←"), m_inputs.onKeep, this);
  m_left->setObjectName(QStringLiteral("tasks-pair-left"));
  m_right = new PickCard(env, m_texts.rightCaption, pair.challenger, label(pair.challenger),
                         rankingAddedLabel(pair.challenger, true, pair.newOnly, m_inputs.now, zone),
                         QStringLiteral("→"), m_inputs.onPick, this);
  m_right->setObjectName(QStringLiteral("tasks-pair-right"));
  m_or = new TaskText(QStringLiteral("or"), taskTextStyle(pal.mutedText, 12, 16), env.s(), 1, this);
  m_or->setAlignment(Qt::AlignCenter);
  m_or->setHiddenFromAccessibility(true);
  m_cards = new QGridLayout;
  m_cards->setContentsMargins(0, 0, 0, 0);
  column->addLayout(m_cards);
  // Needs the grid, both cards and the word between them, so it has to follow their creation.
  placeCards();

  auto *footer = new QVBoxLayout;
  setScaledSpacing(*footer, 4);
  m_footer = new TaskText(m_texts.footer, taskTextStyle(pal.mutedText, 12, 16), env.s(), 3, this);
  footer->addWidget(m_footer);
  // The champion's text goes into the button's accessible name, and the button's highlight comes
  // back to light the left card, which shows that same task.
  m_stop = new StopChoosingButton(env, pair.champion.text, m_inputs.onStop,
                                  [this](bool on) { setStopHighlighted(on); }, this);
  footer->addWidget(m_stop, 0, Qt::AlignLeft);
  column->addLayout(footer);
}

void TaskRankingFlow::setStopHighlighted(bool on) {
  if (m_stopHighlighted == on) return;
  m_stopHighlighted = on;
  m_left->setOutsideHighlight(on);
}

void TaskRankingFlow::resizeEvent(QResizeEvent *event) {
  TaskCardFrame::resizeEvent(event);
  placeCards();
}

// Picks row or column from the width and refills the grid only when that choice changes, so most
// of the work is skipped on an ordinary resize. m_placed forces the first run: m_stacked starts as
// false, and a first result of false would otherwise return before the cards were added.
void TaskRankingFlow::placeCards() {
  // Until the widget has been given a size, width() is just Qt's default, so 600 is assumed. After
  // that, with a side inset of 16 px, a 500 px wide card leaves 500 - 32 = 468.
  const double available = testAttribute(Qt::WA_Resized) ? width() - interfaceScale().lengthPx(2 * kSideInset) : 600;
  const bool stacked = pickCardsStacked(available, m_env.s16());
  if (m_placed && stacked == m_stacked) return;
  m_placed = true;
  m_stacked = stacked;
  // removeWidget() takes a widget out of the layout without deleting it. On the first run there is
  // nothing to take out.
  m_cards->removeWidget(m_left);
  m_cards->removeWidget(m_or);
  m_cards->removeWidget(m_right);
  // QGridLayout remembers stretch and minimum width for a column even when it is empty. Left over
  // from the row, the stretch of column 2 would take width away from the cards stacked in column
  // 0.
  for (int i = 0; i < 3; ++i) {
    m_cards->setColumnStretch(i, 0);
    m_cards->setColumnMinimumWidth(i, 0);
  }
  const InterfaceScale &k = interfaceScale();
  if (stacked) {
    m_cards->setHorizontalSpacing(0);
    m_cards->setVerticalSpacing(k.lengthPx(4));
    m_cards->addWidget(m_left, 0, 0);
    m_cards->addWidget(m_or, 1, 0);
    m_cards->addWidget(m_right, 2, 0);
  } else {
    m_cards->setHorizontalSpacing(k.lengthPx(6));
    m_cards->setVerticalSpacing(0);
    m_cards->addWidget(m_left, 0, 0);
    m_cards->addWidget(m_or, 0, 1);
    m_cards->addWidget(m_right, 0, 2);
    // Equal stretch shares what the middle column and the two gaps leave. Of 600 px, with a 20 px
    // middle and 6 px gaps, each card gets (600 - 20 - 12) / 2 = 284 px, as long as both fit in
    // that.
    m_cards->setColumnStretch(0, 1);
    m_cards->setColumnStretch(2, 1);
    m_cards->setColumnMinimumWidth(1, k.lengthPx(20));
    m_or->setFixedWidth(k.lengthPx(20));
  }
  if (stacked) {
    // setFixedWidth() in the row sets both the minimum and the maximum width, so both are released
    // here; otherwise "or" would stay locked to its narrow column width.
    m_or->setMinimumWidth(0);
    m_or->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

}  // namespace tuvo
