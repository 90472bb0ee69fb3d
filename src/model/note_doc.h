#pragma once

#include "core/error.h"
#include "core/json/json_value.h"
#include "core/text/changed_range.h"
#include "model/doc_anchor.h"
#include "model/doc_op.h"
#include "model/doc_op_list.h"
#include "model/fugue_tree.h"
#include "model/note_doc_fields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <span>
#include <vector>

namespace tuvo {

enum class NoteDocErrorKind { UnsupportedSnapshot };
using NoteDocError = Error<NoteDocErrorKind>;

struct DocRegister {
  json::Value value;
  qint64 counter = 0;
  QString replica;
};

struct NoteDocLimits {
  int chunkSize = FugueTree::kDefaultChunkSize;
  // Waiting operations beyond these are dropped with a log line, so that a peer cannot grow
  // every snapshot without end by naming parents that never come.
  qsizetype maxWaitingOps = 100000;
  qsizetype maxWaitingBytes = 16 * 1024 * 1024;
};

// The replicated form of one note: the body as a FugueTree, every other field as a named
// last-writer register. Operations are JSON arrays (see doc_op.h); local edits are made as
// operations and applied through the same path as remote ones. Operations whose target has
// not arrived wait inside the document (and its snapshot) until it does. See README.md.
class NoteDoc {
public:
  using Limits = NoteDocLimits;
  static constexpr qsizetype kPieceUnits = 8149;
  static constexpr qsizetype kBatchBytes = 49152;

  explicit NoteDoc(QString replica, Limits limits = {});
  // An empty document with the snapshot merged in; throws NoteDocError.
  [[nodiscard]] static NoteDoc create(const json::Object &snapshot, QString replica, Limits limits = {});

  // Merges a snapshot; returns whether anything changed. Throws NoteDocError for another
  // version, before changing anything.
  bool fromSnapshot(const json::Object &snapshot);
  [[nodiscard]] json::Object toSnapshot() const;

  // The snapshot as JSON text, byte for byte json::encode(toSnapshot()) (encodeUtf8 for the
  // bytes), written straight from the tree (note_doc_snapshot.cpp).
  [[nodiscard]] QString toSnapshotText() const;
  [[nodiscard]] QByteArray toSnapshotUtf8() const;
  // create() from the snapshot's JSON text: what these writers write is read in one pass
  // without building its json::Value; any other text goes through json::parse and create(),
  // with the same result and the same errors (json::ParseError, NoteDocError).
  [[nodiscard]] static NoteDoc createFromText(QStringView text, QString replica, Limits limits = {});
  [[nodiscard]] static NoteDoc createFromUtf8(QByteArrayView bytes, QString replica, Limits limits = {});

  // Applies one operation; operations it releases wait in ready until flushPending().
  void applyOp(const json::Value &op);
  void flushPending();
  // Clears changed, applies all, flushes; returns changed.
  bool applyOps(std::span<const json::Value> ops);
  bool applyOps(const DocOpList &ops);
  // applyOps() of the operations in `bytes`, the UTF-8 JSON text of an array of them; what
  // json::encodeUtf8 writes is read without a json::Value per operation. Nullopt, with
  // nothing applied, when the text is not a JSON array.
  std::optional<bool> applyOpsUtf8(QByteArrayView bytes);
  // The whole state as batches of operations that rebuild it in an empty document.
  [[nodiscard]] QList<json::Array> mergeRemote() const;
  json::Array writeRegister(const QString &name, const json::Value &value, qint64 counterHint);
  [[nodiscard]] qint64 nextCounter() const;

  // Replaces `removeCount` units at `start` by `text` as this replica: the deletes, then one
  // insert; each applied at once and appended to `made`, which the caller keeps from one edit
  // to the next (a keystroke allocates nothing of its own) and sends when it likes.
  void localReplace(qsizetype start, qsizetype removeCount, QStringView text, DocOpList &made);

  [[nodiscard]] const QString &replica() const { return m_replica; }
  [[nodiscard]] const QString &text() { return m_unbuilt ? m_unbuilt->text : m_tree.text(); }
  [[nodiscard]] FugueTree &tree() { return body(); }
  [[nodiscard]] bool changed() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }
  [[nodiscard]] const DocRegister *reg(QStringView name) const;
  [[nodiscard]] std::optional<qint64> clockOf(QStringView replica) const;
  [[nodiscard]] qsizetype waitingCount() const { return m_waitingOps; }
  // Inserts, batches and snapshots refused so far because they named an id this document
  // holds with other content (logged each time).
  [[nodiscard]] qsizetype refusedCount() const { return m_refused; }

  // The note fields (note_doc_update.cpp).
  json::Array update(const NoteDocFields &note, std::optional<ChangedRange> hint, qint64 nowMs);
  // `places`: where the text changed, as disjoint ranges sorted by start in the new text's
  // offsets (oldEnd - start units of the old text each); used only when they fit both texts,
  // else the texts are compared whole.
  json::Array update(const NoteDocFields &note, const QList<ChangedRange> &places, qint64 nowMs);
  [[nodiscard]] NoteDocFields fields();
  // Offsets of attachment characters no attachment of the register sits on.
  [[nodiscard]] QList<qsizetype> strayAttachmentChars(bool *allHeld = nullptr);
  // The stray characters of the text with the line break of a line of their own: (at, units),
  // ascending.
  [[nodiscard]] QList<std::pair<qsizetype, qsizetype>> hiddenStrays(const QString &text, bool *allHeld = nullptr);
  [[nodiscard]] QList<DocFormatSpan> formats();
  [[nodiscard]] QList<json::Object> attachments();
  [[nodiscard]] std::optional<QList<DocDrawingElement>> drawing() const;
  [[nodiscard]] std::optional<qint64> createdAt() const { return timeRegister(u"created"); }
  [[nodiscard]] std::optional<qint64> archivedAt() const { return timeRegister(u"archived"); }
  [[nodiscard]] std::optional<qint64> hiddenAt() const { return timeRegister(u"hidden"); }
  [[nodiscard]] std::optional<qint64> trashedAt() const { return timeRegister(u"trashed"); }
  void setReaders(NoteDocReaders readers) { m_readers = std::move(readers); }

  // Anchors (note_doc_anchors.cpp).
  [[nodiscard]] static std::optional<DocAnchor> parseAnchorKey(QStringView key) { return DocAnchor::parseKey(key); }
  [[nodiscard]] DocAnchor anchorAt(qsizetype offset);
  [[nodiscard]] bool isAnchorKnown(const DocAnchor &anchor) const;
  [[nodiscard]] std::optional<qsizetype> anchorOffset(const DocAnchor &anchor);
  // The index of the range (sorted by start, ends inclusive) holding the anchored unit, or -1.
  [[nodiscard]] qsizetype offsetOfAnchor(std::span<const DocTextRange> ranges, QStringView key);

  void checkInvariants() const;
  [[nodiscard]] QString debugDump() const;

private:
  struct Waiting {
    DocId key;
    json::Array ops;
    qsizetype bytes = 0;  // the ops' encoded size, counted against the limit
  };
  // A snapshot's runs, read and checked to be in document order, before the tree is built
  // from them: opening a note shows its text; the first edit or query builds the tree.
  struct Unbuilt {
    std::vector<QString> names;
    std::vector<FugueTree::RunRecord> runs;
    QString units;
    QString text;  // the units of the runs not deleted
    FugueTree::RunLinks links;
  };

  // The tree, built first if a snapshot left it unbuilt; const readers (a save, a merge)
  // build it too, so a document is no more for use from two threads at once than before.
  FugueTree &body() const {
    if (m_unbuilt) buildBody();
    return m_tree;
  }
  void buildBody() const;

  bool assignNodes(const json::Array &tuples);
  void readClock(const json::Value *clock);
  void readRegisters(const json::Value *regs);
  void readPending(const json::Value *pending);
  template <typename Char>
  bool readSnapshot(const Char *begin, const Char *end);
  template <typename Out>
  [[nodiscard]] Out writeSnapshot() const;
  [[nodiscard]] json::Object registersJson() const;
  [[nodiscard]] json::Object clockJson() const;
  [[nodiscard]] json::Array pendingJson() const;
  void applyBatch(const DocOpList &batch);
  [[nodiscard]] bool readOps(const char *begin, const char *end, DocOpList &batch);

  void apply(const json::Value &op, DocOp &&parsed);
  void applyInsert(const DocInsertOp &op);
  void integrateInsert(const DocInsertOp &op, FugueTree::Node parent);
  void integrateRun(const QString &replica, qint64 counter, bool deleted, bool isLeft, FugueTree::Node parent,
                    QStringView text);
  void applyDelete(const DocDeleteOp &op);
  void applyDelete(const QString &replica, qint64 counter, qint64 count);
  void applyRegister(const DocRegisterOp &op);
  void wait(DocId key, json::Array op);
  // Whether an insert's ids are held as other units; counts and logs the refusal if so.
  bool refuseHeldDifferently(const QString &replica, qint64 counter, bool isLeft, FugueTree::Node parent,
                             QStringView text);
  [[nodiscard]] bool batchHeldDifferently(const DocOpList &batch);
  [[nodiscard]] bool snapshotHeldDifferently(const json::Array &tuples);
  void release(const QString &replica, qint64 first, qint64 last);
  void raiseClock(const QString &replica, qint64 counter);
  [[nodiscard]] std::optional<qint64> timeRegister(QStringView name) const;
  [[nodiscard]] QList<DocDrawingElement> drawingElements() const;

  QString m_replica;
  Limits m_limits;
  mutable FugueTree m_tree;
  mutable std::optional<Unbuilt> m_unbuilt;
  std::vector<std::pair<QString, DocRegister>> m_registers;
  QHash<QString, qsizetype> m_registerIndex;
  std::vector<std::pair<QString, qint64>> m_clock;
  QHash<QString, qsizetype> m_clockIndex;
  mutable qsizetype m_ownClock = -1;  // this replica's slot in m_clock, once looked up
  qsizetype m_lastClock = -1;         // the slot raiseClock() found last
  // In the order each key was first used; released entries are emptied and compacted later.
  std::vector<Waiting> m_waiting;
  QHash<QString, qsizetype> m_waitingIndex;
  // The same slots by replica and counter, so that a run releases what waits for it with one
  // search however long it is.
  QHash<QString, std::map<qint64, qsizetype>> m_waitingByReplica;
  qsizetype m_waitingOps = 0;
  qsizetype m_waitingBytes = 0;
  qsizetype m_refused = 0;
  std::vector<json::Value> m_ready;
  // Reused by localReplace, which runs on every keystroke, and by each delete applied.
  struct DeleteRun {
    FugueTree::Node first;
    qint64 count;
  };
  std::vector<DeleteRun> m_scratchDeletes;
  std::vector<FugueTree::Node> m_scratchNodes;
  bool m_changed = false;
  bool m_readingNodes = false;
  NoteDocReaders m_readers;
};

}  // namespace tuvo
