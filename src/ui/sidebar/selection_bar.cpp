/*
 * Plans the bar for picking notes: its title, its buttons in order, and whether it has to shrink.
 * Outside selection mode the plan is a resting pair of buttons. While selecting, the model says
 * which actions are offered and for which notes, the full row is built and measured, and a short
 * row replaces it if the width is too small. Nothing is drawn or carried out here.
 */
#include "ui/sidebar/selection_bar.h"

#include "kit/icon_glyph.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// Selection mode shows the bar even over an empty list, since Done is the bar's way out of it.
bool selectionBarShown(const SidebarModel &model) {
  if (model.selectionMode()) return true;
  const SidebarModelInputs &in = model.inputs();
  return (in.showingArchive || in.showingTrash) && !in.notes.isEmpty();
}

SelectionBarPlan planSelectionBar(const SidebarModel &model, const SelectionBarInputs &in) {
  SelectionBarPlan plan;
  const SidebarModelInputs &m = model.inputs();
  if (!model.selectionMode()) {
    plan.resting = true;
    const bool trash = m.showingTrash;
    SelectionBarButton start;
    start.kind = SelectionBarButton::Kind::startSelecting;
    start.key = trash ? u"trash-start-selecting"_s : u"archive-start-selecting"_s;
    start.label = u"Select notes"_s;
    start.icon = &iconChecklist();
    SelectionBarButton empty;
    empty.kind = SelectionBarButton::Kind::emptyCollection;
    empty.key = trash ? u"trash-empty"_s : u"archive-delete-all"_s;
    empty.label = trash ? u"Empty"_s : u"Delete all"_s;
    empty.icon = &iconTrashArrowUp();
    // The button keeps its place when emptying is not possible; it is just disabled.
    empty.enabled = in.canEmpty;
    plan.buttons = {start, empty};
    return plan;
  }

  // Counts picks that are in the visible list, so a selected id that is not listed does not raise
  // the number.
  const qsizetype picked = model.selectedNotes().size();
  plan.title = picked != 0 ? QString::number(picked) + u" selected"_s : u"Select notes"_s;
  SelectionBarButton done;
  done.kind = SelectionBarButton::Kind::done;
  done.key = u"pick-done"_s;
  done.label = u"Done"_s;
  // With nothing picked there is no action to offer, so the row is Select all and Done.
  if (picked == 0) {
    SelectionBarButton all;
    all.kind = SelectionBarButton::Kind::selectAll;
    all.key = u"pick-all"_s;
    all.label = u"Select all"_s;
    all.icon = &iconSelect();
    plan.buttons = {all, done};
    return plan;
  }

  const QList<std::pair<PickedAction, QStringList>> offered = model.pickedActions();
  const QList<Note> selected = model.selectedNotes();
  QStringList allIds;
  for (const Note &n : selected) allIds.append(n->id);
  // Tells two cases apart: an action the model does not offer gives no button, while one offered
  // with an empty id list gives a disabled button.
  const auto actionButton = [&](PickedAction action) -> std::optional<SelectionBarButton> {
    const auto it = std::find_if(offered.cbegin(), offered.cend(), [action](const auto &p) { return p.first == action; });
    if (it == offered.cend()) return std::nullopt;
    SelectionBarButton b;
    b.kind = SelectionBarButton::Kind::picked;
    b.action = action;
    b.key = u"picked-"_s + pickedActionName(action);
    b.icon = &pickedActionIcon(action);
    b.ids = it->second;
    // An action that fits none of the picks stays in place, greyed, without a count.
    b.enabled = !it->second.isEmpty();
    // A disabled button is labelled from the whole selection, as its own id list is empty.
    b.label = pickedActionLabel(model, action, b.enabled ? it->second : allIds, picked);
    return b;
  };
  const auto addActions = [&](QList<SelectionBarButton> &out, std::initializer_list<PickedAction> actions) {
    for (PickedAction action : actions) {
      if (std::optional<SelectionBarButton> b = actionButton(action)) out.append(*b);
    }
  };

  QList<SelectionBarButton> full;
  addActions(full, {PickedAction::pin, PickedAction::unpin});
  // Tags and folder appear only if at least one picked note can take them; unlike the picked
  // actions they are left out, not greyed.
  if (!taggableSelectedIds(model, {}, in.scope).isEmpty()) {
    SelectionBarButton tags;
    tags.kind = SelectionBarButton::Kind::tags;
    tags.key = u"picked-tags"_s;
    tags.label = u"Tags"_s;
    tags.icon = &iconTag();
    full.append(tags);
  }
  if (!fileableSelectedIds(model, {}, in.scope).isEmpty()) {
    SelectionBarButton folder;
    folder.kind = SelectionBarButton::Kind::folder;
    folder.key = u"picked-folder"_s;
    folder.label = u"Move to folder…"_s;
    folder.icon = &iconFolderMove();
    full.append(folder);
  }
  addActions(full, {PickedAction::hide, PickedAction::unhide, PickedAction::restore, PickedAction::putBack,
                    PickedAction::archive, PickedAction::deleteNotes, PickedAction::deleteNow});

  // Five buttons need 20 + 36 * 5 + 12 = 212 px before any text. The title and Done are added at
  // the scaled text size, so larger text switches to the short row sooner.
  double needed = kSelectionBarMargins + kSelectionBarButtonStep * double(full.size()) + kSelectionBarDoneGap;
  // Without a measuring function the estimate covers the buttons, margins and gap alone.
  if (in.measure) {
    needed += in.measure(*plan.title, kSelectionBarTitleSize * in.textScale, 400);
    needed += in.measure(done.label, kSelectionBarDoneSize * in.textScale, 400) + kSelectionBarDonePadding;
  }
  if (needed > in.availableWidth) {
    plan.compact = true;
    // The tests run in order, so the Archive flag wins over the others if several are set.
    const PickedAction main = m.showingArchive ? PickedAction::restore
                              : m.showingTrash ? PickedAction::putBack
                              : m.showingHidden ? PickedAction::unhide
                                                : PickedAction::archive;
    // The short row holds at most two actions, without pin, tags or folder. It goes through the
    // same lambda, so an action that is not offered is skipped here too.
    addActions(plan.buttons, {main, m.showingTrash ? PickedAction::deleteNow : PickedAction::deleteNotes});
  } else {
    plan.buttons = std::move(full);
  }
  // Added after the choice of row, so both the full and the short one end with Done.
  plan.buttons.append(done);
  return plan;
}

}  // namespace tuvo
