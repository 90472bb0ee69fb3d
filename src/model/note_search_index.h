#pragma once

#include "model/note.h"
#include "model/note_search.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace tuvo {

// The notes of one of the store's lists laid out for search: their signatures side by side,
// so that a query passes over the notes that cannot match without touching them, and the
// hits of the last query, which a query that only adds to it (the next typed letter) searches
// within. Follows the list by its shared data: a list that changed is indexed again, from the
// texts its records keep.
class NoteSearchIndex {
public:
  using TextOf = std::function<const NoteSearchText &(const Note &)>;

  // The notes of `notes` that hold every one of `terms` (normalised), in list order.
  [[nodiscard]] QList<Note> matching(const QList<Note> &notes, const QStringList &terms, const TextOf &textOf);

private:
  void follow(const QList<Note> &notes, const TextOf &textOf);
  // The notes of `hits`, which lie within the last query's hits when `narrowing`.
  [[nodiscard]] QList<Note> resultsOf(const std::vector<qsizetype> &hits, bool narrowing);

  QList<Note> m_notes;
  // The signatures' words a column per word, so that a query reads only the words it needs.
  std::vector<quint64> m_signatureWords;
  std::vector<const NoteSearchText *> m_texts;
  // The texts' bodies, one read nearer, and whether the note has voice lines, which are read
  // apart from the body.
  struct Body {
    const void *data = nullptr;  // bytes when ASCII, else UTF-16
    qsizetype size = 0;
    bool ascii = true;
    bool voice = false;
  };
  std::vector<Body> m_bodies;
  bool m_hasLast = false;
  QStringList m_lastTerms;
  std::vector<qsizetype> m_lastHits;
  std::vector<qsizetype> m_lastStarts;  // per hit, per term
  QList<Note> m_lastResults;  // the notes of the last hits
};

}  // namespace tuvo
