// Snapshots and operations as another device might send them, from fuzzed JSON: merging
// must refuse or take them without a crash, keep the document's invariants, and the
// document's own snapshot must rebuild the same text and fields.
#include "core/json/json.h"
#include "model/note_doc.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  if (size > 64 * 1024) return 0;
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  tuvo::NoteDocLimits limits;
  limits.chunkSize = 8;
  limits.maxWaitingOps = 64;
  limits.maxWaitingBytes = 16 * 1024;
  // Reading the text straight must end as parsing it and creating from the value ends.
  const auto outcome = [&](auto &&read) -> QString {
    try {
      tuvo::NoteDoc doc = read();
      // The text first: a read that leaves the tree for later gives it from the runs.
      const QString first = doc.text();
      doc.checkInvariants();
      if (first != doc.text()) std::abort();
      return doc.toSnapshotText() + u'|' + doc.text();
    } catch (const tuvo::json::ParseError &) {
      return QStringLiteral("parse error");
    } catch (const tuvo::NoteDocError &) {
      return QStringLiteral("unsupported");
    }
  };
  const QString direct = outcome([&] { return tuvo::NoteDoc::createFromUtf8(bytes, QStringLiteral("r"), limits); });
  const QString generic = outcome([&] {
    return tuvo::NoteDoc::create(tuvo::json::parseUtf8(bytes).toObject(), QStringLiteral("r"), limits);
  });
  if (direct != generic) std::abort();
  tuvo::json::Value value;
  try {
    value = tuvo::json::parseUtf8(bytes);
  } catch (const tuvo::json::ParseError &) {
    return 0;
  }
  tuvo::NoteDoc doc(QStringLiteral("local"), limits);
  tuvo::DocOpList sent;
  doc.localReplace(0, 0, QStringLiteral("local text\n"), sent);
  if (value.isObject()) {
    try {
      doc.fromSnapshot(value.toObject());
    } catch (const tuvo::NoteDocError &) {
      return 0;
    }
  } else if (value.isArray()) {
    // A list of operations, or a list of batches.
    for (const tuvo::json::Value &item : value.toArray()) {
      if (item.isArray() && !item.toArray().isEmpty() && item.toArray().first().isArray()) {
        doc.applyOps(item.toArray());
      } else {
        doc.applyOp(item);
      }
    }
    doc.flushPending();
  }
  doc.checkInvariants();
  (void)doc.fields();
  const tuvo::json::Object snapshot = doc.toSnapshot();
  tuvo::NoteDoc again = tuvo::NoteDoc::create(snapshot, QStringLiteral("other"), limits);
  again.checkInvariants();
  if (again.text() != doc.text()) std::abort();
  if (tuvo::json::encode(again.toSnapshot()) != tuvo::json::encode(snapshot)) std::abort();
  if (doc.toSnapshotText() != tuvo::json::encode(snapshot)) std::abort();
  return 0;
}
