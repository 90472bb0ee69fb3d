/*
 * Builds a page's toolbar from a config and lays it out for the width it has. setConfig hides host
 * views that the new config drops, stores the config, then rebuild makes the buttons afresh and
 * ends in layoutSlots. layoutSlots also runs on resize, on a scale change and when the actions row
 * asks for a new layout, so it must give the same answer for the same sizes. Left presses and
 * double clicks on the bar go to a HeaderWindow, which drags or maximises the window.
 */
#include "ui/sidebar/views/notes_page_header.h"

#include "kit/theme/interface_scale.h"

#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/banners.h"
#include "ui/sidebar/views/update_button.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include <cmath>
#include <memory>

namespace tuvo {

namespace {

// Added after each lead button, the last one included, so the title starts 6 px past the final
// button.
constexpr int kLeadGap = 6;
constexpr int kButtonHeight = 28;
constexpr int kNewTextSize = 13;

}  // namespace

// ---- PageNewButton

PageNewButton::PageNewButton(const NewItemAction &action, QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("page-new"));
  setText(action.label);
  setToolTip(action.tooltip);
  setAccessibleName(action.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  // Called once here because the notifier's signal only reports later changes.
  applyScale();
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &PageNewButton::applyScale);
  // The function is copied into the lambda, so the button does not depend on the action object it
  // was built from. An action with an empty function leaves the click without effect.
  connect(this, &QAbstractButton::clicked, this, [run = action.run] {
    if (run) run();
  });
}

// The new font has to be set before updateGeometry, since sizeHint measures the label with it.
void PageNewButton::applyScale() {
  QFont f = font();
  f.setPixelSize(int(std::lround(interfaceScale().textSize(kNewTextSize))));
  f.setWeight(QFont::Medium);
  setFont(f);
  updateGeometry();
}


// The full width is the label plus 38 scaled px: 8 before the plus, 16 for it, 6 between and 8
// after the text. At scale 1 a label 30.2 px wide is rounded up to 31 and gives 69. The height
// follows the font once that is taller than the scaled 28, so large text is not cut.
QSize PageNewButton::sizeHint() const {
  const InterfaceScale &k = interfaceScale();
  const int height = std::max(k.lengthPx(kButtonHeight), fontMetrics().height());
  if (m_compact) return {k.lengthPx(8 + 16 + 8), height};
  const double label = QFontMetricsF(font()).horizontalAdvance(text());
  return {int(std::ceil(label)) + k.lengthPx(16 + 6 + 16), height};
}

// layoutSlots calls this on each pass, so an unchanged value returns before it asks for layout or
// repaint.
void PageNewButton::setCompact(bool compact) {
  if (compact == m_compact) return;
  m_compact = compact;
  updateGeometry();
  update();
}

// Return and the keypad's Enter click here and do not reach the base class, so the key event stays
// accepted. Other keys keep the usual button behaviour.
void PageNewButton::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
  QAbstractButton::keyPressEvent(event);
}

void PageNewButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half pixel inset puts the edge on pixel centres, which keeps the focus ring even.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  // A held button is also under the mouse, so the pressed fill is tested before the hover tint.
  // WA_Hover from the constructor brings the repaint when the pointer enters or leaves.
  if (isDown()) p.fillPath(shape, ui.fillSelected.toQColor());
  else if (underMouse()) p.fillPath(shape, ui.hoverTint().toQColor());
  if (hasFocus()) p.strokePath(shape, QPen(ui.ringColour().toQColor(), 1.5));
  const QColor ink = ui.textSecondary.toQColor();
  const InterfaceScale &k = interfaceScale();
  const double icon = k.length(16);
  paintGlyph(p, iconAdd(), QRectF(k.length(8), (height() - icon) / 2.0, icon, icon), ink);
  p.setPen(ink);
  p.setFont(font());
  // The label is skipped but text() is kept, so leaving compact mode needs no new text.
  if (m_compact) return;
  // The same 8 + 16 + 6 that sizeHint counts in front of the label; the two must change together.
  const double textLeft = k.length(8 + 16 + 6);
  p.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- NotesPageHeader

// The Qt window the header sits in, looked up at each call: the header may move windows.
class QtHeaderWindow final : public HeaderWindow {
public:
  explicit QtHeaderWindow(QWidget *header) : m_header(header) {}
  void startDragging() override {
    QWidget *header = m_header.data();
    if (header == nullptr) return;
    // windowHandle() is null until the top-level widget has a native window; a press before that
    // does nothing.
    if (QWindow *handle = header->window()->windowHandle()) handle->startSystemMove();
  }
  bool isMaximized() const override {
    QWidget *header = m_header.data();
    return header != nullptr && header->window()->isMaximized();
  }
  void maximize() override {
    if (QWidget *header = m_header.data()) header->window()->showMaximized();
  }
  void unmaximize() override {
    if (QWidget *header = m_header.data()) header->window()->showNormal();
  }

private:
  // Turns null when the header is destroyed, so a HeaderWindow that is still held then does
  // nothing and reports not maximised.
  QPointer<QWidget> m_header;
};

NotesPageHeader::NotesPageHeader(NotesPageHeaderConfig config, QWidget *parent, std::shared_ptr<HeaderWindow> window)
    : QWidget(parent), m_window(std::move(window)) {
  if (!m_window) m_window = std::make_shared<QtHeaderWindow>(this);
  setObjectName(QStringLiteral("page-toolbar"));
  setFixedHeight(interfaceScale().lengthPx(kHeaderHeight));
  // Queued: the buttons take their new fonts from the same signal first.
  connect(
      &interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this,
      [this] {
        setFixedHeight(interfaceScale().lengthPx(kHeaderHeight));
        layoutSlots();
      },
      Qt::QueuedConnection);
  m_actions = new QWidget(this);
  auto *row = new QHBoxLayout(m_actions);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 4);
  m_update = new UpdateButton(nullptr, m_actions);
  // The actions change size on their own (the save state, an update becoming ready).
  m_actions->installEventFilter(this);
  // Has to come last: rebuild uses the actions widget, its row layout and the update button, all
  // created above.
  setConfig(std::move(config));
}

NotesPageHeader::~NotesPageHeader() = default;

// The members still hold the previous views here, so comparing them with the new config finds the
// ones left out. They are hidden, not deleted, because the host may hand them in again. Guarded
// pointers cover a view the host has destroyed meanwhile.
void NotesPageHeader::setConfig(NotesPageHeaderConfig config) {
  if (m_dayTitle && m_dayTitle != config.dayTitle) m_dayTitle->hide();
  if (m_trailing && m_trailing != config.trailing) m_trailing->hide();
  if (m_syncNotice && m_syncNotice != config.syncNotice) m_syncNotice->hide();
  // No list and an empty list both hide all earlier custom views; the difference between them
  // matters in rebuild.
  const QList<QWidget *> custom = config.customActions.value_or(QList<QWidget *>());
  for (const QPointer<QWidget> &old : std::as_const(m_custom)) {
    if (QWidget *view = old.data(); view && !custom.contains(view)) view->hide();
  }
  // rebuild and layoutSlots read m_config, so it is replaced before they run.
  m_config = std::move(config);
  rebuild();
}

bool NotesPageHeader::newButtonShown() const {
  return !m_config.sidebarShown && !m_config.hideNew && m_config.newAction.has_value();
}

// Null when the config has neither a day title nor a page title, or once the host has destroyed
// the day title; layoutSlots handles that case.
QWidget *NotesPageHeader::titleView() const {
  if (m_dayTitle) return m_dayTitle;
  return m_path;
}

// Views the header owns are deleted and made again, except the path, which is reused, and the
// update button, which lives as long as the header. Each pointer is reset at once, because
// layoutSlots and the getters take null to mean not shown.
void NotesPageHeader::rebuild() {
  delete m_showNotes;
  m_showNotes = nullptr;
  delete m_new;
  m_new = nullptr;
  delete m_more;
  m_more = nullptr;
  delete m_avatars;
  m_avatars = nullptr;
  delete m_pictures;
  m_pictures = nullptr;

  if (!m_config.sidebarShown) {
    AppIconButtonConfig show;
    show.icon = iconSidebar();
    show.tooltip = showNotesTooltip(m_config.showNotesHint);
    show.semanticLabel = QStringLiteral("Show notes");
    // The button gets a callable function even when the host gave none.
    show.onPressed = m_config.onShowNotes ? m_config.onShowNotes : std::function<void()>([] {});
    show.style.height = kButtonHeight;
    m_showNotes = new AppIconButton(show, this);
    m_showNotes->setObjectName(QStringLiteral("page-show-list"));
    m_showNotes->show();
  }
  if (newButtonShown()) {
    m_new = new PageNewButton(*m_config.newAction, this);
    m_new->show();
  }

  QWidget *day = m_config.dayTitle;
  m_dayTitle = day;
  if (day != nullptr) {
    delete m_path;
    m_path = nullptr;
    // setParent hides a widget, so the show() below is needed after a move to this header as well
    // as after an earlier hide.
    if (day->parentWidget() != this) day->setParent(this);
    day->show();
  } else if (m_config.pageTitle) {
    PathBreadcrumbsConfig path;
    path.title = *m_config.pageTitle;
    // An existing path keeps its current form until layoutSlots chooses one for the width; a new
    // path starts full.
    path.form = m_path ? m_path->config().form : PathForm::full;
    path.onOpen = m_config.onPathChosen;
    path.onOpenNote = m_config.onNoteChosen;
    if (m_path) m_path->setConfig(std::move(path));
    else m_path = new PathBreadcrumbs(std::move(path), this);
    m_path->show();
  } else {
    delete m_path;
    m_path = nullptr;
  }

  // The cast relies on the constructor having installed a QHBoxLayout. Deleting a layout item
  // leaves its widget alive as a child of m_actions, which is how the update button survives.
  auto *row = static_cast<QHBoxLayout *>(m_actions->layout());
  // The row is laid out afresh; the host's views stay theirs and are only taken out.
  while (QLayoutItem *item = row->takeAt(0)) delete item;
  const bool custom = m_config.customActions.has_value();
  // An empty custom list still counts as custom and so shows no faces. The stretch of 1 gives the
  // faces the row's spare width.
  if (!custom && headerShowsAvatars(m_config.members, m_config.myUserId)) {
    m_avatars = new MemberAvatars(m_config.spaceMembers, m_config.myUserId, m_config.members, m_config.onAvatars,
                                  m_actions);
    m_avatars->setObjectName(QStringLiteral("page-avatars"));
    row->addWidget(m_avatars, 1);
    m_avatars->show();
  }
  m_update->setState(m_config.updateState);
  row->addWidget(m_update);
  m_custom.clear();
  if (custom) {
    for (QWidget *view : std::as_const(*m_config.customActions)) {
      if (!view) continue;
      // Remembered so that a later setConfig can hide the views it no longer lists.
      m_custom.append(view);
      row->addWidget(view);
      view->show();
    }
  } else if (m_config.picturesNoticeOn && m_config.failedPictures > 0) {
    // Not shown here: placeWidthDependent decides whether the width allows it.
    m_pictures = new PicturesNotLoadedNotice(m_config.failedPictures, m_config.onFailedPictures, m_actions);
    row->addWidget(m_pictures);
  }
  // Custom views push the sync notice out even if the config still names it. setConfig sees the
  // same pointer and leaves it visible in that case, so it is hidden here.
  QWidget *sync = custom ? nullptr : m_config.syncNotice;
  if (m_syncNotice && m_syncNotice != sync) m_syncNotice->hide();
  m_syncNotice = sync;
  if (sync) row->addWidget(sync);
  QWidget *trailing = m_config.trailing;
  m_trailing = trailing;
  if (trailing != nullptr) {
    row->addWidget(trailing);
    trailing->show();
  }
  if (m_config.onMore) {
    AppIconButtonConfig more;
    more.icon = iconMoreVertical();
    more.tooltip = QStringLiteral("More");
    // Without entries there is no menu to open, so the handler stays empty though the button is
    // shown.
    if (!m_config.moreActions.isEmpty()) more.onPressed = [this] { openMore(); };
    more.style.height = kButtonHeight;
    m_more = new AppIconButton(more, m_actions);
    m_more->setObjectName(QStringLiteral("page-more"));
    row->addWidget(m_more);
    m_more->show();
  }
  m_actions->adjustSize();
  layoutSlots();
}

QSize NotesPageHeader::sizeHint() const {
  return {400, interfaceScale().lengthPx(kHeaderHeight)};
}



// Runs before anything is measured, because the notice, the wide update button and the faces'
// limit all change the size hint of the actions. Pictures are ruled out when custom views are set,
// and a null m_syncNotice rules out the sync notice.
void NotesPageHeader::placeWidthDependent(double decisionWidth) {
  m_notice = headerNoticeFor(decisionWidth, m_config.picturesNoticeOn && !m_config.customActions,
                             m_config.failedPictures, m_syncNotice != nullptr);
  if (m_pictures) m_pictures->setVisible(m_notice == HeaderNotice::pictures);
  if (QWidget *sync = m_syncNotice.data()) sync->setVisible(m_notice == HeaderNotice::sync);
  m_update->setWide(decisionWidth >= kHeaderWideUpdateFrom);
  // The third is cut to whole pixels, so 400 gives 133. A negative width becomes 0.
  if (m_avatars) m_avatars->setMaximumWidth(std::max(0, int(decisionWidth / 3)));
}

bool NotesPageHeader::eventFilter(QObject *watched, QEvent *event) {
  // The event still goes on to the actions widget afterwards. Only that widget is watched, so a
  // size change of the new button inside the header does not come through here.
  if (watched == m_actions && event->type() == QEvent::LayoutRequest) layoutSlots();
  return QWidget::eventFilter(watched, event);
}

void NotesPageHeader::layoutSlots() {
  const double w = width();
  const bool newShown = m_new != nullptr;
  // Depends on whether there is a new button, not on its measured size, so shortening its label
  // below cannot change the choices made from this width.
  const double decideWidth = headerDecisionWidth(w, newShown);
  placeWidthDependent(decideWidth);
  // A path exists only while the config has a page title, which makes reading the optional valid
  // here.
  if (m_path) m_path->setForm(headerPathForm(decideWidth, int(m_config.pageTitle->parts.size())));

  QWidget *title = titleView();
  const auto leadButtons = [this] {
    double sum = 0;
    for (QWidget *b : {static_cast<QWidget *>(m_showNotes), static_cast<QWidget *>(m_new)}) {
      if (b) sum += b->sizeHint().width() + kLeadGap;
    }
    return sum;
  };
  // A day strip takes whatever room the lead gets; a path only what it needs.
  const double titleWidth = !title ? 0 : (m_dayTitle ? w : title->sizeHint().width());
  // Captured by reference in place(), so measuring it again after the trailing view changes
  // affects the next call.
  QSize actions = m_actions->sizeHint();
  const auto place = [&] {
    return layoutHeaderSlots(size(), headerLeadInset(m_config.sidebarShown, m_dayTitle != nullptr),
                             QSizeF(leadButtons() + titleWidth, kButtonHeight), QSizeF(actions));
  };
  // Each pass starts with the label, so it comes back when the header grows.
  if (m_new) m_new->setCompact(false);
  HeaderSlots placed = place();
  // The new button's label goes before the buttons or the title's least room are cut.
  const double least = title ? title->minimumSizeHint().width() : 0;
  // With hints of 28 and 90 and a title needing 80, the sum is 28 + 6 + 90 + 6 + 80 = 210. A lead
  // of 200 is too narrow, so the button shrinks to 32 and the sum to 152. The half pixel absorbs
  // rounding.
  if (m_new && leadButtons() + least > placed.lead.width() + 0.5) {
    m_new->setCompact(true);
    placed = place();
  }
  // Then the trailing view gives way, decided on the room it would leave so that showing or
  // hiding it never flips the decision.
  if (QWidget *trailing = m_trailing.data(); trailing && title) {
    const double trailingWidth = trailing->sizeHint().width() + m_actions->layout()->spacing();
    // Say the view needs 44 with its spacing and the lead is 300 while it is hidden: the room
    // counted is 256. Once it is shown the lead itself is 256, so the next pass compares the same
    // number.
    const double roomWithTrailing = placed.lead.width() - (trailing->isHidden() ? trailingWidth : 0);
    const bool fits = leadButtons() + least <= roomWithTrailing + 0.5;
    // True when the view is hidden but fits, or shown but does not; otherwise nothing has to be
    // measured again.
    if (fits == trailing->isHidden()) {
      trailing->setVisible(fits);
      m_actions->adjustSize();
      actions = m_actions->sizeHint();
      placed = place();
    }
  }
  m_actions->setGeometry(placed.actions.toRect());
  double x = placed.lead.left();
  const double right = placed.lead.right();
  for (QWidget *b : {static_cast<QWidget *>(m_showNotes), static_cast<QWidget *>(m_new)}) {
    if (!b) continue;
    const QSize hint = b->sizeHint();
    // A button is cut at the lead's right edge, down to zero width. x still moves on by the full
    // hint, so whatever follows a cut button gets no room rather than overlapping it.
    const double bw = std::min<double>(hint.width(), std::max(0.0, right - x));
    b->setGeometry(int(x), (height() - hint.height()) / 2, int(bw), hint.height());
    x += hint.width() + kLeadGap;
  }
  if (title) {
    // At least the button height, at most the header's, then centred.
    const int th = std::min(height(), std::max(kButtonHeight, title->sizeHint().height()));
    title->setGeometry(int(x), (height() - th) / 2, int(std::max(0.0, right - x)), th);
  }
}

void NotesPageHeader::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutSlots();
}

void NotesPageHeader::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  // With glass the header carries the panel behind it; otherwise the pane does.
  if (ui.glassOpacity < 1) p.fillRect(rect(), ui.panel.toQColor());
  // The divider is the bottom pixel row, drawn over the panel fill.
  p.fillRect(QRectF(0, height() - 1, width(), 1), ui.divider.toQColor());
}

void NotesPageHeader::mousePressEvent(QMouseEvent *event) {
  // Other buttons take the base class's path and do not move the window.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_window->startDragging();
  event->accept();
}

void NotesPageHeader::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  if (m_window->isMaximized()) m_window->unmaximize();
  else m_window->maximize();
  event->accept();
}

// Turns the config's actions into menu entries and opens the menu below the More button, right
// corner first.
void NotesPageHeader::openMore() {
  if (!m_more || !m_config.onMore) return;
  QList<MenuEntry> entries;
  for (const MenuAction &action : std::as_const(m_config.moreActions)) {
    MenuEntry entry;
    if (action.id.isEmpty()) {
      entry.kind = MenuEntry::Kind::separator;
      entry.enabled = false;
      entries.append(entry);
      continue;
    }
    entry.action = action;
    entry.enabled = action.enabled;
    entry.key = QStringLiteral("page-more-") + action.id;
    entries.append(entry);
  }
  const QPoint corner = m_more->mapToGlobal(QPoint(m_more->width(), m_more->height() + 4));
  // Starts as an empty rectangle at the corner and is overwritten when the menu reports its
  // geometry. Both callbacks share it, so onMore gets the last known place.
  auto anchor = std::make_shared<QRectF>(QPointF(corner), QSizeF());
  ContextMenuConfig menu;
  menu.globalPosition = corner;
  menu.entries = entries;
  menu.onGeometry = [anchor](const MenuGeometry &geometry) { *anchor = geometry.rect; };
  // The result can arrive after the header is gone, so the callback holds a guarded pointer
  // instead of this.
  QPointer<NotesPageHeader> self(this);
  menu.onResult = [self, anchor](std::optional<QString> id) {
    NotesPageHeader *header = self.data();
    // No id means that nothing was chosen.
    if (header == nullptr || !id) return;
    // Copied first because the handler may call setConfig, which would replace the stored function
    // while it runs.
    const auto onMore = header->m_config.onMore;
    if (onMore) onMore(*id, *anchor);
  };
  showContextMenu(this, std::move(menu));
}

}  // namespace tuvo
