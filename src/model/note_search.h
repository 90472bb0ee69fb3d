#pragma once

#include "model/note.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

// One line of a note's searchable text.
struct SearchLine {
  QString text;     // normalised: lower case, white-space runs as one space, trimmed
  QString display;  // as a result row shows it
  int weight = 0;   // worth of a match here for the snippet, 10 to 60
};

[[nodiscard]] QString normalizeSearchText(QStringView text);

// A normalised text kept one byte a character when it is all ASCII, as most notes are, and
// in UTF-16 otherwise: the bytes halve what a store's search keeps and reads.
class SearchBody {
public:
  SearchBody() = default;
  explicit SearchBody(QString normalized);
  explicit SearchBody(QByteArray ascii) : m_ascii(std::move(ascii)) {}
  // ASCII bytes that lie in a block shared with other bodies, which `block` keeps.
  SearchBody(std::shared_ptr<const char[]> block, const char *bytes, qsizetype size)
      : m_ascii(QByteArray::fromRawData(bytes, size)), m_block(std::move(block)) {}

  [[nodiscard]] bool isAscii() const { return m_utf16.isNull(); }
  [[nodiscard]] QLatin1StringView ascii() const { return QLatin1StringView(m_ascii); }
  [[nodiscard]] QStringView utf16() const { return m_utf16; }
  [[nodiscard]] qsizetype size() const { return isAscii() ? m_ascii.size() : m_utf16.size(); }
  [[nodiscard]] QString toString() const { return isAscii() ? QString(ascii()) : m_utf16; }

private:
  QByteArray m_ascii;
  std::shared_ptr<const char[]> m_block;  // what m_ascii lies in, when it is shared
  QString m_utf16;  // null when the text is ASCII
};

// Lays ASCII bodies made one after the other side by side in blocks: a search reads the
// bodies of a list in its order, which then streams from memory instead of waiting on each.
class SearchBodyBlocks {
public:
  [[nodiscard]] SearchBody place(const QByteArray &ascii);

private:
  static constexpr qsizetype kBlockBytes = 64 * 1024;
  std::shared_ptr<char[]> m_block;
  qsizetype m_used = 0;
  qsizetype m_size = 0;
};

// Which letters and letter pairs a text holds: ASCII letters exactly, other letters and
// the pairs hashed onto 1,024 bits. A word or phrase whose bits are not all there is not in
// the text, so most notes are passed over without reading them; for a single ASCII letter
// the answer is exact.
class SearchSignature {
public:
  void addText(QStringView normalized);
  void addText(QLatin1StringView normalized);
  void addText(const SearchBody &normalized);
  [[nodiscard]] bool holds(const SearchSignature &needed) const {
    for (size_t i = 0; i < m_ascii.size(); ++i)
      if ((m_ascii[i] & needed.m_ascii[i]) != needed.m_ascii[i]) return false;
    for (size_t i = 0; i < m_hashed.size(); ++i)
      if ((m_hashed[i] & needed.m_hashed[i]) != needed.m_hashed[i]) return false;
    return true;
  }
  // The bits as words: the letters', then the hashed ones.
  static constexpr size_t kWords = 18;
  [[nodiscard]] quint64 word(size_t i) const { return i < 2 ? m_ascii[i] : m_hashed[i - 2]; }
  // Whether holding this term's bits means holding the term.
  [[nodiscard]] static bool isExactFor(QStringView term) { return term.size() == 1 && term[0].unicode() < 128; }

private:
  template <typename Unit>
  void addUnits(const Unit *units, qsizetype count);
  void setHashed(quint32 hash) { m_hashed[(hash >> 6) & 15] |= quint64(1) << (hash & 63); }
  std::array<quint64, 2> m_ascii{};
  std::array<quint64, 16> m_hashed{};
};

// A note's body normalised in one pass (line feeds kept as line ends), its voice lines
// normalised one a line (the assistant looks for a question's words in both on every question),
// and the signature of both.
struct NoteSearchText {
  SearchBody body;
  SearchSignature signature;
  QString voice;
};
// With `blocks`, an ASCII body is placed in them.
[[nodiscard]] NoteSearchText makeNoteSearchText(const Note &note, SearchBodyBlocks *blocks = nullptr);
// Body lines, then per voice attachment its summary, transcript and written posts.
[[nodiscard]] QList<SearchLine> noteSearchText(const Note &note);
// Visits the same lines without building them all; the visitor returns false to stop.
void forEachSearchLine(const Note &note, const std::function<bool(const SearchLine &)> &visit);
// Every query word or quoted phrase within one line; words may be on different lines.
[[nodiscard]] bool noteMatchesQuery(const Note &note, QStringView query);
// Whether an ASCII text not yet normalised may hold every one of `terms` (normalised) once it
// is: false only when it cannot, read without normalising it.
[[nodiscard]] bool asciiTextMayHold(QStringView text, const QStringList &terms);
[[nodiscard]] std::optional<QString> searchSnippet(const Note &note, QStringView query);
// The display texts joined with "\n", the text of a note for the assistant's retrieval.
[[nodiscard]] QString noteSearchLines(const Note &note);

}  // namespace tuvo
