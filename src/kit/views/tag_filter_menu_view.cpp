/*
 * Builds the tag filter menu from plain painted buttons and replaces its whole body whenever
 * entries, filter, search text, rename state or callbacks change. A click computes a changed
 * filter from m_filter and passes it to the owner through change(); nothing on screen moves until
 * the owner answers with setFilter(), which rebuilds. Rows and match options therefore block Qt's
 * own toggling. The heading and the search field live across rebuilds, while rows are found again
 * by object name to restore the focus.
 */
#include "kit/views/tag_filter_menu_view.h"

#include <QAbstractButton>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/popover_card.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

constexpr int kFilterRowHeight = 32;
constexpr int kRowPadding = 8;
constexpr int kFilterRowRadius = 10;
constexpr int kDot = 8;
constexpr int kFilterIcon = 16;

QFont menuFont(double size = 13, int weight = 400) {
  return FontLibrary::fontFor(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight));
}

// The vertical three-dot button of a hovered tag row; it reports where it was pressed down.
class FilterMoreButton final : public QAbstractButton {
public:
  FilterMoreButton(const QString &key, std::function<void(QPoint)> onPress, QWidget *parent)
      : QAbstractButton(parent), m_onPress(std::move(onPress)) {
    setObjectName(key);
    setAccessibleName(QStringLiteral("Tag actions"));
    setCursor(Qt::PointingHandCursor);
    // Pressing the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(22, 22);
  }

protected:
  // Acts on the press and skips the base class for the left button, so no clicked signal follows.
  // Accepting the event keeps it from the row underneath.
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && m_onPress) {
      m_onPress(event->globalPosition().toPoint());
      event->accept();
      return;
    }
    QAbstractButton::mousePressEvent(event);
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyph(p, iconMoreVertical(), QRectF(3, 3, 16, 16), currentUiTheme(this).textSecondary.toQColor());
  }

private:
  std::function<void(QPoint)> m_onPress;
};

// A painted row: optional colour dot, label, count (or the actions button while hovered),
// and a tick box.
class FilterRow final : public QAbstractButton {
public:
  FilterRow(const QString &key, const QString &label, int count, std::optional<QColor> dot, bool selected,
            QWidget *parent)
      : QAbstractButton(parent), m_count(count), m_dot(dot) {
    setObjectName(key);
    setText(label);
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(label);
    // The count is only painted, so assistive tools learn it from here.
    setAccessibleDescription(QString::number(count));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFont(menuFont());
    setFixedHeight(kFilterRowHeight);
  }

  [[nodiscard]] QSize sizeHint() const override { return {TagFilterMenuView::kWidth, kFilterRowHeight}; }

  void setMoreButton(FilterMoreButton *more) {
    m_more = more;
    // An explicit hide keeps the button hidden when Qt shows the row together with its children.
    more->hide();
  }
  // While renaming, the field stands where the name was and a press does not toggle.
  void setRenameField(QWidget *field) {
    m_field = field;
    field->setParent(this);
    field->show();
    layoutChildren();
  }

protected:
  void enterEvent(QEnterEvent *event) override {
    QAbstractButton::enterEvent(event);
    // A row in rename keeps its actions button hidden, even if it has one.
    if (m_more && !m_field) {
      m_more->show();
      layoutChildren();
    }
  }
  void leaveEvent(QEvent *event) override {
    QAbstractButton::leaveEvent(event);
    if (m_more) m_more->hide();
    update();
  }
  void resizeEvent(QResizeEvent *event) override {
    QAbstractButton::resizeEvent(event);
    layoutChildren();
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (m_field) {
      event->accept();
      return;
    }
    QAbstractButton::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent *event) override {
    // Return and Enter act as a click here, while other keys, Space among them, go to the base
    // class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

  // The owner rebuilds from the changed filter, so the row never flips itself.
  void nextCheckState() override {}

  // Paints from the outside in and narrows `area` after each part, so the name gets what is left.
  // In a row 220 wide the area starts as 8 to 211, the dot moves its left to 24, and the tick box
  // moves its right to 189. The name is elided to the remaining width.
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
      p.setPen(Qt::NoPen);
      p.setBrush(PopoverCard::hoverColour());
      p.drawRoundedRect(QRectF(rect()), kFilterRowRadius, kFilterRowRadius);
    }
    QRect area = rect().adjusted(kRowPadding, 0, -kRowPadding, 0);
    // Without a colour the dot shows its empty ring, as "No tag" does.
    paintColourDot(p, QPointF(area.left() + kDot / 2.0, area.center().y() + 0.5), kDot, m_dot);
    area.setLeft(area.left() + kDot + 8);
    // QRect::right() is the last pixel inside, hence the + 1: with a right of 211 the box spans
    // 196 to 212.
    const QRectF box(area.right() - kFilterIcon + 1, area.center().y() - kFilterIcon / 2.0 + 0.5, kFilterIcon,
                     kFilterIcon);
    p.setPen(QPen((isChecked() ? ui.accent : ui.controlOutline).toQColor(), 1.2));
    p.setBrush(isChecked() ? ui.accent.toQColor() : QColor(Qt::transparent));
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    if (isChecked()) paintGlyph(p, iconTick(), box.adjusted(2, 2, -2, -2), ui.onAccent.toQColor());
    area.setRight(area.right() - kFilterIcon - 6);
    // The actions button and the count share one place, so the count is painted only while the
    // button is hidden.
    if (m_more && m_more->isVisible()) {
      area.setRight(area.right() - m_more->width() - 4);
    } else {
      const QString count = QString::number(m_count);
      p.setPen(ui.textMuted.toQColor());
      p.drawText(area, Qt::AlignVCenter | Qt::AlignRight, count);
      area.setRight(area.right() - fontMetrics().horizontalAdvance(count) - 8);
    }
    // The rename field covers the name's place, so the name is not painted beneath it.
    if (m_field) return;
    p.setPen(ui.text.toQColor());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
  }

private:
  // Repeats the paddings of paintEvent(), so the two must change together. At width 220 `right` is
  // 190, which puts the 22 wide button at 168.
  void layoutChildren() {
    const int right = width() - kRowPadding - kFilterIcon - 6;
    if (m_more) m_more->move(right - m_more->width(), (height() - m_more->height()) / 2);
    if (m_field) {
      const int left = kRowPadding + kDot + 8;
      // Leaves 40 pixels before `right` for the count: at width 220 the field runs from 24 to 150.
      // In a very narrow row it keeps a width of at least 40.
      m_field->setGeometry(left, 3, std::max(40, right - left - 40), height() - 6);
    }
  }

  int m_count;
  std::optional<QColor> m_dot;
  FilterMoreButton *m_more = nullptr;
  QWidget *m_field = nullptr;
};

// One of the two "Match" options.
class MatchOption final : public QAbstractButton {
public:
  MatchOption(const QString &key, const QString &label, bool selected, QWidget *parent) : QAbstractButton(parent) {
    setObjectName(key);
    setText(label);
    setCheckable(true);
    setChecked(selected);
    setAccessibleName(QStringLiteral("Match ") + label);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setFont(menuFont(12, 500));
  }

  [[nodiscard]] QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 20, 24}; }

protected:
  // The checked state comes from the filter when the option is built, so a click must not flip it.
  void nextCheckState() override {}
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isChecked() || underMouse() || hasFocus()) {
      p.setPen(Qt::NoPen);
      p.setBrush(isChecked() ? ui.fillSelected.toQColor() : PopoverCard::hoverColour());
      p.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    p.setPen((isChecked() ? ui.textSelected : ui.textSecondary).toQColor());
    p.drawText(rect(), Qt::AlignCenter, text());
  }
};

// A thin line between the tags and "No tag".
class Divider final : public QWidget {
public:
  // The line is drawn at 4.5, the middle of this height.
  explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(9); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(QPen(currentUiTheme(this).divider.toQColor(), 1));
    p.drawLine(QPointF(kRowPadding, 4.5), QPointF(width() - kRowPadding, 4.5));
  }
};

// The colour is copied into the label's palette when it is built, so a later theme shows only
// after a new label is made.
QLabel *hintLabel(const QString &text, double size, const Colour &colour, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(menuFont(size));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(palette);
  return label;
}

}  // namespace

TagFilterMenuView::TagFilterMenuView(OnChange onChange, QWidget *heading, QWidget *parent)
    : QWidget(parent), m_onChange(std::move(onChange)), m_heading(heading) {
  setObjectName(QStringLiteral("tags-filter-menu"));
  setAccessibleName(QStringLiteral("Filter by tag"));
  setFixedWidth(kWidth);
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(2);
  // The heading sits in the outer layout, not in the body, so rebuilds leave it alone.
  if (m_heading) {
    m_heading->setParent(this);
    m_layout->addWidget(m_heading);
  }
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("tag-filter-find"));
  m_search->setPlaceholderText(QStringLiteral("Find a tag"));
  m_search->setAccessibleName(QStringLiteral("Find a tag"));
  m_search->setClearButtonEnabled(true);
  QPixmap magnifier(14, 14);
  // A new pixmap has undefined contents, so it must be cleared before the glyph is painted on it.
  magnifier.fill(Qt::transparent);
  {
    QPainter p(&magnifier);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlyph(p, iconSearch(), QRectF(0, 0, 14, 14), currentUiTheme().textMuted.toQColor());
  }
  // The painter's block has ended by now, so the drawing is complete before the icon takes the
  // pixmap.
  m_search->addAction(QIcon(magnifier), QLineEdit::LeadingPosition);
  m_search->hide();
  // Each edit rebuilds the rows, which are filtered by the field's text.
  connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
  rebuild();
}

void TagFilterMenuView::setEntries(QList<TagFilterMenuEntry> entries, int untaggedCount) {
  m_entries = std::move(entries);
  m_untaggedCount = untaggedCount;
  rebuild();
}

// Does not call the change callback, so the owner can call it from inside that callback without a
// loop.
void TagFilterMenuView::setFilter(const TagFilterSelection &filter) {
  m_filter = filter;
  rebuild();
}

QString TagFilterMenuView::searchText() const {
  return m_search->text();
}

// Ending a rename takes effect only if that tag is still the one being renamed. If b has begun
// before a's end arrives, a's end leaves b's field in place.
void TagFilterMenuView::setRenaming(const QString &tagId, bool renaming) {
  if (renaming)
    m_renaming = tagId;
  else if (m_renaming == tagId)
    m_renaming.clear();
  rebuild();
}

void TagFilterMenuView::setTagActions(OnMore onMore, RenameField renameField) {
  m_onMore = std::move(onMore);
  m_renameField = std::move(renameField);
  // Rows decide at build time whether they get an actions button or a field, so existing ones must
  // be replaced.
  rebuild();
}

// Leaves m_filter as it is; the new choice becomes visible when the owner sets it.
void TagFilterMenuView::change(const TagFilterSelection &filter) {
  if (m_onChange) m_onChange(filter);
}

QSize TagFilterMenuView::sizeHint() const {
  return {kWidth, m_layout->sizeHint().height()};
}

// Throws the old body away and builds a new one from the current members. The order matters: the
// focused name is read first, the search field is taken out of the old body before that is
// dropped, and the focus is given back once the new widgets exist.
void TagFilterMenuView::rebuild() {
  // Keeps the focused row focused across the rebuild, so keyboard choices can go on.
  const QString focusedKey = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget()->objectName() : QString();
  // The field outlives the rebuild so that its text and focus stay.
  m_search->setParent(this);
  // Starts hidden and is shown again only if the search is due. Hiding takes its focus away, which
  // is why the focused name was read before.
  m_search->hide();
  if (m_body) {
    // Out of the tree at once, so that lookups by key find only the new rows; deleted later
    // because the row that asked for this rebuild may still be on the stack.
    m_layout->removeWidget(m_body);
    m_body->hide();
    m_body->setParent(nullptr);
    m_body->deleteLater();
  }
  m_body = new QWidget(this);
  auto *body = new QVBoxLayout(m_body);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  const UiTheme &ui = currentUiTheme(this);
  // With no tags the menu is only this hint: no search field, no match options and no "No tag"
  // row.
  if (m_entries.isEmpty()) {
    auto *empty = hintLabel(QStringLiteral("No tags yet"), 13, ui.text, m_body);
    auto *hint = hintLabel(QStringLiteral("Open a note and choose + Tag next to its date."), 12, ui.textMuted, m_body);
    empty->setContentsMargins(kRowPadding, 6, kRowPadding, 2);
    hint->setContentsMargins(kRowPadding, 0, kRowPadding, 6);
    body->addWidget(empty);
    body->addWidget(hint);
  } else {
    if (tagFilterShowsMatchRow(m_filter)) {
      auto *match = new QWidget(m_body);
      auto *row = new QHBoxLayout(match);
      row->setContentsMargins(kRowPadding, 2, kRowPadding, 2);
      row->setSpacing(4);
      row->addWidget(hintLabel(QStringLiteral("Match"), 12, ui.textSecondary, match), 1);
      // False comes first, so "any" stands before "all"; exactly one of them equals the filter's
      // mode and is checked.
      for (const bool all : {false, true}) {
        auto *option = new MatchOption(all ? QStringLiteral("tag-filter-all") : QStringLiteral("tag-filter-any"),
                                       all ? QStringLiteral("all") : QStringLiteral("any"), m_filter.matchAll == all,
                                       match);
        connect(option, &QAbstractButton::clicked, this,
                [this, all] { change(tagFilterWithMatchAll(m_filter, all)); });
        row->addWidget(option);
      }
      body->addWidget(match);
    }
    // Counts all entries, not the visible ones; otherwise typing could shrink the list and remove
    // the field being typed in.
    if (tagFilterShowsSearch(m_entries.size())) {
      // The layout makes the body the field's parent. Without the return to this view at the start
      // of the next rebuild, the field would be deleted with the body.
      body->addWidget(m_search);
      m_search->show();
    }
    // Has no parent yet; the scroll area takes ownership in setWidget().
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const TagFilterMenuEntry &e : tagFilterVisibleEntries(m_entries, m_search->text())) {
      std::optional<QColor> dot;
      // The theme's colour is resolved here, and a tag without one leaves `dot` empty.
      if (e.colour) dot = ui.tagColour(*e.colour).toQColor();
      auto *row = new FilterRow(QStringLiteral("tag-filter-") + e.tagId, e.name, e.count, dot,
                                m_filter.tags.contains(e.tagId), list);
      const bool renaming = e.tagId == m_renaming;
      row->setProperty("renaming", renaming);
      // The button needs both callbacks, and the row in rename gets none.
      if (m_onMore && m_renameField && !renaming) {
        // The handler keeps its own copy of the entry, because the button outlives this loop.
        row->setMoreButton(new FilterMoreButton(QStringLiteral("tag-filter-more-") + e.tagId,
                                                [this, e](QPoint at) {
                                                  if (m_onMore) m_onMore(e, at);
                                                },
                                                row));
      }
      if (renaming && m_renameField) {
        // The field may call `done` after this view is gone, so the callbacks hold a guarded
        // pointer and test it before use.
        QPointer<TagFilterMenuView> self(this);
        // A null field is allowed: the row then keeps its painted name, though clicks on it do
        // nothing while the tag counts as renaming.
        if (QWidget *field = m_renameField(e, [self, id = e.tagId] {
              // Ends after the field's own handler has returned.
              QTimer::singleShot(0, self.data(), [self, id] {
                if (TagFilterMenuView *view = self.data()) view->setRenaming(id, false);
              });
            })) {
          row->setRenameField(field);
        }
      }
      connect(row, &QAbstractButton::clicked, this, [this, id = e.tagId] {
        // Return calls click() without passing the mouse release guard, so the rename is checked
        // here too. The filter is read at the time of the click, not when the row was built.
        if (id != m_renaming) change(tagFilterToggled(m_filter, id));
      });
      rows->addWidget(row);
    }
    auto *scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the widget's background filling on.
    list->setAutoFillBackground(false);
    // Rows are 32 high: five give 160 and need no scrolling, while ten would give 320 and are cut
    // to 240. Seven rows, 224 high, are the most that fit.
    scroll->setFixedHeight(std::min(kListMaxHeight, rows->sizeHint().height()));
    if (rows->sizeHint().height() <= kListMaxHeight) scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(scroll);
    body->addWidget(new Divider(m_body));
    // Stands below the scroll area, so it stays in reach while the list scrolls and is not
    // filtered by the search.
    auto *none = new FilterRow(QStringLiteral("tag-filter-none"), QStringLiteral("No tag"), m_untaggedCount,
                               std::nullopt, m_filter.untagged, m_body);
    connect(none, &QAbstractButton::clicked, this, [this] { change(tagFilterUntaggedFlipped(m_filter)); });
    body->addWidget(none);
  }
  m_layout->addWidget(m_body);
  // The body is added to a parent that may already be on screen, where a new child is not visible
  // until shown.
  m_body->show();
  // Asks isHidden() and not isVisible(), since the latter is also false while the menu itself is
  // not on screen yet.
  if (!m_search->isHidden() && focusedKey == m_search->objectName()) m_search->setFocus();
  if (!focusedKey.isEmpty() && focusedKey != m_search->objectName()) {
    // Names are derived from tag ids, so the same tag's new row is found. If the row is gone, for
    // instance filtered out, no focus is set.
    if (auto *w = m_body->findChild<QWidget *>(focusedKey)) w->setFocus();
  }
  // The body's height may have changed, so the menu takes its new size at once.
  adjustSize();
}

}  // namespace tuvo
