#pragma once

#include "core/observable.h"
#include "model/records/tag_filter_entries.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

class TagStore;

// What the tag picker reads of the workspace's tags: the store it changes, the tags the open
// view offers (each with its note count) and which notes are shared.
struct TagPickerScope {
  TagStore *store = nullptr;
  std::function<QList<TagFilterEntry>()> tagEntries;
  std::function<bool(const QString &noteId)> isSharedNote;
};

enum class TagPickState { none, some, all };

// Puts tags on a fixed set of notes and takes them off, and creates tags from the search
// text. Every refusal becomes the problem text; the views only draw and forward keys.
class TagPickerController final : public Observable {
  Q_OBJECT

public:
  static constexpr int kMaxNameLength = 32;

  TagPickerController(TagPickerScope scope, QStringList noteIds, QObject *parent = nullptr);

  [[nodiscard]] const QStringList &noteIds() const { return m_noteIds; }
  [[nodiscard]] const QString &searchText() const { return m_search; }
  [[nodiscard]] int highlightIndex() const { return m_highlight; }
  [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
  [[nodiscard]] TagStore *store() const { return m_scope.store; }

  [[nodiscard]] QList<TagFilterEntry> matchingEntries() const;
  [[nodiscard]] TagPickState stateOf(const QString &tagId) const;
  // The create row stands alone when nothing matches a non-blank search.
  [[nodiscard]] bool offersCreate() const;
  [[nodiscard]] QString createLabel() const;
  // The note about private tags on shared notes; none when no note is shared.
  [[nodiscard]] std::optional<QString> sharedInfo() const;

  // Every change of the search text, typed or set.
  void searchChanged(const QString &text);
  void toggle(const QString &tagId);
  void createFromSearch();
  void pressEnter();
  void moveHighlight(int step);
  void setHighlight(int index);
  void dispose();

private:
  [[nodiscard]] std::optional<QString> addTagTo(const QString &tagId, const QStringList &notes);
  [[nodiscard]] int carrying(const QString &tagId) const;
  [[nodiscard]] bool carries(const QString &noteId, const QString &tagId) const;
  [[nodiscard]] qsizetype tagCountOf(const QString &noteId) const;
  void tell() { notifyChanged(); }

  TagPickerScope m_scope;
  QStringList m_noteIds;
  QString m_search;
  int m_highlight = 0;
  std::optional<QString> m_problem;
};

// The refusal texts, shared with the views' tests.
inline constexpr char16_t kTagLimitProblem[] = u"A note takes at most 20 tags.";
inline constexpr char16_t kTagNameTakenProblem[] = u"Choose another name";
inline constexpr char16_t kTagNameLengthProblem[] = u"A tag name is 1 to 32 characters.";

}  // namespace tuvo
