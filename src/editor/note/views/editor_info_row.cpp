#include "editor/note/views/editor_info_row.h"

#include "kit/theme/interface_scale.h"

#include "core/text/formatters.h"
#include "kit/views/inline_save_status.h"
#include "kit/views/popover.h"
#include "kit/views/save_state_label.h"
#include "kit/theme/font_library.h"

#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tuvo {

namespace {

constexpr double kInfoRowFontSize = 12;
constexpr double kSaveChipGap = 12;
constexpr double kTagRowGap = 6;

// Its text and height follow the window's zoom and the interface text size.
QFont infoRowFont() {
  TextStyle style;
  style.fontSize = interfaceScale().textSize(kInfoRowFontSize);
  style.family = kInterfaceFamily;
  return FontLibrary::fontFor(style);
}

int rowHeight() {
  return int(std::ceil(interfaceScale().length(EditorInfoRow::kHeight)));
}

}  // namespace

EditorInfoRow::EditorInfoRow(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("note-info-row"));
  setFixedHeight(rowHeight());
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    m_font.reset();
    m_measured = false;
    // The tag row is made at the scale of its moment: made again, and the row's height with it.
    m_tagRowNote.clear();
    delete m_tagRow.data();
    bindTags();
    update();
  });
}

const QFont &EditorInfoRow::rowFont() {
  if (!m_font) m_font = infoRowFont();
  return *m_font;
}

void EditorInfoRow::setContent(const QDateTime &editedAt, const QDateTime &now, std::optional<QString> readOnlyReason) {
  // The clock moves every call; only its year shows.
  const bool sameYear =
      now.isValid() == m_now.isValid() && (!now.isValid() || now.date().year() == m_now.date().year());
  if (editedAt == m_edited && sameYear && readOnlyReason == m_readOnly) return;
  m_edited = editedAt;
  m_now = now;
  m_readOnly = std::move(readOnlyReason);
  placeSaveChip();
  update();
}

void EditorInfoRow::setColour(const QColor &muted, const QColor &value) {
  m_colour = muted;
  m_valueColour = value.isValid() ? value : muted;
  update();
}

void EditorInfoRow::setNoteId(const QString &noteId) {
  if (noteId == m_noteId) return;
  m_noteId = noteId;
  bindTags();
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
  // Set on every build: the same total paints the same row.
  if (!builderChanged) return;
  if (m_tooltipText) m_tooltipText = m_tooltip ? std::optional<QString>(m_tooltip()) : std::nullopt;
  placeSaveChip();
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
  // The status comes from the workspace around the editor, which is known once shown.
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
    bindStatus();
    bindTags();
  }
  // The tag row grew or shrank with the note's tags.
  if (event->type() == QEvent::LayoutRequest) placeSaveChip();
  return QWidget::event(event);
}

void EditorInfoRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeSaveChip();
}

void EditorInfoRow::bindStatus() {
  InlineSaveStatus *status = InlineSaveStatus::around(parentWidget());
  if (status == m_status.data()) return;
  disconnect(m_statusConnection);
  disconnect(m_indicatorConnection);
  m_status = status;
  if (status) {
    m_statusConnection = connect(status, &Observable::changed, this, &EditorInfoRow::syncStatus);
    if (SaveIndicator *indicator = status->indicator())
      m_indicatorConnection = connect(indicator, &Observable::changed, this, &EditorInfoRow::placeSaveChip);
  }
  syncStatus();
}

void EditorInfoRow::bindTags() {
  TagsScope *scope = parentWidget() ? TagsScope::find(parentWidget()) : nullptr;
  if (scope == m_tagScope.data() && m_noteId == m_tagRowNote && (m_tagRow || !scope || m_noteId.isEmpty())) return;
  m_tagScope = scope;
  m_tagRowNote = m_noteId;
  delete m_tagRow.data();
  QWidget *row = scope && !m_noteId.isEmpty() ? scope->buildTagRow(m_noteId) : nullptr;
  m_tagRow = row;
  if (row) {
    row->setParent(this);
    row->show();
  }
  // Chips stand taller than the text; the text stays centred in the taller row.
  const int oldHeight = height();
  const int newHeight = std::max(rowHeight(), row ? row->sizeHint().expandedTo(row->minimumSize()).height() : 0);
  if (newHeight != oldHeight) {
    setGeometry(x(), y() - (newHeight - oldHeight) / 2, width(), newHeight);
    setFixedHeight(newHeight);
  }
  placeSaveChip();
}

void EditorInfoRow::syncStatus() {
  const InlineSaveStatus *status = m_status.data();
  SaveIndicator *indicator = status ? status->indicator() : nullptr;
  if (!status || !status->shown() || !indicator) {
    delete std::exchange(m_saveChip, nullptr);
  } else {
    if (!m_saveChip) {
      TextStyle style = plainTextStyle(Colour::transparent(), kInfoRowFontSize, kHeight);
      style.colour.reset();  // the theme's muted text, whatever theme comes later
      m_saveChip = new SaveStateLabel(*indicator, style, true, this);
      m_saveChip->setObjectName(QStringLiteral("note-saved"));
    }
    m_saveChip->setNotice(status->notice());
  }
  placeSaveChip();
  update();
}

void EditorInfoRow::placeSaveChip() {
  const double before = m_textRoom;
  m_textRoom = width();
  SaveStateLabel *chip = m_saveChip;
  const QString shown = text();
  if (!m_measured || shown != m_measuredText) {
    m_measuredWidth = QFontMetricsF(rowFont()).horizontalAdvance(shown);
    m_measuredText = shown;
    m_measured = true;
  }
  const double textWidth = m_measuredWidth;
  // A failure or a sync notice is kept and the text gives way; "Saving…" and "Saved" go first.
  const bool reserved = chip && chip->entry() && (chip->failed() || chip->notice().has_value());
  double partsEnd = textWidth;
  if (QWidget *row = m_tagRow.data()) {
    // The tag row follows the text while it fits beside it and a kept save chip.
    const QSize size = row->sizeHint().expandedTo(row->minimumSize());
    const double room = reserved ? width() - kSaveChipGap - chip->sizeHint().width() : double(width());
    const double left = textWidth + kTagRowGap;
    if (size.width() > 0 && left + size.width() <= room) {
      row->setGeometry(int(std::round(left)), (height() - size.height()) / 2, size.width(), size.height());
      row->show();
      partsEnd = left + size.width();
    } else {
      row->hide();
    }
  }
  if (chip) {
    const std::optional<SaveStatus> entry = chip->entry();
    const QSize size = chip->sizeHint();
    const double fitted = partsEnd + kSaveChipGap + size.width();
    if (!entry || (!reserved && fitted > width())) {
      chip->hide();
    } else {
      const double x = std::min(partsEnd + kSaveChipGap, std::max(0.0, width() - double(size.width())));
      chip->setGeometry(int(std::round(x)), int(std::round((height() - size.height()) / 2.0)), size.width(),
                        size.height());
      chip->show();
      m_textRoom = std::max(0.0, x - kSaveChipGap);
    }
  }
  if (m_textRoom != before) update();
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
  painter.setFont(rowFont());
  painter.setPen(m_colour);
  const QFontMetricsF metrics(painter.font());
  const QString all = text();
  m_totalRect = {};
  const double room = m_textRoom < 0 ? width() : m_textRoom;
  if (!m_total || metrics.horizontalAdvance(all) > room) {
    painter.drawText(QRectF(0, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(all, Qt::ElideRight, room));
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
