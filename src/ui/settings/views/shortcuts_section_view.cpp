/*
 * Lists keyboard shortcuts for the settings index and runs the live page where they are filtered,
 * recorded and reset. What the user is in the middle of, such as the filter text, an open recorder
 * or the last error, lives in a ShortcutSectionState held by reference, so it must outlive the
 * view. The rows are throwaway: each refresh() builds a new set from that state and the stored
 * bindings. A recorded key goes from the key button to onRecorderKey(), then through apply() to
 * the store, and refresh() shows the outcome.
 */
#include "ui/settings/views/shortcuts_section_view.h"

#include "ui/settings/views/settings_font.h"
#include "platform/desktop/shortcut_titles.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/settings_rows.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace tuvo {
namespace {

QString shortcutRowKey(ShortcutAction action) { return QStringLiteral("shortcut-row-") + shortcutActionName(action); }

// Key, texts, value and keywords of an action's row: what both the index and the row read.
SettingsItem shortcutBaseItem(ShortcutAction action, const ShortcutSettings &shortcuts) {
  SettingsItem item;
  item.key = shortcutRowKey(action);
  item.title = shortcutActionTitle(action);
  item.description = shortcutActionDescription(action);
  item.keywords = {QStringLiteral("shortcut"), QStringLiteral("hotkey"), QStringLiteral("keyboard")};
  if (action == ShortcutAction::zoomIn || action == ShortcutAction::zoomOut || action == ShortcutAction::resetZoom)
    item.keywords.append(QStringLiteral("text size"));
  // Empty when the action has no keys: the row then shows "None" and gains no key text among its
  // keywords.
  const std::optional<KeyCombo> bound = shortcuts.bindingFor(action);
  if (bound) item.keywords << bound->label() << bound->compactLabel();
  item.value = bound ? bound->compactLabel() : QStringLiteral("None");
  // Compared as optionals, so an action left without keys counts as changed when its default has
  // some.
  item.changed = bound != std::optional<KeyCombo>(ShortcutSettings::defaultFor(action));
  return item;
}

// Stands in for the from-anywhere actions on Wayland. With the command "app" the text offers "app"
// and "app --new-note", while the button copies only "app --new-note".
SettingsItem systemShortcutItem(const ShortcutsSectionContext &context) {
  const QString c = context.systemCommand;
  SettingsItem item;
  item.key = QStringLiteral("system-shortcut-setting");
  item.title = QStringLiteral("Use a system shortcut");
  item.description = QStringLiteral("Add one in your system’s keyboard settings that runs ") + c +
                     QStringLiteral(", or ") + c + QStringLiteral(" --new-note for a new note");
  item.keywords = {QStringLiteral("shortcut"), QStringLiteral("hotkey"), QStringLiteral("keyboard"),
                   QStringLiteral("wayland"), QStringLiteral("global")};
  // The button is built and clicked later, so its closures hold copies and a guarded pointer, not
  // the context reference. If the toast widget has gone by then, the text is still copied and only
  // the toast is left out.
  QPointer<QWidget> toasts = context.toastContext;
  item.control = [c, toasts](QWidget *parent) -> QWidget * {
    return new CompactButton(QStringLiteral("copy-system-shortcut"), QStringLiteral("Copy"),
                             [c, toasts] {
                               QGuiApplication::clipboard()->setText(c + QStringLiteral(" --new-note"));
                               ToastConfig toast;
                               toast.message = QStringLiteral("Copied the new note command");
                               toast.icon = iconTick();
                               if (toasts) showToast(toasts, toast);
                             },
                             CompactButton::Kind::plain, parent);
  };
  return item;
}

// Without a hotkeys object this is false, and the ordinary from-anywhere rows are listed.
bool onWayland(const ShortcutsSectionContext &context) { return context.hotkeys && context.hotkeys->isWayland(); }

SettingsItemGroup systemShortcutGroup(const ShortcutsSectionContext &context) {
  SettingsItemGroup group;
  group.heading = QStringLiteral("From anywhere");
  group.items = {systemShortcutItem(context)};
  return group;
}

QLabel *sectionLine(const QString &text, const QString &key, const Colour &colour, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(key);
  // One caller builds the text from what was typed in the filter, so it must not be read as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setSettingsFont(*label, 12);
  setScaledMargins(*label, 12, 8, 0, 0);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(pal);
  return label;
}

}  // namespace

// Lists every action whatever the page's filter says; without a shortcut store the list is empty.
// The Wayland swap must match the one in shownGroups(), or the index would offer rows the page
// lacks.
QList<SettingsItemGroup> shortcutsIndexGroups(const ShortcutsSectionContext &context) {
  QList<SettingsItemGroup> out;
  if (!context.shortcuts) return out;
  for (const ShortcutSectionGroup &g : shortcutSectionGroups()) {
    if (g.group == ShortcutGroup::fromAnywhere && onWayland(context)) {
      out.append(systemShortcutGroup(context));
      continue;
    }
    SettingsItemGroup group;
    group.heading = g.title;
    group.headingNote = g.subtitle;
    for (ShortcutAction action : g.actions) group.items.append(shortcutBaseItem(action, *context.shortcuts));
    out.append(group);
  }
  return out;
}

// True only when the changes went through. A missing store gives false and leaves the state as it
// was; a refusal gives false and puts its text in state.sectionError. The progress toast appears
// only when system hotkeys are touched.
bool applyShortcutsWithProgress(const ShortcutsSectionContext &context, ShortcutSectionState &state,
                                const ShortcutChanges &changes) {
  if (!context.shortcuts) return false;
  const bool progress = context.hotkeys && changesSystemHotkeys(changes);
  ToastHandle toast;
  if (progress) toast = showProgressToast(context.toastContext, QStringLiteral("Updating shortcut…"));
  // Storing a change can rebuild the page and take the calling view, with its context, along. From
  // here on only local values and the state are used.
  const std::optional<QString> refusal = applyShortcutChanges(changes, *context.shortcuts, context.hotkeys);
  // Assigned on success too, which clears the error of an earlier attempt.
  state.sectionError = refusal;
  if (progress) {
    if (refusal)
      toast.fail(*refusal);
    else
      toast.update(QStringLiteral("Shortcut updated"));
  }
  return !refusal;
}

// The label and the recording flag are fixed at construction, so a change of either needs a new
// button, which refresh() provides.
ShortcutKeyButton::ShortcutKeyButton(ShortcutAction action, const QString &label, bool recording,
                                     std::function<bool(QKeyEvent *)> onKey, QWidget *parent)
    : QAbstractButton(parent), m_recording(recording), m_onKey(std::move(onKey)) {
  // refresh() and focusRecorder() look the button up by this name to give it the focus, so all
  // three must build it alike.
  setObjectName(QStringLiteral("shortcut-") + shortcutActionName(action));
  setAccessibleName(QStringLiteral("Change ") + shortcutActionTitle(action) + QStringLiteral(" shortcut"));
  setToolTip(accessibleName());
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setText(label);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  auto *cap = new Keycap(label, recording, this);
  // The cap covers the button, so it lets the mouse through and clicks land on the button.
  cap->setAttribute(Qt::WA_TransparentForMouseEvents);
  line->addWidget(cap);
}

QSize ShortcutKeyButton::sizeHint() const { return layout()->sizeHint(); }

// Keys are taken here, before the base class, because Qt's own handling would move the focus on
// Tab and click the button on Space. When not recording, it behaves as a plain button.
bool ShortcutKeyButton::event(QEvent *event) {
  if (m_recording && m_onKey) {
    // The recorder sees every key first: Tab, Escape and the application's own shortcuts too.
    switch (event->type()) {
      // Accepting the override makes Qt deliver the combination as an ordinary key press instead
      // of firing the shortcut bound to it.
      case QEvent::ShortcutOverride:
        event->accept();
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // The callback's result is not used: a key pressed while recording is consumed either way.
        // The callback may also replace this button through refresh(), which is why old rows are
        // deleted later and not at once.
        m_onKey(static_cast<QKeyEvent *>(event));
        return true;
      default:
        break;
    }
  }
  return QAbstractButton::event(event);
}

void ShortcutKeyButton::paintEvent(QPaintEvent *) {}  // the key cap draws it

ShortcutsSectionView::ShortcutsSectionView(ShortcutsSectionContext context, ShortcutSectionState &state,
                                           QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_state(state) {
  setObjectName(QStringLiteral("shortcuts-section"));
  const UiTheme &t = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *bar = new QHBoxLayout;
  setScaledMargins(*bar, 0, 0, 0, 16);
  setScaledSpacing(*bar, 8);
  bar->addWidget(new GlyphIcon(iconSearch(), 14, t.textMuted.toQColor(), this));
  m_filter = new QLineEdit(this);
  m_filter->setObjectName(QStringLiteral("shortcut-filter"));
  m_filter->setText(m_state.filterText);
  m_filter->installEventFilter(this);
  // textEdited fires for typing but not for setText(), so refresh() can write the field without
  // calling itself again.
  connect(m_filter, &QLineEdit::textEdited, this, [this](const QString &text) {
    m_state.filterText = text;
    refresh();
  });
  bar->addWidget(m_filter, 1);
  auto *keys = new SettingsIconButton(
      QStringLiteral("shortcut-press-keys"), QString(),
      [this] {
        m_state.filterShown = !m_state.filterShown;
        refresh();
        if (m_state.filterShown) m_filter->setFocus(Qt::OtherFocusReason);
      },
      new GlyphIcon(iconKeyboard(), 14, t.textSecondary.toQColor()), false, this);
  keys->setAccessibleName(QStringLiteral("Find a shortcut by pressing its keys"));
  keys->setCheckable(true);
  m_keysButton = keys;
  bar->addWidget(keys);
  column->addLayout(bar);

  m_body = new QVBoxLayout;
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(0);
  column->addLayout(m_body);
  // Needs the filter field, the keys button and the body layout, so it comes after all three are
  // made.
  refresh();
  // The view is not visible yet, so refresh() skipped its own focus step. Both focus calls wait
  // for the event loop, which lets a rebuilt page pick up where the old one was.
  if (m_state.recordingAction) focusRecorder();
  if (m_state.filterFocused || m_state.filterShown) QTimer::singleShot(0, m_filter, [f = m_filter] { f->setFocus(); });
}

bool ShortcutsSectionView::apply(const ShortcutChanges &changes) {
  // The view may be destroyed during the call below, so it is checked before its members are
  // touched again.
  QPointer<ShortcutsSectionView> self(this);
  const bool done = applyShortcutsWithProgress(m_context, m_state, changes);
  if (self) refresh();  // the error line; a stored change also rebuilds the page
  return done;
}

// Keeps the actions whose title or keys match the filter and drops groups left empty, so an empty
// result means that nothing matched. The context must hold a shortcut store here.
QList<SettingsItemGroup> ShortcutsSectionView::shownGroups() {
  QList<SettingsItemGroup> out;
  for (const ShortcutSectionGroup &g : shortcutSectionGroups()) {
    if (g.group == ShortcutGroup::fromAnywhere && onWayland(m_context)) {
      // This row stands for no single action and is not matched against the query, so any filter
      // text hides it.
      if (m_state.filterText.isEmpty()) out.append(systemShortcutGroup(m_context));
      continue;
    }
    SettingsItemGroup group;
    group.heading = g.title;
    group.headingNote = g.subtitle;
    for (ShortcutAction action : g.actions) {
      if (shortcutMatchesQuery(shortcutActionTitle(action), m_context.shortcuts->bindingFor(action), m_state.filterText))
        group.items.append(actionItem(action));
    }
    if (!group.items.isEmpty()) out.append(group);
  }
  return out;
}

// The closures capture the label and flags as they are now. A row therefore does not follow later
// changes; it is replaced by the next refresh().
SettingsItem ShortcutsSectionView::actionItem(ShortcutAction action) {
  SettingsItem item = shortcutBaseItem(action, *m_context.shortcuts);
  const bool recording = m_state.recordingAction == action;
  const bool changed = item.changed;
  const QString cap = m_state.capLabel(action, *m_context.shortcuts);
  QPointer<ShortcutsSectionView> self(this);
  item.control = [self, action, recording, changed, cap](QWidget *parent) -> QWidget * {
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    setScaledSpacing(*line, 6);
    // The reset button is left out while recording. It goes through apply() like a recorded key,
    // so a refusal shows in the same error line.
    if (changed && !recording) {
      line->addWidget(new BackToDefaultButton(
          [self, action] {
            if (ShortcutsSectionView *view = self.data()) (void)view->apply({{action, ShortcutSettings::defaultFor(action)}});
          },
          box));
    }
    auto *button = new ShortcutKeyButton(
        action, cap, recording, [self](QKeyEvent *event) {
          ShortcutsSectionView *view = self.data();
          return view && view->onRecorderKey(event);
        }, box);
    QObject::connect(button, &QAbstractButton::clicked, box, [self, action] {
      if (ShortcutsSectionView *view = self.data()) view->tapRecorder(action);
    });
    line->addWidget(button);
    return box;
  };
  // A recorder's note wins over the "taken" note. The warning icon marks a pending swap or a hint,
  // while the plain recording prompt has none.
  std::optional<QString> note;
  QString noteKey;
  const IconGlyph *icon = nullptr;
  if (recording) {
    note = m_state.recorderNote(*m_context.shortcuts);
    noteKey = m_state.pendingShortcut ? QStringLiteral("shortcut-swap-note") : QStringLiteral("shortcut-recording-note");
    if (m_state.pendingShortcut || m_state.recorderHint) icon = &iconWarning();
  } else if (shortcutGroupOf(action) == ShortcutGroup::fromAnywhere && m_context.hotkeys &&
             m_context.hotkeys->isHotkeyTaken(action)) {
    note = QStringLiteral("Taken by your desktop or another app.");
    noteKey = QStringLiteral("shortcut-note-") + shortcutActionName(action);
  }
  if (note) {
    item.below = [text = *note, noteKey, icon](QWidget *parent) -> QWidget * {
      auto *n = new SettingsNote(text, icon, parent);
      n->setObjectName(noteKey);
      return n;
    };
  }
  return item;
}

// Safe order matters here: the new rows are built, shown and focused first, and only then are the
// old ones hidden and deleted.
void ShortcutsSectionView::refresh() {
  const UiTheme &t = currentUiTheme(this);
  m_filter->setPlaceholderText(m_state.filterShown ? QStringLiteral("Press the keys…")
                                                   : QStringLiteral("Search by name, or press the keys you remember"));
  // Writing the same text again would move the caret to the end. After typing, field and state
  // already agree, so the caret stays put.
  if (m_filter->text() != m_state.filterText) m_filter->setText(m_state.filterText);
  m_keysButton->setChecked(m_state.filterShown);
  QPointer<QWidget> old = m_rows;
  auto *rows = new QWidget(this);
  auto *column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QList<SettingsItemGroup> groups = shownGroups();
  if (groups.isEmpty())
    column->addWidget(sectionLine(noShortcutMatchText(m_state.filterText), QStringLiteral("shortcut-no-match"),
                                  t.textSecondary, rows));
  else
    column->addWidget(buildSettingsGroups(groups, rows));
  if (m_state.sectionError)
    column->addWidget(sectionLine(*m_state.sectionError, QStringLiteral("shortcut-error"), t.dangerColour(), rows));
  m_rows = rows;
  m_body->addWidget(rows);
  // The open recorder takes the focus before the old rows go, so no key typed in between
  // lands elsewhere.
  if (isVisible()) {
    // A child added to a visible parent starts hidden, and a hidden widget cannot take the focus,
    // so it is shown first.
    rows->show();
    if (m_state.recordingAction) {
      const QString name = QStringLiteral("shortcut-") + shortcutActionName(*m_state.recordingAction);
      if (auto *button = rows->findChild<ShortcutKeyButton *>(name)) button->setFocus(Qt::OtherFocusReason);
    }
  }
  if (old) {
    // Deferred: a recorder's own key handler may be what asked for the refresh.
    old->hide();
    old->deleteLater();
  }
}

void ShortcutsSectionView::tapRecorder(ShortcutAction action) {
  m_state.tapRecorder(action);
  refresh();
}

// The state decides what a key means. It returns changes once there is something to store; until
// then the key may only alter the recorder's display.
bool ShortcutsSectionView::onRecorderKey(QKeyEvent *event) {
  // The tuple holds copies, so the earlier values survive recordKey() and can be compared with the
  // new ones.
  const auto shown = [this] { return std::tuple(m_state.recordingAction, m_state.pendingShortcut, m_state.recorderHint); };
  const auto before = shown();
  const std::optional<ShortcutChanges> changes = m_state.recordKey(shortcutKeyOf(*event), *m_context.shortcuts);
  if (changes) {
    (void)apply(*changes);
    // Leaves at once, since apply() may have destroyed this view.
    return true;
  }
  // A lone modifier or a release changes nothing on screen: the rows stay.
  if (shown() != before) refresh();
  return true;
}

// Used when the page opens with a recorder already active. The checks and the lookup run when the
// timer fires, because recording may have ended or the rows been replaced meanwhile.
void ShortcutsSectionView::focusRecorder() {
  QTimer::singleShot(0, this, [this] {
    if (!m_state.recordingAction || !m_rows) return;
    const QString name = QStringLiteral("shortcut-") + shortcutActionName(*m_state.recordingAction);
    if (auto *button = m_rows->findChild<ShortcutKeyButton *>(name)) button->setFocus(Qt::OtherFocusReason);
  });
}

// Watches the filter field. Focus changes are only noted in the state, for the constructor to
// restore after a rebuild, and still reach the field.
bool ShortcutsSectionView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_filter) {
    switch (event->type()) {
      case QEvent::FocusIn:
        m_state.filterFocused = true;
        break;
      case QEvent::FocusOut:
        m_state.filterFocused = false;
        break;
      case QEvent::ShortcutOverride:
        // In key-press mode, application shortcuts must arrive as key presses to be searched for;
        // otherwise they keep working while the field has the focus.
        if (m_state.filterShown) {
          event->accept();
          return true;
        }
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // A key the state does not capture goes on to the field as normal typing. A captured
        // release is swallowed too, but only the press redraws the rows.
        if (m_state.captureKey(shortcutKeyOf(*static_cast<QKeyEvent *>(event)))) {
          if (event->type() == QEvent::KeyPress) refresh();
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
