#pragma once

#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/menu_placement.h"

namespace tuvo {

class OverlayBarrier;

// The open popover or modal dialog, handed to its panel so that it can close itself.
class PopoverRoute final : public QObject {
  Q_OBJECT

public:
  using OnClosed = std::function<void(std::optional<QVariant>)>;

  PopoverRoute(OverlayBarrier *barrier, OnClosed onClosed);

  // Closes with the panel's result; only the first close counts.
  void close(std::optional<QVariant> result = std::nullopt);
  [[nodiscard]] OverlayBarrier *barrier() const;
  // Whether a press beside the panel closes it; a dialog at work turns it off meanwhile.
  void setBarrierDismissible(bool dismissible);
  [[nodiscard]] QWidget *panel() const;
  void setPanel(QWidget *panel);

private:
  QPointer<OverlayBarrier> m_barrier;
  QPointer<QWidget> m_panel;
  OnClosed m_onClosed;
  bool m_closed = false;
};

// A dialog's panel that closes its route on Escape, as every dialog does.
class RoutePanel : public QWidget {
public:
  explicit RoutePanel(QPointer<PopoverRoute> route, QWidget *parent = nullptr)
      : QWidget(parent), m_route(std::move(route)) {}

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QPointer<PopoverRoute> m_route;
};

using PanelBuilder = std::function<QWidget *(PopoverRoute &route)>;

struct PopoverConfig {
  QString barrierLabel;
  PanelBuilder builder;
  PopoverRoute::OnClosed onClosed = {};
  bool barrierDismissible = true;
  // Placed where a menu stood; without it the panel keeps the position its builder gave it.
  std::optional<MenuGeometry> geometry = {};
};

// A panel over the window, undimmed and without transition. Nothing is shown without a window
// (onClosed then runs at once with nothing). The handle is weak.
QPointer<PopoverRoute> showPopover(QWidget *context, PopoverConfig config);

struct AppModalConfig {
  PanelBuilder builder;
  PopoverRoute::OnClosed onClosed = {};
  bool barrierDismissible = true;
  std::optional<QColor> barrierColour = {};  // a black scrim when none
  QString routeName = {};                    // identifies a kind of dialog, such as the palette's
  bool placesItself = false;                 // the panel keeps its own place; it is not centred again
  QString barrierLabel = QStringLiteral("Dismiss");
};

// A modal dialog centred over the dimmed window.
QPointer<PopoverRoute> showAppModal(QWidget *context, AppModalConfig config);

// Sizes and moves a panel within the barrier it is a child of.
using PanelPlacement = std::function<void(QWidget &panel, const QWidget &barrier)>;
// Places `panel` (a child of the barrier) by `place` now, and again whenever it may have left its
// place: its content asks for another size (a zoom change, an error line, more rows), it is
// resized, or the window is. Placing it again replaces the earlier placement.
void keepPlaced(QWidget *panel, PanelPlacement place);
// Keeps `panel` where the menu of `geometry` stood.
void placeAtMenuGeometry(QWidget *panel, const MenuGeometry &geometry);
// Keeps `panel` at `globalPoint`, 8 px inside the window's right and bottom edges.
void placeAtPoint(QWidget *panel, QPoint globalPoint);
// Keeps a menu at `anchor` (in the window's coordinates), no wider than the anchor allows.
void placeAtMenuAnchor(QWidget *menu, const MenuAnchor &anchor);
// Keeps `panel` by the popover rule over `globalAnchor` (above it, else below), whole inside the
// window and no wider than it less 16 px.
void placeOverAnchor(QWidget *panel, const QRectF &globalAnchor);

// What the folder picker of the sidebar needs from the popover: pick closes it with the id.
struct FolderPickerCallbacks {
  std::function<void(const QString &folderId)> onPick;
  std::function<void()> onCancel;
};
using FolderPickerBuilder = std::function<QWidget *(const FolderPickerCallbacks &)>;
struct FolderChoice {
  std::optional<QString> folderId;
};

// The picker is built by the caller with the create callback, current ids, excluded id and
// folder source it holds; the popover only places it and carries the result.
QPointer<PopoverRoute> showFoldersPopover(QWidget *context, const MenuGeometry &geometry,
                                          FolderPickerBuilder picker,
                                          std::function<void(std::optional<FolderChoice>)> onClosed);

// A refusal text keeps the popover open and shows under the field; nothing closes it.
using FolderNameSubmit = std::function<std::optional<QString>(const QString &name)>;
QPointer<PopoverRoute> showFolderNamePopover(QWidget *context, const MenuGeometry &geometry, FolderNameSubmit submit,
                                             const QString &initialName = {}, std::function<void()> onClosed = {});

// Lives on a view; every view below it can show the tag picker for notes.
class TagsScope final : public QObject {
  Q_OBJECT

public:
  using PickerBuilder = std::function<QWidget *(const QStringList &noteIds, std::function<void()> done)>;
  // A note's tag row for the editor: its chips and the button that opens the picker.
  using TagRowBuilder = std::function<QWidget *(const QString &noteId)>;

  TagsScope(PickerBuilder picker, QWidget *owner, TagRowBuilder tagRow = {});

  [[nodiscard]] static TagsScope *find(QWidget *context);
  [[nodiscard]] QWidget *buildPicker(const QStringList &noteIds, std::function<void()> done) const;
  // None when the scope offers no tag row.
  [[nodiscard]] QWidget *buildTagRow(const QString &noteId) const;

private:
  PickerBuilder m_picker;
  TagRowBuilder m_tagRow;
};

// Outside any TagsScope nothing is shown and onClosed runs at once.
QPointer<PopoverRoute> showTagsPopover(QWidget *context, const MenuGeometry &geometry, const QStringList &noteIds,
                                       std::function<void()> onClosed = {});

}  // namespace tuvo
