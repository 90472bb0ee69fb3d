/*
 * Works on a fixed list of note ids and reads tags back from the store on each question, so it
 * holds no tick state of its own. The search text filters the entries that the scope supplies, and
 * the highlight is an index into that filtered list. Enter either toggles the highlighted entry
 * or, when nothing matches, creates a tag from the search. Changes go through the store first,
 * then set or clear the problem text, and end in one notification, after which views read
 * everything again.
 */
#include "ui/sidebar/tag_picker_controller.h"

#include "model/records/tag_store.h"
#include "ui/sidebar/tag_chips.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

TagPickerController::TagPickerController(TagPickerScope scope, QStringList noteIds, QObject *parent)
    : Observable(parent), m_scope(std::move(scope)), m_noteIds(std::move(noteIds)) {}

QList<TagFilterEntry> TagPickerController::matchingEntries() const {
  QList<TagFilterEntry> all = m_scope.tagEntries ? m_scope.tagEntries() : QList<TagFilterEntry>{};
  // Blanks around the text and letter case are ignored: " RE " becomes "re" and matches both "Red"
  // and "Green". The scope's order is kept.
  const QString query = m_search.trimmed().toLower();
  if (query.isEmpty()) return all;
  QList<TagFilterEntry> out;
  for (const TagFilterEntry &e : all) {
    if (e.tag.name.v.toLower().contains(query)) out.append(e);
  }
  return out;
}

bool TagPickerController::carries(const QString &noteId, const QString &tagId) const {
  if (!m_scope.store) return false;
  const QList<Tag> tags = m_scope.store->tagsOf(noteId);
  return std::any_of(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.id == tagId; });
}

qsizetype TagPickerController::tagCountOf(const QString &noteId) const {
  return m_scope.store ? m_scope.store->tagsOf(noteId).size() : 0;
}

int TagPickerController::carrying(const QString &tagId) const {
  return int(std::count_if(m_noteIds.cbegin(), m_noteIds.cend(), [&](const QString &id) { return carries(id, tagId); }));
}

TagPickState TagPickerController::stateOf(const QString &tagId) const {
  const int n = carrying(tagId);
  // Tested before the comparison with the list size, so an empty note list gives none rather than
  // all.
  if (n == 0) return TagPickState::none;
  return n == m_noteIds.size() ? TagPickState::all : TagPickState::some;
}

bool TagPickerController::offersCreate() const {
  return !m_search.trimmed().isEmpty() && matchingEntries().isEmpty();
}

QString TagPickerController::createLabel() const {
  return u"Create “"_s + m_search.trimmed() + u"”"_s;
}

std::optional<QString> TagPickerController::sharedInfo() const {
  if (!m_scope.isSharedNote) return std::nullopt;
  const bool any =
      std::any_of(m_noteIds.cbegin(), m_noteIds.cend(), [&](const QString &id) { return m_scope.isSharedNote(id); });
  if (!any) return std::nullopt;
  if (m_noteIds.size() == 1) return u"Shared note: your tags and their colours show only to you."_s;
  return u"Your tags and their colours show only to you, on shared notes too."_s;
}

void TagPickerController::searchChanged(const QString &text) {
  m_search = text;
  // The old index belonged to the previous filtered list, so a new search starts at its first row.
  m_highlight = 0;
  m_problem.reset();
  tell();
}

std::optional<QString> TagPickerController::addTagTo(const QString &tagId, const QStringList &notes) {
  int failed = 0;
  for (const QString &id : notes) {
    if (!m_scope.store || !addNoteTag(*m_scope.store, id, tagId)) ++failed;
  }
  if (failed == 0) return std::nullopt;
  // Counted from the store, not from `notes`, because toggle passes only the notes that lack the
  // tag. With 2 of 5 notes carrying it and 1 of the other 3 full, this is 4 and the text reads
  // "Added to 4 of 5 notes."
  const int now = carrying(tagId);
  if (now == 0) return QString::fromUtf16(kTagLimitProblem);
  const QString already = failed == 1 ? u"One already has"_s : QString::number(failed) + u" already have"_s;
  return u"Added to %1 of %2 notes. "_s.arg(now).arg(m_noteIds.size()) + already + u" %1 tags."_s.arg(TagStore::kMaxTagsPerNote);
}

void TagPickerController::toggle(const QString &tagId) {
  if (!m_scope.store) return;
  QStringList lacking;
  for (const QString &id : m_noteIds) {
    if (!carries(id, tagId)) lacking.append(id);
  }
  const bool roomLeft = std::any_of(lacking.cbegin(), lacking.cend(), [&](const QString &id) {
    return tagCountOf(id) < TagStore::kMaxTagsPerNote;
  });
  // When no note carries the tag, adding is tried even if all are full, so that addTagTo can word
  // the refusal. Otherwise one lacking note with room is enough to add; the tag comes off only
  // when adding could change nothing.
  if (lacking.size() == m_noteIds.size() || roomLeft) {
    m_problem = addTagTo(tagId, lacking);
  } else {
    for (const QString &id : m_noteIds) removeNoteTag(*m_scope.store, id, tagId);
    m_problem.reset();
  }
  tell();
}

void TagPickerController::createFromSearch() {
  if (!m_scope.store) return;
  const QList<TagFilterEntry> offered = m_scope.tagEntries ? m_scope.tagEntries() : QList<TagFilterEntry>{};
  if (const std::optional<Tag> existing = m_scope.store->findByName(m_search)) {
    // A name held by a tag outside the offered entries is refused, since the person could not see
    // which tag they were about to put on.
    const bool isOffered = std::any_of(offered.cbegin(), offered.cend(),
                                       [&](const TagFilterEntry &e) { return e.tag.id == existing->id; });
    if (!isOffered) {
      m_problem = QString::fromUtf16(kTagNameTakenProblem);
      tell();
      return;
    }
  }
  // Checked before createTag, so that no new tag is left in the store without a note able to take
  // it.
  const bool allFull = std::all_of(m_noteIds.cbegin(), m_noteIds.cend(), [&](const QString &id) {
    return tagCountOf(id) >= TagStore::kMaxTagsPerNote;
  });
  if (allFull) {
    m_problem = QString::fromUtf16(kTagLimitProblem);
  } else if (const std::optional<Tag> tag = m_scope.store->createTag(m_search)) {
    m_search.clear();
    m_problem = addTagTo(tag->id, m_noteIds);
    m_highlight = 0;
  } else {
    m_problem = QString::fromUtf16(kTagNameLengthProblem);
  }
  tell();
}

void TagPickerController::pressEnter() {
  const QList<TagFilterEntry> entries = matchingEntries();
  if (!entries.isEmpty()) {
    // setHighlight stores its index unchecked, so it is brought into range here. The list is known
    // not to be empty, which clamp needs for its upper bound.
    toggle(entries[std::clamp(m_highlight, 0, int(entries.size()) - 1)].tag.id);
  } else if (!m_search.trimmed().isEmpty()) {
    createFromSearch();
  }
}

void TagPickerController::moveHighlight(int step) {
  const qsizetype count = matchingEntries().size();
  if (count == 0) return;
  m_highlight = std::clamp(m_highlight + step, 0, int(count) - 1);
  tell();
}

void TagPickerController::setHighlight(int index) {
  m_highlight = index;
  tell();
}

void TagPickerController::dispose() {
  m_search.clear();
}

}  // namespace tuvo
