/*
 * Shows the folders a note can be moved to as a popover and reports the answer through one
 * callback. A builder makes one button for each target, the popover returns the id of the clicked
 * one, and that id is translated back into the caller's choice type. Dismissal takes the same way
 * back, with no choice.
 */
#include "ui/home/views/folder_move_picker.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/scaled_style_sheet.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tuvo {

namespace {

constexpr int kMovePickerPadding = 6;
constexpr int kMovePickerMinWidth = 200;
constexpr int kMovePickerIndent = 3;  // spaces a nesting level
constexpr int kMovePickerTextSize = 13;
constexpr int kMovePickerRowHeight = 28;

// "My notes" travels through the popover as the empty id.
QPushButton *folderRow(QWidget *parent, const QString &key, const QString &label, bool current,
                       const std::optional<FolderRefusal> &refusal) {
  auto *row = new QPushButton(current ? label + QStringLiteral("  \u2713") : label, parent);
  row->setObjectName(QStringLiteral("move-to-") + key);
  row->setFlat(true);
  row->setProperty("buttonKind", QStringLiteral("text"));
  setScaledStyleSheet(*row, QStringLiteral("text-align: left; padding: 4px 8px"));
  setScaledMinimumHeight(*row, kMovePickerRowHeight);
  setTextSize(row, kMovePickerTextSize);
  // A disabled button emits no click, so a refusing folder cannot be picked, while its tooltip
  // gives the reason.
  if (refusal) {
    row->setEnabled(false);
    row->setToolTip(folderRefusalMessage(*refusal));
  }
  return row;
}

}  // namespace

QPointer<PopoverRoute> showFolderMovePicker(QWidget *context, const HomeFolderPick &pick,
                                            std::function<void(std::optional<HomeFolderChoice>)> done) {
  // The copies of the answer closure share this one function. It is emptied before it runs, so a
  // second answer, even one made from inside the callback, finds nothing to call.
  auto finish = std::make_shared<std::function<void(std::optional<HomeFolderChoice>)>>(std::move(done));
  const auto answer = [finish](std::optional<HomeFolderChoice> choice) {
    if (const auto run = std::exchange(*finish, nullptr)) run(std::move(choice));
  };
  const FolderPickerBuilder builder = [pick](const FolderPickerCallbacks &callbacks) -> QWidget * {
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto add = [&](const std::optional<QString> &folderId, const QString &label) {
      // "My notes" is checked too, as a missing id. Without a check function no row is disabled.
      const std::optional<FolderRefusal> refusal = pick.check ? pick.check(folderId) : std::nullopt;
      // "My notes" has no id and is therefore not ticked.
      const bool current = folderId && pick.current.contains(*folderId);
      QPushButton *row = folderRow(list, folderId.value_or(QStringLiteral("my-notes")), label, current, refusal);
      const QString id = folderId.value_or(QString());
      // Copies the callback and the id, since the references used here end with the builder while
      // the row lives on.
      QObject::connect(row, &QPushButton::clicked, row, [onPick = callbacks.onPick, id] { onPick(id); });
      column->addWidget(row);
    };
    add(std::nullopt, QStringLiteral("My notes"));
    for (const HomeFolder &f : pick.folders) {
      // Depth 1 and below get no indent; depth 3 gets (3 - 1) * 3 = 6 spaces.
      add(f.id, QString(std::max(0, f.depth - 1) * kMovePickerIndent, QLatin1Char(' ')) + f.name);
    }
    auto *card =
        new PopoverCard(list, QMargins(kMovePickerPadding, kMovePickerPadding, kMovePickerPadding, kMovePickerPadding),
                        kMovePickerMinWidth);
    card->setObjectName(QStringLiteral("folder-move-picker"));
    return card;
  };
  MenuGeometry geometry{pick.anchor, {-1, -1}, {}};
  QPointer<PopoverRoute> route =
      showFoldersPopover(context, geometry, builder, [answer](std::optional<FolderChoice> choice) {
        if (!choice) {
          answer(std::nullopt);
          return;
        }
        // Undoes the empty-id form. A choice without a folder means "My notes", which must stay
        // distinct from no choice at all, the dismissal above.
        const QString id = choice->folderId.value_or(QString());
        answer(HomeFolderChoice{id.isEmpty() ? std::nullopt : std::optional<QString>(id)});
      });
  return route;
}

}  // namespace tuvo
