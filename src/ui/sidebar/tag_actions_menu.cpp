/*
 * Builds the menus for a tag and the wording of its delete confirmation, and carries out the
 * delete with an offer to undo it. The colour menu is made in two steps: a plain list of choices
 * with one tick, then menu entries made from it. An entry's view key is a fixed prefix plus its
 * action id, so changing an id changes the key too.
 */
#include "ui/sidebar/tag_actions_menu.h"

#include "core/tag_colour.h"
#include "model/records/tag_store.h"
#include "kit/icon_set.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

QList<MenuEntry> tagActionEntries() {
  const auto entry = [](const QString &id, const QString &label, const IconGlyph &icon, bool destructive) {
    MenuEntry e;
    e.action = MenuAction{id, label, icon, std::nullopt, destructive, true, std::nullopt};
    e.key = u"tag-action-"_s + id;
    return e;
  };
  return {entry(u"rename"_s, u"Rename"_s, iconPencil(), false), entry(u"colour"_s, u"Colour…"_s, iconTag(), false),
          entry(u"delete"_s, u"Delete"_s, iconTrash(), true)};
}

QList<TagColourChoice> tagColourChoices(const QString &currentColourName) {
  QList<TagColourChoice> out;
  for (const char16_t *name : kTagColourNames) {
    QString label = QString::fromUtf16(name);
    // Only the label is capitalised, "plum" to "Plum"; the name keeps its exact spelling because
    // the tick compares by it.
    label[0] = label[0].toUpper();
    out.append({QString::fromUtf16(name), label, currentColourName == QStringView(name)});
  }
  // Added after the loop to stay last. A current name that matches no choice leaves the whole list
  // unticked.
  out.append({u"none"_s, u"No colour"_s, currentColourName == u"none"});
  return out;
}

QList<MenuEntry> tagColourEntries(const QString &currentColourName) {
  QList<MenuEntry> out;
  for (const TagColourChoice &choice : tagColourChoices(currentColourName)) {
    MenuEntry e;
    e.action = MenuAction{choice.name, choice.label, iconCircle(), std::nullopt, false, true,
                          choice.ticked ? std::optional<bool>(true) : std::nullopt};
    e.key = u"tag-colour-"_s + choice.name;
    out.append(e);
  }
  return out;
}

QString tagDeletionTitle(const QString &name) {
  return u"Delete “"_s + name + u"”?"_s;
}

QString tagDeletionBody(int noteCount) {
  const QString notes = noteCount == 1 ? u"1 note"_s : QString::number(noteCount) + u" notes"_s;
  return u"It's on "_s + notes +
         u". The notes stay as they are; only the tag goes, and notes it coloured take their next tag's colour."_s;
}

// Returns false and shows no toast when the store has nothing to delete under this id. With an
// empty toast function the tag is still deleted, but no undo is offered.
bool deleteTagWithUndo(TagStore &store, const QString &tagId, const UndoToast &toast) {
  const std::optional<Tag> gone = store.deleteTag(tagId);
  if (!gone) return false;
  if (toast) {
    // The undo can run after this function has returned, so it keeps its own copy of the id and a
    // weak pointer to the store; once the store is destroyed, it does nothing.
    toast(u"Deleted “"_s + gone->name.v + u"”"_s, [weak = QPointer<TagStore>(&store), tagId] {
      if (TagStore *s = weak.data()) s->restoreTag(tagId);
    });
  }
  return true;
}

}  // namespace tuvo
