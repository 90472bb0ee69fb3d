// Local edits from fuzzed bytes on two replicas, exchanged both ways: each replica must
// match the same edits made on a plain string, both must end equal, and a snapshot must
// rebuild the same text, and so must the operations each side listed, sent as text.
#include "core/json/json.h"
#include "model/note_doc.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Past its end the input reads as zeros, so an edit cut short is still carried out, and the loop
// on more() ends after it.
struct Reader {
  const uint8_t *data;
  size_t size;
  size_t at = 0;
  [[nodiscard]] bool more() const { return at < size; }
  uint32_t next() { return at < size ? data[at++] : 0; }
  uint32_t next16() { return next() | (next() << 8); }
};

QString insertedText(Reader &in) {
  // Holds the attachment character and both halves of a surrogate pair as separate units, so texts
  // contain lone halves as well as whole pairs.
  static const char16_t kUnits[] = {u'a', u'b', u'\n', u' ', 0xFFFC, 0xD83D, 0xDE00, u'#', 0x00E9};
  QString text;
  const uint32_t length = in.next() % 12;
  for (uint32_t i = 0; i < length; ++i) text.append(QChar(kUnits[in.next() % std::size(kUnits)]));
  return text;
}

// One way only. mergeRemote() is not told what `to` has, so repeated exchanges must do no harm.
void exchange(tuvo::NoteDoc &from, tuvo::NoteDoc &to) {
  for (const tuvo::json::Array &batch : from.mergeRemote()) to.applyOps(batch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  // The whole text is compared after each edit, so the cost grows much faster than the input.
  if (size > 4096) return 0;
  Reader in{data, size};
  tuvo::NoteDocLimits limits;
  limits.chunkSize = 4 + int(in.next() % 60);
  tuvo::NoteDoc docs[2] = {tuvo::NoteDoc(QStringLiteral("replica-a"), limits),
                           tuvo::NoteDoc(QStringLiteral("replica-b"), limits)};
  QString plain[2];
  tuvo::DocOpList made[2];
  while (in.more()) {
    const uint32_t op = in.next();
    const int side = int(op & 1);
    tuvo::NoteDoc &doc = docs[side];
    // Bit 0 picks the replica and the next three bits the action: all zero, as in 0, 1 or 16,
    // exchanges, anything else edits.
    if ((op >> 1) % 8 == 0) {
      exchange(docs[side], docs[1 - side]);
      // A plain string cannot foresee how concurrent edits merge, so the receiver's copy restarts
      // from its document.
      plain[1 - side] = docs[1 - side].text();
      continue;
    }
    const qsizetype length = plain[side].size();
    const qsizetype start = length == 0 ? 0 : qsizetype(in.next16()) % (length + 1);
    const qsizetype remove = length - start == 0 ? 0 : qsizetype(in.next()) % (length - start + 1);
    const QString text = insertedText(in);
    doc.localReplace(start, remove, text, made[side]);
    plain[side].replace(start, remove, text);
    if (doc.text() != plain[side]) std::abort();
  }
  // Both directions are needed: the first call brings only the second replica up to date.
  exchange(docs[0], docs[1]);
  exchange(docs[1], docs[0]);
  if (docs[0].text() != docs[1].text()) std::abort();
  for (tuvo::NoteDoc &doc : docs) doc.checkInvariants();
  tuvo::NoteDoc rebuilt = tuvo::NoteDoc::create(docs[0].toSnapshot(), QStringLiteral("replica-c"), limits);
  if (rebuilt.text() != docs[0].text()) std::abort();
  tuvo::NoteDoc replayed(QStringLiteral("replica-d"), limits);
  // All of the first replica's operations come before any of the second's, so some may arrive
  // ahead of what they build on; none may be left waiting at the end.
  for (const tuvo::DocOpList &list : made) {
    const QByteArray wire = list.toUtf8();
    if (wire != tuvo::json::encodeUtf8(tuvo::json::Value(list.toJson()))) std::abort();
    // Tests only that the text was read as operations, not the bool inside the optional.
    if (!replayed.applyOpsUtf8(wire)) std::abort();
  }
  if (replayed.text() != docs[0].text() || replayed.waitingCount() != 0) std::abort();
  return 0;
}
