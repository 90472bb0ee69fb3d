/*
 * Collects the note's facts in one set of inputs, turns them into text segments and lays these out
 * on a single line, followed by an optional tag row and save chip. A setter that alters the words
 * goes through changed() to placeSaveChip(), while a change of colour or highlight only asks for a
 * repaint. placeSaveChip() leaves its result in m_placed and m_shownTotal, which painting, the
 * accessible name and the key lookups read. Painting in turn records m_totalRect for the tooltip's
 * hit test. The save status and the tag row are looked up around the parent widget, again on each
 * show or change of parent.
 */
#include "editor/note/views/editor_info_row.h"

#include "kit/theme/interface_scale.h"

#include "core/text/formatters.h"
#include "kit/views/inline_save_status.h"
#include "kit/views/popover.h"
#include "kit/views/save_state_label.h"
#include "kit/theme/font_library.h"
#include "kit/colours.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"

#include <QAccessible>
#include <QPainterPath>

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
constexpr double kSeparatorGap = 4;
constexpr double kDot = 6;
// Follows each dot and is added once more before the text, so two dots take 2 * (6 + 3) + 3 = 21
// pixels.
constexpr double kDotGap = 3;
constexpr double kIconSize = 13;
constexpr double kIconGap = 4;
constexpr double kHighlightOpacity = 0.45;
// The marker behind a highlighted total: its height and how far it reaches past the value.
constexpr double kHighlightHeight = 5;
constexpr double kHighlightReach = 3;
const QString kSeparator = QStringLiteral("·");
const QString kTotalLabel = QStringLiteral("Total: ");

// Its text and height follow the window's zoom and the interface text size.
QFont infoRowFont() {
  TextStyle style;
  style.fontSize = interfaceScale().textSize(kInfoRowFontSize);
  style.family = kInterfaceFamily;
  return FontLibrary::fontFor(style);
}

// Rounded up so that the text line is not cut: a scaled length of 17.5 gives 18 pixels.
int rowHeight() {
  return int(std::ceil(interfaceScale().length(EditorInfoRow::kHeight)));
}

}  // namespace

EditorInfoRow::EditorInfoRow(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("note-info-row"));
  setFixedHeight(rowHeight());
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    // The cached font goes first: bindTags() can lay the row out again through placeSaveChip(),
    // which would otherwise measure with the old size.
    m_font.reset();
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

// Two checks guard the layout: the first compares the inputs, the second the words made from them.
// An edit at 9:30:40 after one at 9:30:05 passes the first and stops at the second, with the new
// time already stored for inputs().
void EditorInfoRow::setContent(const QDateTime &editedAt, const QDateTime &now, std::optional<QString> readOnlyReason) {
  // The clock moves every call; only its year shows.
  const bool sameYear = now.isValid() == m_in.now.isValid() &&
                        (!now.isValid() || now.date().year() == m_in.now.date().year());
  if (editedAt == m_in.editedAt && sameYear && readOnlyReason == m_in.readOnlyLabel) return;
  // Each key moves the edit time, while the row shows it to the minute: the same words keep
  // the row as placed and painted, with no text measured again.
  const QList<FooterSegment> before = footerSegments(m_in);
  m_in.editedAt = editedAt;
  m_in.now = now;
  m_in.readOnlyLabel = std::move(readOnlyReason);
  if (footerSegments(m_in) == before) return;
  changed();
}

void EditorInfoRow::setColour(const QColor &muted, const QColor &value) {
  m_colour = muted;
  // An invalid value colour, the default argument, falls back to the muted one, so painting can
  // use m_valueColour without a check.
  m_valueColour = value.isValid() ? value : muted;
  update();
}

void EditorInfoRow::setDark(bool dark) {
  if (dark == m_dark) return;
  m_dark = dark;
  update();
}

void EditorInfoRow::setShownDay(std::optional<QDate> day) {
  if (day == m_in.shownDay) return;
  m_in.shownDay = day;
  changed();
}

void EditorInfoRow::setProgress(int done, int total) {
  if (done == m_in.done && total == m_in.total) return;
  m_in.done = done;
  m_in.total = total;
  changed();
}

void EditorInfoRow::setTotalHighlighted(bool highlighted) {
  if (highlighted == m_in.totalHighlighted) return;
  m_in.totalHighlighted = highlighted;
  // The marker is drawn behind the value and segmentWidth() counts no room for it, so the
  // placement stands and a repaint is enough.
  update();
}

void EditorInfoRow::setCoEditors(QList<FooterCoEditor> people) {
  if (people == m_in.coEditors) return;
  m_in.coEditors = std::move(people);
  changed();
}

void EditorInfoRow::changed() {
  placeSaveChip();
  update();
}

void EditorInfoRow::setNoteId(const QString &noteId) {
  if (noteId == m_noteId) return;
  m_noteId = noteId;
  bindTags();
}

void EditorInfoRow::setTotal(std::optional<QString> total, std::function<QString()> tooltip) {
  // Two builders cannot be compared, so only having one or having none counts as a change, besides
  // the total's text. The new builder is stored in either case and serves the next tooltip that
  // has to be made.
  const bool builderChanged = bool(tooltip) != bool(m_tooltip) || total != m_in.totalText;
  m_in.totalText = std::move(total);
  m_tooltip = std::move(tooltip);
  // Set on every build: the same total paints the same row.
  if (!builderChanged) return;
  // A text already made belongs to the old total, so it is made again at once; if none was asked
  // for yet, the builder stays uncalled.
  if (m_tooltipText) m_tooltipText = m_tooltip ? std::optional<QString>(m_tooltip()) : std::nullopt;
  changed();
}

QString EditorInfoRow::totalTooltip() {
  if (!m_tooltipText && m_tooltip) {
    const QString text = m_tooltip();
    // An empty text is not kept, so the builder is asked again next time and "Total" stands in
    // until then.
    if (!text.isEmpty()) m_tooltipText = text;
  }
  return m_tooltipText.value_or(QStringLiteral("Total"));
}

bool EditorInfoRow::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    // m_totalRect is the area last painted; it is empty when the total was dropped for lack of
    // room, and then no tooltip opens.
    if (m_in.totalText && m_totalRect.contains(help->pos())) {
      QToolTip::showText(help->globalPos(), totalTooltip(), this, m_totalRect.toAlignedRect());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  // The text is kept for one hover only, so the next visit of the pointer builds it from the
  // current data.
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
  // Show and ParentChange both lead here, often with the same status. Returning early keeps a
  // single connection to it and leaves the chip alone.
  if (status == m_status.data()) return;
  disconnect(m_statusConnection);
  disconnect(m_indicatorConnection);
  m_status = status;
  if (status) {
    // A change of the status may create or remove the chip and so needs syncStatus(); a change of
    // its indicator needs only a new placement.
    m_statusConnection = connect(status, &Observable::changed, this, &EditorInfoRow::syncStatus);
    if (SaveIndicator *indicator = status->indicator())
      m_indicatorConnection = connect(indicator, &Observable::changed, this, &EditorInfoRow::placeSaveChip);
  }
  syncStatus();
}

void EditorInfoRow::bindTags() {
  TagsScope *scope = parentWidget() ? TagsScope::find(parentWidget()) : nullptr;
  // Nothing is built while scope and note are the same, unless a row is due and the last one is
  // gone: m_tagRow turns null by itself when the widget is deleted elsewhere.
  if (scope == m_tagScope.data() && m_noteId == m_tagRowNote && (m_tagRow || !scope || m_noteId.isEmpty())) return;
  m_tagScope = scope;
  m_tagRowNote = m_noteId;
  delete m_tagRow.data();
  QWidget *row = scope && !m_noteId.isEmpty() ? scope->buildTagRow(m_noteId) : nullptr;
  m_tagRow = row;
  if (row) {
    // The row takes ownership here. Changing the parent hides a widget, hence the explicit show()
    // after it.
    row->setParent(this);
    row->show();
  }
  // Chips stand taller than the text; the text stays centred in the taller row.
  const int oldHeight = height();
  const int newHeight = std::max(rowHeight(), row ? row->sizeHint().expandedTo(row->minimumSize()).height() : 0);
  if (newHeight != oldHeight) {
    // Half the growth goes above the text: from 18 to 22 pixels at y 20, the top moves to 20 - 4 /
    // 2 = 18. The old fixed height still bounds setGeometry(), so it is setFixedHeight() that lets
    // the row reach the new height.
    setGeometry(x(), y() - (newHeight - oldHeight) / 2, width(), newHeight);
    setFixedHeight(newHeight);
  }
  placeSaveChip();
}

void EditorInfoRow::syncStatus() {
  const InlineSaveStatus *status = m_status.data();
  SaveIndicator *indicator = status ? status->indicator() : nullptr;
  if (!status || !status->shown() || !indicator) {
    // The member is cleared before the chip is destroyed, so nothing that runs during the deletion
    // finds a dangling pointer.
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

// The widths here must match the steps paintEvent() takes for the same kind, or text is elided or
// overlaps. The total is measured from m_shownTotal, which placeSaveChip() therefore sets before
// it calls this.
double EditorInfoRow::segmentWidth(const FooterSegment &segment, const QFontMetricsF &metrics) const {
  switch (segment.kind) {
    case FooterSegmentKind::total:
      return metrics.horizontalAdvance(kTotalLabel) + metrics.horizontalAdvance(m_shownTotal);
    case FooterSegmentKind::presence: {
      const qsizetype dots = std::min<qsizetype>(m_in.coEditors.size(), kFooterPresenceDots);
      return double(dots) * (kDot + kDotGap) + kDotGap + metrics.horizontalAdvance(segment.text);
    }
    case FooterSegmentKind::readOnly:
      return kIconSize + kIconGap + metrics.horizontalAdvance(segment.text);
    case FooterSegmentKind::edited:
    case FooterSegmentKind::progress:
      break;
  }
  return metrics.horizontalAdvance(segment.text);
}

// Measures segments, tag row and chip in that order, lets m_fit decide which of them stay, then
// moves the child widgets and records the segments. The order matters, because the placements are
// read back by the same index.
void EditorInfoRow::placeSaveChip() {
  const QFontMetricsF metrics(rowFont());
  const QList<FooterSegment> segments = footerSegments(m_in);
  const double available = width();
  // A total that fits keeps its currency code beside the amount.
  m_shownTotal.clear();
  if (m_in.totalText) {
    const QString compact = compactCurrencyGap(*m_in.totalText);
    m_shownTotal = metrics.horizontalAdvance(compact) <= available ? compact : *m_in.totalText;
  }
  // With a dot 3 pixels wide the separator takes 2 * 4 + 3 = 11. It counts as part of the segment
  // that follows, so a dropped segment takes its separator with it.
  const double separator = 2 * kSeparatorGap + metrics.horizontalAdvance(kSeparator);
  const double h = height();
  QList<QSizeF> sizes;
  for (qsizetype i = 0; i < segments.size(); ++i)
    sizes.append(QSizeF(segmentWidth(segments[i], metrics) + (i > 0 ? separator : 0), metrics.height()));
  QWidget *tags = m_tagRow.data();
  QSize tagSize;
  if (tags) {
    // A widget without a layout reports no valid size hint; its minimum size then stands in. A row
    // with no width is hidden and gets no entry in sizes.
    tagSize = tags->sizeHint().expandedTo(tags->minimumSize());
    if (tagSize.width() > 0) sizes.append(QSizeF(kTagRowGap + tagSize.width(), tagSize.height()));
    else tags = nullptr;
  }
  if (m_tagRow && !tags) m_tagRow->hide();
  // A chip with no entry has nothing to show, so it is hidden and takes no room.
  SaveStateLabel *chip = m_saveChip && m_saveChip->entry() ? m_saveChip : nullptr;
  if (m_saveChip && !chip) m_saveChip->hide();
  // A failure or a sync notice is kept and the rest gives way; "Saving…" and "Saved" go first.
  const bool reserved = chip && (chip->failed() || chip->notice().has_value());
  const QSize chipSize = chip ? chip->sizeHint() : QSize();
  if (chip) sizes.append(QSizeF(kSaveChipGap + chipSize.width(), chipSize.height()));
  const QList<FittingRowLayout::Placement> placed = m_fit.layout(sizes, available, h, reserved);

  m_placed.clear();
  for (qsizetype i = 0; i < segments.size(); ++i) {
    if (!placed[i].visible) continue;
    const double sep = i > 0 ? separator : 0;
    // The stored rectangle starts after the separator: an offset of 100 with a separator of 11
    // gives 111. The width is kept from going below zero when the layout granted less than the
    // separator.
    const QRectF rect(placed[i].offset.x() + sep, 0, std::max(0.0, placed[i].width - sep), h);
    m_placed.append({segments[i], rect, i > 0});
  }
  qsizetype next = segments.size();
  if (tags) {
    // next moves on only if a tag row was measured, so that the chip below finds its own placement
    // with or without one.
    const FittingRowLayout::Placement &p = placed[next++];
    tags->setVisible(p.visible);
    if (p.visible)
      tags->setGeometry(int(std::round(p.offset.x() + kTagRowGap)), (height() - tagSize.height()) / 2,
                        tagSize.width(), tagSize.height());
  }
  if (chip) {
    const FittingRowLayout::Placement &p = placed[next];
    chip->setVisible(p.visible);
    if (p.visible) {
      // A kept chip may be granted less room than it needs; it is then pulled left to end at the
      // row's edge, but never starts before 0. In a row of 160, a chip of 70 starts at 90 at the
      // latest.
      const double x = std::max(0.0, std::min(p.offset.x() + kSaveChipGap, available - chipSize.width()));
      chip->setGeometry(int(std::round(x)), int(std::round((h - chipSize.height()) / 2.0)), chipSize.width(),
                        chipSize.height());
    }
  }
  // Who is typing is announced when it changes.
  QString presence;
  for (const Placed &p : std::as_const(m_placed))
    if (p.segment.kind == FooterSegmentKind::presence) presence = p.segment.text;
  QStringList spoken;
  for (const Placed &p : std::as_const(m_placed))
    spoken << (p.segment.kind == FooterSegmentKind::total ? kTotalLabel + m_shownTotal : p.segment.text);
  setAccessibleName(spoken.join(QStringLiteral(" · ")));
  if (presence != m_announced) {
    // Remembered also when the presence text disappears, so the same words coming back later count
    // as a change again.
    m_announced = presence;
    if (!presence.isEmpty() && QAccessible::isActive()) {
      QAccessibleEvent event(this, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&event);
    }
  }
  update();
}

// Built from the inputs and not from m_placed, so it does not depend on the width; the total has
// its compact form here even where the row shows the plain one.
QString EditorInfoRow::text() const {
  QStringList out;
  for (const FooterSegment &segment : footerSegments(m_in))
    out << (segment.kind == FooterSegmentKind::total ? kTotalLabel + compactCurrencyGap(segment.text) : segment.text);
  return out.join(QStringLiteral(" · "));
}

QStringList EditorInfoRow::shownKeys() const {
  QStringList out;
  for (const Placed &p : m_placed) out << p.segment.key;
  // Visibility is asked relative to the row, so the chip counts as shown even while the row itself
  // or its window is hidden.
  if (m_saveChip && m_saveChip->isVisibleTo(const_cast<EditorInfoRow *>(this))) out << m_saveChip->objectName();
  return out;
}

std::optional<QRectF> EditorInfoRow::segmentRect(const QString &key) const {
  for (const Placed &p : m_placed)
    if (p.segment.key == key) return p.rect;
  return std::nullopt;
}

void EditorInfoRow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(rowFont());
  const QFontMetricsF metrics(painter.font());
  const double h = height();
  // Cleared first, so a total that is no longer placed leaves no area behind for the tooltip.
  m_totalRect = {};
  // Draws one run of text and returns where the next may start, at most w further on. The extra
  // half and whole pixel keep rounding from eliding or clipping a text that just fits.
  const auto text = [&](double x, double w, const QString &s, const QColor &colour) {
    painter.setPen(colour);
    painter.drawText(QRectF(x, 0, w + 1, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(s, Qt::ElideRight, w + 0.5));
    return x + std::min(w, metrics.horizontalAdvance(s));
  };
  for (const Placed &p : std::as_const(m_placed)) {
    const QRectF &r = p.rect;
    if (p.separator) {
      const double sw = metrics.horizontalAdvance(kSeparator);
      text(r.left() - kSeparatorGap - sw, sw, kSeparator, m_colour);
    }
    switch (p.segment.kind) {
      case FooterSegmentKind::edited:
      case FooterSegmentKind::progress:
        text(r.left(), r.width(), p.segment.text, m_colour);
        break;
      case FooterSegmentKind::total: {
        const double x = text(r.left(), r.width(), kTotalLabel, m_colour);
        const double valueWidth = std::max(0.0, r.right() - x);
        if (m_in.totalHighlighted) {
          QColor marker = m_valueColour;
          marker.setAlphaF(float(marker.alphaF() * kHighlightOpacity));
          // The baseline of text centred in h. With h 18, ascent 11 and descent 3 it lies at 13,
          // and the band runs from 9.5 to 14.5, across the foot of the digits. It is painted
          // before the value, which thus stays on top.
          const double baseline = (h + metrics.ascent() - metrics.descent()) / 2;
          const QRectF band(x - kHighlightReach, baseline - kHighlightHeight + metrics.descent() / 2,
                            valueWidth + 2 * kHighlightReach, kHighlightHeight);
          painter.setPen(Qt::NoPen);
          painter.setBrush(marker);
          painter.drawRoundedRect(band, kHighlightHeight / 2, kHighlightHeight / 2);
        }
        text(x, valueWidth, m_shownTotal, m_valueColour);
        m_totalRect = r;
        break;
      }
      case FooterSegmentKind::presence: {
        double x = r.left();
        painter.setPen(Qt::NoPen);
        const qsizetype dots = std::min<qsizetype>(m_in.coEditors.size(), kFooterPresenceDots);
        for (qsizetype i = 0; i < dots; ++i) {
          painter.setBrush(personColour(m_in.coEditors[i].id, m_dark));
          painter.drawEllipse(QRectF(x, (h - kDot) / 2, kDot, kDot));
          x += kDot + kDotGap;
        }
        x += kDotGap;
        text(x, std::max(0.0, r.right() - x), p.segment.text, m_colour);
        break;
      }
      case FooterSegmentKind::readOnly: {
        paintGlyph(painter, iconEye(), QRectF(r.left(), (h - kIconSize) / 2, kIconSize, kIconSize), m_valueColour);
        const double x = r.left() + kIconSize + kIconGap;
        text(x, std::max(0.0, r.right() - x), p.segment.text, m_valueColour);
        break;
      }
    }
  }
}

}  // namespace tuvo
