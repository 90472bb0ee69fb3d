#include "kit/views/focus_return.h"

#include "kit/views/focus_kinds.h"
#include "kit/views/overlay_layer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace tuvo {

namespace {

constexpr qsizetype kHistory = 16;

OverlayBarrier *barrierAround(const QWidget *widget) {
  for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    if (auto *b = qobject_cast<OverlayBarrier *>(const_cast<QWidget *>(w))) return b;
  }
  return nullptr;
}

// Whether a holder is gone from sight: deleted, hidden, or moved out of the window.
bool goneFrom(const QWidget *holder, const QWidget *window) {
  return !holder || !holder->isVisible() || holder->window() != window;
}

}  // namespace

FocusReturn::FocusReturn(QWidget *window) : QObject(window), m_window(window) {
  setObjectName(QStringLiteral("tuvo-focus-return"));
  connect(qApp, &QApplication::focusChanged, this, &FocusReturn::focusChanged);
}

FocusReturn *FocusReturn::watch(QWidget *window) {
  if (!window) return nullptr;
  window = window->window();
  if (FocusReturn *known = of(window)) return known;
  return new FocusReturn(window);
}

FocusReturn *FocusReturn::of(const QWidget *context) {
  const QWidget *window = context ? context->window() : nullptr;
  return window ? window->findChild<FocusReturn *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusReturn::focusChanged(QWidget *old, QWidget *now) {
  if (m_settling) return;
  if (now && now->window() == m_window && !isPlaceholder(now)) {
    m_history.removeAll(QPointer<QWidget>(now));
    m_history.removeAll(QPointer<QWidget>());
    m_history.append(now);
    if (m_history.size() > kHistory) m_history.removeFirst();
  }
  // Only a holder that went out of sight (hidden, deleted, taken out of the window) moves the
  // focus against the person's will; one that gave it to another control keeps to itself.
  if (!old || old == m_window) return;
  if (old->window() != m_window && !m_history.contains(QPointer<QWidget>(old))) return;
  if (now && old->isVisible() && old->window() == m_window) return;
  m_lost = old;
  m_lostKey = old->objectName();
  m_lostClass = old->metaObject()->className();
  m_stray = now;
  QTimer::singleShot(0, this, &FocusReturn::settle);
}

void FocusReturn::settle() {
  if (!m_lostClass.isEmpty() && !goneFrom(m_lost.data(), m_window)) {
    m_lostClass.clear();
    return;
  }
  const QWidget *focused = QApplication::focusWidget();
  const bool stray = !focused || focused == m_window || focused == m_stray.data() ||
                     (focused->window() == m_window && !focused->isVisible());
  const bool active = QApplication::activeWindow() == m_window;
  if (m_lostClass.isEmpty() || !stray || !active) {
    m_lostClass.clear();
    return;
  }
  const QString key = m_lostKey;
  const QByteArray className = m_lostClass;
  m_lostClass.clear();
  QWidget *strayWidget = m_stray.data();
  if (QWidget *same = sameKeyAs(key, className.constData(), nullptr)) {
    m_settling = true;
    same->setFocus(Qt::OtherFocusReason);
    m_settling = false;
    return;
  }
  m_history.removeAll(QPointer<QWidget>(strayWidget));
  (void)returnFocus(nullptr);
}

bool FocusReturn::returnFocus(const QWidget *leaving) {
  QWidget *target = nullptr;
  for (auto it = m_history.crbegin(); it != m_history.crend() && !target; ++it) {
    if (usable(it->data(), leaving)) target = it->data();
  }
  if (!target) target = firstTextField(leaving);
  if (!target) {
    QWidget *top = layerTop();
    if (top != nullptr && top != m_window && top != leaving && top->isVisible()) target = top;
  }
  if (!target) {
    if (OverlayLayer *layer = m_window->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly)) {
      QWidget *resting = layer->restingFocus();
      if (resting && resting->isVisible() && resting->isEnabled()) target = resting;
    }
  }
  if (!target) return false;
  m_settling = true;
  target->setFocus(Qt::OtherFocusReason);
  m_settling = false;
  return true;
}

// The open dialog or popup on top of the window, else the window itself.
QWidget *FocusReturn::layerTop() const {
  if (OverlayLayer *layer = m_window->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (OverlayBarrier *top = layer->top()) return top;
  }
  return m_window;
}

// Where keys rest when nothing else holds them (the window, a dialog's barrier, the resting
// place): never a place to come back to.
bool FocusReturn::isPlaceholder(const QWidget *widget) const {
  if (widget == m_window || qobject_cast<const OverlayBarrier *>(widget)) return true;
  const OverlayLayer *layer = m_window->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly);
  return layer && layer->restingFocus() == widget;
}

bool FocusReturn::usable(const QWidget *widget, const QWidget *leaving) const {
  if (!widget || isPlaceholder(widget) || widget->window() != m_window || !widget->isVisible() || !widget->isEnabled())
    return false;
  if (widget->focusPolicy() == Qt::NoFocus && !widget->focusProxy()) return false;
  if (leaving && (widget == leaving || leaving->isAncestorOf(widget))) return false;
  const QWidget *top = layerTop();
  if (top == m_window) return barrierAround(widget) == nullptr;
  return barrierAround(widget) == top;
}

QWidget *FocusReturn::sameKeyAs(const QString &key, const char *className, const QWidget *leaving) const {
  if (key.isEmpty()) return nullptr;
  QWidget *found = nullptr;
  for (QWidget *w : layerTop()->findChildren<QWidget *>(key)) {
    if (qstrcmp(w->metaObject()->className(), className) != 0 || !usable(w, leaving)) continue;
    if (found) return nullptr;  // which of several is meant is not known
    found = w;
  }
  return found;
}

QWidget *FocusReturn::firstTextField(const QWidget *leaving) const {
  const QWidget *top = layerTop();
  // The tab chain, from the layer's start: the order a person's Tab would take.
  QWidget *start = const_cast<QWidget *>(top);
  QWidget *w = start->nextInFocusChain();
  for (int guard = 0; w && w != start && guard < 10000; ++guard, w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !isTextInput(w) || !usable(w, leaving)) continue;
    if (top != m_window && !top->isAncestorOf(w)) continue;
    return w;
  }
  return nullptr;
}

void keepFocusInField(QWidget *region, QWidget *field) {
  if (!region || !field) return;
  // A press climbs to the nearest control that takes focus by click: the region, which hands it
  // to the field.
  region->setFocusPolicy(Qt::ClickFocus);
  region->setFocusProxy(field);
}

}  // namespace tuvo
