/*
 * Shows a note's tags as a row of pills and turns clicks and drags on them into calls on the tag
 * store. Each pill paints itself and knows only its tag and three callbacks; the row supplies
 * those callbacks, bound to the note and the tag id. A change in the store or in the interface
 * scale makes the row discard its pills and build new ones, so a pill never updates its own tag or
 * size. A drag carries just the tag id, which the receiving pill checks on entry and again on
 * drop.
 */
#include "ui/sidebar/views/tag_chip.h"

#include "model/records/tag_store.h"
#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "ui/sidebar/tag_chips.h"
#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The pill's lengths at the window's zoom.
struct ChipLengths {
  double padX, dot, dotGap, nameGap, remove, height, nameWidth;
};

ChipLengths chipLengths() {
  const InterfaceScale &k = interfaceScale();
  return {k.length(8), k.length(8), k.length(5), k.length(4), k.length(14), k.length(22), k.length(kTagChipNameWidth)};
}

}  // namespace

TagChip::TagChip(Tag tag, Actions actions, QWidget *parent)
    : QWidget(parent), m_tag(std::move(tag)), m_actions(std::move(actions)) {
  setObjectName(u"tag-chip-"_s + m_tag.id);
  setAccessibleName(m_tag.name.v);
  setCursor(Qt::PointingHandCursor);
  setAcceptDrops(true);
  setMouseTracking(true);
  // Measured against the same limit that sizeHint() applies, so the flag is true when the pill
  // cannot show the whole name.
  m_nameCut = QFontMetricsF(nameFont()).horizontalAdvance(m_tag.name.v) > chipLengths().nameWidth;
  if (m_nameCut) setToolTip(m_tag.name.v.toHtmlEscaped());
  setFixedSize(sizeHint());
}

QFont TagChip::nameFont() const {
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, interfaceScale().textSize(10.5), 500, {}));
}

QSize TagChip::sizeHint() const {
  const ChipLengths k = chipLengths();
  const double name = std::min(k.nameWidth, QFontMetricsF(nameFont()).horizontalAdvance(m_tag.name.v));
  // The width is rounded up so the name is not squeezed. With unscaled lengths, a name 50 wide
  // that is under the limit gives 8 + 8 + 5 + 50 + 4 + 14 + 8 = 97, by 22 high.
  return {int(std::ceil(k.padX + k.dot + k.dotGap + name + k.nameGap + k.remove + k.padX)), int(std::lround(k.height))};
}

QRect TagChip::removeRect() const {
  const ChipLengths k = chipLengths();
  const int remove = int(std::lround(k.remove));
  // Measured from the right edge, so the cross keeps its place whatever the name's width. In a
  // pill of 97 by 22 it is the 14-pixel square at x = 97 - 8 - 14 = 75, y = 4.
  return {width() - int(std::lround(k.padX)) - remove, (height() - remove) / 2, remove, remove};
}

void TagChip::paintPill(QPainter &painter, bool withRemove) const {
  const UiTheme &theme = currentUiTheme(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  // The half-pixel inset keeps the antialiased edge inside the widget, and a radius of half the
  // height makes the ends round.
  pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
  painter.fillPath(pill, theme.fillSunken.toQColor());
  const std::optional<TagColour> colour = tagColourByName(m_tag.colour.v);
  const ChipLengths k = chipLengths();
  // A colour name that tagColourByName() does not know reaches the dot as no colour.
  paintColourDot(painter, QPointF(k.padX + k.dot / 2.0, height() / 2.0), k.dot,
                 colour ? std::optional<QColor>(theme.tagColour(*colour).toQColor()) : std::nullopt);
  const double left = k.padX + k.dot + k.dotGap;
  // The name stops short of the cross even while the cross is hidden, so hovering does not shift
  // or re-cut the text. In the 97-wide pill that leaves 75 - 4 - 21 = 50.
  const double nameWidth = std::min(k.nameWidth, double(removeRect().left()) - k.nameGap - left);
  const QFont font = nameFont();
  painter.setFont(font);
  painter.setPen(theme.textSecondary.toQColor());
  painter.drawText(QRectF(left, 0, nameWidth, height()), Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(m_tag.name.v, Qt::ElideRight, nameWidth));
  if (withRemove) paintGlyph(painter, iconClose(), QRectF(removeRect()), theme.textMuted.toQColor());
}

QPixmap TagChip::pillPixmap() const {
  // The pixmap is allocated in device pixels, 194 by 44 for a 97 by 22 pill at ratio 2. Setting
  // the ratio then lets paintPill() draw in the widget's own coordinates.
  QPixmap pixmap(size() * devicePixelRatioF());
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintPill(painter, false);
  return pixmap;
}

void TagChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (m_dragging) painter.setOpacity(0.4);
  paintPill(painter, m_hovered);
}

void TagChip::enterEvent(QEnterEvent *event) {
  m_hovered = true;
  update();
  QWidget::enterEvent(event);
}

void TagChip::leaveEvent(QEvent *event) {
  m_hovered = false;
  update();
  QWidget::leaveEvent(event);
}

void TagChip::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The base class is not called for a left press, so the event stays accepted and does not go on
  // to the parent.
  m_pressed = true;
  m_pressAt = event->position().toPoint();
}

void TagChip::mouseMoveEvent(QMouseEvent *event) {
  // Movement is the sum of both axes: with a drag distance of 10, a move of 6 and 3 is still a
  // click, while 6 and 4 starts a drag.
  if (!m_pressed || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
    return;
  }
  // Cleared before the drag starts, so a release afterwards is not taken for a tap.
  m_pressed = false;
  auto *mime = new QMimeData;
  mime->setData(QString::fromLatin1(kTagIdMime), m_tag.id.toUtf8());
  auto *drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(pillPixmap());
  // The image has the pill's own size, so holding it at the press point keeps it under the pointer
  // just as the pill was.
  drag->setHotSpot(m_pressAt);
  m_dragging = true;
  update();
  // exec() returns only when the drag has ended; until then m_dragging makes paintEvent() draw the
  // pill faded.
  drag->exec(Qt::MoveAction);
  m_dragging = false;
  update();
}

void TagChip::mouseReleaseEvent(QMouseEvent *event) {
  if (!m_pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  m_pressed = false;
  // Releasing outside the pill cancels the click.
  if (!rect().contains(event->position().toPoint())) return;
  // The cross is painted only while hovered, so its area counts as a remove only then; otherwise
  // the click is a tap.
  if (m_hovered && removeRect().contains(event->position().toPoint())) {
    if (m_actions.onRemove) m_actions.onRemove();
  } else if (m_actions.onTap) {
    m_actions.onTap();
  }
}

void TagChip::dragEnterEvent(QDragEnterEvent *event) {
  const QString id = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kTagIdMime)));
  // The format is tested as well as the id, because missing data would read as an empty id.
  if (event->mimeData()->hasFormat(QString::fromLatin1(kTagIdMime)) && tagChipAccepts(m_tag.id, id)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TagChip::dropEvent(QDropEvent *event) {
  const QString id = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kTagIdMime)));
  if (!tagChipAccepts(m_tag.id, id)) return event->ignore();
  event->acceptProposedAction();
  if (m_actions.onDropTag) m_actions.onDropTag(id);
}

NoteTagChips::NoteTagChips(TagStore *store, QString noteId, std::function<void(const QString &)> showNotesWithTag,
                           QWidget *parent)
    : QWidget(parent), m_store(store), m_noteId(std::move(noteId)), m_showNotesWithTag(std::move(showNotesWithTag)) {
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(interfaceScale().lengthPx(4));
  setMaximumWidth(interfaceScale().lengthPx(360));
  if (m_store) connect(m_store, &TagStore::changed, this, &NoteTagChips::rebuild);
  // A pill fixes its size when it is constructed, so a new scale needs new pills and not just a
  // repaint.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    m_row->setSpacing(interfaceScale().lengthPx(4));
    setMaximumWidth(interfaceScale().lengthPx(360));
    rebuild();
  });
  rebuild();
}

QList<TagChip *> NoteTagChips::chips() const { return findChildren<TagChip *>(Qt::FindDirectChildrenOnly); }

void NoteTagChips::rebuild() {
  // takeAt() hands the item over, so it is deleted here; the stretch at the end is an item without
  // a widget.
  while (QLayoutItem *item = m_row->takeAt(0)) {
    if (QWidget *chip = item->widget()) {
      chip->hide();
      // Detaching at once keeps chips() from finding the old pill. Deletion waits for the event
      // loop because the pill's own mouse handler may be what led here.
      chip->setParent(nullptr);
      chip->deleteLater();
    }
    delete item;
  }
  const QList<Tag> tags = m_store ? m_store->tagsOf(m_noteId) : QList<Tag>{};
  setVisible(!tags.isEmpty());
  for (const Tag &tag : tags) {
    TagChip::Actions actions;
    actions.onTap = [this, id = tag.id] {
      if (m_showNotesWithTag) m_showNotesWithTag(id);
    };
    // A null store yields no tags and so no pills, which is why these callbacks use m_store
    // without a test. The pointer is not owned, so the store must outlive the row.
    actions.onRemove = [this, id = tag.id] { removeNoteTag(*m_store, m_noteId, id); };
    actions.onDropTag = [this, id = tag.id](const QString &dragged) { dropTagOnChip(*m_store, m_noteId, id, dragged); };
    m_row->addWidget(new TagChip(tag, std::move(actions), this));
  }
  // The stretch takes the spare width, keeping the pills together at the start of the row.
  m_row->addStretch();
}

}  // namespace tuvo
