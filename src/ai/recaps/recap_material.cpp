#include "ai/recaps/recap_material.h"

#include "ai/recaps/recap_gathering.h"

#include "ai/recaps/recap_text.h"
#include "core/sha256.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"

#include <QSet>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kMinuteMs = 60000;

QStringView trimmedView(QStringView line) {
  while (!line.isEmpty() && text::isWhiteSpace(line.front().unicode())) line = line.sliced(1);
  while (!line.isEmpty() && text::isWhiteSpace(line.back().unicode())) line.chop(1);
  return line;
}

// How far ahead of the scan a body is asked for, in characters: a body's lines would otherwise
// arrive only as the reading reaches them.
constexpr qsizetype kScanAhead = 1024;

// Whether no character next to a line break may be white space (anything up to U+0020 or
// from U+0085 on counts) and there is no anchor, for the characters from `i` to n − 2; eight
// at a time where the processor can.
bool plainNearBreaksFrom(const char16_t *p, qsizetype n, qsizetype i) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(0x0A), anchor = _mm_set1_epi16(short(kAttachmentChar));
  const __m128i first = _mm_set1_epi16(0x21), span = _mm_set1_epi16(0x84 - 0x21), zero = _mm_setzero_si128();
  __m128i found = zero;
  for (; i + 9 <= n; i += 8) {
    if (i + kScanAhead < n) __builtin_prefetch(p + i + kScanAhead);
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
    const __m128i nearBreak = _mm_or_si128(_mm_cmpeq_epi16(before, lf), _mm_cmpeq_epi16(after, lf));
    // No space when c − 0x21 lies from 0 to 0x63 unsigned: then it saturates to 0 past 0x63.
    const __m128i plain = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, first), span), zero);
    found = _mm_or_si128(found, _mm_or_si128(_mm_andnot_si128(plain, nearBreak), _mm_cmpeq_epi16(c, anchor)));
  }
  if (_mm_movemask_epi8(found)) return false;
#endif
  for (; i + 1 < n; ++i) {
    const char16_t c = p[i];
    if (c == kAttachmentChar || ((p[i - 1] == u'\n' || p[i + 1] == u'\n') && (c <= 0x20 || c >= 0x85))) return false;
  }
  return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TUVO_WIDE_SCAN 1
// The same sixteen at a time: every body of a year is read here.
__attribute__((target("avx2"))) bool plainNearBreaksWide(const char16_t *p, qsizetype n) {
  const __m256i lf = _mm256_set1_epi16(0x0A), anchor = _mm256_set1_epi16(short(kAttachmentChar));
  const __m256i first = _mm256_set1_epi16(0x21), span = _mm256_set1_epi16(0x84 - 0x21);
  const __m256i zero = _mm256_setzero_si256();
  __m256i found = zero;
  qsizetype i = 1;
  for (; i + 17 <= n; i += 16) {
    if (i + kScanAhead < n) __builtin_prefetch(p + i + kScanAhead);
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i - 1));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i + 1));
    const __m256i nearBreak = _mm256_or_si256(_mm256_cmpeq_epi16(before, lf), _mm256_cmpeq_epi16(after, lf));
    const __m256i plain = _mm256_cmpeq_epi16(_mm256_subs_epu16(_mm256_sub_epi16(c, first), span), zero);
    found = _mm256_or_si256(found,
                            _mm256_or_si256(_mm256_andnot_si256(plain, nearBreak), _mm256_cmpeq_epi16(c, anchor)));
  }
  return _mm256_testz_si256(found, found) && plainNearBreaksFrom(p, n, i);
}
#endif

bool plainNearBreaks(const char16_t *p, qsizetype n) {
#if defined(TUVO_WIDE_SCAN)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return plainNearBreaksWide(p, n);
#endif
  return plainNearBreaksFrom(p, n, 1);
}

// The first n characters of s, in s's own memory: Qt copies a shared string it is asked to
// shorten, and a year's bodies are tens of megabytes. Only the size differs, so the characters
// are followed by the rest of s, not by a zero; whoever changes either string gets a copy.
QString sharedFirst(const QString &s, qsizetype n) {
  QString::DataPointer first = s.data_ptr();
  first.size = std::min(n, first.size);
  return QString(std::move(first));
}

// Whether the ends of the text keep it from being clean: white space or an anchor.
bool endsUnclean(QStringView text) {
  return text.isEmpty() || text::isWhiteSpace(text.front().unicode()) || text::isWhiteSpace(text.back().unicode()) ||
         text.front() == QChar(kAttachmentChar) || text.back() == QChar(kAttachmentChar);
}

// Line by line, for text that the quick look could not pass: no anchor, no blank line, no line
// that starts or ends with white space.
bool cleanLines(QStringView text) {
  if (text.contains(QChar(kAttachmentChar))) return false;
  const qsizetype n = text.size();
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
  // Most bodies lose nothing but a last line break: they keep their text, not a copy of it.
  const qsizetype kept = body.endsWith(u'\n') ? body.size() - 1 : body.size();
  if (kept == 0) return QString();
  const QStringView text = QStringView(body).first(kept);
  if (!endsUnclean(text) && (plainNearBreaks(text.utf16(), kept) || cleanLines(text)))
    return kept == body.size() ? body : sharedFirst(body, kept);

  QString out;
  out.reserve(body.size());
  QString scratch;
  for (qsizetype start = 0; start <= body.size();) {
    qsizetype end = body.indexOf(u'\n', start);
    if (end < 0) end = body.size();
    QStringView line = QStringView(body).sliced(start, end - start);
    if (line.contains(QChar(kAttachmentChar))) {
      scratch = line.toString();
      scratch.remove(QChar(kAttachmentChar));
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

// The kind letter, ':', each field followed by ':', then the milliseconds when there are any:
// measured, then written where it is kept. A year's material makes tens of thousands of keys.
class KeyText {
public:
  KeyText(char16_t kind, std::initializer_list<QStringView> fields, std::optional<qint64> ms)
      : m_kind(kind), m_fields(fields) {
    if (ms) {
      // Through the unsigned value, so that the smallest number has its digits too.
      quint64 rest = *ms < 0 ? 0 - quint64(*ms) : quint64(*ms);
      // Two digits a division: a key's time has thirteen.
      while (rest >= 100) {
        const unsigned two = unsigned(rest % 100);
        rest /= 100;
        m_digits[kDigits - 1 - m_count++] = char16_t(u'0' + two % 10);
        m_digits[kDigits - 1 - m_count++] = char16_t(u'0' + two / 10);
      }
      do {
        m_digits[kDigits - 1 - m_count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
      } while (rest);
      if (*ms < 0) m_digits[kDigits - 1 - m_count++] = u'-';
    }
  }
  [[nodiscard]] qsizetype size() const {
    qsizetype size = 2 + m_count;
    for (const QStringView field : m_fields) size += field.size() + 1;
    return size;
  }
  void writeTo(char16_t *to) const {
    *to++ = m_kind;
    *to++ = u':';
    for (const QStringView field : m_fields) {
      to = copyShort(field.utf16(), field.size(), to);
      *to++ = u':';
    }
    for (qsizetype i = 0; i < m_count; ++i) to[i] = m_digits[kDigits - m_count + i];
  }

private:
  // Ids and times are a few characters: copied in place rather than by a call.
  static char16_t *copyShort(const char16_t *from, qsizetype n, char16_t *to) {
    if (n > 32) return std::copy_n(from, n, to);
    for (qsizetype i = 0; i < n; ++i) to[i] = from[i];
    return to + n;
  }
  static constexpr qsizetype kDigits = 24;
  char16_t m_kind;
  std::initializer_list<QStringView> m_fields;
  char16_t m_digits[kDigits];
  qsizetype m_count = 0;
};

QString itemKey(char16_t kind, std::initializer_list<QStringView> fields, std::optional<qint64> ms) {
  const KeyText text(kind, fields, ms);
  QString key(text.size(), Qt::Uninitialized);
  text.writeTo(reinterpret_cast<char16_t *>(key.data()));
  return key;
}

// The items as they are made, in raw memory: each is made in its place, and handed over to the
// material by its bytes once the order is known, so that the staging is neither moved from
// nor destroyed item by item. Items move by their bytes (see RecapItem's type info).
class RecapStaging {
public:
  explicit RecapStaging(size_t capacity)
      : m_items(std::allocator<RecapItem>().allocate(std::max<size_t>(capacity, 16))),
        m_capacity(std::max<size_t>(capacity, 16)) {}
  ~RecapStaging() {
    if (!m_handedOver) std::destroy_n(m_items, m_size);
    std::allocator<RecapItem>().deallocate(m_items, m_capacity);
  }
  RecapStaging(const RecapStaging &) = delete;
  RecapStaging &operator=(const RecapStaging &) = delete;

  template <typename... Fields>
  void add(Fields &&...fields) {
    // A note may hold several recordings: more items than the inputs' count are possible.
    if (m_size == m_capacity) grow();
    new (m_items + m_size) RecapItem{std::forward<Fields>(fields)...};
    ++m_size;
  }
  [[nodiscard]] size_t size() const { return m_size; }
  // The items in `order` into `out`, which holds as many items that own nothing; the staging
  // no longer owns them.
  void handOver(const std::vector<quint32> &order, RecapItem *out) {
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < order.size(); ++k) {
      if (k + kAhead < order.size()) {
        const char *ahead = reinterpret_cast<const char *>(m_items + order[k + kAhead]);
        for (size_t at = 0; at < sizeof(RecapItem); at += 64) __builtin_prefetch(ahead + at);
      }
      std::memcpy(static_cast<void *>(out + k), static_cast<const void *>(m_items + order[k]), sizeof(RecapItem));
    }
    m_handedOver = true;
  }

private:
  void grow() {
    const size_t capacity = 2 * m_capacity;
    RecapItem *items = std::allocator<RecapItem>().allocate(capacity);
    std::memcpy(static_cast<void *>(items), static_cast<const void *>(m_items), m_size * sizeof(RecapItem));
    std::allocator<RecapItem>().deallocate(m_items, m_capacity);
    m_items = items;
    m_capacity = capacity;
  }

  RecapItem *m_items;
  size_t m_capacity;
  size_t m_size = 0;
  bool m_handedOver = false;
};

QString doneKey(const RecapTask &task) { return itemKey(u'd', {task.id}, *task.doneAtMs); }
QString openKey(const RecapTask &task) { return itemKey(u'o', {task.id}, task.doneAtMs); }

}  // namespace

QString RecapKeyBlocks::make(char16_t kind, std::initializer_list<QStringView> fields, std::optional<qint64> ms) {
  const KeyText text(kind, fields, ms);
  const qsizetype size = text.size();
  if (size > kBlockChars / 4) return itemKey(kind, fields, ms);
  if (m_block.isNull() || m_used + size > kBlockChars || m_spare == 0) {
    giveBack();
    m_block = QString(kBlockChars, Qt::Uninitialized);
    // Written through this pointer from now on: the block is shared by its keys, and asking it
    // for its data again would copy it.
    m_chars = reinterpret_cast<char16_t *>(m_block.data());
    m_used = 0;
    m_block.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(kMostKeys);
    m_spare = kMostKeys;
  }
  text.writeTo(m_chars + m_used);
  // Takes one of the counts added beforehand.
  QString::DataPointer key(m_block.data_ptr().d_ptr(), m_chars + m_used, size);
  --m_spare;
  m_used += size;
  return QString(std::move(key));
}

void RecapKeyBlocks::giveBack() {
  // The block itself still holds its own count, so this never lets it go.
  if (m_spare > 0) m_block.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(-m_spare);
  m_spare = 0;
}

namespace {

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
  if (in.zone && RecapZoneDays::canRead(*in.zone)) m_days.emplace(*in.zone);
  const quint64 now = ++m_state.generation;
  m_live.reserve(size_t(in.notes.size()));
  m_liveOf.reserve(size_t(in.notes.size()));
  // Without a cache nothing outlives this gathering: the facts stand by the live notes.
  if (!in.cache) m_fresh.reserve(size_t(in.notes.size()));
  // The records lie all over memory: each is asked for a few notes before its times are read.
  constexpr qsizetype kAhead = 8;
  for (qsizetype i = 0; i < in.notes.size(); ++i) {
    if (i + kAhead < in.notes.size()) {
      const NoteData &ahead = in.notes[i + kAhead].data();
      __builtin_prefetch(&ahead.updatedAt);
      __builtin_prefetch(&ahead.trashedAt);
    }
    const Note &note = in.notes[i];
    m_liveOf.push_back(note.isLive() ? qsizetype(m_live.size()) : -1);
    if (!note.isLive()) {
      if (note->hiddenAt) m_hidden.push_back(&note);
      if (note->trashedAt) m_trashed.push_back(&note);
      continue;
    }
    const std::optional<QDate> placed = in.noteDay ? in.noteDay(note->id) : std::nullopt;
    RecapNoteFacts &facts = in.cache ? m_state.notes[&note.data()] : m_fresh.emplace_back();
    if (in.cache && !facts.note) {
      facts.note = note;
      facts.changedDay = dayOf(note->updatedAt);
    } else if (!in.cache && !placed) {
      facts.changedDay = dayOf(note->updatedAt);
    }
    facts.seen = now;
    facts.liveIndex = qsizetype(m_live.size());
    m_live.push_back({&note, placed ? *placed : facts.changedDay, &facts, note->updatedAt});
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

RecapNoteFacts &RecapGathering::withText(const Live &live) {
  RecapNoteFacts &facts = *live.facts;
  if (facts.textDone) return facts;
  facts.textDone = true;
  const Note &note = *live.note;
  const qint64 updated = note->updatedAt.toMillis();
  facts.text = plainText(note->body);
  facts.key = key(u'n', {note->id}, updated);
  for (const Attachment &attachment : note->attachments) {
    const VoiceAttachment *voice = attachment.voice();
    if (!voice || (!voice->transcript && !voice->summary)) continue;
    VoiceNoteText text = voiceNoteText(note, attachment, kRecapVoiceBudget);
    if (text.documents.isEmpty()) continue;
    facts.voices.append({std::move(text.documents.first()), RecapVoice(note, attachment),
                         key(u'v', {note->id, attachment.hash()}, updated)});
  }
  return facts;
}

const std::vector<RecapGathering::DoneTask> &RecapGathering::doneTasks() {
  if (m_done) return *m_done;
  m_done.emplace();
  m_done->reserve(size_t(m_in.doneTasks.size()));
  constexpr qsizetype kAhead = 8;
  for (qsizetype place = 0; place < m_in.doneTasks.size(); ++place) {
    if (place + kAhead < m_in.doneTasks.size()) expect(m_in.doneTasks[place + kAhead].noteId);
    const RecapTask &task = m_in.doneTasks[place];
    if (!task.doneAtMs) continue;
    RecapTaskFacts &facts = factsOf(task, place, true);
    if (facts.seen == 0 || facts.doneAtMs != task.doneAtMs) {
      facts.doneAtMs = task.doneAtMs;
      facts.day = dayOf(Instant::fromMillis(*task.doneAtMs));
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
  // Unseen is all a task's facts need to be worked out afresh.
  if (!m_in.cache) {
    m_aside.seen = 0;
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

QString RecapGathering::key(char16_t kind, std::initializer_list<QStringView> fields, std::optional<qint64> ms) {
  return m_in.cache ? itemKey(kind, fields, ms) : m_keys.make(kind, fields, ms);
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
  const qint64 firstDay = epochDay(period.first), dayCount = period.dayCount();
  const qint64 firstJulian = period.first.toJulianDay();
  const auto indexOf = [firstDay, dayCount](QDate day) -> qint64 {
    const qint64 index = day.isValid() ? epochDay(day) - firstDay : -1;
    return index < dayCount ? index : -1;
  };
  // Each item is made while what it comes from was just read, and only moved to its sorted
  // place once the order is known: its strings' counts are changed while they are near.
  // Without the inputs' cache the facts die with the gathering, so their strings move over.
  const bool ownFacts = !in.cache;
  struct Entry {
    qint64 micros;  // of the context date
    qint32 day;     // the index in the period
    RecapItemKind kind;
  };
  const size_t most = size_t(in.notes.size() + in.doneTasks.size() + in.openTasks.size());
  std::vector<Entry> entries;
  RecapStaging made(most);
  entries.reserve(most);
  const auto dayAt = [firstJulian](qint64 index) { return QDate::fromJulianDay(firstJulian + index); };
  m.noteUpdates.reserve(in.notes.size());
  g.forEachPlaced(period, [&](const RecapGathering::Live &live, qint64 index) {
    const Note &note = *live.note;
    m.noteUpdates.insert(note->id, live.updatedAt);
    RecapNoteFacts &facts = g.withText(live);
    const QDate day = dayAt(index);
    if (!facts.text.isEmpty()) {
      entries.push_back({live.updatedAt.micros(), qint32(index), RecapItemKind::note});
      made.add(
          RecapItemKind::note,
          ContextNote{note->id, note.displayTitle(), ownFacts ? std::move(facts.text) : facts.text, live.updatedAt},
          live.updatedAt, day, ownFacts ? std::move(facts.key) : facts.key, RecapVoice(), QString());
    }
    const auto addVoice = [&](auto &&spoken) {
      using Spoken = decltype(spoken);
      entries.push_back({spoken.context.updatedAt.micros(), qint32(index), RecapItemKind::voice});
      made.add(RecapItemKind::voice, std::forward<Spoken>(spoken).context, live.updatedAt, day,
               std::forward<Spoken>(spoken).key, std::forward<Spoken>(spoken).attachment, QString());
    };
    // Only a note with recordings is walked by a changing reference: that makes an empty
    // list take memory of its own.
    if (facts.voices.isEmpty()) {
    } else if (ownFacts)
      for (RecapVoicePiece &spoken : facts.voices) addVoice(std::move(spoken));
    else
      for (const RecapVoicePiece &spoken : std::as_const(facts.voices)) addVoice(spoken);
    if (in.tagsOf)
      for (const Tag &tag : in.tagsOf(note->id)) m.tagColours.insert(g.tagKey(tag.name.v), tag.colour.v);
  });
  // The tasks' note ids are the notes' own strings, met in no order.
  constexpr size_t kAhead = 8;
  const std::vector<RecapGathering::DoneTask> &doneTasks = g.doneTasks();
  for (size_t i = 0; i < doneTasks.size(); ++i) {
    if (i + kAhead < doneTasks.size()) prefetchCount(doneTasks[i + kAhead].task->noteId);
    const RecapGathering::DoneTask &done = doneTasks[i];
    if (const qint64 index = indexOf(done.day); index >= 0) {
      const RecapTask &task = *done.task;
      const Instant updated = done.note->updatedAt;
      entries.push_back({updated.micros(), qint32(index), RecapItemKind::taskDone});
      made.add(RecapItemKind::taskDone, ContextNote{task.noteId, QString(), task.text, updated},
               Instant::fromMillis(*task.doneAtMs), dayAt(index),
               done.key.isEmpty() ? g.key(u'd', {task.id}, *task.doneAtMs) : done.key, RecapVoice(), task.id);
    }
  }
  for (qsizetype place = 0; place < in.openTasks.size(); ++place) {
    if (place + qsizetype(kAhead) < in.openTasks.size()) {
      const RecapTask &ahead = in.openTasks[place + qsizetype(kAhead)];
      g.expect(ahead.noteId);
      prefetchCount(ahead.noteId);
    }
    const RecapTask &task = in.openTasks[place];
    RecapGathering::OpenTask open = g.openTask(task, place);
    if (!open.note) continue;
    const qint64 index = indexOf(open.note->day);
    if (index < 0) continue;
    const Instant updated = open.note->updatedAt;
    entries.push_back({updated.micros(), qint32(index), RecapItemKind::taskOpen});
    made.add(RecapItemKind::taskOpen, ContextNote{task.noteId, QString(), task.text, updated}, updated, dayAt(index),
             open.key.isEmpty() ? g.key(u'o', {task.id}, task.doneAtMs) : std::move(open.key), RecapVoice(), task.id);
  }

  // By day and kind through counting, then by context date within each day and kind; the
  // entries were made in the order the sort keeps for equal ones.
  constexpr size_t kKinds = 4;
  std::vector<quint32> bucketEnd(size_t(dayCount) * kKinds + 1, 0);
  const auto bucketOf = [](const Entry &e) { return size_t(e.day) * kKinds + size_t(e.kind); };
  for (const Entry &e : entries) ++bucketEnd[bucketOf(e) + 1];
  for (size_t b = 1; b < bucketEnd.size(); ++b) bucketEnd[b] += bucketEnd[b - 1];
  std::vector<quint32> order(entries.size());
  {
    std::vector<quint32> next(bucketEnd.begin(), bucketEnd.end() - 1);
    for (size_t i = 0; i < entries.size(); ++i) order[next[bucketOf(entries[i])]++] = quint32(i);
  }
  const auto earlier = [&entries](quint32 a, quint32 b) { return entries[a].micros < entries[b].micros; };
  for (size_t b = 0; b + 1 < bucketEnd.size(); ++b) {
    const auto from = order.begin() + bucketEnd[b], to = order.begin() + bucketEnd[b + 1];
    if (to - from > 1 && !std::is_sorted(from, to, earlier)) std::stable_sort(from, to, earlier);
  }
  // Items that own nothing, each then replaced by the bytes of its made item.
  m.items.resize(qsizetype(made.size()));
  made.handOver(order, m.items.data());

  m.gone.reserve(qsizetype(g.hidden().size() + g.trashed().size()) + in.tombstones.size());
  for (const Note *note : g.hidden()) m.gone.append({*(*note)->hiddenAt, (*note)->id});
  for (const Note *note : g.trashed()) m.gone.append({*(*note)->trashedAt, (*note)->id});
  for (const NoteTombstone &tombstone : in.tombstones) m.gone.append({tombstone.deletedAt, tombstone.id});
  return m;
}

RecapMaterial::~RecapMaterial() {
  // The items' strings lie all over memory: each is asked for a few items before it is let go.
  if (!items.isDetached()) return;
  constexpr qsizetype kAhead = 8;
  while (!items.isEmpty()) {
    if (items.size() > kAhead) {
      const RecapItem &ahead = items.at(kAhead);
      for (const QString *s : {&ahead.note.noteId, &ahead.note.title, &ahead.note.text, &ahead.key, &ahead.taskId})
        prefetchCount(*s);
    }
    items.removeFirst();
  }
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
