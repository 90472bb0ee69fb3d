#pragma once

#include "model/records/tag.h"
#include "kit/menu_model.h"

#include <QList>
#include <QString>

#include <functional>

namespace tuvo {

class TagStore;

// The first menu of a tag row: rename, colour, delete.
[[nodiscard]] QList<MenuEntry> tagActionEntries();

struct TagColourChoice {
  QString name;   // a colour value name, or "none"
  QString label;  // "Mustard", or "No colour"
  bool ticked = false;
};
// The nine colour choices in menu order, the tag's current one ticked.
[[nodiscard]] QList<TagColourChoice> tagColourChoices(const QString &currentColourName);
[[nodiscard]] QList<MenuEntry> tagColourEntries(const QString &currentColourName);

[[nodiscard]] QString tagDeletionTitle(const QString &name);
[[nodiscard]] QString tagDeletionBody(int noteCount);

// Shows a toast with an Undo action.
using UndoToast = std::function<void(const QString &text, std::function<void()> undo)>;

// Deletes the tag and offers "Undo", which brings it back onto its notes.
bool deleteTagWithUndo(TagStore &store, const QString &tagId, const UndoToast &toast);

}  // namespace tuvo
