/*
 * Runs a voice note tile: it keeps the data, callbacks, scaled style and hover and press state,
 * while the card paints them and an event filter turns pointer events into state changes, taps and
 * menus. A press is first sorted as on a control or not, and then may show the tile pressed; a
 * left release inside, without a drag or long press, calls onOpen. The constructor builds the
 * card, then its target, then applies the data, as each step needs the one before. The style is
 * computed from the unscaled base with the tile's own scale or, without one, the window's zoom.
 */
#include "voice/views/voice_note_tile.h"

#include "kit/menu_model.h"
#include "kit/theme/interface_scale.h"
#include "kit/views/menu_view.h"
#include "voice/views/voice_note_card.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The tile's pointer listeners and its tap detector, in one filter so that a pointer-down is
// sorted (control or not) before the tap detector reads it.
class VoiceTileGestures final : public QObject {
public:
  // The target is the parent, so this filter is deleted with it. Of the content's descendants,
  // just those that exist now are watched, so the content must be fully built first.
  VoiceTileGestures(VoiceNoteTile &tile, MediaContextTarget &target, QWidget &content)
      : QObject(&target), m_tile(tile), m_target(target), m_content(content) {
    m_target.installEventFilter(this);
    m_content.installEventFilter(this);
    for (QWidget *w : m_content.findChildren<QWidget *>()) w->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::Enter:
        // Enter and Leave count for the target alone. Moving onto a child inside it sends the
        // target no Leave, so the hover holds over the controls.
        if (watched == &m_target) m_tile.setHovered(true);
        break;
      case QEvent::Leave:
        if (watched == &m_target) m_tile.setHovered(false);
        break;
      case QEvent::MouseButtonPress:
        if (watched != &m_target) {
          m_tile.notePointerDown(nextPointerNumber(), m_tile.isControl(watched));
          if (watched == &m_content) tapDown(static_cast<QMouseEvent *>(event));
        }
        break;
      case QEvent::MouseMove:
        if (watched == &m_content && m_down) {
          const QPoint moved = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_downAt;
          // A move beyond the drag distance ends the tap for good: coming back before the release
          // does not revive it.
          if (moved.manhattanLength() > QApplication::startDragDistance()) cancel();
        }
        break;
      case QEvent::MouseButtonRelease:
        if (watched == &m_content) tapUp(static_cast<QMouseEvent *>(event));
        break;
      case QEvent::Hide:
        // Content hidden during a press may get no release, which would leave the tile looking
        // pressed.
        if (watched == &m_content) cancel();
        break;
      default: break;
    }
    return false;
  }

private:
  void tapDown(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
      m_secondaryDown = true;
      return;
    }
    if (event->button() != Qt::LeftButton) return;
    m_down = true;
    m_downAt = event->globalPosition().toPoint();
    if (!m_tile.pressOnControl()) m_tile.setPressed(true);
  }

  void tapUp(QMouseEvent *event) {
    const bool inside = m_content.rect().contains(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
      const bool secondary = m_secondaryDown && inside;
      m_secondaryDown = false;
      // With media actions the lifted media menu answers the right click instead.
      if (secondary && m_tile.config().onRemove && !m_tile.config().actions)
        showVoiceNoteMenu(m_tile, &m_tile, event->globalPosition().toPoint());
      return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Must be read before cancel(), which clears m_down.
    const bool tap = m_down && inside && !m_target.longPressFired();
    cancel();
    if (tap && m_tile.config().onOpen) {
      // The copy keeps the function alive if the call destroys the tile and its config; nothing
      // here touches the tile afterwards.
      const auto onOpen = m_tile.config().onOpen;
      onOpen();
    }
  }

  void cancel() {
    m_down = false;
    m_tile.setPressed(false);
  }

  VoiceNoteTile &m_tile;
  MediaContextTarget &m_target;
  QWidget &m_content;
  QPoint m_downAt;
  bool m_down = false;
  bool m_secondaryDown = false;
};

}  // namespace

VoiceNoteTileStyle VoiceNoteTileStyle::scaledBy(double scale) const {
  VoiceNoteTileStyle out = *this;
  // Zero, negative, infinite and NaN scales return the style unscaled; the negated comparison is
  // what catches NaN.
  if (!(scale > 0) || !std::isfinite(scale)) return out;
  const auto px = [scale](int length) { return int(std::lround(length * scale)); };
  // At 1.5 the waveform height goes from 31 to 46.5 and is rounded to 47. A length added to the
  // struct has to join this list, or it stays unscaled.
  for (int *length : {&out.maxWidth, &out.cardHeight, &out.bottomGap, &out.radius, &out.playSize, &out.playGlyph,
                      &out.paddingLeft, &out.paddingRight, &out.paddingRightWithRemove, &out.columnGap,
                      &out.columnTop, &out.titleHeight, &out.titleSize, &out.chevronSize, &out.chevronGap,
                      &out.metaSize, &out.metaLineHeight, &out.waveformHeight, &out.waveformTop,
                      &out.waveformBottom, &out.waveformMaxWidth, &out.waveformGap, &out.noiseSign,
                      &out.noiseSignGap, &out.removeSize, &out.removeGlyph})
    *length = px(*length);
  return out;
}

VoiceNoteTile::VoiceNoteTile(VoiceNoteTileConfig config, QWidget *parent, VoiceNoteTileStyle style)
    : QWidget(parent), m_config(std::move(config)), m_base(style),
      m_style(style.scaledBy(interfaceScale().zoom)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_card = new VoiceNoteCard(*this);
  m_target = wrapVoiceNoteTile(*this, m_card);
  setData(m_config.data);
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    if (!m_scale) applyScale();
  });
}

void VoiceNoteTile::setScale(std::optional<double> scale) {
  if (scale == m_scale) return;
  m_scale = scale;
  applyScale();
}

void VoiceNoteTile::applyScale() {
  // Starting from the base keeps rounding errors from adding up over several changes. A tiny step
  // such as 1.0 to 1.001 rounds to the same lengths and ends at the comparison below.
  const VoiceNoteTileStyle scaled = m_base.scaledBy(m_scale.value_or(interfaceScale().zoom));
  if (scaled == m_style) return;
  m_style = scaled;
  m_card->restyle();
  updateGeometry();
  // The tile's own size may not change, and then Qt sends no resize, yet the target needs the new
  // card height and maximum width. The handler does not read its argument, so null will do.
  resizeEvent(nullptr);
}

VoiceNoteTile::~VoiceNoteTile() {
  // The card and the gestures read this tile's style and state: they go while it is whole.
  delete m_target;
}

void VoiceNoteTile::setData(const VoiceNoteTileData &data) {
  m_config.data = data;
  m_card->setData(data);
  m_target->setToolTip(voiceNoteOpenHint(data));
  setAccessibleName(voiceNoteAccessibleLabel(data));
  setAccessibleDescription(voiceNoteOpenHint(data));
}

void VoiceNoteTile::setHovered(bool hovered) {
  if (hovered == m_hovered) return;
  m_hovered = hovered;
  // The flag is kept while the tile is hidden and shows at its next paint.
  if (isVisible()) m_card->update();
}

void VoiceNoteTile::setPressed(bool pressed) {
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  if (isVisible()) m_card->update();
}

void VoiceNoteTile::notePointerDown(int pointer, bool onControl) {
  // Pointer 7 on the play button is stored and gives true; pointer 8 on the title differs from 7
  // and gives false. A repeated call for 7 that names no control still gives true.
  if (onControl) m_controlPointer = pointer;
  m_pressOnControl = m_controlPointer == pointer;
}

// Climbs the parents up to the card, so a widget inside a control counts as that control. The
// remove button may be null.
bool VoiceNoteTile::isControl(const QObject *object) const {
  const QWidget *controls[] = {m_card->playButton(), m_card->waveform(), m_card->removeButton()};
  for (const QObject *o = object; o && o != m_card; o = o->parent())
    for (const QWidget *c : controls)
      if (c && o == c) return true;
  return false;
}

QAbstractButton *VoiceNoteTile::playButton() const {
  return m_card->playButton();
}

QWidget *VoiceNoteTile::waveform() const {
  return m_card->waveform();
}

QAbstractButton *VoiceNoteTile::removeButton() const {
  return m_card->removeButton();
}

QSize VoiceNoteTile::sizeHint() const {
  return {m_style.maxWidth, m_style.cardHeight + m_style.bottomGap};
}

int VoiceNoteTile::heightForWidth(int) const {
  return m_style.cardHeight + m_style.bottomGap;
}

void VoiceNoteTile::resizeEvent(QResizeEvent *) {
  // The card stops at maxWidth and stays at the left; bottomGap is left empty below it.
  m_target->setGeometry(0, 0, std::min(width(), m_style.maxWidth), m_style.cardHeight);
}

MediaContextTarget *wrapVoiceNoteTile(VoiceNoteTile &tile, QWidget *content) {
  // Stays empty without onRemove. The menu can be asked for later, when the tile may be gone,
  // hence the QPointer.
  std::function<void(QPoint)> fallback;
  if (tile.config().onRemove) {
    QPointer<VoiceNoteTile> self(&tile);
    fallback = [self](QPoint at) {
      if (self) showVoiceNoteMenu(*self, self, at);
    };
  }
  auto *target = new MediaContextTarget(content, tile.config().actions, std::move(fallback), &tile);
  new VoiceTileGestures(tile, *target, *content);
  target->setCursor(Qt::PointingHandCursor);
  target->setToolTip(voiceNoteOpenHint(tile.config().data));
  return target;
}

QPointer<MenuView> showVoiceNoteMenu(const VoiceNoteTile &tile, QWidget *context, QPoint globalPosition) {
  const VoiceNoteTileConfig &c = tile.config();
  // Without actions both functions stay empty and neither move row is asked for; an unset moveDown
  // alone drops just its own row.
  const std::function<void()> moveUp = c.actions ? c.actions->moveUp : std::function<void()>();
  const std::function<void()> moveDown = c.actions ? c.actions->moveDown : std::function<void()>();
  QList<MenuAction> actions;
  for (const VoiceNoteMenuItem &item : voiceNoteMenuItems(bool(moveUp), bool(moveDown)))
    actions.append(MenuAction{item.value, item.label, IconGlyph{}, std::nullopt, false, true, std::nullopt});
  ContextMenuConfig menu;
  menu.globalPosition = globalPosition;
  menu.entries = groupMenuEntries({actions}, std::nullopt, [](const QString &id) { return u"voice-note-menu-"_s + id; });
  // Plain text rows: no room kept for an icon.
  menu.style.iconSize = 0;
  menu.style.iconGap = 0;
  // The callbacks are captured by copy, so the menu's answer does not depend on the tile's config
  // still existing.
  menu.onResult = [onOpen = c.onOpen, moveUp, moveDown, onRemove = c.onRemove](std::optional<QString> id) {
    const auto run = [](const std::function<void()> &f) {
      if (f) f();
    };
    if (!id) return;
    if (*id == u"open") run(onOpen);
    else if (*id == u"up") run(moveUp);
    else if (*id == u"down") run(moveDown);
    else if (*id == u"remove") run(onRemove);
  };
  return showContextMenu(context, std::move(menu));
}

}  // namespace tuvo
