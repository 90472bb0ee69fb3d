/*
 * Turns flat folder records, whose parent links may loop, dangle or lead through deleted folders,
 * into a consistent forest, and answers questions about it. `build` first makes the links
 * loop-free, then finds the live folder that stands in for each record, then derives parents and
 * depths, and finally sorts siblings; each pass relies on the one before. The queries only read
 * the finished maps, and their walks up or down end because no loop is left.
 */
#include "model/records/folder_tree.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The id as last resort makes the order total. std::sort is not stable, so without it equal names
// with equal times could change places between builds.
bool sortsBefore(const FolderNode &a, const FolderNode &b) {
  const QString la = a.name.toLower(), lb = b.name.toLower();
  if (la != lb) return la < lb;
  if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
  return a.id < b.id;
}

}  // namespace

FolderTree FolderTree::build(const QList<Folder> &folders, const QHash<QString, QString> &filings) {
  FolderTree tree;
  tree.m_noteFolders = filings;
  const qsizetype n = folders.size();
  QHash<QString, int> index;
  index.reserve(n);
  // From here on folders are handled by position, with -1 for none. If an id came twice, links to
  // it would lead to its last position.
  for (int i = 0; i < int(n); ++i) index.insert(folders[i].id, i);

  // A parent id that is not in the list stays -1, so that folder ends up at the top level.
  std::vector<int> link(size_t(n), -1);
  for (qsizetype i = 0; i < n; ++i) {
    if (const auto &p = folders[i].parent.v) link[size_t(i)] = index.value(*p, -1);
  }

  // Break cycles: 0 unvisited, 1 on the current path, 2 settled.
  std::vector<char> state(size_t(n), 0);
  std::vector<int> path;
  // Each folder has at most one link, so a walk upward is a single path. It stops at folders
  // settled earlier, which keeps the whole pass linear.
  for (int start = 0; start < int(n); ++start) {
    path.clear();
    int at = start;
    while (at >= 0 && state[size_t(at)] == 0) {
      state[size_t(at)] = 1;
      path.push_back(at);
      at = link[size_t(at)];
    }
    // A 1 means the walk has met its own path, while a 2 means it joined a settled one. Only the
    // part from `at` onward is the loop: for D → A → B → A the path is D, A, B, the loop is A, B,
    // and D keeps its link.
    if (at >= 0 && state[size_t(at)] == 1) {
      const auto first = std::find(path.begin(), path.end(), at);
      int cut = *first;
      for (auto it = first; it != path.end(); ++it) {
        const Folder &f = folders[*it], &c = folders[cut];
        // The id breaks ties, so the choice depends on the records alone and not on their order in
        // the list or on where the walk began.
        if (f.parent.at < c.parent.at || (f.parent.at == c.parent.at && f.id < c.id)) cut = *it;
      }
      link[size_t(cut)] = -1;
      tree.m_cut.insert(folders[cut].id);
    }
    for (int i : path) state[size_t(i)] = 2;
  }

  // Shown folder: -2 unresolved, -1 none.
  std::vector<int> shown(size_t(n), -2);
  // Climbs from each folder to the first one not deleted. With C → B → A and B deleted, the walk
  // from B passes B and stops at A, so B is shown as A. Loops of deleted folders would never end
  // here if they had not been cut above.
  for (int start = 0; start < int(n); ++start) {
    path.clear();
    int at = start;
    int result = -1;
    while (at >= 0) {
      if (shown[size_t(at)] != -2) {
        result = shown[size_t(at)];
        break;
      }
      if (!folders[at].deleted.v) {
        result = at;
        shown[size_t(at)] = at;
        break;
      }
      path.push_back(at);
      at = link[size_t(at)];
    }
    // Every deleted folder passed on the way gets the same answer, -1 if the climb ran off the
    // top, so later walks can stop there.
    for (int i : path) shown[size_t(i)] = result;
  }
  for (int i = 0; i < int(n); ++i) {
    const int s = shown[size_t(i)];
    tree.m_shown.insert(folders[i].id, s < 0 ? std::nullopt : std::optional<QString>(folders[s].id));
  }

  // Effective parents and depths; effective parents only point up the cut forest.
  std::vector<int> parent(size_t(n), -1), depth(size_t(n), 0);
  for (int i = 0; i < int(n); ++i) {
    if (!folders[i].deleted.v && link[size_t(i)] >= 0) parent[size_t(i)] = shown[size_t(link[size_t(i)])];
  }
  // Depth 0 means not yet known. The walk collects folders up to a known depth or the top, then
  // numbers them back down: for C under A the path is C, A, giving A 1 and C 2. Using a list
  // instead of recursion keeps long chains off the call stack.
  for (int i = 0; i < int(n); ++i) {
    if (folders[i].deleted.v || depth[size_t(i)] > 0) continue;
    path.clear();
    int at = i;
    while (at >= 0 && depth[size_t(at)] == 0) {
      path.push_back(at);
      at = parent[size_t(at)];
    }
    int d = at >= 0 ? depth[size_t(at)] : 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) depth[size_t(*it)] = ++d;
  }

  for (int i = 0; i < int(n); ++i) {
    const Folder &f = folders[i];
    if (f.deleted.v) continue;
    const int p = parent[size_t(i)];
    FolderNode node{f.id, f.name.v, p < 0 ? std::nullopt : std::optional<QString>(folders[p].id), depth[size_t(i)],
                    f.createdAt};
    if (p < 0)
      tree.m_top.append(node);
    else
      tree.m_children[folders[p].id].append(node);
    // Moved from only now, after the sibling list has taken its copy.
    tree.m_nodes.insert(f.id, std::move(node));
  }
  std::sort(tree.m_top.begin(), tree.m_top.end(), sortsBefore);
  for (auto &list : tree.m_children) std::sort(list.begin(), list.end(), sortsBefore);
  return tree;
}

// The pointer leads into this tree's own map, so it must not be kept once the tree is replaced or
// destroyed.
const FolderNode *FolderTree::node(const QString &id) const {
  const auto it = m_nodes.constFind(id);
  return it == m_nodes.cend() ? nullptr : &*it;
}

const QList<FolderNode> &FolderTree::childrenOf(const std::optional<QString> &id) const {
  // Gives the returned reference something lasting to refer to; a folder without children and an
  // unknown id look the same to the caller.
  static const QList<FolderNode> kNone;
  if (!id) return m_top;
  const auto it = m_children.constFind(*id);
  return it == m_children.cend() ? kNone : *it;
}

QList<FolderNode> FolderTree::ancestors(const QString &id) const {
  QList<FolderNode> out;
  for (const FolderNode *n = node(id); n; n = n->parent ? node(*n->parent) : nullptr) out.prepend(*n);
  return out;
}

bool FolderTree::isInside(const QString &id, const QString &other) const {
  // Equal ids count as inside even when the id has no node.
  if (id == other) return true;
  for (const FolderNode *n = node(id); n && n->parent; n = node(*n->parent)) {
    if (*n->parent == other) return true;
  }
  return false;
}

int FolderTree::subtreeHeight(const QString &id) const {
  const FolderNode *root = node(id);
  // An id without a node counts as a single level.
  if (!root) return 1;
  int height = 1;
  std::vector<const FolderNode *> stack{root};
  while (!stack.empty()) {
    const FolderNode *n = stack.back();
    stack.pop_back();
    height = std::max(height, n->depth - root->depth + 1);
    for (const FolderNode &c : childrenOf(n->id)) stack.push_back(&c);
  }
  return height;
}

std::optional<QString> FolderTree::shownFolderOf(const QString &folderId) const {
  return m_shown.value(folderId);
}

std::optional<QString> FolderTree::shownFolderOfNote(const QString &noteId) const {
  const auto it = m_noteFolders.constFind(noteId);
  if (it == m_noteFolders.cend()) return std::nullopt;
  return shownFolderOf(*it);
}

QList<Note> FolderTree::notesIn(const QList<Note> &notes, const std::optional<QString> &folderId,
                                bool includeSubfolders) const {
  QList<Note> out;
  if (!folderId && includeSubfolders) return out;
  for (const Note &note : notes) {
    if (note->drawing) continue;
    const std::optional<QString> shown = shownFolderOfNote(note->id);
    // Without subfolders the two optionals are compared directly, so asking for none finds the
    // notes shown in no folder.
    const bool in = includeSubfolders ? (shown && isInside(*shown, *folderId)) : shown == folderId;
    if (in) out.append(note);
  }
  return out;
}

QList<FolderViewRow> FolderTree::groupNotes(const QList<Note> &notes, const QSet<QString> &openFolders) const {
  QHash<QString, QList<Note>> own;
  QHash<QString, int> counts;
  for (const Note &note : notes) {
    if (note->drawing) continue;
    const std::optional<QString> shown = shownFolderOfNote(note->id);
    if (!shown) continue;
    own[*shown].append(note);
    // Adds the note to its folder and to every folder above it, so a closed folder's count
    // includes what is hidden inside.
    for (const FolderNode *n = node(*shown); n; n = n->parent ? node(*n->parent) : nullptr) ++counts[n->id];
  }

  QList<FolderViewRow> rows;
  // The rows are not relocatable: growing the list copies every one.
  rows.reserve(m_nodes.size() + notes.size());
  // Explicit stack: a folder's rows are its own, then (when open) its children's, then its notes.
  struct Step {
    const FolderNode *folder;
    bool notes;  // emit this folder's note rows
  };
  std::vector<Step> stack;
  // Pushed in reverse, because the last one pushed is handled first.
  for (auto it = m_top.crbegin(); it != m_top.crend(); ++it) stack.push_back({&*it, false});
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const FolderNode &f = *step.folder;
    const QList<Note> mine = own.value(f.id);
    if (step.notes) {
      for (const Note &note : mine) rows.append(FolderNoteRow{note, f.depth + 1});
      continue;
    }
    const QList<FolderNode> &kids = childrenOf(f.id);
    const bool open = openFolders.contains(f.id);
    rows.append(FolderRow{f, counts.value(f.id), open, kids.isEmpty() && mine.isEmpty()});
    if (!open) continue;
    // The notes step goes below the children on the stack, so the notes come out after all the
    // children's rows.
    stack.push_back({&f, true});
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) stack.push_back({&*it, false});
  }
  return rows;
}

bool FolderTree::checkInvariants() const {
  for (const FolderNode &n : m_nodes) {
    if (!n.parent) {
      if (n.depth != 1) return false;
      continue;
    }
    const FolderNode *p = node(*n.parent);
    // Requiring each depth to be exactly one more than the parent's also rules out loops, since
    // depths could not keep falling around one.
    if (!p || p->depth + 1 != n.depth) return false;
  }
  auto sorted = [](const QList<FolderNode> &list) {
    return std::is_sorted(list.begin(), list.end(), sortsBefore);
  };
  if (!sorted(m_top)) return false;
  for (const auto &list : m_children) {
    if (!sorted(list)) return false;
  }
  return true;
}

QString folderDisplayName(const FolderTree &tree, const std::optional<QString> &folderId) {
  const FolderNode *n = folderId ? tree.node(*folderId) : nullptr;
  if (!n) return u"My notes"_s;
  return u"\u201C"_s + n->name + u"\u201D"_s;
}

}  // namespace tuvo
