#include "ui/sidebar/views/tag_actions_menu_view.h"

#include "model/records/tag_store.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/palette_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

bool tagActionsContextShown(const QPointer<QWidget> &context) {
  QWidget *w = context.data();
  return w && w->isVisible();
}

QLabel *tagDialogText(const QString &text, double size, int weight, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight)));
  return label;
}

}  // namespace

QPointer<PopoverRoute> confirmTagDeletion(QWidget *context, TagStore &store, const TagActionsTarget &target,
                                          UndoToast toast) {
  AppModalConfig config;
  config.routeName = u"delete-tag"_s;
  config.builder = [store = QPointer<TagStore>(&store), target, toast = std::move(toast)](PopoverRoute &route) {
    QPointer<PopoverRoute> weak(&route);
    auto *panel = new RoutePanel(weak);
    panel->setObjectName(u"delete-tag-dialog"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    QLabel *title = tagDialogText(tagDeletionTitle(target.tag.name.v), 16, 600, panel);
    title->setObjectName(u"delete-tag-title"_s);
    column->addWidget(title);
    QLabel *body = tagDialogText(tagDeletionBody(target.noteCount), 13, 400, panel);
    body->setObjectName(u"delete-tag-body"_s);
    column->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"Cancel"_s, panel);
    cancel->setObjectName(u"tag-delete-cancel"_s);
    auto *remove = new QPushButton(u"Delete"_s, panel);
    remove->setObjectName(u"tag-delete-confirm"_s);
    remove->setProperty("danger", true);
    remove->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, panel, [weak] {
      if (PopoverRoute *r = weak.data()) r->close();
    });
    QObject::connect(remove, &QPushButton::clicked, panel, [weak, store, id = target.tag.id, toast] {
      if (TagStore *s = store.data()) deleteTagWithUndo(*s, id, toast);
      if (PopoverRoute *r = weak.data()) r->close();
    });
    auto *card = new PopoverCard(panel, QMargins(), 360, nullptr, 360);
    card->setObjectName(u"delete-tag-card"_s);
    card->setFocusProxy(remove);
    return static_cast<QWidget *>(card);
  };
  return showAppModal(context, std::move(config));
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
    if (!id || !tagActionsContextShown(weakContext) || !weakStore) return;
    if (*id == u"rename") {
      if (rename) rename();
    } else if (*id == u"colour") {
      ContextMenuConfig colours;
      colours.globalPosition = globalPosition;
      colours.entries = tagColourEntries(target.tag.colour.v);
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
