/*
 * Turns a choice in a tag's context menu into an action: the caller's rename, a second menu of
 * colours at the same point, or the delete confirmation. Results arrive through callbacks that can
 * run after the caller has returned, so the closures copy the target and hold the store and
 * context through QPointer, checking them before they act.
 */
#include "ui/sidebar/views/tag_actions_menu_view.h"

#include "kit/views/menu_view.h"
#include "model/records/tag_store.h"
#include "ui/sidebar/views/delete_confirmation.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

bool tagActionsContextShown(const QPointer<QWidget> &context) {
  QWidget *w = context.data();
  return w && w->isVisible();
}

}  // namespace

QPointer<PopoverRoute> confirmTagDeletion(QWidget *context, TagStore &store, const TagActionsTarget &target,
                                          UndoToast toast) {
  DeleteConfirmationConfig config;
  config.subject = u"tag"_s;
  config.title = tagDeletionTitle(target.tag.name.v);
  config.body = tagDeletionBody(target.noteCount);
  // Only the id is kept from the tag; if the store is gone by the time Delete is pressed, nothing
  // is deleted.
  config.onDelete = [store = QPointer<TagStore>(&store), id = target.tag.id, toast = std::move(toast)] {
    if (TagStore *s = store.data()) deleteTagWithUndo(*s, id, toast);
  };
  config.focusDelete = true;
  return showDeleteConfirmation(context, std::move(config));
}

void showTagActionsMenu(QWidget *context, const TagActionsTarget &target, std::function<void()> rename,
                        QPoint globalPosition, TagStore &store, UndoToast toast) {
  QPointer<QWidget> weakContext(context);
  QPointer<TagStore> weakStore(&store);
  ContextMenuConfig config;
  config.globalPosition = globalPosition;
  config.entries = tagActionEntries();
  config.onResult = [weakContext, weakStore, target, rename = std::move(rename), globalPosition,
                     toast = std::move(toast)](std::optional<QString> id) {
    // No id means no entry was chosen. The store check here also covers the dereference in the
    // delete branch below.
    if (!id || !tagActionsContextShown(weakContext) || !weakStore) return;
    if (*id == u"rename") {
      if (rename) rename();
    } else if (*id == u"colour") {
      ContextMenuConfig colours;
      colours.globalPosition = globalPosition;
      colours.entries = tagColourEntries(target.tag.colour.v);
      // The colour needs the store alone, so this callback does not test the context; without a
      // name the stored colour stays.
      colours.onResult = [weakStore, tagId = target.tag.id](std::optional<QString> name) {
        if (TagStore *s = weakStore.data(); s && name) s->setTagColour(tagId, *name);
      };
      showContextMenu(weakContext.data(), std::move(colours));
    } else if (*id == u"delete") {
      confirmTagDeletion(weakContext.data(), *weakStore, target, toast);
    }
  };
  showContextMenu(context, std::move(config));
}

}  // namespace tuvo
