/*
 * Keeps the list behind a folder picker: the places that match the search text, which row is
 * active, and the last refusal. Typing or a change in the store rebuilds all rows, after which
 * listeners are notified. Mouse and keyboard both end in choose(), which either picks an existing
 * place or first creates a folder named by the search text. pick() then asks the host whether the
 * place is allowed and reports it. The host's callbacks may destroy the controller, so they are
 * called last and from a local copy.
 */
#include "ui/sidebar/folder_picker.h"

#include "model/records/folder_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kPickerIndent = 8;
constexpr double kPickerLevelIndent = 12;

// The folders above a node joined into one line, leaving the node itself out in case ancestors()
// includes it.
QString pickerPathOf(const FolderTree &tree, const FolderNode &node) {
  QStringList names;
  for (const FolderNode &up : tree.ancestors(node.id)) {
    if (up.id != node.id) names.append(up.name);
  }
  return names.join(u" \u203A "_s);
}

}  // namespace

FolderPickerController::FolderPickerController(FolderPickerInputs inputs, QObject *parent)
    : Observable(parent), m_in(std::move(inputs)), m_store(m_in.folderStore) {
  // A place named twice is one place: "holds exactly one value" counts places, not notes.
  QList<FolderPlace> places;
  for (const FolderPlace &place : std::as_const(m_in.currentFolderIds)) {
    if (!places.contains(place)) places.append(place);
  }
  m_in.currentFolderIds = std::move(places);
  // The connection has this object as its context, so it ends when the picker is destroyed.
  if (FolderStore *store = m_store.data()) {
    connect(store, &Observable::changed, this, [this] {
      rebuild();
      notifyChanged();
    });
  }
  rebuild();
}

// Row order matters to the other methods: My notes first, then folders, then the row for a new
// folder. The active index is left alone here, and activeIndex() fits it to the new length.
void FolderPickerController::rebuild() {
  m_rows.clear();
  const QString query = m_search.trimmed().toLower();
  const bool searching = !query.isEmpty();
  // My notes is searched like a folder name, so "not" keeps the row and "work" drops it.
  if (!searching || u"my notes"_s.contains(query)) {
    FolderPickerRow top;
    top.kind = FolderPickerRow::Kind::myNotes;
    top.label = u"My notes"_s;
    top.key = u"folder-pick-top"_s;
    top.ticked = m_in.currentFolderIds.contains(std::nullopt);
    m_rows.append(std::move(top));
  }
  FolderStore *store = m_store.data();
  if (store) {
    const FolderTree &tree = store->tree();
    // Pre-order with an explicit stack: children pushed in reverse come out in tree order.
    QList<const FolderNode *> stack;
    const QList<FolderNode> &top = tree.topLevel();
    for (auto it = top.crbegin(); it != top.crend(); ++it) stack.append(&*it);
    while (!stack.isEmpty()) {
      const FolderNode *node = stack.takeLast();
      const QList<FolderNode> &children = tree.childrenOf(node->id);
      for (auto it = children.crbegin(); it != children.crend(); ++it) stack.append(&*it);
      // The test comes after the children were pushed, so a folder that doesn't match still lets
      // matching folders below it appear.
      if (searching && !node->name.toLower().contains(query)) continue;
      FolderPickerRow row;
      row.kind = FolderPickerRow::Kind::folder;
      row.node = *node;
      row.label = node->name;
      row.key = u"folder-pick-"_s + node->id;
      // While a folder is being moved, that folder and everything inside it stay visible but can't
      // be chosen, as the move would put it inside itself.
      row.enabled = !m_in.movingFolderId || !tree.isInside(node->id, *m_in.movingFolderId);
      row.ticked = m_in.currentFolderIds.contains(FolderPlace(node->id));
      // Search results form a flat list, so they share one indent and show their path instead.
      // Without a search, a node of depth 2 gets 8 + 12 * 2 = 32.
      row.indent = searching ? kPickerIndent : kPickerIndent + kPickerLevelIndent * node->depth;
      if (searching && node->parent) row.path = pickerPathOf(tree, *node);
      m_rows.append(std::move(row));
    }
  }
  // Rows before this index are existing places. choose() relies on it to tell them from the row
  // that creates a folder.
  m_entries = m_rows.size();
  const QString name = m_search.trimmed();
  // Only a taken name hides the row. For other refusals, such as a name that is too long, the row
  // stays, and choosing it shows the reason.
  if (!m_in.movingFolderId && !name.isEmpty() && store &&
      store->checkNewFolder(name, std::nullopt) != FolderRefusal::nameTaken) {
    FolderPickerRow add;
    add.kind = FolderPickerRow::Kind::newFolder;
    add.label = u"New folder \u201C"_s + name + u"\u201D"_s;
    add.key = u"folder-pick-new"_s;
    m_rows.append(std::move(add));
  }
}

// Clamped on reading because a rebuild can shorten the list: a stored 7 with three rows left gives
// 2. With no rows the result is -1.
int FolderPickerController::activeIndex() const {
  if (m_rows.isEmpty()) return -1;
  return std::clamp(m_active, 0, int(m_rows.size()) - 1);
}

std::optional<QString> FolderPickerController::problemText() const {
  if (!m_problem) return std::nullopt;
  return folderRefusalMessage(*m_problem);
}

void FolderPickerController::setSearchText(const QString &text) {
  // The text is cut before the comparison, so typing past the limit changes nothing and notifies
  // nobody.
  const QString cut = text.left(kMaxSearchLength);
  if (cut == m_search) return;
  m_search = cut;
  m_active = 0;
  m_problem.reset();
  rebuild();
  notifyChanged();
}

void FolderPickerController::moveActive(int step) {
  const int count = int(m_rows.size());
  if (count == 0 || step == 0) return;
  // Only the sign of step counts; a larger step still moves to the next enabled row.
  const int direction = step > 0 ? 1 : -1;
  int at = activeIndex();
  for (int i = 0; i < count; ++i) {
    // The remainder of a negative number is negative in C++, hence the second addition: from row 0
    // of 3 going up, (-1 % 3 + 3) % 3 = 2. At most count steps are tried, so a list with no
    // enabled row ends the loop unchanged.
    at = ((at + direction) % count + count) % count;
    if (m_rows[at].enabled) {
      m_active = at;
      notifyChanged();
      return;
    }
  }
}

void FolderPickerController::hoverRow(int index) {
  // Hovering the row that is already active returns early, which spares listeners a notification
  // for each mouse move.
  if (index < 0 || index >= m_rows.size() || !m_rows[index].enabled || index == activeIndex()) return;
  m_active = index;
  notifyChanged();
}

void FolderPickerController::pressEnter() {
  const int at = activeIndex();
  // The active row can be disabled, since a new search text puts it back to 0 without looking at
  // that row.
  if (at < 0 || !m_rows[at].enabled) return;
  choose(at);
}

void FolderPickerController::escape() {
  if (const auto close = m_in.onClose) close();
}

void FolderPickerController::choose(int index) {
  if (index < 0 || index >= m_rows.size() || !m_rows[index].enabled) return;
  if (index < m_entries) {
    const FolderPickerRow &row = m_rows[index];
    // The place is built as a separate value, so pick() does not depend on the row staying in the
    // list. A row without a node is My notes.
    pick(row.node ? FolderPlace(row.node->id) : std::nullopt);
    return;
  }
  FolderStore *store = m_store.data();
  if (!store) return;
  const QString name = m_search.trimmed();
  // Asked again at the moment of choosing, because the row also appears for names the store
  // refuses. The picker stays open with the problem shown.
  if (const std::optional<FolderRefusal> refusal = store->checkNewFolder(name, std::nullopt)) {
    m_problem = refusal;
    notifyChanged();
    return;
  }
  // Creating notifies the store, which rebuilds this list before the pick.
  const std::optional<FolderNode> made = store->createFolder(name, std::nullopt);
  if (made) pick(made->id);
}

// Reports the place to the host unless canPick refuses it; without canPick any place is accepted.
// An unchanged place is still reported, so the host gets its answer and can close the picker.
void FolderPickerController::pick(const FolderPlace &place) {
  // Nothing would change: no need to ask whether it may.
  const bool unchanged = m_in.currentFolderIds.size() == 1 && m_in.currentFolderIds.first() == place;
  if (!unchanged && m_in.canPick) {
    if (const std::optional<FolderRefusal> refusal = m_in.canPick(place)) {
      m_problem = refusal;
      notifyChanged();
      return;
    }
  }
  // The host closes the picker in answer: nothing of this object is touched afterwards.
  if (const auto picked = m_in.onPicked) picked(place);
}

// Returns the offset that brings the row fully into view with the least scrolling, or the current
// one if it is visible already. With row height h and a viewport of 3h, row 5 seen from offset 0
// gives 5h + h - 3h = 3h, which places it at the bottom edge.
int folderPickerScrollFor(int index, int scrollOffset, int viewportHeight) {
  const int top = index * FolderPickerController::kRowHeight;
  if (top < scrollOffset) return top;
  const int bottom = top + FolderPickerController::kRowHeight - viewportHeight;
  if (bottom > scrollOffset) return bottom;
  return scrollOffset;
}

}  // namespace tuvo
