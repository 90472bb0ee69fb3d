/*
 * Shows a note's tag chips next to a button that opens the tag picker. A click runs toggleOverlay,
 * which closes the open popover or shows a new one whose panel is built from the row's scope and
 * note id. The button's m_route is the one record of whether the picker is open: isOpen, painting,
 * the panel lookups and the destructor read it, and the popover's close callback clears it.
 */
#include "ui/sidebar/views/note_tag_row.h"

#include "kit/theme/interface_scale.h"

#include "model/records/tag_store.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover.h"
#include "ui/sidebar/views/tag_chip.h"
#include "ui/sidebar/views/tag_picker_list.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Lengths before scaling, left to right: pad, icon, gap, label, pad. sizeHint adds them up and
// paintEvent places by them, so a change in one has to be made in the other.
constexpr int kAddTagPad = 6;
constexpr int kAddTagIcon = 12;
constexpr int kAddTagGap = 3;

// Made with its note's info row, at the window's zoom and the interface text size of the moment.
QFont addTagFont() {
  return fontOf(makeTextStyle(Colour::black(), std::nullopt, interfaceScale().textSize(12), 400));
}

}  // namespace

AddTagButton::AddTagButton(TagPickerScope scope, QString noteId, QWidget *parent)
    : QAbstractButton(parent), m_scope(std::move(scope)), m_noteId(std::move(noteId)) {
  setObjectName(u"note-add-tag"_s);
  setText(u"Tag"_s);
  setAccessibleName(u"Add a tag"_s);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFont(addTagFont());
  // Comes after setText because sizeHint measures text(); set earlier, the fixed width would have
  // no room for the label.
  setFixedSize(sizeHint());
  connect(this, &QAbstractButton::clicked, this, &AddTagButton::toggleOverlay);
}

AddTagButton::~AddTagButton() {
  if (PopoverRoute *route = m_route.data()) route->close();
}

QSize AddTagButton::sizeHint() const {
  const double label = QFontMetricsF(addTagFont()).horizontalAdvance(text());
  const InterfaceScale &k = interfaceScale();
  // With lengths left unscaled and a label 20.4 px wide, the width is 6 + 12 + 3 + 6 + 20.4 =
  // 47.4, rounded up to 48 so the label's last pixel column fits.
  return {int(std::ceil(k.length(kAddTagPad + kAddTagIcon + kAddTagGap + kAddTagPad) + label)), k.lengthPx(kHeight)};
}

TagPickerList *AddTagButton::picker() const {
  QWidget *panel = overlayPanel();
  return panel ? panel->findChild<TagPickerList *>() : nullptr;
}

QWidget *AddTagButton::overlayPanel() const {
  const PopoverRoute *route = m_route.data();
  return route ? route->panel() : nullptr;
}

void AddTagButton::toggleOverlay() {
  if (PopoverRoute *open = m_route.data()) {
    open->close();
    return;
  }
  if (!m_scope.store) return;
  PopoverConfig config;
  config.barrierLabel = u"Close tags"_s;
  // The builder holds copies of the scope and note id rather than the button. The panel may call
  // its close callback after the route is gone, hence the weak pointer.
  config.builder = [scope = m_scope, noteId = m_noteId](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    return makeTagPickerPanel(scope, {noteId}, [weak] {
      if (PopoverRoute *r = weak.data()) r->close();
    });
  };
  // The button can be destroyed before the popover reports its closing, so it is reached through a
  // QPointer. Clearing m_route makes isOpen false, and the repaint returns the button to its muted
  // colour.
  config.onClosed = [self = QPointer<AddTagButton>(this)](const std::optional<QVariant> &) {
    if (AddTagButton *b = self.data()) {
      b->m_route.clear();
      b->update();
    }
  };
  m_route = showPopover(this, std::move(config));
  // QRect's bottom is the last row inside: for a button 22 px high it is y 21, and the added 1
  // gives y 22, the first row below.
  PopoverRoute *route = m_route.data();
  // Just below the button's bottom-left corner, kept 8 px inside the right and bottom edges.
  if (QWidget *panel = route ? route->panel() : nullptr) placeAtPoint(panel, mapToGlobal(rect().bottomLeft() + QPoint(0, 1)));
}

void AddTagButton::enterEvent(QEnterEvent *event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void AddTagButton::leaveEvent(QEvent *event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void AddTagButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = (m_hovered || isOpen() ? ui.text : ui.textMuted).toQColor();
  const double mid = height() / 2.0;
  const InterfaceScale &k = interfaceScale();
  const double icon = k.length(kAddTagIcon);
  paintGlyph(p, iconAdd(), QRectF(k.length(kAddTagPad), mid - icon / 2.0, icon, icon), colour);
  p.setFont(font());
  p.setPen(colour);
  const double x = k.length(kAddTagPad + kAddTagIcon + kAddTagGap);
  p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

NoteTagRow::NoteTagRow(TagPickerScope scope, const QString &noteId,
                       std::function<void(const QString &tagId)> showNotesWithTag, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"note-tag-row"_s);
  // Kept aside because scope is moved into the button, while the connection at the end still needs
  // the store.
  TagStore *store = scope.store;
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(interfaceScale().lengthPx(4));
  m_chips = new NoteTagChips(store, noteId, std::move(showNotesWithTag), this);
  m_add = new AddTagButton(std::move(scope), noteId, this);
  row->addWidget(m_chips);
  row->addWidget(m_add);
  // The chips follow the store; whoever places the row learns of its new size.
  if (store) {
    connect(store, &TagStore::changed, this, [this] { updateGeometry(); });
  }
}

}  // namespace tuvo
