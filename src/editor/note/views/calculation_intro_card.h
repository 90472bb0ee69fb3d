#pragma once

#include "editor/note/views/runs_layout.h"
#include "settings/settings_enums.h"
#include "kit/theme/colour.h"

#include <QWidget>

namespace tuvo {

// The introduction's runs in the muted colour: a heading, a subtitle, then body lines with
// a few things to try.
[[nodiscard]] QList<TitleRun> calculationIntroRuns(const markdown::RunStyle &bodyStyle, WritingFont font,
                                                   const Colour &muted);

// Shown behind the text of an empty note where its first line starts, so that it reads
// like placeholder text. Takes no pointer events.
class CalculationIntroCard final : public QWidget {
  Q_OBJECT

public:
  CalculationIntroCard(QPointF textOrigin, const markdown::RunStyle &bodyStyle, WritingFont font,
                       const Colour &muted, double textScale, QWidget *parent = nullptr);

  void setTextOrigin(QPointF origin);
  [[nodiscard]] QString text() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPointF m_origin;
  QList<TitleRun> m_runs;
  double m_textScale;
};

}  // namespace tuvo
