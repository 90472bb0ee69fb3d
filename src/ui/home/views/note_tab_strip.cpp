/*
 * Draws the row of open-note tabs and turns clicks, keys, menus and accessibility actions on it
 * into the callbacks handed in with its inputs. Changed inputs, a new width or a new interface
 * scale lead to relayout(), which asks layoutNoteTabs which tabs fit and builds fresh child
 * widgets for them, for the pill of hidden tabs and for the new-tab button. A tab takes its inputs
 * once, at construction, with its own copies of the callbacks. Selecting or closing a tab changes
 * nothing here by itself; the strip follows when its owner passes new inputs.
 */
#include "ui/home/views/note_tab_strip.h"

#include "kit/theme/interface_scale.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/icon_glyph.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tuvo {

namespace {

constexpr int kStripHeight = 40;
constexpr int kTitlePx = 13;
constexpr int kMorePx = 12;

// The strip is laid out and painted in lengths before the window's zoom, the painter scaled by
// it; its text is at the interface text size on top.
double zoom() {
  return interfaceScale().zoom;
}

// The zoom is left out because the tabs and the pill paint through a painter already scaled by it;
// applying it here would count it twice. At an interface text size of 1.2 a 13 px title becomes
// round(15.6) = 16 px. The default measurers use this same font, so measured and painted widths
// agree.
QFont tabTitleFont(const QWidget *w, int px) {
  QFont font = w->font();
  font.setPixelSize(int(std::lround(px * interfaceScale().text)));
  font.setWeight(QFont::Normal);
  return font;
}

const IconGlyph &tabGlyph(NoteTabGlyph glyph) {
  switch (glyph) {
  case NoteTabGlyph::drawing: return iconDrawing();
  case NoteTabGlyph::people: return iconUsers();
  case NoteTabGlyph::folder: return iconFolder();
  case NoteTabGlyph::note: break;
  }
  return iconNote();
}

QString withHint(const QString &text, const std::optional<QString> &hint) {
  return hint ? text + QStringLiteral("  ") + *hint : text;
}

// The close cross of a tab: a 24 px target with a 20 px rounded highlight under the pointer.
// It takes the primary button only, so a middle press reaches the tab.
class TabCloseButton final : public QToolButton {
public:
  // The widget's size is in zoomed pixels, while paintEvent works in a 24 by 24 space before the
  // zoom. Having no focus policy keeps the cross out of the Tab order. WA_Hover makes Qt repaint
  // on enter and leave, which the highlight read from underMouse() relies on.
  TabCloseButton(QColor cross, QWidget *parent) : QToolButton(parent), m_cross(cross) {
    setFixedSize(interfaceScale().lengthPx(24), interfaceScale().lengthPx(24));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton) {
      event->ignore();
      return;
    }
    QToolButton::mousePressEvent(event);
  }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom(), zoom());
    const UiTheme &ui = currentUiTheme(this);
    if (underMouse()) {
      QPainterPath path;
      path.addRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
      p.fillPath(path, ui.fillHover.toQColor());
    }
    paintGlyph(p, iconClose(), QRectF(6, 6, 12, 12), m_cross);
  }

private:
  QColor m_cross;
};

// A small button that draws a glyph, with a hover highlight.
class StripGlyphButton final : public QToolButton {
public:
  StripGlyphButton(const IconGlyph &glyph, QWidget *parent) : QToolButton(parent), m_glyph(glyph) {
    setFixedSize(interfaceScale().lengthPx(24), interfaceScale().lengthPx(24));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom(), zoom());
    const UiTheme &ui = currentUiTheme(this);
    if (underMouse() || hasFocus()) {
      QPainterPath path;
      path.addRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
      p.fillPath(path, ui.fillHover.toQColor());
    }
    paintGlyph(p, m_glyph, QRectF(5, 5, 14, 14), ui.textSecondary.toQColor());
  }

private:
  // Held by reference: the glyph has to outlive the button.
  const IconGlyph &m_glyph;
};

// The "N more" pill; its width is the reserve the layout counted for it.
class MoreTabsButton final : public QToolButton {
public:
  MoreTabsButton(qsizetype hidden, double labelWidth, QWidget *parent)
      : QToolButton(parent), m_label(noteTabsMoreLabel(hidden)), m_labelWidth(labelWidth) {
    setFixedSize(int(std::ceil((labelWidth + NoteTabMetrics::kMoreChrome) * zoom())), interfaceScale().lengthPx(24));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_label + (hidden == 1 ? QStringLiteral(" tab") : QStringLiteral(" tabs")));
    setText(m_label);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom(), zoom());
    const UiTheme &ui = currentUiTheme(this);
    // Dividing by the zoom takes the real size back to the painter's units, so the outline follows
    // the rounded-up width. The half-pixel inset below keeps the 1 px pen inside the widget.
    const QRectF box(0, 0, width() / zoom(), height() / zoom());
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, (underMouse() ? ui.fillHover : ui.fill).toQColor());
    p.setPen(ui.controlOutline.toQColor());
    p.drawPath(path);
    p.setFont(tabTitleFont(this, kMorePx));
    p.setPen(ui.textSecondary.toQColor());
    // One extra pixel keeps rounding from clipping the last letter; the chevron does not move with
    // it, starting 4 px after the measured width.
    p.drawText(QRectF(8, 0, m_labelWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    paintGlyph(p, iconChevronDown(), QRectF(8 + m_labelWidth + 4, 6, 12, 12), ui.textSecondary.toQColor());
  }

private:
  QString m_label;
  double m_labelWidth;
};

// One hidden tab inside the "more" list.
class MoreTabsRowView final : public QWidget {
public:
  // The row reports its result through the list, as "open:" or "close:" and the tab's id, and the
  // list then closes itself. The raw list pointer stays valid because the row is the list's child.
  MoreTabsRowView(const NoteTabItem &item, MoreTabsList *list) : QWidget(list), m_id(item.id), m_list(list) {
    setObjectName(QStringLiteral("more-tab-") + item.id);
    setCursor(Qt::PointingHandCursor);
    setScaledFixedHeight(*this, 32);
    setAttribute(Qt::WA_Hover);
    const UiTheme &ui = currentUiTheme(list);
    auto *row = new QHBoxLayout(this);
    setScaledMargins(*row, 8, 0, 4, 0);
    setScaledSpacing(*row, 6);
    auto *glyph = new QLabel(this);
    glyph->setPixmap(glyphQIcon(tabGlyph(item.glyph), ui.textSecondary.toQColor(), 14).pixmap(14, 14));
    auto *title = new QLabel(this);
    title->setFont(tabTitleFont(this, kTitlePx));
    // Titles are the user's text; without this the label would render one that looks like markup
    // as rich text.
    title->setTextFormat(Qt::PlainText);
    setScaledMinimumWidth(*title, 40);
    title->setText(title->fontMetrics().elidedText(item.title, Qt::ElideRight, 220));
    auto *close = new TabCloseButton(ui.textMuted.toQColor(), this);
    close->setObjectName(QStringLiteral("close-more-tab-") + item.id);
    close->setToolTip(QStringLiteral("Close tab"));
    connect(close, &QToolButton::clicked, list,
            [list, id = item.id] { list->finish(QStringLiteral("close:") + id); });
    row->addWidget(glyph);
    row->addWidget(title, 1);
    row->addWidget(close);
  }

protected:
  void mouseReleaseEvent(QMouseEvent *event) override {
    // A press that is dragged off the row before the release opens nothing. Left clicks on the
    // cross are taken by the button and do not arrive here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      m_list->finish(QStringLiteral("open:") + m_id);
    }
  }
  void paintEvent(QPaintEvent *) override {
    if (!underMouse()) return;
    QPainter p(this);
    p.fillRect(rect(), currentUiTheme(this).fillHover.toQColor());
  }

private:
  QString m_id;
  MoreTabsList *m_list;
};

}  // namespace

// ---- one tab

namespace {

// A tab to assistive technology: a button named by its title, selected when active, whose
// press selects it, with pinning and closing as its own actions.
class AccessibleNoteTab final : public QAccessibleWidget {
public:
  explicit AccessibleNoteTab(NoteTabView *tab) : QAccessibleWidget(tab, QAccessible::Button) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return tab()->inputs().item.title;
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = tab()->inputs().active;
    return s;
  }
  // The names and their handling come from two static functions of the tab, so that a name offered
  // here is one doAction understands.
  [[nodiscard]] QStringList actionNames() const override { return NoteTabView::accessibleActions(tab()->inputs()); }
  void doAction(const QString &name) override { NoteTabView::runAccessibleAction(tab()->inputs(), name); }
  [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  [[nodiscard]] const NoteTabView *tab() const { return static_cast<const NoteTabView *>(widget()); }
};

// Qt asks a factory about objects of any class; null leaves the others to the remaining factories.
QAccessibleInterface *noteTabAccessible(const QString &, QObject *object) {
  if (auto *tab = qobject_cast<NoteTabView *>(object)) return new AccessibleNoteTab(tab);
  return nullptr;
}

}  // namespace

// An item whose pinned state is unset counts as unpinned. The names double as keys:
// runAccessibleAction compares against the same strings, so a change here has to be made there
// too.
QStringList NoteTabView::accessibleActions(const Inputs &in) {
  QStringList names{QAccessibleActionInterface::pressAction()};
  if (in.onTogglePin) names.append(in.item.pinned.value_or(false) ? QStringLiteral("Unpin tab") : QStringLiteral("Pin tab"));
  names.append(QStringLiteral("Close tab"));
  return names;
}

// Both pin names run the same toggle, because the callback already carries the state to switch to.
// A missing callback or an unknown name does nothing.
void NoteTabView::runAccessibleAction(const Inputs &in, const QString &name) {
  if (name == QAccessibleActionInterface::pressAction()) {
    if (in.onSelect) in.onSelect();
  } else if (name == QStringLiteral("Close tab")) {
    if (in.onClose) in.onClose();
  } else if ((name == QStringLiteral("Pin tab") || name == QStringLiteral("Unpin tab")) && in.onTogglePin) {
    in.onTogglePin();
  }
}

NoteTabView::NoteTabView(Inputs inputs, QWidget *parent) : QWidget(parent), m_in(std::move(inputs)) {
  // A function-local static runs its initialiser once, so the factory is installed with the first
  // tab and not again for later ones.
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(noteTabAccessible);
    return true;
  }();
  (void)accessibleInstalled;
  setObjectName(QStringLiteral("note-tab-") + m_in.item.id);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setAccessibleName(m_in.item.title);
  setAccessibleDescription(m_in.active ? QStringLiteral("Selected") : QString());
  if (m_in.titleCut) setToolTip(m_in.item.title);
  setFixedWidth(int(std::ceil((m_in.shownWidth + NoteTabMetrics::kTabFixed) * zoom())));
  const UiTheme &ui = currentUiTheme(parent);
  const QColor cross = (m_in.active ? ui.textSecondary : ui.textMuted).toQColor();
  m_close = new TabCloseButton(cross, this);
  m_close->setObjectName(QStringLiteral("close-tab-") + m_in.item.id);
  m_close->setToolTip(withHint(QStringLiteral("Close tab"), m_in.closeHint));
  m_close->setAccessibleName(QStringLiteral("Close tab"));
  connect(m_close, &QToolButton::clicked, this, [this] {
    if (m_in.onClose) m_in.onClose();
  });
}

QSize NoteTabView::sizeHint() const { return {width(), interfaceScale().lengthPx(kStripHeight)}; }

// The ids are what showTabMenu's result handler switches on. The pin entry is there just when a
// toggle was handed in; close and close others are listed regardless.
QList<MenuAction> NoteTabView::menuActions(const Inputs &in) {
  QList<MenuAction> actions;
  if (in.onTogglePin) {
    const bool pinned = in.item.pinned.value_or(false);
    actions.append({QStringLiteral("pin"), pinned ? QStringLiteral("Unpin tab") : QStringLiteral("Pin tab"), iconPin(),
                    std::nullopt, false, true, std::nullopt});
  }
  actions.append({QStringLiteral("close"), QStringLiteral("Close tab"), iconClose(), in.closeHint, false, true,
                  std::nullopt});
  actions.append({QStringLiteral("others"), QStringLiteral("Close other tabs"), iconClose(), std::nullopt, false,
                  true, std::nullopt});
  return actions;
}

QPointer<MenuView> NoteTabView::showTabMenu(QPoint globalPosition) {
  ContextMenuConfig menu;
  menu.globalPosition = globalPosition;
  menu.entries = groupMenuEntries({menuActions(m_in)}, std::nullopt,
                                  [](const QString &id) { return QStringLiteral("tab-menu-") + id; });
  // The strip may be rebuilt while the menu is open: the callbacks are copied.
  menu.onResult = [onClose = m_in.onClose, onOthers = m_in.onCloseOthers,
                   onPin = m_in.onTogglePin](std::optional<QString> id) {
    if (!id) return;
    if (*id == QStringLiteral("close") && onClose) onClose();
    else if (*id == QStringLiteral("others") && onOthers) onOthers();
    else if (*id == QStringLiteral("pin") && onPin) onPin();
  };
  return showContextMenu(this, std::move(menu));
}

void NoteTabView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(rect());
  p.scale(zoom(), zoom());
  // Coordinates from here on are before the zoom, so widget sizes are divided by it. In a strip 40
  // high mid is 20: the active background fills 6 to 34, the glyph 13 to 27 and the title box 11
  // to 29.
  const double wide = width() / zoom();
  const UiTheme &ui = currentUiTheme(this);
  if (m_in.active) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, (height() / zoom() - 28) / 2.0, wide, 28), 6, 6);
    p.fillPath(path, ui.rowFill(false, true).toQColor());
  }
  const double mid = height() / zoom() / 2.0;
  const Colour glyphColour = m_in.active ? ui.text : m_hovered ? ui.textSecondary : ui.textMuted;
  const IconGlyph &glyph = m_in.item.pinned.value_or(false) ? iconPin() : tabGlyph(m_in.item.glyph);
  paintGlyph(p, glyph, QRectF(10, mid - 7, 14, 14), glyphColour.toQColor());
  const QFont font = tabTitleFont(this, kTitlePx);
  p.setFont(font);
  p.setPen(titleColour());
  const QString shown = m_in.titleCut
                            ? QFontMetricsF(font).elidedText(m_in.item.title, Qt::ElideRight, m_in.shownWidth)
                            : m_in.item.title;
  p.drawText(QRectF(30, mid - 9, m_in.shownWidth + 1, 18), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
             shown);
}

// The cross follows the title area, which starts at 30: with a shown width of 100 and a zoom of
// 1.25 it lands at ceil(162.5) = 163. The constructor sets the width before m_close exists; that
// works because Qt holds back resize events until a widget is shown.
void NoteTabView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  m_close->move(int(std::ceil((30 + m_in.shownWidth) * zoom())), (height() - m_close->height()) / 2);
}

QColor NoteTabView::titleColour() const {
  const UiTheme &ui = currentUiTheme(this);
  return ((m_in.active || m_hovered) ? ui.text : ui.textSecondary).toQColor();
}

void NoteTabView::mousePressEvent(QMouseEvent *event) {
  // The middle button closes at the press, without selecting.
  if (event->buttons() == Qt::MiddleButton) {
    event->accept();
    if (m_in.onClose) m_in.onClose();
    return;
  }
  m_pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void NoteTabView::mouseReleaseEvent(QMouseEvent *event) {
  // A tap needs the press and the release of the left button on this tab, so dragging off it
  // cancels. The flag is cleared before the callback, which may rebuild the strip; clearChildren()
  // deletes late, so this object outlives the call.
  const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (tap && m_in.onSelect) m_in.onSelect();
}

void NoteTabView::contextMenuEvent(QContextMenuEvent *event) {
  event->accept();
  showTabMenu(event->globalPos());
}

void NoteTabView::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
      event->modifiers() == Qt::NoModifier) {
    if (m_in.onSelect) m_in.onSelect();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void NoteTabView::enterEvent(QEnterEvent *) {
  m_hovered = true;
  update();
}

void NoteTabView::leaveEvent(QEvent *) {
  m_hovered = false;
  update();
}

// ---- the "more" list

MoreTabsList::MoreTabsList(const QList<NoteTabItem> &hidden, bool closeOthersEnabled, QWidget *parent)
    : QFrame(parent, Qt::Popup) {
  setObjectName(QStringLiteral("note-tabs-more-list"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 4, 4, 4, 4);
  column->setSpacing(0);
  for (const NoteTabItem &item : hidden) column->addWidget(new MoreTabsRowView(item, this));
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  setScaledFixedHeight(*line, 9);
  column->addWidget(line);
  auto *others = new QToolButton(this);
  others->setObjectName(QStringLiteral("more-tab-close-others"));
  others->setText(QStringLiteral("Close other tabs"));
  others->setIcon(glyphQIcon(iconClose(), currentUiTheme(this).textSecondary.toQColor(), 14));
  others->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  others->setAutoRaise(true);
  // Closing the others needs a tab to keep; without an active one there is none.
  others->setEnabled(closeOthersEnabled);
  others->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(others, &QToolButton::clicked, this, [this] { finish(QStringLiteral("others")); });
  column->addWidget(others);
  setScaledMinimumWidth(*this, 240);
}

// The single exit of the list: an empty result for a dismissal, "others", or "open:" or "close:"
// followed by a tab id. m_done is set first because close() hides the popup, hideEvent() calls
// finish() again, and a second signal with an empty result would follow the real one.
void MoreTabsList::finish(std::optional<QString> result) {
  if (m_done) return;
  m_done = true;
  emit finished(std::move(result));
  close();
}

// A popup closed by a click outside comes through here, so listeners still get an empty result.
// After a choice the call returns at once.
void MoreTabsList::hideEvent(QHideEvent *event) {
  QFrame::hideEvent(event);
  finish(std::nullopt);
}

// ---- the strip

NoteTabStrip::NoteTabStrip(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("note-tab-strip"));
  setAccessibleName(QStringLiteral("Open notes"));
  setFixedHeight(interfaceScale().lengthPx(kStripHeight));
  // Ignored lets the strip shrink below its tabs, so many open notes do not hold the window wide.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    setFixedHeight(interfaceScale().lengthPx(kStripHeight));
    // The width may be the same after a scale change, and relayout() would then return early; -1
    // matches no real width.
    m_laidOutWidth = -1;
    relayout();
  });
  m_measureTitle = [this](const QString &text) {
    return QFontMetricsF(tabTitleFont(this, kTitlePx)).horizontalAdvance(text);
  };
  m_measureMore = [this](const QString &text) {
    return QFontMetricsF(tabTitleFont(this, kMorePx)).horizontalAdvance(text);
  };
}

void NoteTabStrip::setMeasurers(NoteTabMeasure title, NoteTabMeasure more) {
  m_measureTitle = std::move(title);
  m_measureMore = std::move(more);
  m_laidOutWidth = -1;
  relayout();
}

namespace {

// Whether two inputs draw the same strip. Their actions reach the same workspace, so only
// which of them there are counts.
bool sameStrip(const NoteTabStripInputs &a, const NoteTabStripInputs &b) {
  const auto sameTab = [](const NoteTabItem &x, const NoteTabItem &y) {
    return x.id == y.id && x.title == y.title && x.glyph == y.glyph && x.pinned == y.pinned;
  };
  // The four-iterator form of std::equal also compares the lengths, so an added or removed tab is
  // a difference. The recent tab ids count because the layout is handed them.
  return std::equal(a.tabs.cbegin(), a.tabs.cend(), b.tabs.cbegin(), b.tabs.cend(), sameTab) &&
         a.activeTabId == b.activeTabId && a.recentTabIds == b.recentTabIds && a.closeTabHint == b.closeTabHint &&
         a.newTabHint == b.newTabHint && bool(a.selectTab) == bool(b.selectTab) &&
         bool(a.closeTab) == bool(b.closeTab) && bool(a.closeOtherTabs) == bool(b.closeOtherTabs) &&
         bool(a.pinTab) == bool(b.pinTab) && bool(a.newNoteInNewTab) == bool(b.newNoteInNewTab);
}

}  // namespace

void NoteTabStrip::setInputs(NoteTabStripInputs inputs) {
  // A key typed in a note rebuilds the workspace; a strip it left alone keeps its tabs.
  const bool same = m_laidOutWidth == width() && sameStrip(m_in, inputs);
  // Stored even when nothing is rebuilt, since the new-tab button and the more list read the
  // callbacks from m_in when clicked. Existing tabs go on with the copies they were built with.
  m_in = std::move(inputs);
  if (same) return;
  m_laidOutWidth = -1;
  relayout();
}

QSize NoteTabStrip::minimumSizeHint() const { return {0, interfaceScale().lengthPx(kStripHeight)}; }
QSize NoteTabStrip::sizeHint() const { return {400, interfaceScale().lengthPx(kStripHeight)}; }

QList<NoteTabView *> NoteTabStrip::tabViews() const {
  QList<NoteTabView *> out;
  for (const QPointer<NoteTabView> &tab : m_tabs) {
    if (NoteTabView *t = tab.data()) out.append(t);
  }
  return out;
}

QWidget *NoteTabStrip::moreButton() const { return m_more.data(); }
QWidget *NoteTabStrip::newTabButton() const { return m_new.data(); }

void NoteTabStrip::clearChildren() {
  // Later: the tab being clicked may be what asked for this rebuild.
  for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    w->hide();
    w->deleteLater();
  }
  m_tabs.clear();
  m_more = nullptr;
  m_new = nullptr;
}

void NoteTabStrip::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  relayout();
}

void NoteTabStrip::relayout() {
  // The width is the key to the last layout: a caller whose change is not a width change sets
  // m_laidOutWidth to -1 first, or the old tabs stay.
  if (m_laidOutWidth == width()) return;
  m_laidOutWidth = width();
  clearChildren();
  // The layout works before the zoom: 1000 real pixels at a zoom of 1.25 are offered as 800.
  m_layout =
      layoutNoteTabs(m_in.tabs, m_in.activeTabId, m_in.recentTabIds, width() / zoom(), m_measureTitle, m_measureMore);
  QHash<QString, NoteTabItem> byId;
  for (const NoteTabItem &item : std::as_const(m_in.tabs)) byId.insert(item.id, item);
  // x runs before the zoom as a fraction and is turned into pixels for each tab separately, so
  // cut-off fractions do not add up along the strip.
  double x = NoteTabMetrics::kSidePaddings / 2;
  for (const NoteTabShown &shown : std::as_const(m_layout.shown)) {
    NoteTabView::Inputs in;
    in.item = byId.value(shown.id);
    in.shownWidth = shown.titleWidth;
    in.titleCut = shown.titleCut;
    in.active = m_in.activeTabId && *m_in.activeTabId == shown.id;
    const QString id = shown.id;
    // An action the strip lacks stays empty in the tab. The callbacks and the id are copied, so a
    // tab waiting for deletion does not reach into newer inputs.
    if (m_in.selectTab) in.onSelect = [f = m_in.selectTab, id] { f(id); };
    if (m_in.closeTab) in.onClose = [f = m_in.closeTab, id] { f(id); };
    if (m_in.closeOtherTabs) in.onCloseOthers = [f = m_in.closeOtherTabs, id] { f(id); };
    if (in.active) in.closeHint = m_in.closeTabHint;
    // A tab with no pinned state gets no pin action. The callback receives the wanted state: a
    // pinned tab sends false.
    if (in.item.pinned && m_in.pinTab) {
      in.onTogglePin = [f = m_in.pinTab, id, pinned = *in.item.pinned] { f(id, !pinned); };
    }
    auto *tab = new NoteTabView(std::move(in), this);
    tab->setGeometry(int(x * zoom()), 0, tab->width(), height());
    tab->show();
    m_tabs.append(tab);
    x += tab->width() / zoom() + NoteTabMetrics::kGap;
  }
  if (!m_layout.hidden.isEmpty()) {
    auto *more = new MoreTabsButton(m_layout.hidden.size(), m_layout.moreLabelWidth, this);
    more->setObjectName(QStringLiteral("note-tabs-more"));
    more->move(int(x * zoom()), (height() - more->height()) / 2);
    more->show();
    connect(more, &QToolButton::clicked, this, [this] { openMoreList(); });
    m_more = more;
    x += more->width() / zoom();
  } else {
    // Takes back the gap added after the last tab, so the plus button stands 8 px from it, as it
    // does from the pill.
    x -= NoteTabMetrics::kGap;
  }
  auto *plus = new StripGlyphButton(iconAdd(), this);
  plus->setObjectName(QStringLiteral("note-tabs-new"));
  plus->setToolTip(withHint(QStringLiteral("New note in a new tab"), m_in.newTabHint));
  plus->setAccessibleName(QStringLiteral("New note in a new tab"));
  connect(plus, &QToolButton::clicked, this, [this] {
    if (m_in.newNoteInNewTab) m_in.newNoteInNewTab();
  });
  plus->move(int((x + 8) * zoom()), (height() - plus->height()) / 2);
  plus->show();
  m_new = plus;
}

QPointer<MoreTabsList> NoteTabStrip::openMoreList() {
  QWidget *button = m_more.data();
  if (!button || m_layout.hidden.isEmpty()) return nullptr;
  const std::optional<QString> active = m_in.activeTabId;
  // Parented to the window, so a rebuild of the strip while the list is open does not delete it;
  // the handler works on copies made now for the same reason.
  auto *list = new MoreTabsList(m_layout.hidden, active.has_value(), window());
  list->adjustSize();
  list->move(button->mapToGlobal(QPoint(0, button->height() + 4)));
  connect(list, &MoreTabsList::finished, this,
          [select = m_in.selectTab, close = m_in.closeTab, others = m_in.closeOtherTabs,
           active](const std::optional<QString> &result) {
            if (!result) return;
            if (*result == QStringLiteral("others")) {
              if (others && active) others(*active);
              return;
            }
            // Everything after the first colon, so an id with colons of its own stays whole:
            // "open:a:b" gives "a:b".
            const QString id = result->section(QLatin1Char(':'), 1);
            if (result->startsWith(QStringLiteral("open:")) && select) select(id);
            else if (result->startsWith(QStringLiteral("close:")) && close) close(id);
          });
  list->show();
  return list;
}

void NoteTabStrip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // This painter is not scaled, so the divider stays one pixel high at the bottom edge whatever
  // the zoom.
  p.fillRect(QRectF(0, height() - 1, width(), 1), currentUiTheme(this).divider.toQColor());
}

}  // namespace tuvo
