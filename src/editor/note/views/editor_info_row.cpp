#include "editor/note/views/editor_info_row.h"

#include "core/text/formatters.h"
#include "ui/theme/font_library.h"

#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>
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

void EditorInfoRow::setColour(const QColor &muted, const QColor &value) {
  m_colour = muted;
  m_valueColour = value.isValid() ? value : muted;
  update();
}

void EditorInfoRow::setTotal(std::optional<QString> total, std::function<QString()> tooltip) {
  if (total && total->size() >= 5) {
    // A trailing upper-case currency code stays with its amount.
    const qsizetype n = total->size();
    const auto upper = [&](qsizetype i) { return total->at(i) >= u'A' && total->at(i) <= u'Z'; };
    if (upper(n - 1) && upper(n - 2) && upper(n - 3) && total->at(n - 4) == u' ' && total->at(n - 5).isDigit())
      (*total)[n - 4] = QChar(0x00A0);
  }
  const bool builderChanged = bool(tooltip) != bool(m_tooltip) || total != m_total;
  m_total = std::move(total);
  m_tooltip = std::move(tooltip);
  if (builderChanged && m_tooltipText) m_tooltipText = m_tooltip ? std::optional<QString>(m_tooltip()) : std::nullopt;
  update();
}

QString EditorInfoRow::totalTooltip() {
  if (!m_tooltipText && m_tooltip) {
    const QString text = m_tooltip();
    if (!text.isEmpty()) m_tooltipText = text;
  }
  return m_tooltipText.value_or(QStringLiteral("Total"));
}

bool EditorInfoRow::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    if (m_total && m_totalRect.contains(help->pos())) {
      QToolTip::showText(help->globalPos(), totalTooltip(), this, m_totalRect.toAlignedRect());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  if (event->type() == QEvent::Leave) m_tooltipText.reset();
  return QWidget::event(event);
}

QString EditorInfoRow::text() const {
  if (!m_edited.isValid()) return {};
  const QLocale c = QLocale::c();
  const QDate day = m_edited.date();
  QString date = c.toString(day, QStringLiteral("ddd d MMM"));
  if (m_now.isValid() && m_now.date().year() != day.year()) date += u' ' + QString::number(day.year());
  QString out = date + QStringLiteral(" · ") + formatClockTime(m_edited.time());
  if (m_total) out += QStringLiteral(" · Total: ") + *m_total;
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
  const QString all = text();
  m_totalRect = {};
  if (!m_total || metrics.horizontalAdvance(all) > width()) {
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(all, Qt::ElideRight, width()));
    if (m_total) m_totalRect = QRectF(rect());
    return;
  }
  // The total's value reads in the stronger colour.
  const QString label = QStringLiteral("Total: ");
  const qsizetype at = all.indexOf(QStringLiteral(" · ") + label) + 3;
  const QString before = all.left(at) + label;
  const QString value = *m_total;
  const QString after = all.mid(at + label.size() + value.size());
  double x = 0;
  const auto draw = [&](const QString &part, const QColor &colour) {
    painter.setPen(colour);
    const double w = metrics.horizontalAdvance(part);
    painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, part);
    x += w;
  };
  draw(before, m_colour);
  const double start = x - metrics.horizontalAdvance(label);
  draw(value, m_valueColour);
  m_totalRect = QRectF(start, 0, x - start, height());
  draw(after, m_colour);
}

}  // namespace tuvo
