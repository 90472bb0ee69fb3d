/*
 * Turns the plan that planPathRow makes for a title into a row of child widgets and squeezes them
 * into the width at hand. A rebuild deletes the old children, makes new ones and records their
 * natural widths; the layout step then places them, reading m_items and m_natural index by index,
 * and runs again on each resize. A new config or form rebuilds at once, while changes of zoom,
 * palette and font are gathered into one queued rebuild. Links and the fold's menu both end in the
 * config's openers, with a flag for a new tab.
 */
#include "kit/views/path_breadcrumbs.h"

#include "kit/views/elided_label.h"

#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// Asks the platform for the keys held at this moment, because neither the clicked signal nor the
// menu's result carries modifiers.
bool controlHeld() {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

}  // namespace

// ---- PathCrumb

PathCrumb::PathCrumb(const PathItem &item, const QString &pathKey, PathOpener opener, QFont font, QColor colour,
                     QWidget *parent)
    : QAbstractButton(parent), m_name(item.name), m_placeId(item.placeId), m_colour(std::move(colour)) {
  setFont(font);
  setText(m_name);
  setAccessibleName(m_name);
  // A crumb squeezed by the header ends its name in an ellipsis.
  setProperty(kElidesTextProperty, true);
  // A link needs both an id and an opener. Otherwise m_opener stays empty, and that alone is what
  // isLink, hitButton, the mouse handlers and the underline test.
  if (!m_placeId.isEmpty() && opener) {
    m_opener = std::move(opener);
    setObjectName(pathKey + QStringLiteral("-open-") + m_placeId);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { m_opener(m_placeId, controlHeld()); });
  } else {
    setFocusPolicy(Qt::NoFocus);
    // Plain text lets the mouse through to the row behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

bool PathCrumb::isElided() const {
  // Half a pixel of slack absorbs rounding to whole pixels: in a crumb 80 wide, a name of 80.4
  // counts as whole and one of 80.6 as cut.
  return QFontMetricsF(font()).horizontalAdvance(m_name) > width() + 0.5;
}

QSize PathCrumb::sizeHint() const {
  const QFontMetricsF fm(font());
  return {int(std::ceil(fm.horizontalAdvance(m_name))), int(std::ceil(fm.height()))};
}

// Without an opener no point counts as a hit, so the base class does not turn a press into a
// click.
bool PathCrumb::hitButton(const QPoint &pos) const {
  return m_opener && rect().contains(pos);
}

void PathCrumb::mousePressEvent(QMouseEvent *event) {
  // QAbstractButton ignores buttons other than the left one. Accepting the press here keeps it
  // from passing on to the parent, and the release then does the opening.
  if (event->button() == Qt::MiddleButton && m_opener) {
    event->accept();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void PathCrumb::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::MiddleButton && m_opener) {
    event->accept();
    // Leaving the crumb before letting go cancels the opening, as it does for a left click. The
    // middle button asks for a new tab whether or not Control is held.
    if (rect().contains(event->position().toPoint())) m_opener(m_placeId, true);
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void PathCrumb::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(m_colour);
  const QFontMetricsF fm(font());
  const QString shown = fm.elidedText(m_name, Qt::ElideRight, width());
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
  if (m_opener && (underMouse() || hasFocus())) {
    // The underline spans the drawn text, not the whole crumb, and sits 1.5 below the baseline. In
    // a crumb 20 high with a font height of 16 and a descent of 4, the baseline is at 14 and the
    // line at 15.5.
    const double w = std::min<double>(fm.horizontalAdvance(shown), width());
    const double y = (height() + fm.height()) / 2.0 - fm.descent() + 1.5;
    QColor line = m_colour;
    line.setAlphaF(line.alphaF() * 0.5);
    p.fillRect(QRectF(0, y, w, 1), line);
  }
}

// ---- PathFoldButton

PathFoldButton::PathFoldButton(const PathBreadcrumbsStyle &style, QFont font, QWidget *parent)
    : QAbstractButton(parent), m_style(style) {
  setFont(font);
  setText(QStringLiteral("…"));
  setAccessibleName(QStringLiteral("Folders in between"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

// Changes only the look and the flag that openFoldMenu checks; the menu itself is opened and
// closed elsewhere.
void PathFoldButton::setMenuOpen(bool open) {
  if (open == m_menuOpen) return;
  m_menuOpen = open;
  update();
}

QSize PathFoldButton::sizeHint() const {
  const QFontMetricsF fm(font());
  const InterfaceScale &scale = interfaceScale();
  return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * scale.lengthPx(m_style.foldPadding),
          int(std::ceil(fm.height())) + scale.lengthPx(2)};
}

void PathFoldButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Raised while closed, pressed while its menu is open.
  const Colour fill = m_menuOpen ? ui.fillSelected : (underMouse() ? ui.hoverFill(ui.fill) : ui.fill);
  QPainterPath shape;
  const double radius = interfaceScale().length(m_style.foldRadius);
  // The half-pixel inset puts the one-pixel focus outline on whole pixels instead of spreading it
  // over two.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(shape, fill.toQColor());
  if (hasFocus()) p.strokePath(shape, QPen(ui.focusOutline.toQColor(), 1));
  p.setPen((isEnabled() ? ui.textSecondary : ui.textMuted).toQColor());
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- PathBreadcrumbs

PathBreadcrumbs::PathBreadcrumbs(PathBreadcrumbsConfig config, QWidget *parent, PathBreadcrumbsStyle style)
    : QWidget(parent), m_config(std::move(config)), m_style(style) {
  // The height is fixed at the size hint, while the width may shrink down to nothing, as
  // minimumSizeHint allows.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &PathBreadcrumbs::queueRebuild);
  rebuild();
}

// Rebuilds even when the new config equals the old one, unlike setForm, which skips an unchanged
// form.
void PathBreadcrumbs::setConfig(PathBreadcrumbsConfig config) {
  m_config = std::move(config);
  rebuild();
}

void PathBreadcrumbs::setForm(PathForm form) {
  if (form == m_config.form) return;
  m_config.form = form;
  rebuild();
}

QList<PathCrumb *> PathBreadcrumbs::crumbs() const {
  QList<PathCrumb *> out;
  for (QWidget *item : m_items) {
    if (auto *crumb = qobject_cast<PathCrumb *>(item)) out.append(crumb);
  }
  return out;
}

QFont PathBreadcrumbs::styleFont(bool title) const {
  QFont f = font();
  const double px = interfaceScale().textSize(title ? m_style.titleSize : m_style.partSize);
  // Qt refuses a pixel size of zero, so a size that rounds to 0, such as 0.3, becomes 1.
  f.setPixelSize(std::max(1, int(std::lround(px))));
  f.setWeight(QFont::Weight(title ? m_style.titleWeight : m_style.partWeight));
  return f;
}

// Deletes the children at once, so pointers taken earlier from crumbs(), foldButton() or icon()
// are no longer valid after this call.
void PathBreadcrumbs::rebuild() {
  // The menu goes first, while m_fold still points to a living button, because its result handler
  // touches that button.
  if (m_menu) m_menu->dismiss();
  qDeleteAll(m_items);
  m_items.clear();
  m_natural.clear();
  // The new plan may hold no icon or no fold, and layoutRow and openFoldMenu rely on null to tell.
  m_icon = nullptr;
  m_fold = nullptr;

  const PathForm form = m_config.form;
  const QString key = pathKey(form);
  setObjectName(key);
  const QFont titleFont = styleFont(true);
  const QFont partFont = styleFont(false);
  // The plan is in lengths before the zoom, like its gaps and limits.
  const double zoom = interfaceScale().zoom;
  // Text is measured with the zoomed fonts and divided back: at a zoom of 1.5 a name 150 pixels
  // wide enters the plan as 100.
  m_plan = planPathRow(m_config.title.title, m_config.title.parts, form, [&](const QString &text, bool title) {
    return QFontMetricsF(title ? titleFont : partFont).horizontalAdvance(text) / zoom;
  });

  const UiTheme &ui = currentUiTheme(this);
  const bool line = form == PathForm::line;
  for (const PathItem &item : std::as_const(m_plan.items)) {
    QWidget *w = nullptr;
    double natural = 0;
    switch (item.kind) {
      case PathItem::Kind::icon: {
        const IconGlyph &glyph = item.folderIcon ? iconFolder() : m_config.title.icon;
        m_icon = new GlyphIcon(glyph, m_style.iconSize, ui.textSecondary.toQColor(), this);
        w = m_icon;
        natural = interfaceScale().length(kPathIconWidth);
        break;
      }
      case PathItem::Kind::separator:
        w = new GlyphIcon(iconChevronRight(), m_style.chevronSize, ui.textMuted.toQColor(), this);
        natural = interfaceScale().length(kPathSeparatorWidth);
        break;
      case PathItem::Kind::fold: {
        m_fold = new PathFoldButton(m_style, partFont, this);
        m_fold->setObjectName(key + QStringLiteral("-fold"));
        // Without an opener the fold still shows that folders are hidden, but it takes no clicks.
        m_fold->setEnabled(bool(m_config.onOpen));
        connect(m_fold, &QAbstractButton::clicked, this, [this] { openFoldMenu(); });
        w = m_fold;
        natural = m_fold->sizeHint().width();
        break;
      }
      case PathItem::Kind::level: {
        // In the line form the title gets the same font and colour as the folders.
        const bool title = item.titleStyle && !line;
        const Colour colour = line ? ui.textSecondary : (title ? ui.textStrong : ui.textMuted);
        PathItem link = item;
        PathOpener opener = m_config.onOpen;
        // A part naming a note links to the note, keyed by its id like a folder.
        if (!item.noteId.isEmpty()) {
          link.placeId = item.noteId;
          opener = m_config.onOpenNote;
        }
        auto *crumb = new PathCrumb(link, key, opener, title ? titleFont : partFont, colour.toQColor(), this);
        w = crumb;
        // The limit applies even when there is room to spare: under a limit of 200 pixels a name
        // of 640 counts as 200, and one of 90 keeps its 90.
        natural = std::min<double>(crumb->sizeHint().width(), interfaceScale().length(pathPartLimit(form)));
        break;
      }
    }
    // Qt leaves a child hidden when it is added to a parent already on screen, so it has to be
    // shown here; layoutRow may hide it again.
    w->show();
    m_items.append(w);
    m_natural.append(natural);
  }
  // Tells a surrounding layout that the size hint changed. The row is also laid out directly,
  // since the new hint may bring no resize.
  updateGeometry();
  layoutRow();
}

QSize PathBreadcrumbs::sizeHint() const {
  double w = 0;
  for (double n : m_natural) w += n;
  return {int(std::ceil(w)), interfaceScale().lengthPx(m_style.height)};
}

QSize PathBreadcrumbs::minimumSizeHint() const {
  return {0, interfaceScale().lengthPx(m_style.height)};
}

// Places the items from left to right, shrinking only the levels. With a width of 300, fixed items
// of 60 and levels of 100 and 200, the room is 240 and the levels get 80 and 160.
void PathBreadcrumbs::layoutRow() {
  const double width = this->width();
  // The plan decides in lengths before the zoom, so the width is divided back first.
  m_shown = m_plan.showAt(width / interfaceScale().zoom);
  setToolTip(m_shown == PathRowPlan::Show::rowWithTooltip ? m_plan.tooltip : QString());
  const bool visible = m_shown != PathRowPlan::Show::nothing;
  double fixed = 0;
  double text = 0;
  double flexTotal = 0;
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    if (qobject_cast<PathCrumb *>(m_items[i])) {
      text += m_natural[i];
      flexTotal += std::max(1.0, std::ceil(m_natural[i]));
    } else {
      fixed += m_natural[i];
    }
  }
  // Levels share what the fixed items leave, in proportion to their widths; none grows
  // past its own width.
  const double room = std::max(0.0, width - fixed);
  const bool fits = text <= room;
  double x = 0;
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    QWidget *item = m_items[i];
    item->setVisible(visible);
    double w = m_natural[i];
    if (!fits && qobject_cast<PathCrumb *>(item) && flexTotal > 0) {
      // Rounding down keeps the sum of the shares within the room. The floor of 1 gives an empty
      // name a share too, and it must match the one used for flexTotal.
      w = std::min(w, std::floor(room * std::max(1.0, std::ceil(m_natural[i])) / flexTotal));
    }
    // A hint of zero or less, such as the -1 of a plain QWidget, means the item takes the whole
    // height of the row.
    const int h = item->sizeHint().height() > 0 ? std::min(item->sizeHint().height(), height()) : height();
    int y = (height() - h) / 2;
    if (item == m_fold && m_config.form == PathForm::line) y += interfaceScale().lengthPx(m_style.foldDrop);
    if (qobject_cast<GlyphIcon *>(item)) {
      // Icons are centred in their slot: the page icon at the left, chevrons in the middle. An
      // icon keeps its own size, which follows the zoom.
      const int size = item->width();
      // A chevron of 12 in a slot of 20 that starts at 100 is placed at 104.
      const double left = item == m_icon ? x : x + (w - size) / 2.0;
      item->move(int(std::round(left)), (height() - size) / 2);
    } else {
      item->setGeometry(int(std::round(x)), y, int(std::max(0.0, w)), h);
    }
    // The position keeps its fraction and is rounded only when an item is placed, so errors do not
    // add up: widths of 10.4 start at 0, 10 and 21.
    x += w;
  }
}

void PathBreadcrumbs::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutRow();
}

void PathBreadcrumbs::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Later: Qt is still walking the children it tells of the change.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) queueRebuild();
}

void PathBreadcrumbs::queueRebuild() {
  if (m_rebuildQueued) return;
  // Further changes before the queued call runs are covered by it. The flag is cleared ahead of
  // the rebuild, so a change raised during it can queue another; Qt drops the call if the view is
  // gone by then.
  m_rebuildQueued = true;
  QMetaObject::invokeMethod(this, [this] {
    m_rebuildQueued = false;
    rebuild();
  }, Qt::QueuedConnection);
}

MenuView *PathBreadcrumbs::foldMenu() const {
  return m_menu.data();
}

void PathBreadcrumbs::openFoldMenu() {
  // The method is public, so it repeats the check for an opener that the disabled button makes for
  // clicks, and it refuses a second menu while one is open.
  if (!m_fold || !m_config.onOpen || m_fold->isMenuOpen()) return;
  QList<PathPart> folded;
  for (const PathItem &item : std::as_const(m_plan.items)) {
    if (item.kind == PathItem::Kind::fold) folded = item.folded;
  }
  const QString key = pathKey(m_config.form);
  QList<MenuEntry> entries;
  for (const PathFoldItem &item : pathFoldItems(folded)) {
    MenuEntry entry;
    // The folder's id doubles as the action's id, so the result handler can pass what it receives
    // straight to the opener.
    entry.action.id = item.placeId;
    // The indent shows the nesting of the folded folders.
    entry.action.label = QString(item.depth * 3, QChar(0x2002)) + item.name;
    entry.action.icon = iconFolder();
    entry.key = key + QLatin1Char('-') + item.placeId;
    entries.append(entry);
  }
  m_fold->setMenuOpen(true);
  ContextMenuConfig menu;
  menu.globalPosition = m_fold->mapToGlobal(QPoint(0, m_fold->height()));
  menu.entries = entries;
  // The view may be deleted while its menu is open, so the handler holds a guarded pointer rather
  // than this.
  QPointer<PathBreadcrumbs> self(this);
  menu.onResult = [self](std::optional<QString> id) {
    PathBreadcrumbs *view = self.data();
    if (view == nullptr) return;
    // The fold is released whether or not an entry was chosen, and it may be null if the row was
    // rebuilt without one.
    if (view->m_fold != nullptr) view->m_fold->setMenuOpen(false);
    // Copied, because opening a page may lead to setConfig, which would replace the function while
    // it runs.
    const PathOpener opener = view->m_config.onOpen;
    if (id && opener) opener(*id, controlHeld());
  };
  m_menu = showContextMenu(this, std::move(menu));
}

}  // namespace tuvo
