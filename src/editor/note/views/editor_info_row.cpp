#include "editor/note/views/editor_info_row.h"

#include "ui/kit/formatters.h"
#include "ui/theme/font_library.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace tuvo {

EditorInfoRow::EditorInfoRow(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("note-info-row"));
  setFixedHeight(int(std::ceil(kHeight)));
}

void EditorInfoRow::setContent(const QDateTime &editedAt, const QDateTime &now, std::optional<QString> readOnlyReason) {
  m_edited = editedAt;
  m_now = now;
  m_readOnly = std::move(readOnlyReason);
  update();
}

void EditorInfoRow::setColour(const QColor &muted) {
  m_colour = muted;
  update();
}

QString EditorInfoRow::text() const {
  if (!m_edited.isValid()) return {};
  const QLocale c = QLocale::c();
  const QDate day = m_edited.date();
  QString date = c.toString(day, QStringLiteral("ddd d MMM"));
  if (m_now.isValid() && m_now.date().year() != day.year()) date += u' ' + QString::number(day.year());
  QString out = date + QStringLiteral(" · ") + formatClockTime(m_edited.time());
  if (m_readOnly) out += QStringLiteral(" · ") + *m_readOnly;
  return out;
}

void EditorInfoRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  TextStyle style;
  style.fontSize = 12;
  style.family = kInterfaceFamily;
  painter.setFont(FontLibrary::fontFor(style));
  painter.setPen(m_colour);
  const QFontMetricsF metrics(painter.font());
  painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, width()));
}

}  // namespace tuvo
