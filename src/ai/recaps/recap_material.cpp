#include "ai/recaps/recap_material.h"

#include "ai/recaps/recap_gathering.h"

#include "ai/recaps/recap_text.h"
#include "core/sha256.h"
#include "core/text/text.h"

#include <QSet>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kMinuteMs = 60000;
constexpr QChar kAnchor = QChar(0xFFFC);

QStringView trimmedView(QStringView line) {
  while (!line.isEmpty() && text::isWhiteSpace(line.front().unicode())) line = line.sliced(1);
  while (!line.isEmpty() && text::isWhiteSpace(line.back().unicode())) line.chop(1);
  return line;
}

// Whether no character next to a line break may be white space (anything up to U+0020 or
// from U+0085 on counts) and there is no anchor, for the characters from 1 to n − 2; eight
// at a time where the processor can.
bool plainNearBreaks(const char16_t *p, qsizetype n) {
  qsizetype i = 1;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(0x0A), anchor = _mm_set1_epi16(short(0xFFFC));
  const __m128i low = _mm_set1_epi16(0x20), high = _mm_set1_epi16(0x84), zero = _mm_setzero_si128();
  __m128i found = zero;
  for (; i + 9 <= n; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
    const __m128i nearBreak = _mm_or_si128(_mm_cmpeq_epi16(before, lf), _mm_cmpeq_epi16(after, lf));
    // Unsigned: c <= 0x20 when c − 0x20 saturates to 0, c < 0x85 when c − 0x84 does.
    const __m128i isLow = _mm_cmpeq_epi16(_mm_subs_epu16(c, low), zero);
    const __m128i notHigh = _mm_cmpeq_epi16(_mm_subs_epu16(c, high), zero);
    const __m128i maySpace = _mm_or_si128(isLow, _mm_andnot_si128(notHigh, _mm_cmpeq_epi16(zero, zero)));
    found = _mm_or_si128(found, _mm_or_si128(_mm_and_si128(nearBreak, maySpace), _mm_cmpeq_epi16(c, anchor)));
  }
  if (_mm_movemask_epi8(found)) return false;
#endif
  for (; i + 1 < n; ++i) {
    const char16_t c = p[i];
    if (c == 0xFFFC || ((p[i - 1] == u'\n' || p[i + 1] == u'\n') && (c <= 0x20 || c >= 0x85))) return false;
  }
  return true;
}

// Whether the text (its one last line break taken off) is already what the cleaning gives: no
// anchor, no blank line, no line that starts or ends with white space.
bool alreadyClean(QStringView text) {
  const qsizetype n = text.size();
  if (n == 0 || text::isWhiteSpace(text.front().unicode()) || text::isWhiteSpace(text.back().unicode())) return false;
  if (text.front() == kAnchor || text.back() == kAnchor) return false;
  if (plainNearBreaks(text.utf16(), n)) return true;
  // Text in other scripts, or space near a break: line by line.
  if (text.contains(kAnchor)) return false;
  for (qsizetype start = 0; start < n;) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = n;
    if (end == start || text::isWhiteSpace(text[start].unicode()) || text::isWhiteSpace(text[end - 1].unicode()))
      return false;
    start = end + 1;
  }
  return true;
}

// The body without attachment anchors and blank lines: every note of a year goes through here.
QString plainText(const QString &body) {
  // Most bodies lose nothing but a last line break: keep their text then.
  const qsizetype kept = body.endsWith(u'\n') ? body.size() - 1 : body.size();
  if (kept == 0) return QString();
  if (alreadyClean(QStringView(body).first(kept))) return kept == body.size() ? body : body.first(kept);

  QString out;
  out.reserve(body.size());
  QString scratch;
  for (qsizetype start = 0; start <= body.size();) {
    qsizetype end = body.indexOf(u'\n', start);
    if (end < 0) end = body.size();
    QStringView line = QStringView(body).sliced(start, end - start);
    if (line.contains(kAnchor)) {
      scratch = line.toString();
      scratch.remove(kAnchor);
      line = scratch;
    }
    line = trimmedView(line);
    if (!line.isEmpty()) {
      if (!out.isEmpty()) out += u'\n';
      out += line;
    }
    start = end + 1;
  }
  return out;
}

QString millis(Instant at) { return QString::number(at.toMillis()); }

QString doneKey(const RecapTask &task) { return u"d:"_s + task.id + u':' + QString::number(*task.doneAtMs); }
QString openKey(const RecapTask &task) {
  return u"o:"_s + task.id + u':' + (task.doneAtMs ? QString::number(*task.doneAtMs) : QString());
}

}  // namespace

QString debugText(const RecapCounts &c) {
  return u"RecapCounts(%1 notes, %2 done, %3 voice, %4 min)"_s.arg(c.notes).arg(c.done).arg(c.voice).arg(c.minutes);
}

RecapGatherCache::RecapGatherCache() : state(std::make_unique<State>()) {}
RecapGatherCache::~RecapGatherCache() = default;

RecapGathering::RecapGathering(const RecapInputs &in)
    : m_in(in), m_state(in.cache ? *in.cache->state : *m_own.state) {
  if (m_state.zoneKey != in.zoneKey) {
    m_state.notes.clear();
    m_state.doneTasks.clear();
    ++m_state.sweeps;
    m_state.zoneKey = in.zoneKey;
  }
  const quint64 now = ++m_state.generation;
  m_live.reserve(size_t(in.notes.size()));
  m_liveOf.reserve(size_t(in.notes.size()));
  // Without a cache nothing outlives this gathering: the facts stand by the live notes.
  if (!in.cache) m_fresh.reserve(size_t(in.notes.size()));
  for (const Note &note : in.notes) {
    m_liveOf.push_back(note.isLive() ? qsizetype(m_live.size()) : -1);
    if (!note.isLive()) continue;
    RecapNoteFacts &facts = in.cache ? m_state.notes[&note.data()] : m_fresh.emplace_back();
    if (!in.cache || !facts.note) {
      if (in.cache) facts.note = note;
      facts.changedDay = in.dayOf(note->updatedAt);
    }
    facts.seen = now;
    facts.liveIndex = qsizetype(m_live.size());
    const std::optional<QDate> placed = in.noteDay ? in.noteDay(note->id) : std::nullopt;
    m_live.push_back({&note, placed ? *placed : facts.changedDay, &facts});
  }
}

RecapGathering::~RecapGathering() {
  // What went away is dropped once it would double the memory.
  const quint64 now = m_state.generation;
  if (m_state.notes.size() > 2 * m_live.size() + 64) {
    std::erase_if(m_state.notes, [now](const auto &entry) { return entry.second.seen != now; });
    ++m_state.sweeps;
  }
  const auto sweep = [this, now](std::unordered_map<QString, RecapTaskFacts> &facts, qsizetype met) {
    if (qsizetype(facts.size()) <= 2 * met + 64) return;
    std::erase_if(facts, [now](const auto &entry) { return entry.second.seen != now; });
    ++m_state.sweeps;
  };
  sweep(m_state.doneTasks, m_in.doneTasks.size());
  sweep(m_state.openTasks, m_in.openTasks.size());
  if (m_state.tagKeys.size() > 4096) m_state.tagKeys.clear();
  if (m_state.lowerNames.size() > 4096) m_state.lowerNames.clear();
}

QList<PlacedNote> RecapGathering::placed(const RecapPeriod &period) const {
  QList<PlacedNote> out;
  for (const Live &live : m_live)
    if (const std::optional<qint64> index = period.dayIndex(live.day)) out.append({*live.note, *index});
  return out;
}

const RecapGathering::Live *RecapGathering::live(const QString &noteId) {
  // A task list's note ids are mostly the notes' own strings: found by address, with no text
  // hashed or compared. Every note of the inputs is in that table, the live ones with their
  // place, so that only an id from elsewhere is looked up by its text.
  if (m_byAddress.empty()) {
    size_t size = 16;
    while (size < 2 * size_t(m_in.notes.size())) size *= 2;
    m_byAddress.assign(size, {nullptr, 0, -1});
    for (qsizetype i = 0; i < m_in.notes.size(); ++i) {
      const QString &id = m_in.notes[i]->id;
      if (id.isEmpty()) continue;
      for (size_t at = addressSlot(id.constData());; at = (at + 1) & (size - 1))
        if (!m_byAddress[at].id) {
          m_byAddress[at] = {id.constData(), id.size(), m_liveOf[size_t(i)]};
          break;
        }
    }
  }
  if (!noteId.isEmpty())
    for (size_t at = addressSlot(noteId.constData()); m_byAddress[at].id; at = (at + 1) & (m_byAddress.size() - 1))
      if (m_byAddress[at].id == noteId.constData() && m_byAddress[at].size == noteId.size())
        return m_byAddress[at].live < 0 ? nullptr : &m_live[size_t(m_byAddress[at].live)];
  if (!m_byId) {
    m_byId.emplace();
    m_byId->reserve(qsizetype(m_live.size()));
    for (size_t i = 0; i < m_live.size(); ++i) m_byId->insert((*m_live[i].note)->id, qsizetype(i));
  }
  const auto it = m_byId->constFind(noteId);
  return it == m_byId->constEnd() ? nullptr : &m_live[size_t(*it)];
}

size_t RecapGathering::addressSlot(const QChar *id) const {
  return size_t((quintptr(id) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & (m_byAddress.size() - 1);
}

const RecapGathering::Live *RecapGathering::noteOf(const RecapTask &task, RecapTaskFacts &facts) {
  // Nothing to remember for the next gathering.
  if (!m_in.cache) return live(task.noteId);
  // A task list's note ids are the notes' own strings: equal without reading them.
  const auto isOf = [&task](const Note &note) {
    const QString &id = note->id;
    return (id.constData() == task.noteId.constData() && id.size() == task.noteId.size()) || id == task.noteId;
  };
  // Most tasks sit in the note they sat in the last time, often at the same place among the
  // live notes: no look-up by id then. While no sweep has run, the kept facts hold that note,
  // so no other record can have its address.
  const Live *found = nullptr;
  if (facts.noteSweeps == m_state.sweeps && facts.note) {
    const size_t at = size_t(facts.liveIndex);
    if (at < m_live.size() && &m_live[at].note->data() == facts.noteData && isOf(*m_live[at].note)) return &m_live[at];
    if (facts.note->seen == m_state.generation && isOf(*facts.note->note)) found = &m_live[size_t(facts.note->liveIndex)];
  }
  if (!found) found = live(task.noteId);
  facts.note = found ? found->facts : nullptr;
  facts.noteSweeps = m_state.sweeps;
  facts.liveIndex = found ? found - m_live.data() : -1;
  facts.noteData = found ? &found->note->data() : nullptr;
  return found;
}

const RecapNoteFacts &RecapGathering::withText(const Note &note) {
  RecapNoteFacts *fresh = nullptr;
  if (!m_in.cache)
    if (const Live *found = live(note->id); found && &found->note->data() == &note.data()) fresh = found->facts;
  RecapNoteFacts &facts = fresh ? *fresh : m_state.notes[&note.data()];
  if (!fresh && !facts.note) {
    facts.note = note;
    facts.changedDay = m_in.dayOf(note->updatedAt);
  }
  if (facts.textDone) return facts;
  facts.textDone = true;
  const QString updated = millis(note->updatedAt);
  facts.text = plainText(note->body);
  facts.key = u"n:"_s + note->id + u':' + updated;
  for (const Attachment &attachment : note->attachments) {
    const VoiceAttachment *voice = attachment.voice();
    if (!voice || (!voice->transcript && !voice->summary)) continue;
    const VoiceNoteText text = voiceNoteText(note, attachment, kRecapVoiceBudget);
    if (text.documents.isEmpty()) continue;
    facts.voices.append({text.documents.first(), attachment, u"v:"_s + note->id + u':' + attachment.hash() + u':' + updated});
  }
  return facts;
}

const std::vector<RecapGathering::DoneTask> &RecapGathering::doneTasks() {
  if (m_done) return *m_done;
  m_done.emplace();
  m_done->reserve(size_t(m_in.doneTasks.size()));
  for (qsizetype place = 0; place < m_in.doneTasks.size(); ++place) {
    const RecapTask &task = m_in.doneTasks[place];
    if (!task.doneAtMs) continue;
    RecapTaskFacts &facts = factsOf(task, place, true);
    if (facts.seen == 0 || facts.doneAtMs != task.doneAtMs) {
      facts.doneAtMs = task.doneAtMs;
      facts.day = m_in.dayOf(Instant::fromMillis(*task.doneAtMs));
      // Kept facts make every key once; without them only the tasks a period takes get one.
      facts.key = m_in.cache ? doneKey(task) : QString();
    }
    facts.seen = m_state.generation;
    if (const Live *note = noteOf(task, facts)) m_done->push_back({&task, note, facts.day, facts.key});
  }
  return *m_done;
}

RecapTaskFacts &RecapGathering::factsOf(const RecapTask &task, qsizetype place, bool done) {
  // Nothing carries over without the inputs' cache: no need to keep the task.
  if (!m_in.cache) {
    m_aside = RecapTaskFacts{};
    return m_aside;
  }
  std::vector<RecapGatherCache::State::TaskSlot> &places = done ? m_state.doneSlots : m_state.openSlots;
  const size_t at = size_t(place);
  if (places.size() <= at) places.resize(at + 1);
  RecapGatherCache::State::TaskSlot &slot = places[at];
  if (slot.facts && slot.sweeps == m_state.sweeps && slot.id.constData() == task.id.constData() &&
      slot.id.size() == task.id.size())
    return *slot.facts;
  RecapTaskFacts &facts = (done ? m_state.doneTasks : m_state.openTasks)[task.id];
  slot = {task.id, &facts, m_state.sweeps};
  return facts;
}

RecapGathering::OpenTask RecapGathering::openTask(const RecapTask &task, qsizetype place) {
  RecapTaskFacts &facts = factsOf(task, place, false);
  if (facts.seen == 0 || facts.doneAtMs != task.doneAtMs) {
    facts.doneAtMs = task.doneAtMs;
    facts.key = m_in.cache ? openKey(task) : QString();
  }
  facts.seen = m_state.generation;
  return {facts.key, noteOf(task, facts)};
}

QString RecapGathering::tagKey(const QString &name) {
  auto it = m_state.tagKeys.find(name);
  if (it == m_state.tagKeys.end()) it = m_state.tagKeys.insert(name, recapTagKey(name));
  return *it;
}

QString RecapGathering::lower(const QString &name) {
  auto it = m_state.lowerNames.find(name);
  if (it == m_state.lowerNames.end()) it = m_state.lowerNames.insert(name, name.toLower());
  return *it;
}

RecapCounts RecapGathering::counts(const RecapPeriod &period, const QList<PlacedNote> &placed) {
  RecapCounts counts;
  counts.notes = placed.size();
  qint64 recorded = 0;
  for (const PlacedNote &p : placed)
    for (const Attachment &attachment : p.note->attachments)
      if (const VoiceAttachment *voice = attachment.voice()) {
        ++counts.voice;
        recorded += std::max<qint64>(0, voice->durationMs);
      }
  counts.minutes = (recorded + kMinuteMs - 1) / kMinuteMs;
  for (const DoneTask &done : doneTasks()) counts.done += period.contains(done.day);
  return counts;
}

RecapMaterial RecapMaterial::gather(const RecapPeriod &period, const RecapInputs &in) {
  RecapGathering g(in);
  RecapMaterial m;
  m.period = period;
  const QList<PlacedNote> placed = g.placed(period);
  m.noteUpdates.reserve(placed.size());
  m.items.reserve(placed.size() + in.doneTasks.size() + in.openTasks.size());
  for (const PlacedNote &p : placed) {
    const Note &note = p.note;
    const QDate day = period.first.addDays(p.dayIndex);
    m.noteUpdates.insert(note->id, note->updatedAt);
    const RecapNoteFacts &facts = g.withText(note);
    if (!facts.text.isEmpty())
      m.items.append({RecapItemKind::note, ContextNote{note->id, note.displayTitle(), facts.text, note->updatedAt},
                      note->updatedAt, day, facts.key, std::nullopt, QString()});
    for (const RecapVoicePiece &piece : facts.voices)
      m.items.append({RecapItemKind::voice, piece.context, note->updatedAt, day, piece.key, piece.attachment, QString()});
    if (in.tagsOf)
      for (const Tag &tag : in.tagsOf(note->id)) m.tagColours.insert(g.tagKey(tag.name.v), tag.colour.v);
  }

  for (const RecapGathering::DoneTask &done : g.doneTasks()) {
    if (!period.contains(done.day)) continue;
    const RecapTask &task = *done.task;
    m.items.append({RecapItemKind::taskDone, ContextNote{task.noteId, QString(), task.text, (*done.note->note)->updatedAt},
                    Instant::fromMillis(*task.doneAtMs), done.day, done.key.isEmpty() ? doneKey(task) : done.key,
                    std::nullopt, task.id});
  }
  for (qsizetype place = 0; place < in.openTasks.size(); ++place) {
    const RecapTask &task = in.openTasks[place];
    const RecapGathering::OpenTask open = g.openTask(task, place);
    if (!open.note) continue;
    const std::optional<qint64> index = period.dayIndex(open.note->day);
    if (!index) continue;
    const Instant updated = (*open.note->note)->updatedAt;
    m.items.append({RecapItemKind::taskOpen, ContextNote{task.noteId, QString(), task.text, updated}, updated,
                    period.first.addDays(*index), open.key.isEmpty() ? openKey(task) : open.key, std::nullopt,
                    task.id});
  }
  // Sorted through their keys, so each item moves once.
  struct Place {
    qint64 day;
    int kind;
    qint64 micros;
    qsizetype index;
  };
  std::vector<Place> order;
  order.reserve(size_t(m.items.size()));
  for (qsizetype i = 0; i < m.items.size(); ++i)
    order.push_back({epochDay(m.items[i].day), int(m.items[i].kind), m.items[i].note.updatedAt.micros(), i});
  std::stable_sort(order.begin(), order.end(), [](const Place &a, const Place &b) {
    return std::tie(a.day, a.kind, a.micros) < std::tie(b.day, b.kind, b.micros);
  });
  QList<RecapItem> sorted;
  sorted.reserve(m.items.size());
  for (const Place &place : order) sorted.append(std::move(m.items[place.index]));
  m.items = std::move(sorted);

  for (const Note &note : in.notes)
    if (note->hiddenAt) m.gone.append({*note->hiddenAt, note->id});
  for (const Note &note : in.notes)
    if (note->trashedAt) m.gone.append({*note->trashedAt, note->id});
  for (const NoteTombstone &tombstone : in.tombstones) m.gone.append({tombstone.deletedAt, tombstone.id});
  return m;
}

QList<RecapItem> RecapMaterial::itemsBetween(QDate first, QDate last) const {
  QList<RecapItem> out;
  const qint64 from = epochDay(first), to = epochDay(last);
  for (const RecapItem &item : items)
    if (const qint64 at = epochDay(item.day); at >= from && at <= to) out.append(item);
  return out;
}

QString materialFingerprint(const QList<RecapItem> &items) {
  QStringList keys;
  keys.reserve(items.size());
  for (const RecapItem &item : items) keys.append(item.key);
  std::sort(keys.begin(), keys.end());
  return Sha256::hex(keys.join(u',').toUtf8()).left(16);
}

}  // namespace tuvo
