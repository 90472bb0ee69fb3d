#include "platform/desktop/views/workspace_shortcut_layer.h"

#include "platform/desktop/shortcut_settings.h"
#include "kit/views/focus_kinds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tuvo {

namespace {

// A command that changes the workspace gets the layer's callbacks replaced while it runs: the
// one running is a copy, so what it holds outlives the swap.
bool runHeld(const WorkspaceShortcutActions::KeyAction &callback) {
  const WorkspaceShortcutActions::KeyAction held = callback;
  return held();
}

// Alt without Ctrl makes a command, never text (Ctrl+Alt is AltGr on some layouts and types).
bool isAltChordText(const QKeyEvent &event) {
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  const QString text = event.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

// An empty one-line field has no caret to move: the bare ← and → are the workspace's there
// (the comparison card's picks beside the empty add field).
bool isEmptyLineField(const QWidget *widget) {
  const auto *line = qobject_cast<const QLineEdit *>(widget);
  return line && !line->isReadOnly() && line->text().isEmpty();
}

}  // namespace

WorkspaceShortcutLayer::WorkspaceShortcutLayer(QWidget *child, WorkspaceShortcutActions actions,
                                               ShortcutSettings &settings, QWidget *parent)
    : QWidget(parent), m_child(child), m_actions(std::move(actions)), m_settings(&settings) {
  setObjectName(QStringLiteral("workspace-shortcuts"));
  // Focus rests here when nothing inside the workspace holds it; neither Tab nor a press lands
  // on it (a press on a button that takes no focus leaves the caret in its note).
  setFocusPolicy(Qt::NoFocus);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (m_child) column->addWidget(m_child);
  connect(&settings, &Observable::changed, this, &WorkspaceShortcutLayer::rebuild);
  rebuild();
  // Bindings come before the focused view: a text field would otherwise type Alt+1 as "1".
  qApp->installEventFilter(this);
}

void WorkspaceShortcutLayer::setChild(QWidget *child) {
  if (!child || child == m_child) return;
  m_child = child;
  layout()->addWidget(child);
}

WorkspaceShortcutLayer::~WorkspaceShortcutLayer() {
  if (qApp) qApp->removeEventFilter(this);
}

void WorkspaceShortcutLayer::setActions(WorkspaceShortcutActions actions) {
  m_actions = std::move(actions);
  rebuild();
}

void WorkspaceShortcutLayer::rebuild() {
  const ShortcutSettings *settings = m_settings.data();
  m_entries = settings ? workspaceShortcuts(m_actions, *settings) : QList<WorkspaceShortcut>{};
}

void WorkspaceShortcutLayer::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (m_focusAsked) return;
  m_focusAsked = true;
  const QWidget *focused = QApplication::focusWidget();
  if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
}

void WorkspaceShortcutLayer::keyPressEvent(QKeyEvent *event) {
  if (runBinding(*event) || runBareKey(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool WorkspaceShortcutLayer::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress || m_probing) return false;
  auto *target = qobject_cast<QWidget *>(watched);
  // The layer's own keys reach keyPressEvent; other windows and overlays keep theirs.
  if (!target || target == this || !isAncestorOf(target)) return false;
  auto *key = static_cast<QKeyEvent *>(event);
  if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && isEmptyLineField(target) &&
      runBareKey(*key, true)) {
    key->accept();
    return true;
  }
  const WorkspaceShortcut *entry = bindingFor(*key);
  // An Alt chord that no binding takes now (Alt+4 with no Shared destination) still types nothing.
  if (!entry && isAltChordText(*key) && isTextInput(target)) {
    key->accept();
    return true;
  }
  if (!entry) return false;
  if (claimedBelow(target, *key)) {
    if (m_actions.deleteKeyTaken && isDeleteNoteKey(*key)) m_actions.deleteKeyTaken();
    return false;
  }
  // A callback that declines (Ctrl+Return outside a comparison) leaves the key to the views.
  if (!runHeld(entry->run)) return false;
  key->accept();
  return true;
}

bool WorkspaceShortcutLayer::isDeleteNoteKey(const QKeyEvent &event) const {
  const ShortcutSettings *settings = m_settings.data();
  const std::optional<KeyCombo> combo = settings ? settings->bindingFor(ShortcutAction::deleteNote) : std::nullopt;
  return combo && combo->matches(event);
}

const WorkspaceShortcut *WorkspaceShortcutLayer::bindingFor(const QKeyEvent &event) const {
  for (const WorkspaceShortcut &entry : m_entries) {
    if (entry.combo.matches(event)) return &entry;
  }
  return nullptr;
}

// A view that wants the key as its own (a field's copy, Delete or Ctrl+Z) says so as Qt asks
// every view before a shortcut: by accepting the override.
bool WorkspaceShortcutLayer::claimedBelow(QWidget *target, const QKeyEvent &event) {
  QKeyEvent probe(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.nativeScanCode(),
                  event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                  event.count());
  probe.ignore();
  m_probing = true;
  QCoreApplication::sendEvent(target, &probe);
  m_probing = false;
  return probe.isAccepted();
}

bool WorkspaceShortcutLayer::event(QEvent *event) {
  // The probe climbs to here when nothing below claimed it; the layer claims nothing.
  if (event->type() == QEvent::ShortcutOverride && m_probing) {
    event->ignore();
    return false;
  }
  return QWidget::event(event);
}

bool WorkspaceShortcutLayer::runBinding(const QKeyEvent &event) const {
  // The first match decides, whatever it answers: a later entry on the same keys never runs.
  const WorkspaceShortcut *entry = bindingFor(event);
  return entry && runHeld(entry->run);
}

bool WorkspaceShortcutLayer::runBareKey(const QKeyEvent &event, bool inEmptyField) const {
  constexpr Qt::KeyboardModifiers kHeld = Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
  if (event.modifiers() & kHeld) return false;
  const WorkspaceShortcutActions::KeyAction *callback = nullptr;
  switch (event.key()) {
  case Qt::Key_Left: callback = &m_actions.arrowLeft; break;
  case Qt::Key_Right: callback = &m_actions.arrowRight; break;
  case Qt::Key_Escape:
  case Qt::Key_Return:
  case Qt::Key_Enter: callback = &m_actions.escapeOrReturn; break;
  default: return false;
  }
  if (!*callback) return false;
  const QWidget *focused = QApplication::focusWidget();
  if (isTextInput(focused) && !inEmptyField) return false;
  if (event.key() != Qt::Key_Escape && focused != this && offersActivation(focused)) return false;
  return runHeld(*callback);
}

WorkspaceShortcutLayer *homeFocusNode(const QWidget *context) {
  for (const QWidget *w = context; w; w = w->parentWidget()) {
    if (auto *layer = qobject_cast<WorkspaceShortcutLayer *>(const_cast<QWidget *>(w))) return layer;
  }
  return nullptr;
}

}  // namespace tuvo
