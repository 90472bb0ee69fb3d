/*
 * Converts transcripts, summaries and written posts between JSON and C++ values, and splits a
 * transcript into paragraphs. On reading, a missing required field rejects the whole record, while
 * an unusable optional one is dropped. On writing, unset optional fields are left out, so they
 * read back as unset. Grouping asks for the end of the paragraph at the current start and
 * continues from there.
 */
#include "attachments/voice_records.h"

#include "core/json/json_read.h"
#include "core/text/text.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Indexed by the numeric value of VoiceTakeKind, so the order must follow the enum. The same
// strings are written to JSON and matched on reading, so renaming one makes stored posts of that
// kind unreadable.
constexpr std::array<QStringView, 3> kTakeKindNames{u"x", u"linkedin", u"custom"};

// Treats a negative number like an absent one. For s and e that rejects the segment, while for sp
// it only leaves the segment without a speaker.
std::optional<qint64> nonNegativeInt(const json::Object &obj, QStringView key) {
  const auto v = json::readOptionalInt(obj, key);
  if (!v || *v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::optional<TranscriptSegment> TranscriptSegment::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const auto s = nonNegativeInt(o, u"s");
  const auto e = nonNegativeInt(o, u"e");
  const auto t = json::readOptionalString(o, u"t");
  if (!s || !e || !t) return std::nullopt;
  return TranscriptSegment{*s, *e, *t, nonNegativeInt(o, u"sp")};
}

json::Object TranscriptSegment::toJson() const {
  json::Object o{{u"s"_s, s}, {u"e"_s, e}, {u"t"_s, t}};
  if (sp) o.insert(u"sp"_s, *sp);
  return o;
}

std::optional<Transcript> Transcript::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const auto lang = json::readOptionalString(o, u"lang");
  const auto engine = json::readOptionalString(o, u"engine");
  const auto at = json::readOptionalInt(o, u"at");
  if (!lang || !engine || !at || !o.value(u"segments").isArray()) return std::nullopt;
  Transcript t;
  t.lang = *lang;
  t.engine = *engine;
  t.at = *at;
  t.segments = json::readList<TranscriptSegment>(o, u"segments", &TranscriptSegment::fromJson);
  const auto jobId = json::readOptionalString(o, u"jobId");
  if (jobId && !jobId->isEmpty()) t.jobId = jobId;
  const json::Value speakers = o.value(u"speakers");
  if (speakers.isObject()) {
    for (const auto &[key, name] : speakers.toObject()) {
      bool ok = false;
      // toLongLong clears ok on overflow but also accepts "+5" and " 5 ", so the digit test below
      // is still needed. "07" passes both and becomes speaker 7.
      const qint64 n = key.toLongLong(&ok, 10);
      // Only plain decimals: no sign, no spaces.
      if (!ok || key.isEmpty() ||
          !std::all_of(key.begin(), key.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        continue;
      if (!name.isString()) continue;
      t.speakers.insert(n, name.toString());
    }
  }
  return t;
}

json::Object Transcript::toJson() const {
  json::Array segs;
  segs.reserve(segments.size());
  for (const auto &s : segments) segs.append(s.toJson());
  json::Object o{{u"lang"_s, lang}, {u"engine"_s, engine}, {u"at"_s, at}, {u"segments"_s, segs}};
  if (jobId) o.insert(u"jobId"_s, *jobId);
  if (!speakers.isEmpty()) {
    json::Object names;
    for (auto it = speakers.begin(); it != speakers.end(); ++it) names.insert(QString::number(it.key()), it.value());
    o.insert(u"speakers"_s, names);
  }
  return o;
}

// Segments with speakers 1, 0, none and 1 give the list 1, 0.
QList<qint64> Transcript::speakerNumbers() const {
  QList<qint64> out;
  for (const auto &s : segments) {
    if (s.sp && !out.contains(*s.sp)) out.append(*s.sp);
  }
  return out;
}

bool operator==(const Transcript &a, const Transcript &b) {
  return a.engine == b.engine && a.at == b.at && a.lang == b.lang && a.jobId == b.jobId &&
         a.segments.size() == b.segments.size() && a.speakers == b.speakers;
}

// The first segment is taken unconditionally. If one segment ends at 2000 and the next starts at
// 3500, the gap of 1500 keeps them together, while a start at 3501 splits them. Overlapping
// segments have a negative gap and stay together too.
qsizetype transcriptParagraphEnd(const QList<TranscriptSegment> &segments, qsizetype start) {
  qsizetype end = start + 1;
  while (end < segments.size() && end - start < 6 && segments[end].s - segments[end - 1].e <= 1500) ++end;
  // Matters when start is already at or past the end of the list, where start + 1 would lie
  // outside it.
  return std::min(end, segments.size());
}

QList<QList<TranscriptSegment>> groupTranscriptSegments(const QList<TranscriptSegment> &segments) {
  QList<QList<TranscriptSegment>> out;
  // The end is at least start + 1 for a start inside the list, so the loop advances and no segment
  // is lost or repeated. Thirteen segments without long pauses give paragraphs of 6, 6 and 1.
  for (qsizetype start = 0; start < segments.size();) {
    const qsizetype end = transcriptParagraphEnd(segments, start);
    out.append(segments.mid(start, end - start));
    start = end;
  }
  return out;
}

std::optional<VoiceSummary> VoiceSummary::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const auto engine = json::readOptionalString(o, u"engine");
  const auto at = json::readOptionalInt(o, u"at");
  const auto title = json::readOptionalString(o, u"title");
  const json::Value points = o.value(u"points");
  if (!engine || !at || !title || !points.isArray()) return std::nullopt;
  VoiceSummary s{*engine, *at, *title, {}, o.value(u"named") == json::Value(true)};
  for (const auto &p : points.toArray()) {
    if (p.isString()) s.points.append(p.toString());
  }
  // Entries that are not strings were skipped above, so a list without a single usable point
  // rejects the whole summary.
  if (s.points.isEmpty()) return std::nullopt;
  return s;
}

json::Object VoiceSummary::toJson() const {
  json::Array ps;
  for (const auto &p : points) ps.append(p);
  json::Object o{{u"engine"_s, engine}, {u"at"_s, at}, {u"title"_s, title}, {u"points"_s, ps}};
  if (named) o.insert(u"named"_s, true);
  return o;
}

bool operator==(const VoiceSummary &a, const VoiceSummary &b) {
  return a.engine == b.engine && a.at == b.at && a.title == b.title && a.points.size() == b.points.size();
}

QString voiceTakeKindName(VoiceTakeKind kind) {
  return kTakeKindNames[static_cast<size_t>(kind)].toString();
}

std::optional<WrittenPost> WrittenPost::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value kind = o.value(u"kind");
  // Stays -1 when kind is missing, not a string or an unknown name, which rejects the post below.
  // Any other k is a valid enum value.
  int k = -1;
  for (int i = 0; i < int(kTakeKindNames.size()); ++i) {
    if (kind.isString() && kind.stringView() == kTakeKindNames[size_t(i)]) k = i;
  }
  const auto text = json::readOptionalString(o, u"text");
  const auto engine = json::readOptionalString(o, u"engine");
  const auto at = json::readOptionalInt(o, u"at");
  if (k < 0 || !text || text::isBlank(*text) || !engine || !at) return std::nullopt;
  WrittenPost p{static_cast<VoiceTakeKind>(k), *text, *engine, *at, std::nullopt};
  const auto instruction = json::readOptionalString(o, u"instruction");
  if (instruction && !instruction->isEmpty()) p.instruction = instruction;
  return p;
}

json::Object WrittenPost::toJson() const {
  json::Object o{{u"kind"_s, voiceTakeKindName(kind)}, {u"text"_s, text}, {u"engine"_s, engine}, {u"at"_s, at}};
  if (instruction) o.insert(u"instruction"_s, *instruction);
  return o;
}

}  // namespace tuvo
