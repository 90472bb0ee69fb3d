/*
 * Lets the user find, toggle and create tags from one search field above a scrolling list. The
 * controller holds the search text, the highlight and each tag's state; the widgets only send it
 * keys, edits, hovers and clicks. When the controller or the store reports a change, rebuild()
 * reads everything back and replaces the rows, so no row is ever updated in place. Keyboard focus
 * stays in the field throughout, and an event filter there takes the navigation keys before the
 * field sees them.
 */
#include "ui/sidebar/views/tag_picker_list.h"

#include "model/records/tag_store.h"
#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover_card.h"
#include "ui/sidebar/tag_chips.h"
#include "kit/theme/text_style.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kPickerPad = 8;
// Width kept at the right of a tag row for its tick or minus sign.
constexpr int kPickerSlot = 14;

QFont pickerFont(double size) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, 400));
}

// One tag or the create row: hover moves the picker's highlight, a click acts.
class PickerRow final : public QAbstractButton {
public:
  // What a row shows, fixed when the row is made; a new highlight or state comes with a new row.
  struct Look {
    bool create = false;
    std::optional<QColor> dot;
    QString count;
    TagPickState state = TagPickState::none;
    bool highlighted = false;
  };

  PickerRow(const QString &key, const QString &label, Look look, std::function<void()> onHover, QWidget *parent)
      : QAbstractButton(parent), m_look(std::move(look)), m_onHover(std::move(onHover)) {
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);  // the field keeps the keys
    setFixedHeight(TagPickerList::kRowHeight);
    setInterfaceFont(*this, makeTextStyle(currentUiTheme().text, std::nullopt, 13, 400));
  }

  [[nodiscard]] const Look &look() const { return m_look; }
  [[nodiscard]] QSize sizeHint() const override { return {TagPickerList::kWidth, TagPickerList::kRowHeight}; }

protected:
  void enterEvent(QEnterEvent *) override {
    // A rebuild under a still pointer sends enter again; the highlight is already there.
    if (!m_look.highlighted && m_onHover) m_onHover();
  }

  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_look.highlighted) {
      p.setPen(Qt::NoPen);
      p.setBrush(PopoverCard::hoverColour());
      p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const double mid = height() / 2.0;
    double x = kPickerPad;
    if (m_look.create) {
      paintGlyph(p, iconAdd(), QRectF(x, mid - 7, 14, 14), ui.textMuted.toQColor());
    } else {
      paintColourDot(p, QPointF(x + 5, mid), 8, m_look.dot);
    }
    x += 20;
    // Space is given out from the right edge inwards, and the name gets the rest. In a row 300
    // wide with a count 12 wide, the slot starts at 278, the count at 258 and the name ends at
    // 250; starting at 28, it has 222 before it is elided.
    double right = width() - kPickerPad;
    if (!m_look.create) {
      right -= kPickerSlot;
      const QRectF slot(right, mid - 7, 14, 14);
      // With neither all nor some, the slot stays empty but keeps its width, so the counts line up
      // from row to row.
      if (m_look.state == TagPickState::all) paintGlyph(p, iconTick(), slot, ui.text.toQColor());
      if (m_look.state == TagPickState::some) paintGlyph(p, iconMinus(), slot, ui.text.toQColor());
      const QFont digits = pickerFont(12);
      const double w = textWidth(m_look.count, digits);
      right -= 8 + w;
      p.setFont(digits);
      p.setPen(ui.textMuted.toQColor());
      // The extra pixel leaves room for rounding, so that the last digit is not clipped.
      p.drawText(QRectF(right, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignRight, m_look.count);
      right -= 8;
    }
    p.setFont(font());
    p.setPen(ui.text.toQColor());
    p.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, int(right - x)));
  }

private:
  Look m_look;
  std::function<void()> m_onHover;
};

QLabel *pickerLabel(const QString &key, const Colour &colour, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(key);
  // Plain text keeps characters such as angle brackets in a message from being read as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setInterfaceFont(*label, makeTextStyle(currentUiTheme().text, std::nullopt, 12, 400));
  setScaledMargins(*label, kPickerPad, 4, kPickerPad, 4);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(palette);
  return label;
}

// Names are counted in code points, as the store counts them.
QString cutToCodePoints(const QString &text, int max) {
  int points = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) continue;
    if (++points > max) return text.left(i);
  }
  return text;
}

}  // namespace

TagPickerList::TagPickerList(TagPickerScope scope, QStringList noteIds, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_onClose(std::move(onClose)) {
  setObjectName(u"tag-picker"_s);
  setAccessibleName(u"Tags"_s);
  setScaledFixedWidth(*this, kWidth);
  // Read before the scope is moved into the controller, since it is needed again below to connect
  // to the store.
  TagStore *store = scope.store;
  m_controller = new TagPickerController(std::move(scope), std::move(noteIds), this);
  const UiTheme &ui = currentUiTheme(this);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*m_layout, 4);
  m_info = pickerLabel(u"tag-picker-info"_s, ui.textMuted, this);
  m_layout->addWidget(m_info);
  auto *search = new QWidget(this);
  auto *searchRow = new QHBoxLayout(search);
  setScaledMargins(*searchRow, kPickerPad, 0, kPickerPad, 0);
  setScaledSpacing(*searchRow, 6);
  searchRow->addWidget(new GlyphIcon(iconSearch(), 14, ui.textMuted.toQColor(), search));
  m_field = new QLineEdit(search);
  m_field->setObjectName(u"tag-picker-field"_s);
  m_field->setPlaceholderText(u"Find or create a tag"_s);
  m_field->setAccessibleName(u"Find or create a tag"_s);
  m_field->setFrame(false);
  // A line edit would otherwise get Enter and the arrow keys itself; eventFilter() sends them to
  // the list.
  m_field->installEventFilter(this);
  searchRow->addWidget(m_field, 1);
  m_layout->addWidget(search);
  setFocusProxy(m_field);
  // textEdited comes only from the user's edits, so the setText() calls here and in rebuild() do
  // not start another search.
  connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
    const QString cut = cutToCodePoints(text, TagPickerController::kMaxNameLength);
    if (cut != text) {
      // setText() moves the cursor to the end, so its position is saved first, limited to the
      // shorter text.
      const int cursor = std::min(m_field->cursorPosition(), int(cut.size()));
      m_field->setText(cut);
      m_field->setCursorPosition(cursor);
    }
    m_controller->searchChanged(cut);
  });
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(u"tag-picker-rows"_s);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_layout->addWidget(m_scroll);
  m_problem = pickerLabel(u"tag-picker-problem"_s, ui.dangerColour(), this);
  m_layout->addWidget(m_problem);
  // The controller reports changes to the search and highlight, the store changes to the tags;
  // either one redraws the whole list.
  connect(m_controller, &Observable::changed, this, [this] { rebuild(); });
  if (store) connect(store, &Observable::changed, this, [this] { rebuild(); });
  rebuild();
}

TagPickerList::~TagPickerList() {
  // The controller is a child and is deleted only later, by the QWidget destructor, so it is told
  // to stop here while the list's own members still exist.
  m_controller->dispose();
}

QSize TagPickerList::sizeHint() const {
  return {kWidth, m_layout->sizeHint().height()};
}

void TagPickerList::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The field takes the keys once the panel is on screen.
  QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
    if (QLineEdit *f = field.data()) f->setFocus(Qt::PopupFocusReason);
  });
}

bool TagPickerList::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress) {
    // Returning true keeps a key from the field; the others fall through and are typed as usual.
    switch (static_cast<QKeyEvent *>(event)->key()) {
      case Qt::Key_Down: m_controller->moveHighlight(1); return true;
      case Qt::Key_Up: m_controller->moveHighlight(-1); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: m_controller->pressEnter(); return true;
      case Qt::Key_Escape:
        if (m_onClose) m_onClose();
        return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TagPickerList::rebuild() {
  TagPickerController &c = *m_controller;
  const std::optional<QString> info = c.sharedInfo();
  m_info->setText(info.value_or(QString()));
  m_info->setVisible(info.has_value());
  // Written only when different, because setText() would throw the cursor to the end on each
  // keystroke in the middle of the text.
  if (m_field->text() != c.searchText()) m_field->setText(c.searchText());
  const UiTheme &ui = currentUiTheme(this);
  // Made without a parent; the scroll area takes ownership in setWidget() below.
  auto *rows = new QWidget;
  rows->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(rows);
  setScaledMargins(*column, 4, 0, 4, 0);
  column->setSpacing(0);
  const QList<TagFilterEntry> entries = c.matchingEntries();
  // The list may have shrunk since the highlight was set: index 5 with three entries becomes 2.
  // With no entries it becomes 0, which is where the create row goes. The controller's own index
  // is left alone.
  const int highlight = std::clamp(c.highlightIndex(), 0, std::max(0, int(entries.size()) - 1));
  for (int i = 0; i < entries.size(); ++i) {
    const TagFilterEntry &e = entries[i];
    PickerRow::Look look;
    if (const std::optional<TagColour> colour = tagColourByName(e.tag.colour.v)) look.dot = ui.tagColour(*colour).toQColor();
    look.count = QString::number(e.count);
    look.state = c.stateOf(e.tag.id);
    look.highlighted = i == highlight;
    // The row captures its position for the highlight but the tag id for the click, so a click
    // still means the same tag if the order changes.
    auto *row = new PickerRow(u"tag-row-"_s + e.tag.id, e.tag.name.v, look, [this, i] { m_controller->setHighlight(i); },
                              rows);
    connect(row, &QAbstractButton::clicked, this, [this, id = e.tag.id] { m_controller->toggle(id); });
    column->addWidget(row);
  }
  // The create row appears only when no tag matches, so it is the sole row and can be drawn
  // highlighted without asking the controller.
  if (entries.isEmpty() && c.offersCreate()) {
    PickerRow::Look look;
    look.create = true;
    look.highlighted = true;
    auto *row = new PickerRow(u"tag-create"_s, c.createLabel(), look, [this] { m_controller->setHighlight(0); }, rows);
    connect(row, &QAbstractButton::clicked, this, [this] { m_controller->createFromSearch(); });
    column->addWidget(row);
  }
  // The row that asked for this rebuild may still be on the stack.
  if (QWidget *old = m_scroll->takeWidget()) old->deleteLater();
  m_scroll->setWidget(rows);
  // A short list takes just the height it needs; a longer one stops at kListMaxHeight and scrolls.
  m_scroll->setFixedHeight(std::min(kListMaxHeight, column->sizeHint().height()));
  m_scroll->setVisible(column->count() > 0);
  m_problem->setText(c.problem().value_or(QString()));
  m_problem->setVisible(c.problem().has_value());
  // The test matters when there are no rows: the highlight is still 0, and itemAt(0) would return
  // null. Scrolling is needed because a newly set widget starts at the top.
  if (highlight < column->count()) {
    if (QWidget *row = column->itemAt(highlight)->widget()) m_scroll->ensureWidgetVisible(row, 0, 0);
  }
  // The list takes its new size before its parent does, since the parent's size depends on it.
  adjustSize();
  if (parentWidget()) parentWidget()->adjustSize();
}

QWidget *makeTagPickerPanel(const TagPickerScope &scope, const QStringList &noteIds, std::function<void()> done) {
  auto *list = new TagPickerList(scope, noteIds, std::move(done));
  // The extra 12 is the left and right margins of 6 each, so the list keeps its full width inside
  // the card.
  auto *card = new PopoverCard(list, QMargins(6, 8, 6, 8), TagPickerList::kWidth + 12);
  card->setObjectName(u"tag-picker-popover"_s);
  // Focus passes from the card to the list and, through the list's own proxy, to the search field.
  card->setFocusProxy(list);
  return card;
}

}  // namespace tuvo
