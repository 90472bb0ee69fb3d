#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/markdown_spans.h"

#include <QSet>

#include <array>
#include <unordered_map>
#include <vector>
#include <functional>

namespace tuvo::markdown {

// Keeps a note's parse incremental: the text is cut into chunks where a block may safely
// begin and each chunk's spans are kept with its place. An edit re-chunks and parses only
// the stretch between the last chunk it cannot have touched and the first later chunk that
// starts where an old one did; the chunks around it are reused, those after it moved by the
// edit's length change, and the joined lists are spliced rather than rebuilt. Chunk results
// are relative to the chunk, so a chunk that merely moved is found again. An unchanged text
// gives the identical ParsedNote object.
class MarkdownParseCache {
public:
  using SpansParser = std::function<SpansPtr(QStringView)>;

  // `maxExtensions`: how many single chunks an open chunk (unclosed fence or HTML block)
  // swallows before it takes the rest of the text at once.
  explicit MarkdownParseCache(SpansParser parser = {}, int maxExtensions = 8);

  [[nodiscard]] ParsedNotePtr parse(const QString &text);
  [[nodiscard]] ParsedNotePtr reparse(const QString &text);

  // The edit that took `before` to `after`, when the caller knows it (none: not known). The
  // next parse of `after`, or of the text further noted edits lead to, then takes it from the
  // last parsed text instead of comparing the two; one that does not fit them is not used.
  void noteChange(const QString &before, const QString &after, std::optional<ChangedRange> change);

  // What the last reparse made anew against the parse made before it: the items of its lists
  // that start before `stretch.start` are that parse's, those from `stretch.newEnd` on are
  // its items from `stretch.oldEnd` on, moved by the length change.
  struct Reparse {
    std::weak_ptr<const ParsedNote> before;
    std::weak_ptr<const ParsedNote> after;
    ChangedRange stretch;
  };
  [[nodiscard]] const Reparse &lastReparse() const { return m_reparse; }

  // Offset 0 and every line start where a new chunk may begin.
  [[nodiscard]] static QList<qsizetype> chunkStarts(QStringView text);

  // The number of chunk results the cache holds (the chunks of the last text).
  [[nodiscard]] qsizetype chunkCount() const { return m_pieces.size(); }

  // One chunk of the last text, extensions included: [start, end), how its parse ended and
  // how many items of each joined list are its own. A chunk keeps no lists of its own: its
  // items are found in the joined lists by these counts.
  using ItemCounts = std::array<quint32, MarkdownSpans::kListCount>;
  struct Piece {
    qsizetype start = 0;
    qsizetype end = 0;
    quint32 counts = 0;  // in m_profiles
    Tail tail = Tail::Closed;
    bool hasLinkReferences = false;
    [[nodiscard]] Piece shiftedBy(qsizetype d) const { return {start + d, end + d, counts, tail, hasLinkReferences}; }
  };
  // A long note has tens of thousands of pieces: kept in shared blocks like the joined lists.
  using Pieces = SpanList<Piece>;

  // The distinct item counts of the pieces, each kept once: most chunks of a note look alike.
  class CountProfiles {
  public:
    CountProfiles() { (void)intern(ItemCounts{}); }
    [[nodiscard]] quint32 intern(const ItemCounts &counts);
    [[nodiscard]] const ItemCounts &operator[](quint32 id) const { return m_counts[id]; }
    [[nodiscard]] size_t size() const { return m_counts.size(); }

  private:
    struct Hash {
      size_t operator()(const ItemCounts &c) const noexcept {
        size_t h = 1469598103934665603ULL;
        for (const quint32 v : c) h = (h ^ v) * 1099511628211ULL;
        return h;
      }
    };
    std::vector<ItemCounts> m_counts;
    std::unordered_map<ItemCounts, quint32, Hash> m_ids;
  };

  // A chunk's spans as the parse goes: freshly parsed, or an old chunk of the same text.
  struct ChunkSpans {
    SpansPtr fresh;
    qsizetype old = -1;
    Tail tail = Tail::Closed;
    bool hasLinkReferences = false;
  };

private:
  [[nodiscard]] ParsedNotePtr spliced(const QString &text);
  [[nodiscard]] ChunkSpans reusedOrParsed(const QString &text, qsizetype start, qsizetype end, qsizetype shift) const;
  // The spans of old chunk `k` on their own, relative to its start.
  [[nodiscard]] SpansPtr oldChunkSpans(qsizetype k) const;
  [[nodiscard]] qsizetype oldPieceAt(qsizetype start) const;

  // A freshly parsed chunk's spans with each string and table alignment list shared with an
  // equal one the cache already holds.
  [[nodiscard]] SpansPtr withSharedStrings(SpansPtr spans);
  // The noted edit from m_pieceText to the text it leads to, if that text is `text`.
  [[nodiscard]] std::optional<ChangedRange> knownChangeTo(const QString &text) const;

  SpansParser m_parser;
  int m_maxExtensions;
  std::optional<QString> m_lastText;
  ParsedNotePtr m_lastParse;
  // The chunks of m_pieceText and the table they were joined into.
  QString m_pieceText;
  Pieces m_pieces;
  CountProfiles m_profiles;
  SpansPtr m_joined;
  bool m_whole = false;  // one piece for a note with link references
  Reparse m_reparse;
  // The strings of the records, each kept once: moving or dropping a record then changes
  // the count of a string many records share, not of one of its own somewhere on the heap.
  QSet<QString> m_strings;
  // The few column alignments the tables have, kept once the same way.
  QList<QList<MarkdownCellAlign>> m_alignments;
  std::optional<ChangedRange> m_noted;
  QString m_notedAfter;
};

// The note's real text with the spans of a copy whose [start, end) is blanked, so that a
// line being typed does not restyle the lines around it. Same length, so offsets agree.
[[nodiscard]] ParsedNotePtr withBlankedLine(MarkdownParseCache &cache, const QString &text, qsizetype start,
                                            qsizetype end);

// The parse of only [0, headEnd) and [tailStart, end) of a text, each read as if it stood
// alone; the lines between have no spans. What a long note's first screen shows while its
// whole parse is made elsewhere.
[[nodiscard]] ParsedNotePtr windowedParse(const QString &text, qsizetype headEnd, qsizetype tailStart);

}  // namespace tuvo::markdown
