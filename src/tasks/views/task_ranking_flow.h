/*
 * Declares the ranking question and its two kinds of clickable surface. TaskRankingFlow keeps the
 * inputs and the layout state, hands its children their callbacks and hears of the stop button's
 * hover or focus through onHighlight. The widget accessors return children that belong to the flow
 * through Qt's parent ownership, so callers must not delete them. The texts are worked out once
 * during construction, so another pair needs another flow.
 */
#pragma once

#include "tasks/views/do_now_card.h"
#include "tasks/views/task_card_texts.h"

class QGridLayout;

namespace tuvo {

class DoneProgressRing;

// One side of the pair: tapping anywhere picks it.
class PickCard final : public TaskSurface {
  Q_OBJECT

public:
  PickCard(const TaskViewEnv &env, const QString &caption, const TaskItem &item,
           const std::optional<QString> &noteLabel, const std::optional<QString> &addedLabel, const QString &keyLabel,
           std::function<void()> onPick, QWidget *parent = nullptr);

  void setOutsideHighlight(bool on);
  [[nodiscard]] bool isHighlighted() const { return isHovered() || m_outside; }
  [[nodiscard]] TaskText *captionText() const { return m_caption; }
  [[nodiscard]] TaskMetaLine *metaLine() const { return m_meta; }

protected:
  void hoverChanged() override;
  void paintEvent(QPaintEvent *event) override;

private:
  void restyle();

  TaskViewEnv m_env;
  bool m_outside = false;
  TaskText *m_caption;
  TaskText *m_pick;
  TaskMetaLine *m_meta;
};

class StopChoosingButton final : public TaskSurface {
  Q_OBJECT

public:
  StopChoosingButton(const TaskViewEnv &env, const QString &championText, std::function<void()> onStop,
                     std::function<void(bool)> onHighlight, QWidget *parent = nullptr);
  // Focus counts like hover, so moving to the button by keyboard lights the left card too.
  [[nodiscard]] bool isActive() const { return isHovered() || hasFocus(); }

protected:
  void hoverChanged() override;
  void focusChanged() override;
  void paintEvent(QPaintEvent *event) override;

private:
  static constexpr int kInset = 6;  // before the window's zoom

  void changed();

  TaskViewEnv m_env;
  // Called when isActive() changes, not on every hover or focus event; may be empty.
  std::function<void(bool)> m_onHighlight;
  TaskText *m_text;
  // The value last given to m_onHighlight.
  bool m_reported = false;
};

struct TaskRankingInputs {
  // The pair is required; the other fields can be filled in afterwards.
  explicit TaskRankingInputs(UpNextPair shown) : pair(std::move(shown)) {}

  UpNextPair pair;
  Instant now;
  // May stay empty; both cards then go without a note label.
  std::function<std::optional<QString>(const TaskItem &)> noteLabel;
  std::function<void()> onKeep;
  std::function<void()> onPick;
  std::function<void()> onStop;
  std::optional<TaskItem> justDone;
  bool explanation = false;  // the how-it-works card has not been dismissed
};

// "Which is more important?": two tasks side by side, and the answers.
class TaskRankingFlow final : public TaskCardFrame {
  Q_OBJECT

public:
  TaskRankingFlow(const TaskViewEnv &env, TaskRankingInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] const RankingTexts &texts() const { return m_texts; }
  [[nodiscard]] bool stopHighlighted() const { return m_stopHighlighted; }
  [[nodiscard]] bool cardsStacked() const { return m_stacked; }
  [[nodiscard]] PickCard *leftCard() const { return m_left; }
  [[nodiscard]] PickCard *rightCard() const { return m_right; }
  [[nodiscard]] StopChoosingButton *stopButton() const { return m_stop; }
  [[nodiscard]] TaskText *chipLabel() const { return m_chipLabel; }
  // Null when the texts ask for no ring.
  [[nodiscard]] DoneProgressRing *ring() const { return m_ring; }
  [[nodiscard]] TaskText *footerText() const { return m_footer; }
  [[nodiscard]] TaskText *orText() const { return m_or; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  // Used for the margins and again in placeCards(); the two must agree, or the row-or-column
  // choice would rest on a wrong width.
  static constexpr int kSideInset = 16;  // before the window's zoom

  void placeCards();
  void setStopHighlighted(bool on);

  TaskRankingInputs m_inputs;
  // Must stay declared after m_inputs: members are initialised in declaration order, and this one
  // is computed from it.
  RankingTexts m_texts;
  bool m_stopHighlighted = false;
  bool m_stacked = false;
  // False until placeCards() has run once; m_stacked means nothing before that.
  bool m_placed = false;
  QGridLayout *m_cards;
  PickCard *m_left;
  PickCard *m_right;
  TaskText *m_or;
  StopChoosingButton *m_stop;
  TaskText *m_chipLabel;
  DoneProgressRing *m_ring = nullptr;
  TaskText *m_footer;
};

}  // namespace tuvo
