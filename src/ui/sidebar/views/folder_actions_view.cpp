/*
 * Carries a folder's menu choice through to the store. The menu reports an action id and where it
 * stood, runFolderAction picks the matching step, and that step opens a popover, a picker or a
 * dialog. The store is changed when the user confirms, which can be long after these functions
 * return. So the callbacks hold folder ids and weak pointers instead of references, and check that
 * the store is still there before they touch it.
 */
#include "ui/sidebar/views/folder_actions_view.h"

#include "model/records/folder_store.h"
#include "kit/views/menu_view.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/views/interface_lengths.h"
#include "ui/sidebar/folder_actions.h"
#include "ui/sidebar/views/delete_confirmation.h"
#include "ui/sidebar/views/folder_name_field.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kFolderPopoverWidth = 248;

// False for a view that was destroyed as well as for one that is hidden, since the weak pointer
// then reads null.
bool folderContextShown(const QPointer<QWidget> &context) {
  QWidget *w = context.data();
  return w && w->isVisible();
}

// The folder-name popover: the field on the small popover surface, closed by its own
// outside press rather than by the barrier.
QPointer<PopoverRoute> showFolderNameField(QWidget *context, const MenuGeometry &anchor, const QString &initialName,
                                           FolderNameDialog::Submit submit) {
  PopoverConfig config;
  config.barrierLabel = u"Close"_s;
  config.barrierDismissible = false;
  config.geometry = anchor;
  config.builder = [initialName, submit = std::move(submit)](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    auto *field = new FolderNameDialog(
        12, initialName,
        [weak, submit](const QString &name) -> std::optional<FolderRefusal> {
          // The name goes to the store first. No refusal means it was taken, and the route closes;
          // a refusal is handed back so the field can show it and stay open. The route is looked
          // up after the call because submit may have closed it.
          const std::optional<FolderRefusal> refusal = submit ? submit(name) : std::nullopt;
          if (!refusal) {
            if (PopoverRoute *r = weak.data()) r->close();
          }
          return refusal;
        },
        [weak] {
          if (PopoverRoute *r = weak.data()) r->close();
        });
    // The field gets the popover's width less the card's 8 px margin on both sides: 248 - 16 =
    // 232.
    setScaledMinimumWidth(*field, kFolderPopoverWidth - 16);
    auto *card = new PopoverCard(field, QMargins(8, 8, 8, 8), kFolderPopoverWidth, nullptr, kFolderPopoverWidth);
    card->setObjectName(u"folder-name-popover"_s);
    setScaledFixedWidth(*card, kFolderPopoverWidth);
    card->setFocusProxy(field);
    return card;
  };
  return showPopover(context, std::move(config));
}

// Stands in for the picker where none is wired: "My notes" and every folder outside the
// moved one, in tree order.
void pickParentFromMenu(QWidget *context, const MenuGeometry &anchor, const FolderMovePick &pick,
                        std::function<void(std::optional<std::optional<QString>>)> done) {
  const FolderTree &tree = pick.store->tree();
  QList<MenuEntry> entries;
  const auto add = [&entries, &pick](const QString &id, const QString &label, int depth) {
    MenuEntry e;
    // An empty id stands for the top level here, so it is ticked when the folder has no parent.
    const bool current = id.isEmpty() ? !pick.currentParent : pick.currentParent == id;
    // The top level goes by the id "-" in the menu and is turned back in onResult. The label is
    // indented by two spaces a level, so depth 2 gives four.
    e.action = MenuAction{id.isEmpty() ? u"-"_s : id, QString(depth * 2, u' ') + label, {}, std::nullopt, false, true,
                          current ? std::optional<bool>(true) : std::nullopt};
    e.key = u"move-target-"_s + (id.isEmpty() ? u"top"_s : id);
    entries.append(e);
  };
  add({}, u"My notes"_s, 0);
  // Walks the tree depth first with a stack. Siblings are pushed last to first so that takeLast
  // yields them in order: for A (holding A1) and B the stack is B, A, then B, A1, and the menu
  // reads A, A1, B.
  QList<FolderNode> stack(tree.topLevel().crbegin(), tree.topLevel().crend());
  while (!stack.isEmpty()) {
    const FolderNode node = stack.takeLast();
    // Skipping here also leaves out what lies below, as the children are never pushed.
    if (tree.isInside(node.id, pick.movingFolderId)) continue;
    add(node.id, node.name, node.depth - 1);
    const QList<FolderNode> &children = tree.childrenOf(node.id);
    for (auto it = children.crbegin(); it != children.crend(); ++it) stack.append(*it);
  }
  ContextMenuConfig config;
  config.globalPosition = anchor.rect.topLeft().toPoint();
  config.entries = entries;
  // Keeps three results apart: no id means closed without a choice, "-" becomes a choice with no
  // folder inside, and another id is that folder.
  config.onResult = [done = std::move(done)](std::optional<QString> id) {
    if (!id) return done(std::nullopt);
    done(*id == u"-" ? std::optional<QString>() : std::optional<QString>(*id));
  };
  showContextMenu(context, std::move(config));
}

}  // namespace

void showFolderActionsMenu(QWidget *context, QPoint globalPosition, const FolderNode &node, bool allowNested,
                           std::function<void(std::optional<QString>, const MenuGeometry &)> onChoice) {
  // Both callbacks share this. It starts as the click point and is overwritten when the menu
  // reports its geometry, so onChoice gets the latest one known.
  auto anchor = std::make_shared<MenuGeometry>(MenuGeometry::atPoint(globalPosition));
  ContextMenuConfig config;
  config.globalPosition = globalPosition;
  config.entries = folderActionEntries(node.id, allowNested);
  config.onGeometry = [anchor](const MenuGeometry &geometry) { *anchor = geometry; };
  config.onResult = [anchor, onChoice = std::move(onChoice)](std::optional<QString> id) {
    if (onChoice) onChoice(std::move(id), *anchor);
  };
  showContextMenu(context, std::move(config));
}

void runFolderAction(QWidget *context, const QString &actionId, const MenuGeometry &anchor, const FolderNode &node,
                     const QList<Note> &notes, FolderStore &store, const FolderActionServices &services) {
  if (actionId == u"rename") renameFolderInPopover(context, anchor, store, node);
  else if (actionId == u"new") newFolderInPopover(context, anchor, store, node);
  else if (actionId == u"move") moveFolderWithUndo(context, anchor, store, node, services);
  else if (actionId == u"delete") deleteFolderWithConfirmation(context, store, notes, node, services.toast);
}

QPointer<PopoverRoute> renameFolderInPopover(QWidget *context, const MenuGeometry &anchor, FolderStore &store,
                                             const FolderNode &node) {
  return showFolderNameField(context, anchor, node.name,
                             [weak = QPointer<FolderStore>(&store), id = node.id](const QString &name) {
                               // A store that went away while the popover was open is reported as
                               // a gone folder, so the field shows a refusal and does not close.
                               FolderStore *s = weak.data();
                               return s ? s->renameFolder(id, name) : std::optional(FolderRefusal::gone);
                             });
}

QPointer<PopoverRoute> newFolderInPopover(QWidget *context, const MenuGeometry &anchor, FolderStore &store,
                                          const FolderNode &node) {
  return showFolderNameField(context, anchor, {},
                             [weak = QPointer<FolderStore>(&store), id = node.id](const QString &name) {
                               FolderStore *s = weak.data();
                               return s ? createSubfolder(*s, id, name) : std::optional(FolderRefusal::gone);
                             });
}

void moveFolderWithUndo(QWidget *context, const MenuGeometry &anchor, FolderStore &store, const FolderNode &node,
                        const FolderActionServices &services) {
  QPointer<FolderStore> weakStore(&store);
  FolderMovePick pick;
  pick.store = &store;
  pick.currentParent = node.parent;
  pick.movingFolderId = node.id;
  pick.canPick = [weakStore, id = node.id](const std::optional<QString> &target) -> std::optional<FolderRefusal> {
    FolderStore *s = weakStore.data();
    return s ? s->checkMove(id, target) : std::optional(FolderRefusal::gone);
  };
  QPointer<QWidget> weakContext(context);
  const bool stoodIn = !services.pickFolder;
  // The choice may arrive after this function has returned and pick is gone, so the callback owns
  // copies of what it needs.
  auto done = [weakContext, weakStore, id = node.id, former = node.parent, toast = services.toast, canPick = pick.canPick,
               stoodIn](std::optional<std::optional<QString>> choice) {
    FolderStore *s = weakStore.data();
    // Nothing to do on a closed picker, a gone store or the parent the folder already has. Two
    // empty parents compare equal, so top level to top level counts as no move.
    if (!choice || !s || *choice == former) return;
    // A gone view still moves the folder but says nothing.
    const FolderToast shown = folderContextShown(weakContext) ? toast : FolderToast();
    if (stoodIn) {
      // The stand-in menu cannot keep a refused target on show: it says why instead.
      if (const std::optional<FolderRefusal> refusal = canPick(*choice)) {
        if (shown) shown(folderRefusalMessage(*refusal), true, {});
        return;
      }
    }
    moveFolderTo(*s, id, *choice, shown);
  };
  if (services.pickFolder) services.pickFolder(context, anchor, pick, std::move(done));
  else pickParentFromMenu(context, anchor, pick, std::move(done));
}

QPointer<PopoverRoute> deleteFolderWithConfirmation(QWidget *context, FolderStore &store, const QList<Note> &notes,
                                                    const FolderNode &node, FolderToast toast) {
  return confirmFolderDeletion(context, store, node, folderDeletionText(store.tree(), notes, node), std::move(toast));
}

QPointer<PopoverRoute> confirmFolderDeletion(QWidget *context, FolderStore &store, const FolderNode &node,
                                             const QString &body, FolderToast toast) {
  DeleteConfirmationConfig config;
  config.subject = u"folder"_s;
  config.title = folderDeletionTitle(node.name);
  config.body = body;
  // Looks the folder up by id when Delete is pressed. With the store gone the press deletes
  // nothing, and the dialog still closes.
  config.onDelete = [store = QPointer<FolderStore>(&store), id = node.id, toast = std::move(toast)] {
    if (FolderStore *s = store.data()) deleteFolderWithUndo(*s, id, toast);
  };
  return showDeleteConfirmation(context, std::move(config));
}

}  // namespace tuvo
