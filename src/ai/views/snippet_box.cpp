/*
 * Paints a rounded, bordered box behind a child label that shows the snippet. setText keeps the
 * raw string next to the label's escaped markup, so text() gives back what was passed in and not
 * the HTML. The colours are looked up at each paint, the font is set once at construction.
 */
#include "ai/views/snippet_box.h"

#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tuvo {

SnippetBox::SnippetBox(const QString &text, QWidget *parent) : QFrame(parent), m_label(new QLabel(this)) {
  setObjectName(QStringLiteral("connector-snippet"));
  auto *layout = new QVBoxLayout(this);
  setScaledMargins(*layout, 12, 10, 12, 10);
  QFont mono;
  // The second family is the fallback where Geist Mono is not installed.
  mono.setFamilies({QStringLiteral("Geist Mono"), QStringLiteral("monospace")});
  mono.setPointSizeF(11);
  m_label->setFont(mono);
  m_label->setTextFormat(Qt::RichText);
  m_label->setWordWrap(true);
  m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_label);
  // Goes through setText so that m_text and the label's markup are filled together.
  setText(text);
}

void SnippetBox::setText(const QString &text) {
  m_text = text;
  // Rich text only for the line height of 1.5; the snippet itself is escaped and kept as typed.
  m_label->setText(QStringLiteral("<div style=\"line-height:150%; white-space:pre-wrap\">") + text.toHtmlEscaped() +
                   QStringLiteral("</div>"));
}

QString SnippetBox::text() const { return m_text; }

void SnippetBox::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme.border.toQColor(), 1));
  p.setBrush(theme.subtleFill().toQColor());
  // Half a pixel in on each side puts the 1 pixel pen on pixel centres: a box 100 wide is stroked
  // from 0.5 to 99.5, so the border is neither smeared over two pixels nor cut off at the widget's
  // edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace tuvo
