/*
 * Does the window's part of the work for a note editor: it tracks open overlays, asks yes-or-no
 * questions, hands addresses, text and toasts on, and turns key presses into formatting commands.
 * Popup owners register an entry and a pop action under their own pointer, and setEntryView ties a
 * view to the entry; handleSlashKey passes a key on only when entry and view are both there. The
 * link popup sits in one static slot that all bridges share. An application-wide event filter lets
 * the mouse's back button close the link popup first, or else run the newest pop action.
 */
#include "editor/note/views/note_formatting_bridge.h"

#include "editor/field/link_editor_panel.h"
#include "editor/field/slash_command_menu.h"
#include "editor/note/editor_tasks.h"
#include "editor/note/note_editor_core.h"
#include "platform/desktop/key_combo.h"
#include "platform/desktop/shortcut_settings.h"
#include "kit/icon_glyph.h"
#include "kit/toast_center.h"
#include "kit/views/link_popup_card.h"
#include "kit/views/toast_view.h"
#include "platform/desktop/views/keyboard_router.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tuvo {
namespace {

// The application's one link popup.
QPointer<LinkPopupCard> &linkPopupSlot() {
  // A QPointer turns null when the card is destroyed elsewhere, so the slot never keeps a dangling
  // address.
  static QPointer<LinkPopupCard> popup;
  return popup;
}

// A small window-modal question: title, body and two buttons, the second the filled one.
QDialog *makeQuestion(QWidget *parent, const QString &title, const QString &body, const QString &confirm,
                      const QString &confirmKey, bool confirmIsDefault) {
  // The dialog deletes itself when it closes, so callers must not keep the pointer. With a parent
  // it blocks only the parent's window.
  auto *dialog = new QDialog(parent ? parent->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setWindowTitle(title);
  dialog->setObjectName(QStringLiteral("formatting-question"));
  auto *layout = new QVBoxLayout(dialog);
  auto *heading = new QLabel(title, dialog);
  heading->setObjectName(QStringLiteral("question-title"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto *text = new QLabel(body, dialog);
  text->setObjectName(QStringLiteral("question-body"));
  text->setWordWrap(true);
  text->setMaximumWidth(390);
  QFont small = text->font();
  small.setPixelSize(13);
  text->setFont(small);
  layout->addWidget(heading);
  layout->addWidget(text);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("question-cancel"));
  auto *ok = new QPushButton(confirm, dialog);
  // The caller picks this name, so each question's button can be found by itself. The same button
  // then gets both default and focus, so a Return pressed at once confirms the Markdown question
  // but cancels the address one.
  ok->setObjectName(confirmKey);
  (confirmIsDefault ? ok : cancel)->setDefault(true);
  (confirmIsDefault ? ok : cancel)->setFocus();
  row->addWidget(cancel);
  row->addWidget(ok);
  layout->addLayout(row);
  // Both buttons end in the dialog's finished signal, which is where ask picks up the result.
  // Escape takes the same path as a rejection.
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

// The answer arrives through finished and is true only if the dialog was accepted and the editor
// still exists. The dialog belongs to the editor's window and can outlast the editor, hence the
// QPointer.
void ask(QWidget &editor, QDialog *dialog, std::function<void(bool)> answer) {
  QPointer<QWidget> live(&editor);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [answer = std::move(answer), live](int result) { answer(live && result == QDialog::Accepted); });
  // Returns at once and does not wait for the person, so code after a call to ask runs before the
  // answer is known.
  dialog->open();
}

// The main Return key and the keypad's Enter count as the same key. An empty result means the
// palette has no use for the key.
std::optional<SlashKey> slashKeyOf(const QKeyEvent &event) {
  switch (event.key()) {
    case Qt::Key_Escape:
      return SlashKey::escape;
    case Qt::Key_Up:
      return SlashKey::up;
    case Qt::Key_Down:
      return SlashKey::down;
    case Qt::Key_Left:
      return SlashKey::left;
    case Qt::Key_Right:
      return SlashKey::right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return SlashKey::enter;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The editor and the tasks are kept as references and must outlive the bridge. The filter is set
// on the application, so it sees events for other windows too and has to sort them out itself.
NoteFormattingBridge::NoteFormattingBridge(QWidget &editor, EditorTasks &tasks) : m_editor(editor), m_tasks(tasks) {
  qApp->installEventFilter(this);
}

// Qt drops a destroyed object from the event filters by itself, so nothing is undone here.
NoteFormattingBridge::~NoteFormattingBridge() = default;

// The owner pointer serves only as a key and is never dereferenced. Inserting the same owner twice
// keeps one entry, so one removal is enough.
void NoteFormattingBridge::insertEntry(const void *owner) {
  if (!m_entries.contains(owner)) m_entries.append(owner);
}

void NoteFormattingBridge::removeEntry(const void *owner) {
  m_entries.removeAll(owner);
}

// A null view removes the link. A view that is destroyed without this call reads as null later,
// because the hash holds QPointers.
void NoteFormattingBridge::setEntryView(const void *owner, QWidget *view) {
  if (view)
    m_views.insert(owner, view);
  else
    m_views.remove(owner);
}

// Registering an owner again replaces its action and moves it to the end, which makes it the first
// one the back button runs.
void NoteFormattingBridge::registerPop(const void *owner, std::function<void()> onPop) {
  unregisterPop(owner);
  m_pops.append({owner, std::move(onPop)});
}

void NoteFormattingBridge::unregisterPop(const void *owner) {
  m_pops.removeIf([owner](const auto &p) { return p.first == owner; });
}

void NoteFormattingBridge::afterFrame(std::function<void()> task) {
  m_tasks.afterFrame(std::move(task));
}

// The feature name opens the sentence, so it should read as a plural: "Tables" gives "Tables use
// Markdown."
void NoteFormattingBridge::askToTurnOnMarkdown(const QString &feature, std::function<void(bool)> answer) {
  QDialog *dialog =
      makeQuestion(&m_editor, QStringLiteral("Turn on Markdown?"),
                   feature + QStringLiteral(" use Markdown. Turning it on changes how Markdown syntax is "
                                            "displayed in every note. Your text stays unchanged."),
                   QStringLiteral("Turn on and continue"), QStringLiteral("enable-markdown-command"), true);
  ask(m_editor, dialog, std::move(answer));
}

void NoteFormattingBridge::confirmOpenAddress(const QString &address, std::function<void(bool)> answer) {
  QDialog *dialog = makeQuestion(&m_editor, QStringLiteral("Open this link?"), address, QStringLiteral("Open"),
                                 QStringLiteral("open-link-anyway"), false);
  // A QLabel guesses the format by default and would render an address that looks like HTML. Plain
  // text shows each character as it is, so the person sees the address that will be opened.
  dialog->findChild<QLabel *>(QStringLiteral("question-body"))->setTextFormat(Qt::PlainText);
  dialog->findChild<QLabel *>(QStringLiteral("question-body"))->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ask(m_editor, dialog, std::move(answer));
}

// An address that does not parse, an empty one included, gives false without reaching the system.
// True means that the request was handed over, not that a page has loaded.
bool NoteFormattingBridge::openExternally(const QString &address) {
  const QUrl url(address);
  return url.isValid() && QDesktopServices::openUrl(url);
}

void NoteFormattingBridge::copyPlainText(const QString &text) {
  if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void NoteFormattingBridge::showToast(const QString &text, bool error) {
  ToastConfig config;
  config.message = text;
  config.error = error;
  if (error) config.icon = iconAlertCircle();
  // The qualifier is needed: inside the class the plain name finds this member and hides the free
  // function.
  tuvo::showToast(&m_editor, config);
}

void NoteFormattingBridge::showLinkPopup(QRectF globalAnchor, const QString &address, std::function<void()> onCopy,
                                         std::function<void()> onOpen) {
  // Closes the old card before the slot is overwritten, otherwise it would stay on screen with
  // nothing pointing to it.
  closeLinkPopup();
  LinkPopupConfig config;
  config.anchor = globalAnchor;
  config.url = address;
  // Closes the card before running the action, so a popup that the action opens is not closed by
  // mistake. The lambda captures no bridge, as closeLinkPopup is static.
  config.onCopy = [onCopy = std::move(onCopy)] {
    closeLinkPopup();
    if (onCopy) onCopy();
  };
  config.onOpen = [onOpen = std::move(onOpen)] {
    closeLinkPopup();
    if (onOpen) onOpen();
  };
  config.onDismiss = [] { closeLinkPopup(); };
  linkPopupSlot() = tuvo::showLinkPopup(&m_editor, std::move(config));
}

LinkPopupCard *NoteFormattingBridge::currentLinkPopup() {
  return linkPopupSlot().data();
}

// The slot is cleared before the card is hidden, so a dismissal set off by hiding finds it empty
// and does nothing. The card is deleted later and not at once, because this call can come from one
// of its own callbacks.
void NoteFormattingBridge::closeLinkPopup() {
  LinkPopupCard *card = linkPopupSlot().data();
  linkPopupSlot().clear();
  if (card) {
    card->hide();
    card->deleteLater();
  }
}

bool NoteFormattingBridge::eventFilter(QObject *watched, QEvent *event) {
  // The window's back action closes a popup instead of leaving the page.
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
    // The filter also sees objects that are not widgets, such as a QWindow, for which the cast
    // gives null. Those and presses in other windows pass through.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && widget->window() == m_editor.window()) {
      // One press closes one thing: with a link popup and two pop actions open, the first press
      // takes the popup, and the next runs the action registered last.
      if (currentLinkPopup()) {
        closeLinkPopup();
        return true;
      }
      if (!m_pops.isEmpty()) {
        // Copied because the action may unregister itself, which would destroy the stored function
        // while it is still running.
        const std::function<void()> pop = m_pops.last().second;
        pop();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

bool NoteFormattingBridge::handleFormattingKey(NoteEditorCore &core, const QKeyEvent &event,
                                               const ShortcutBinding &binding) {
  // With no binding function the default keys apply. A binding function that returns nothing
  // leaves the action without a key, and the default is not used in its place.
  const auto bound = [&](ShortcutAction action) {
    const std::optional<KeyCombo> combo = binding ? binding(action) : ShortcutSettings::defaultFor(action);
    return combo && combo->matches(event);
  };
  const EditorSelection s = core.value().selection;
  if (bound(ShortcutAction::formatBold)) {
    core.toggleInlineFormat(NoteFormat::bold);
  } else if (bound(ShortcutAction::formatItalic)) {
    core.toggleInlineFormat(NoteFormat::italic);
  } else if (bound(ShortcutAction::formatStrikethrough)) {
    core.toggleMarkdownWrap(QStringLiteral("~~"), QStringLiteral("Strikethrough"));
  } else if (bound(ShortcutAction::formatCode)) {
    core.toggleMarkdownWrap(QStringLiteral("`"), QStringLiteral("Inline code"));
  } else if (bound(ShortcutAction::formatLink)) {
    // A link needs a selected range in an editable note. Without one the key is reported as not
    // taken, so the caller can still use it elsewhere; the other branches report it as taken
    // whatever the core does.
    if (!core.isEditable() || !s.isValid() || s.isCollapsed()) return false;
    // The link field takes the focus a frame later; the address typed meanwhile goes there.
    KeyboardRouter::install();
    core.startLink();
  } else if (bound(ShortcutAction::cycleTextStyle)) {
    core.cycleTextStyle();
  } else if (bound(ShortcutAction::formatBullets)) {
    core.toggleBulletList();
  } else if (bound(ShortcutAction::formatChecklist)) {
    core.toggleChecklist();
  } else {
    return false;
  }
  return true;
}

// An owner with no view, or whose view was destroyed, yields a null pointer here, and the key
// stays with the text.
bool NoteFormattingBridge::handleSlashKey(NoteEditorCore &core, const QKeyEvent &event) const {
  SlashCommandMenu &menu = core.slashMenu();
  if (!menu.isShown() || !hasEntry(&menu) || !m_views.value(&menu)) return false;
  const std::optional<SlashKey> key = slashKeyOf(event);
  if (!key) return false;
  // A held key is passed on as a repeat, so the menu can tell it from a fresh press.
  return menu.handleKey(*key, event.isAutoRepeat() ? KeyPhase::repeat : KeyPhase::down);
}

}  // namespace tuvo
