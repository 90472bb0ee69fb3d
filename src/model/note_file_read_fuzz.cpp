// The notes of a settings file, from fuzzed JSON: reading never fails, every note it keeps
// has a usable id of its own, and what it writes back reads back the same.
#include "core/json/json.h"
#include "model/note_file_reader.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  if (size > 64 * 1024) return 0;
  tuvo::json::Value value;
  try {
    value = tuvo::json::parseUtf8(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
  } catch (const tuvo::json::ParseError &) {
    return 0;
  }
  for (const auto form : {tuvo::NoteFileForm::object, tuvo::NoteFileForm::list}) {
    const tuvo::NoteFileRead read = tuvo::readNoteFile(value, form);
    QSet<QString> ids;
    for (const tuvo::Note &note : read.notes) {
      if (note->id.isEmpty() || ids.contains(note->id)) std::abort();
      ids.insert(note->id);
      const tuvo::json::Object written = note.toJson();
      const std::optional<tuvo::Note> again = tuvo::Note::fromJson(written);
      if (!again || again->toJson() != written) std::abort();
      if (!tuvo::keepsEverything(written, again->toJson())) std::abort();
      (void)note.displayTitle();
      (void)note.isBlank();
    }
    for (const tuvo::NoteTombstone &t : read.tombstones) {
      if (tuvo::NoteTombstone::fromJson(t.toJson()) != t) std::abort();
    }
  }
  return 0;
}
