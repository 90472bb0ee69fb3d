/*
 * Builds a sample text as a list of styled runs and paints it as one block on a see-through
 * widget. The constructor makes the runs once from the body style; paintEvent() lays them out
 * again at each paint, so a new width or origin needs no more than a repaint.
 */
#include "editor/note/views/calculation_intro_card.h"

#include <QPainter>

namespace tuvo {

QList<TitleRun> calculationIntroRuns(const markdown::RunStyle &bodyStyle, WritingFont font, const Colour &muted) {
  // The other styles derive from this muted copy, so they share its font settings and colour
  // unless they change them.
  markdown::RunStyle body = bodyStyle;
  body.text.colour = muted;
  const markdown::RunStyle heading = markdown::paragraphFormatStyle(body, NoteFormat::heading, font, muted, muted);
  const markdown::RunStyle subtitle = markdown::paragraphFormatStyle(body, NoteFormat::subtitle, font, muted, muted);
  markdown::RunStyle bold = body;
  bold.text.weight = 700;
  markdown::RunStyle italic = body;
  italic.italic = true;
  // The runs join into one text: line breaks are part of the strings, and a run without one
  // continues on the same line.
  return {
      {QStringLiteral("Start typing…\n"), heading},
      {QStringLiteral("Notes and quick calculations\n\n"), subtitle},
      {QStringLiteral("Try a few things\n"), body},
      {QStringLiteral("Make text "), body},
      {QStringLiteral("bold"), bold},
      {QStringLiteral(" or "), body},
      {QStringLiteral("italic"), italic},
      {QStringLiteral(".\n"), body},
      {QStringLiteral("• Keep ideas easy to scan\n"), body},
      {QStringLiteral("☐ Add a checklist\n\n"), body},
      {QStringLiteral("20% of 80\n"), body},
      {QStringLiteral("10rs to usd\n"), body},
      {QStringLiteral("Idea details "), body},
      {QStringLiteral("// inline note"), italic},
  };
}

CalculationIntroCard::CalculationIntroCard(QPointF textOrigin, const markdown::RunStyle &bodyStyle, WritingFont font,
                                           const Colour &muted, double textScale, QWidget *parent)
    : QWidget(parent), m_origin(textOrigin), m_runs(calculationIntroRuns(bodyStyle, font, muted)), m_textScale(textScale) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(QStringLiteral("calculation-intro"));
}

void CalculationIntroCard::setTextOrigin(QPointF origin) {
  if (origin == m_origin) return;
  m_origin = origin;
  update();
}

QString CalculationIntroCard::text() const {
  QString out;
  for (const TitleRun &run : m_runs) out += run.text;
  return out;
}

void CalculationIntroCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  // The left inset is repeated on the right: 500 wide with an origin at x 40 leaves 420. The lower
  // bound keeps the layout width positive when the widget is narrower than its insets.
  const double width = std::max(1.0, double(this->width()) - 2 * m_origin.x());
  RunsLayout(m_runs, width, m_textScale).draw(painter, m_origin);
}

}  // namespace tuvo
