#pragma once

#include "core/json/json_value.h"
#include "model/doc_op.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tuvo {

namespace json::detail {
template <typename Container>
class Writer;
}

// Operations in a compact form: replica names as indices into one list, texts as slices of one
// buffer laid end to end. Local edits append to a list their caller keeps (a keystroke adds a
// record and its units, no allocation of its own), a batch read from the wire is parsed into
// one, and NoteDoc::applyOps applies one in a single pass. The JSON arrays of doc_op.h are made
// only when asked: toJson() gives them as values, toUtf8() writes their text directly, byte
// for byte json::encodeUtf8(json::Value(toJson())).
class DocOpList {
public:
  static constexpr std::uint32_t kNoReplica = UINT32_MAX;
  struct Record {
    enum Kind : std::uint8_t { Insert, Delete, Register };
    Kind kind;
    bool isLeft;
    bool deleted;
    std::uint32_t replica;
    std::uint32_t parentReplica;  // kNoReplica for the root
    qint64 counter;
    qint64 other;  // the parent's counter, the count of a delete, a register's index
    qsizetype textAt;
    qsizetype textSize;
  };

  // `parentReplica` null for the root.
  void addInsert(QStringView replica, qint64 counter, const QString *parentReplica, qint64 parentCounter, bool isLeft,
                 QStringView text, bool deleted = false);
  void addDelete(QStringView replica, qint64 counter, qint64 count);
  void add(DocOp &&op);
  void append(const DocOpList &other);
  // Empties the list and keeps its room, for a caller that sends and reuses it.
  void clear();
  // Empties the list, its names too, for the next batch of any document; keeps the room of its
  // records and units unless more than `keptBytes` of them were written.
  void reset(std::size_t keptBytes);

  [[nodiscard]] qsizetype size() const { return qsizetype(m_records.size()); }
  [[nodiscard]] bool isEmpty() const { return m_records.empty(); }
  [[nodiscard]] const Record &at(qsizetype i) const { return m_records[size_t(i)]; }
  [[nodiscard]] const QString &nameOf(const Record &r) const { return m_names[r.replica]; }
  [[nodiscard]] QStringView textOf(const Record &r) const { return QStringView(m_units).sliced(r.textAt, r.textSize); }

  [[nodiscard]] json::Array toJson(const Record &r) const;
  [[nodiscard]] json::Array toJson() const;
  [[nodiscard]] QByteArray toUtf8() const;
  // Appends what toUtf8() gives to `to`, using its room, for a caller that gathers many lists
  // in one buffer; `to` is left as it was when the list cannot be written.
  void appendUtf8(QByteArray &to) const;

  // QStringView or QLatin1StringView.
  template <typename View>
  std::uint32_t nameIndex(View name);

private:
  friend class NoteDoc;

  std::uint32_t writtenNameIndex(QStringView name);
  [[nodiscard]] qsizetype utf8Room() const;
  void write(json::detail::Writer<QByteArray> &out) const;
  void writeName(json::detail::Writer<QByteArray> &out, std::uint32_t name) const;

  std::vector<QString> m_names;
  // The first names as JSON strings in UTF-8, quotes and escapes included: local edits write
  // them in every operation. Lists read from the wire, seldom written, leave them out.
  std::vector<QByteArray> m_namesJson;
  QHash<QString, std::uint32_t> m_nameIndex;  // once there are many names
  std::uint32_t m_lastName = 0;
  std::vector<Record> m_records;
  QString m_units;
  std::vector<DocRegisterOp> m_registers;
};

}  // namespace tuvo
