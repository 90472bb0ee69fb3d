#pragma once

#include "ai/recaps/recap_story.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tuvo {

// What the cover card reads of a recap story; the recaps subsystem derives the texts.
struct RecapCoverStory {
  RecapKind kind = RecapKind::day;
  QDate firstDay;
  QString periodTitle;  // "Your year in Tuvo Notes" for a year
  QString headline;
  QString countsLine;
};

// The cover's texts of a story: the caption by kind, the story's headline and its summary line.
[[nodiscard]] RecapCoverStory recapCoverStory(const RecapStory &story);

// The top of the cover: the period title, the year in large handwriting (years only) and
// the headline, cut after 3 lines (years) or 5.
class RecapCoverTop final : public QWidget {
  Q_OBJECT

public:
  RecapCoverTop(RecapCoverStory story, QColor headlineColour, QColor textColour, QWidget *parent = nullptr);

  [[nodiscard]] bool showsYear() const { return m_story.kind == RecapKind::year; }
  [[nodiscard]] int headlineMaxLines() const { return showsYear() ? 3 : 5; }
  [[nodiscard]] double headlineSize() const { return showsYear() ? 30 : 44; }
  // The year's scale at a width: below 1 when 108 px is too wide, never above.
  [[nodiscard]] double yearScale(int width) const;
  [[nodiscard]] QString shownHeadline(int width) const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  RecapCoverStory m_story;
  QColor m_headline;
  QColor m_text;
};

// The bottom of the cover: the counts line, bottom-aligned beside the mascot (150 × 212).
class RecapCoverBottom final : public QWidget {
  Q_OBJECT

public:
  RecapCoverBottom(RecapCoverStory story, QColor textColour, QImage mascot, QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QRect mascotRect() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  RecapCoverStory m_story;
  QColor m_text;
  QImage m_mascot;
};

}  // namespace tuvo
