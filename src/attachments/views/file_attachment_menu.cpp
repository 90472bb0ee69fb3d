/*
 * Builds the menu of a file attachment and runs the chosen entry. show() hands the chosen id to
 * choose(), which calls one of the block's actions or starts openOrSave(). Attempts are tracked
 * per file in m_blocks, which isBusy() and lastNotDownloaded() read. Since menus and handoffs
 * finish later, the menu object and the widget are held by guarded pointers and tested again
 * before use.
 */
#include "attachments/views/file_attachment_menu.h"

#include "kit/icon_set.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"

namespace tuvo {

void showFileHandoffToast(QWidget *over, const FileHandoffToast &toast) {
  ToastConfig config;
  config.message = toast.text;
  config.error = true;
  if (toast.icon == FileHandoffToast::Icon::cloudOff) config.icon = iconCloudOff();
  if (toast.icon == FileHandoffToast::Icon::warning) config.icon = iconWarning();
  showToast(over, config);
}

MenuEntry fileMenuEntry(const FileMenuEntry &entry) {
  MenuEntry out;
  // The id serves as key and as action id; choose() compares against the same strings.
  out.key = entry.id;
  out.action.id = entry.id;
  out.action.label = entry.label;
  out.action.destructive = entry.id == u"remove";
  return out;
}

FileAttachmentMenu::FileAttachmentMenu(HandoffSource handoff, QObject *parent)
    : QObject(parent), m_handoff(std::move(handoff)) {}

// The hash alone is not enough: the same content under two keys is tracked as two files. Base64
// contains no colon, so the parts stay distinct.
QString FileAttachmentMenu::blockKey(const Attachment &file) {
  return file.hash() + u':' + QString::fromLatin1(file.key().toBase64());
}

// A file without an attempt yet has no entry and reads as the default state, which is not busy.
bool FileAttachmentMenu::isBusy(const Attachment &file) const { return m_blocks.value(blockKey(file)).busy; }

bool FileAttachmentMenu::lastNotDownloaded(const Attachment &file) const {
  return m_blocks.value(blockKey(file)).notDownloaded;
}

QPointer<MenuView> FileAttachmentMenu::show(QWidget *context, const Attachment &file, QPoint globalPosition,
                                            FileBlockActions actions) {
  const FileAttachment *details = file.file();
  if (!details || !context) return nullptr;
  ContextMenuConfig config;
  config.globalPosition = globalPosition;
  for (const FileMenuEntry &entry :
       fileAttachmentMenuEntries(*details, bool(actions.moveUp), bool(actions.moveDown), bool(actions.remove)))
    config.entries.append(fileMenuEntry(entry));
  const QPointer<QWidget> shownOver(context);
  const QPointer<FileAttachmentMenu> self(this);
  // The file and actions are captured by value because the menu outlives this call. No id means
  // that nothing was chosen.
  config.onResult = [self, shownOver, file, actions](std::optional<QString> id) {
    FileAttachmentMenu *menu = self.data();
    QWidget *over = shownOver.data();
    if (!menu || !over || !id) return;
    menu->choose(over, file, *id, actions);
  };
  return showContextMenu(context, std::move(config));
}

void FileAttachmentMenu::choose(QWidget *context, const Attachment &file, const QString &id,
                                const FileBlockActions &actions) {
  if (!file.file()) return;
  if (id == u"open" || id == u"save") {
    // The task is not awaited: it runs on by itself, and its result shows in m_blocks and the
    // toast.
    openOrSave(context, file, id == u"save");
  } else if (id == u"up" && actions.moveUp) {
    actions.moveUp();
  } else if (id == u"down" && actions.moveDown) {
    actions.moveDown();
  } else if (id == u"remove" && actions.remove) {
    actions.remove();
  }
}

// The attachment is taken by value so that it lasts through the wait. Its file() must not be null,
// since the toast reads the name; choose() checks this.
QCoro::Task<void> FileAttachmentMenu::openOrSave(QWidget *context, Attachment file, bool save) {
  const QString key = blockKey(file);
  if (m_blocks.value(key).busy) co_return;
  // Marked busy before the first wait, so a second choice is turned away at once. This also clears
  // the mark of an earlier attempt.
  m_blocks[key] = {true, false};
  const FileHandoff handoff = m_handoff();
  const bool hasFetch = bool(handoff.fetch);
  const QPointer<QWidget> shownOver(context);
  const QPointer<FileAttachmentMenu> self(this);
  const FileHandoffOutcome outcome =
      save ? co_await saveAttachmentCopy(file, handoff) : co_await openAttachment(file, handoff);
  if (!self) co_return;
  // The state is settled before the widget is tested, so a window closed meanwhile does not leave
  // the file busy.
  m_blocks[key] = {false, outcome == FileHandoffOutcome::notDownloaded};
  QWidget *over = shownOver.data();
  if (!over) co_return;
  if (const std::optional<FileHandoffToast> toast = fileHandoffToast(outcome, hasFetch, save, file.file()->name))
    showFileHandoffToast(over, *toast);
}

}  // namespace tuvo
