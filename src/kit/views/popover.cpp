/*
 * Opens panels above a window and keeps them in place until one result has gone back to the
 * caller. The show functions fill a config; pushRoute then pushes a barrier, creates the
 * PopoverRoute on it, runs the builder and gives the panel the focus. Placement comes after that,
 * because it reads the barrier as the panel's parent. A placement rule is a closure handed to
 * keepPlaced, which runs it at once and again after size changes. The panel's callbacks, the
 * barrier and Escape all end in PopoverRoute::close, which runs onClosed once.
 */
#include "kit/views/popover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "kit/popover_placement.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

namespace tuvo {

namespace {

constexpr int kFolderNameWidth = 248;

// PanelFit declares no Q_OBJECT, so keepPlaced finds an earlier one by this name and not by its
// type.
constexpr char kPanelFitName[] = "tuvo-panel-fit";

// Places its panel again, once per turn of the event loop, whenever the panel or its barrier
// may have changed size.
class PanelFit final : public QObject {
public:
  // A child of the panel, so it goes away with it. The first placement happens here, before the
  // caller gets control back; `place` must not be empty, which keepPlaced checks.
  PanelFit(QWidget *panel, QWidget *barrier, PanelPlacement place)
      : QObject(panel), m_panel(panel), m_barrier(barrier), m_place(std::move(place)) {
    setObjectName(QString::fromLatin1(kPanelFitName));
    panel->installEventFilter(this);
    barrier->installEventFilter(this);
    fit();
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    const bool sized = event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize;
    // One queued call covers a burst: a window resize that sends Resize to the barrier and
    // LayoutRequest to the panel places the panel once.
    if (sized && !m_fitting && !m_queued && (watched == m_panel || watched == m_barrier)) {
      m_queued = true;
      // Queued, so the event at hand is delivered before the panel is measured. With `this` as
      // context the call is dropped if the PanelFit is deleted first. The flag is cleared before
      // fit(), so that later changes can queue again.
      QMetaObject::invokeMethod(this, [this] {
        m_queued = false;
        fit();
      }, Qt::QueuedConnection);
    }
    // The events are only watched: the base returns false, and the panel and barrier still handle
    // them.
    return QObject::eventFilter(watched, event);
  }

private:
  void fit() {
    QWidget *panel = m_panel.data();
    QWidget *barrier = m_barrier.data();
    if (!panel || !barrier) return;
    // The placement's own resize is not a reason to place again.
    m_fitting = true;
    m_place(*panel, *barrier);
    m_fitting = false;
  }

  QPointer<QWidget> m_panel;
  QPointer<QWidget> m_barrier;
  PanelPlacement m_place;
  bool m_queued = false;
  bool m_fitting = false;
};

// Centred over the barrier, as large as its content within it.
void placeCentred(QWidget &panel, const QWidget &barrier) {
  // In a barrier of 1000 by 700, a panel that prefers 400 by 900 becomes 400 by 700 and moves to x
  // = 300, y = 0.
  const QRect area = barrier.rect();
  panel.resize(preferredSize(&panel).boundedTo(area.size()));
  panel.move(area.x() + (area.width() - panel.width()) / 2, area.y() + (area.height() - panel.height()) / 2);
}

// Both corners are rounded to whole pixels before mapping, so the width can change slightly: edges
// at 10.4 and 50.6 become 10 and 51, a width of 41 instead of 40.2.
QRectF toLocal(const QWidget *widget, const QRectF &global) {
  return {QPointF(widget->mapFromGlobal(global.topLeft().toPoint())),
          QPointF(widget->mapFromGlobal(global.bottomRight().toPoint()))};
}

// A null return means nothing stays open. Without a layer, a builder or a panel, onClosed has
// already run with nullopt by then, so callers must not report it again.
PopoverRoute *pushRoute(QWidget *context, const OverlayLayerConfig &layerConfig, const PanelBuilder &builder,
                                 PopoverRoute::OnClosed onClosed) {
  OverlayLayer *layer = OverlayLayer::of(context);
  if (!layer || !builder) {
    if (onClosed) onClosed(std::nullopt);
    return nullptr;
  }
  // The barrier needs its dismiss callback before the route exists, and the route needs the
  // barrier. The shared holder breaks that circle: its pointer is null until the route is stored,
  // and null again once the route is destroyed, and a dismissal then does nothing.
  auto holder = std::make_shared<QPointer<PopoverRoute>>();
  OverlayBarrier *barrier = layer->push(layerConfig, [holder] {
    if (auto *h = holder->data()) h->close();
  });
  auto *route = new PopoverRoute(barrier, std::move(onClosed));
  *holder = route;
  QWidget *panel = builder(*route);
  if (!route->barrier()) {  // the builder closed it already
    // The panel has not been given to the barrier yet, so nothing here would free it with the
    // route. Deleting null is harmless.
    delete panel;
    return nullptr;
  }
  if (!panel) {
    // Goes through close() so that the caller's onClosed still runs.
    route->close();
    return nullptr;
  }
  {
    // The parent is set before show(): setParent hides a widget, and a panel without a parent
    // would open as its own window. The size is set here too, for panels that no placement rule
    // touches later.
    panel->setParent(barrier);
    panel->resize(preferredSize(panel));
    panel->show();
    route->setPanel(panel);
    // A panel that put the focus on one of its own fields (a search) keeps it there.
    const QWidget *chosen = QApplication::focusWidget();
    if (!chosen || !panel->isAncestorOf(chosen)) {
      panel->setFocus(Qt::PopupFocusReason);
      // hasFocus() follows focus proxies, so a card that passes the focus to its field counts as
      // focused. Otherwise the barrier takes it, so that keys do not keep going to the widget
      // behind.
      if (!panel->hasFocus()) barrier->setFocus(Qt::PopupFocusReason);
    }
  }
  return route;
}

// The name field of a new or renamed folder: Enter submits, a refusal stays under the field.
class FolderNameField final : public QWidget {
public:
  FolderNameField(const QString &initialName, FolderNameSubmit submit, PopoverRoute &route)
      : m_submit(std::move(submit)), m_route(&route) {
    setObjectName(QStringLiteral("folder-name-field"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setScaledSpacing(*layout, 6);
    m_edit = new QLineEdit(initialName, this);
    m_edit->setObjectName(QStringLiteral("folder-name-input"));
    m_edit->setAccessibleName(QStringLiteral("Folder name"));
    // Typing replaces the old name at once when a folder is renamed.
    m_edit->selectAll();
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("folder-name-refusal"));
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    layout->addWidget(m_edit);
    layout->addWidget(m_refusal);
    // The last link of a chain: the card's proxy is this field, and this field's is the line edit,
    // so the setFocus in pushRoute lands in the input.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { submitName(); });
  }

  [[nodiscard]] QLineEdit *edit() const { return m_edit; }

private:
  // "  Work " is submitted as "Work"; a name of spaces alone is ignored and the popover stays
  // open. No value from m_submit means the name was accepted.
  void submitName() {
    const QString name = m_edit->text().trimmed();
    if (name.isEmpty() || !m_submit) return;
    const std::optional<QString> refusal = m_submit(name);
    if (!refusal) {
      if (auto *r = m_route.data()) r->close();
      return;
    }
    // The colour is looked up at each refusal, so it follows the theme in use at that moment.
    QPalette palette = m_refusal->palette();
    palette.setColor(QPalette::WindowText, currentUiTheme(this).dangerColour().toQColor());
    m_refusal->setPalette(palette);
    m_refusal->setText(*refusal);
    m_refusal->setAccessibleName(*refusal);
    m_refusal->show();
    // The card has no layout to make it grow for the new line, so it is resized by hand. That
    // resize also reaches the card's PanelFit, which places it again.
    if (auto *card = qobject_cast<QWidget *>(parentWidget())) card->resize(card->sizeHint());
  }

  FolderNameSubmit m_submit;
  QPointer<PopoverRoute> m_route;
  QLineEdit *m_edit;
  QLabel *m_refusal;
};

}  // namespace

// The barrier owns the route, so a route never outlives it; holders of a route keep a QPointer for
// that reason.
PopoverRoute::PopoverRoute(OverlayBarrier *barrier, OnClosed onClosed)
    : QObject(barrier), m_barrier(barrier), m_onClosed(std::move(onClosed)) {}

OverlayBarrier *PopoverRoute::barrier() const {
  return m_barrier.data();
}

// Has no effect after close(), which clears m_barrier.
void PopoverRoute::setBarrierDismissible(bool dismissible) {
  OverlayBarrier *b = m_barrier.data();
  if (OverlayLayer *layer = b ? OverlayLayer::of(b) : nullptr) layer->setBarrierDismissible(b, dismissible);
}

QWidget *PopoverRoute::panel() const {
  return m_panel.data();
}

void PopoverRoute::setPanel(QWidget *panel) {
  m_panel = panel;
}

// Closing the layer may destroy the barrier and this route with it. The flag is therefore set and
// the callback moved to a local first, and no member is touched afterwards. A nested close()
// returns at the top.
void PopoverRoute::close(std::optional<QVariant> result) {
  if (m_closed) return;
  m_closed = true;
  OnClosed onClosed = std::move(m_onClosed);
  if (OverlayBarrier *b = m_barrier.data()) {
    // Cleared before the layer closes, so barrier() is null from here on; pushRoute uses that to
    // see that a builder closed its own route.
    m_barrier.clear();
    if (OverlayLayer *layer = OverlayLayer::of(b)) layer->close(b);
  }
  if (onClosed) onClosed(std::move(result));
}

QPointer<PopoverRoute> showPopover(QWidget *context, PopoverConfig config) {
  OverlayLayerConfig layer{config.barrierLabel, config.barrierDismissible, std::nullopt, {}};
  // The builder is passed by reference and stays in `config`, while onClosed is moved into the
  // route.
  PopoverRoute *route = pushRoute(context, layer, config.builder, std::move(config.onClosed));
  QWidget *panel = route ? route->panel() : nullptr;
  if (panel && config.geometry) placeAtMenuGeometry(panel, *config.geometry);
  return route;
}

QPointer<PopoverRoute> showAppModal(QWidget *context, AppModalConfig config) {
  OverlayLayerConfig layer{config.barrierLabel, config.barrierDismissible,
                           config.barrierColour.value_or(QColor(0, 0, 0, 138)), config.routeName};
  PopoverRoute *route = pushRoute(context, layer, config.builder, std::move(config.onClosed));
  QWidget *panel = route ? route->panel() : nullptr;
  OverlayBarrier *barrier = route ? route->barrier() : nullptr;
  // A panel that places itself keeps just the size pushRoute gave it.
  if (panel && barrier && !config.placesItself) keepPlaced(panel, placeCentred);
  return route;
}

// The panel must already be a child of its barrier. Without a parent or a rule the call is ignored
// and an earlier placement stays.
void keepPlaced(QWidget *panel, PanelPlacement place) {
  QWidget *barrier = panel ? panel->parentWidget() : nullptr;
  if (!barrier || !place) return;
  // Two fits on one panel would each pull it to their own place. Deleting the old one also drops
  // its filters and any queued call. The search stops at direct children, so a fit deeper inside
  // the panel is left alone.
  delete panel->findChild<QObject *>(QString::fromLatin1(kPanelFitName), Qt::FindDirectChildrenOnly);
  new PanelFit(panel, barrier, std::move(place));
}

// The global rectangles are mapped once, and the closure keeps the local copies for every later
// placement.
void placeAtMenuGeometry(QWidget *panel, const MenuGeometry &geometry) {
  QWidget *area = panel->parentWidget();
  if (!area) return;
  MenuGeometry local = geometry;
  local.rect = toLocal(area, geometry.rect);
  if (geometry.region) local.region = toLocal(area, *geometry.region);
  keepPlaced(panel, [local](QWidget &shown, const QWidget &barrier) {
    const QMarginsF padding = screenPaddingOf(&barrier);
    const QSizeF overlay = barrier.size();
    const QSizeF max = submenuMaxSize(local, padding, overlay);
    // int() cuts the fraction off, so a maximum width of 300.7 gives 300 and never more than the
    // room.
    shown.resize(preferredSize(&shown).boundedTo(QSize(int(max.width()), int(max.height()))));
    // Placed by the size it took: a panel with a fixed width may be wider than the room asked.
    shown.move(submenuPosition(local, padding, overlay, QSizeF(shown.size())).toPoint());
  });
}

void placeAtPoint(QWidget *panel, QPoint globalPoint) {
  QWidget *area = panel->parentWidget();
  if (!area) return;
  const QPointF point = area->mapFromGlobal(QPointF(globalPoint));
  keepPlaced(panel, [point](QWidget &shown, const QWidget &barrier) {
    const int room = int(kMenuScreenMargin);
    // With a margin of 8, a barrier of 800 by 600 leaves 792 by 592. expandedTo stops a barrier
    // smaller than the margin from giving a negative size.
    const QSize inside = barrier.size().shrunkBy(QMargins(0, 0, room, room)).expandedTo(QSize(0, 0));
    shown.resize(preferredSize(&shown).boundedTo(inside));
    shown.move(pointerMenuPosition(point, QSizeF(barrier.size()), QSizeF(shown.size())).toPoint());
  });
}

// The anchor is already in window coordinates, so nothing is mapped. Just the width is capped
// here; the height stays as the menu asks.
void placeAtMenuAnchor(QWidget *menu, const MenuAnchor &anchor) {
  keepPlaced(menu, [anchor](QWidget &shown, const QWidget &barrier) {
    const QSizeF overlay = barrier.size();
    QSize size = shown.sizeHint();
    size.setWidth(std::min(size.width(), int(menuAnchorMaxWidth(anchor, overlay))));
    shown.resize(size);
    shown.move(menuAnchorPosition(anchor, overlay, QSizeF(shown.size())).toPoint());
  });
}

void placeOverAnchor(QWidget *panel, const QRectF &globalAnchor) {
  QWidget *area = panel->parentWidget();
  if (!area) return;
  // Only the corner is mapped; the anchor keeps its size.
  const QRectF anchor(QPointF(area->mapFromGlobal(globalAnchor.topLeft().toPoint())), globalAnchor.size());
  keepPlaced(panel, [anchor](QWidget &shown, const QWidget &barrier) {
    const int edge = 2 * int(kMenuScreenMargin);
    const QSize room = barrier.size().shrunkBy(QMargins(0, 0, edge, edge)).expandedTo(QSize(0, 0));
    const QSize hint = shown.sizeHint();
    const int w = std::min(hint.width(), room.width());
    // Narrowing can wrap text onto more lines. With a hint of 400 by 100, room for 300 and a
    // height of 140 at that width, the panel becomes 300 by 140.
    const int h = shown.hasHeightForWidth() ? std::max(hint.height(), shown.heightForWidth(w)) : hint.height();
    shown.resize(w, std::min(h, room.height()));
    QPoint at = PopoverPlacement{anchor, screenPaddingOf(&barrier)}.position(barrier.size(), shown.size()).toPoint();
    // The anchor is where the window had it: one the window shrank away from must not take the panel out.
    at.setX(std::clamp(at.x(), 0, std::max(0, barrier.width() - shown.width())));
    // In a window 500 high, a panel 300 high placed at 400 moves up to 200. std::max keeps the
    // upper bound from falling below 0, which std::clamp does not allow; a panel taller than the
    // window starts at 0.
    at.setY(std::clamp(at.y(), 0, std::max(0, barrier.height() - shown.height())));
    shown.move(at);
  });
}

QPointer<PopoverRoute> showFoldersPopover(QWidget *context, const MenuGeometry &geometry,
                                          FolderPickerBuilder picker,
                                          std::function<void(std::optional<FolderChoice>)> onClosed) {
  PopoverConfig config;
  config.barrierLabel = QStringLiteral("Close folders");
  config.geometry = geometry;
  config.builder = [picker = std::move(picker)](PopoverRoute &route) -> QWidget * {
    // A null panel makes pushRoute close the route, so onClosed gets nullopt as it does for a
    // cancel.
    if (!picker) return nullptr;
    QPointer<PopoverRoute> weak(&route);
    return picker({[weak](const QString &id) {
                     if (auto *w = weak.data()) w->close(QVariant(id));
                   },
                   [weak] {
                     if (auto *w = weak.data()) w->close();
                   }});
  };
  config.onClosed = [onClosed = std::move(onClosed)](std::optional<QVariant> result) {
    if (!onClosed) return;
    // A pick carries a value; a cancel or a press on the barrier carries none.
    if (result) onClosed(FolderChoice{result->toString()});
    else onClosed(std::nullopt);
  };
  return showPopover(context, std::move(config));
}

QPointer<PopoverRoute> showFolderNamePopover(QWidget *context, const MenuGeometry &geometry, FolderNameSubmit submit,
                                             const QString &initialName, std::function<void()> onClosed) {
  PopoverConfig config;
  config.barrierLabel = QStringLiteral("Close");
  config.barrierDismissible = false;
  config.geometry = geometry;
  config.builder = [submit = std::move(submit), initialName](PopoverRoute &route) -> QWidget * {
    auto *field = new FolderNameField(initialName, submit, route);
    auto *card = new PopoverCard(field, QMargins(12, 12, 12, 12), kFolderNameWidth);
    card->setObjectName(QStringLiteral("folder-name-popover"));
    // With the width fixed, a long refusal wraps and adds height instead of widening the card.
    setScaledFixedWidth(*card, kFolderNameWidth);
    card->setFocusProxy(field);
    return card;
  };
  // Runs after an accepted name and after any other close alike; the result is dropped.
  config.onClosed = [onClosed = std::move(onClosed)](const std::optional<QVariant> &) {
    if (onClosed) onClosed();
  };
  return showPopover(context, std::move(config));
}

// The owner must be the view itself, since find() looks at direct children of each widget on its
// way up.
TagsScope::TagsScope(PickerBuilder picker, QWidget *owner, TagRowBuilder tagRow)
    : QObject(owner), m_picker(std::move(picker)), m_tagRow(std::move(tagRow)) {
  setObjectName(QStringLiteral("tuvo-tags-scope"));
}

// Starts at the context itself and walks up, so the nearest scope wins. Scopes in sibling branches
// are not found.
TagsScope *TagsScope::find(QWidget *context) {
  for (QWidget *w = context; w; w = w->parentWidget())
    if (auto *scope = w->findChild<TagsScope *>(QString(), Qt::FindDirectChildrenOnly)) return scope;
  return nullptr;
}

// Without a picker `done` is never called; the null result is what makes showTagsPopover's route
// close.
QWidget *TagsScope::buildPicker(const QStringList &noteIds, std::function<void()> done) const {
  return m_picker ? m_picker(noteIds, std::move(done)) : nullptr;
}

QWidget *TagsScope::buildTagRow(const QString &noteId) const {
  return m_tagRow ? m_tagRow(noteId) : nullptr;
}

QPointer<PopoverRoute> showTagsPopover(QWidget *context, const MenuGeometry &geometry, const QStringList &noteIds,
                                       std::function<void()> onClosed) {
  QPointer<TagsScope> scope = TagsScope::find(context);
  if (!scope) {
    if (onClosed) onClosed();
    return {};
  }
  PopoverConfig config;
  config.barrierLabel = QStringLiteral("Close tags");
  config.geometry = geometry;
  config.builder = [scope, noteIds](PopoverRoute &route) -> QWidget * {
    TagsScope *s = scope.data();
    if (s == nullptr) return nullptr;
    QPointer<PopoverRoute> weak(&route);
    // `done` may be kept by the picker past the route's life, so it holds the route weakly.
    return s->buildPicker(noteIds, [weak] {
      if (auto *w = weak.data()) w->close();
    });
  };
  config.onClosed = [onClosed = std::move(onClosed)](const std::optional<QVariant> &) {
    if (onClosed) onClosed();
  };
  return showPopover(context, std::move(config));
}

// Closing may destroy this panel, so the handler returns without touching it again. Once the route
// is gone, Escape takes the ordinary path of any other key.
void RoutePanel::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    if (PopoverRoute *route = m_route.data()) {
      route->close();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tuvo
