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
  OverlayBarrier *around = barrierAround(old);
  m_lostScope = around ? static_cast<QWidget *>(around) : m_window;
  QTimer::singleShot(0, this, &FocusReturn::settle);
}

void FocusReturn::settle() {
  if (m_lostClass.isEmpty()) return;
  const QString key = m_lostKey;
  const QByteArray className = m_lostClass;
  m_lostClass.clear();
  if (!goneFrom(m_lost.data(), m_window)) return;
  const QWidget *focused = QApplication::focusWidget();
  const bool stray = !focused || focused == m_stray.data() || isPlaceholder(focused) ||
                     (focused->window() == m_window && !focused->isVisible());
  if (!stray || QApplication::activeWindow() != m_window) return;
  // A dialog that closed with it has put the focus back itself (OverlayLayer::close).
  QWidget *scope = m_lostScope.data();
  if (!scope || !scope->isVisible()) return;
  m_history.removeAll(QPointer<QWidget>(m_stray.data()));
  if (QWidget *same = sameKeyAs(key, className.constData(), scope)) {
    m_settling = true;
    same->setFocus(Qt::OtherFocusReason);
    m_settling = false;
    return;
  }
  (void)place(scope, nullptr);
}

bool FocusReturn::returnFocus(const QWidget *leaving) { return place(layerTop(), leaving); }

bool FocusReturn::place(QWidget *scope, const QWidget *leaving) {
  QWidget *target = nullptr;
  for (auto it = m_history.crbegin(); it != m_history.crend() && !target; ++it) {
    if (usable(it->data(), scope, leaving)) target = it->data();
  }
  if (!target) target = firstTextField(scope, leaving);
  if (!target && scope != m_window && scope != leaving && scope->isVisible()) target = scope;
  if (!target) {
    if (OverlayLayer *layer = m_window->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly)) {
      QWidget *resting = layer->restingFocus();
      if (resting && resting->isVisible() && resting->isEnabled() && scope == m_window) target = resting;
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

// On show in `scope` (a dialog's barrier, or the window for what lies under every dialog)
// and able to take the keys.
bool FocusReturn::usable(const QWidget *widget, const QWidget *scope, const QWidget *leaving) const {
  if (!widget || isPlaceholder(widget) || widget->window() != m_window || !widget->isVisible() || !widget->isEnabled())
    return false;
  if (widget->focusPolicy() == Qt::NoFocus && !widget->focusProxy()) return false;
  if (leaving && (widget == leaving || leaving->isAncestorOf(widget))) return false;
  return barrierAround(widget) == (scope == m_window ? nullptr : scope);
}

QWidget *FocusReturn::sameKeyAs(const QString &key, const char *className, QWidget *scope) const {
  if (key.isEmpty()) return nullptr;
  QWidget *found = nullptr;
  for (QWidget *w : scope->findChildren<QWidget *>(key)) {
    if (qstrcmp(w->metaObject()->className(), className) != 0 || !usable(w, scope, nullptr)) continue;
    if (found) return nullptr;  // which of several is meant is not known
    found = w;
  }
  return found;
}

QWidget *FocusReturn::firstTextField(QWidget *scope, const QWidget *leaving) const {
  // The tab chain from the scope's start: the order a person's Tab would take.
  QWidget *w = scope->nextInFocusChain();
  for (int guard = 0; w && w != scope && guard < 10000; ++guard, w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !isTextInput(w) || !usable(w, scope, leaving)) continue;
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
