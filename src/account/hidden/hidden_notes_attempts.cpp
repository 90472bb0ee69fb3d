/*
 * Counts wrong PINs and turns each fifth one into a lock-out, keeping the count in memory and as
 * JSON in the secure store. recordResult() waits for load(), applies the result and writes the
 * record, but only once a read has succeeded. Until then two flags remember that something was
 * counted blind, and mergeStored() uses them to decide whether memory or the stored record
 * prevails. remainingLockout() works from memory alone.
 */
#include "account/hidden/hidden_notes_attempts.h"

#include "account/hidden/lock_secure_store.h"
#include "core/json/json.h"
#include "core/time/clock.h"

#include <QPromise>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {

namespace {

const QString kAttemptsEntry = u"veverized.hiddenNotesAttempts"_s;
constexpr std::array<std::chrono::milliseconds, 4> kLockoutSteps{30s, 60s, 5min, 15min};
// Times a date can hold (±100 million days); a stored end beyond them is unreadable.
constexpr qint64 kTimeRangeMillis = 8'640'000'000'000'000;

struct StoredAttempts {
  int wrong = 0;
  int lockouts = 0;
  std::optional<Instant> until;
};

// None when the text cannot be read at all, which leaves the record unread.
std::optional<StoredAttempts> parseStoredAttempts(const QString *text) {
  StoredAttempts stored;
  // No entry is a valid answer: it gives zeros and lets the record count as read, unlike text that
  // can't be parsed.
  if (!text) return stored;
  json::Value value;
  try {
    value = json::parse(*text);
  } catch (const json::ParseError &) {
    return std::nullopt;
  }
  if (!value.isObject()) return stored;
  const json::Object &obj = value.toObject();
  const json::Value wrong = obj.value(u"wrong");
  // The remainder keeps the count below a full round: 7 becomes 2, and 5 becomes 0.
  if (wrong.isInt() && wrong.toInt() >= 1) stored.wrong = static_cast<int>(wrong.toInt() % 5);
  const json::Value lockouts = obj.value(u"lockouts");
  // The cap keeps the cast within int and leaves room for later increments.
  if (lockouts.isInt() && lockouts.toInt() >= 1)
    stored.lockouts = static_cast<int>(std::min<qint64>(lockouts.toInt(), 1'000'000));
  const json::Value until = obj.value(u"until");
  if (until.isInt() && stored.lockouts > 0) {
    if (until.toInt() > kTimeRangeMillis || until.toInt() < -kTimeRangeMillis) return std::nullopt;
    stored.until = Instant::fromMillis(until.toInt());
  }
  return stored;
}

}  // namespace

HiddenNotesAttempts::HiddenNotesAttempts(LockSecureStore &store, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(store), m_clock(clock) {}

QFuture<void> HiddenNotesAttempts::load() {
  if (m_loaded) return QtFuture::makeReadyFuture();
  // Callers that come during a read share it, so the store is asked once.
  if (m_loading) return *m_loading;
  QFuture<void> reading = m_store.read(kAttemptsEntry).then(this, [this](const LockStoreResult &result) {
    m_loading.reset();
    if (m_loaded || !result.succeeded()) return;
    mergeStored(result.kind == LockStoreResult::Kind::ok ? &result.value : nullptr);
  });
  // The answer may already have come (and cleared m_loading) inside then().
  if (!reading.isFinished()) m_loading = reading;
  return reading;
}

void HiddenNotesAttempts::mergeStored(const QString *text) {
  const std::optional<StoredAttempts> stored = parseStoredAttempts(text);
  if (!stored) return;
  m_loaded = true;
  if (m_rightUnread) {
    // A right PIN came after whatever was stored: what memory holds is newer.
    (void)m_store.write(kAttemptsEntry, toJsonText());
  } else if (m_countedUnread) {
    // Wrong PINs counted blind must not shorten a stored lock-out.
    m_wrong = std::max(m_wrong, stored->wrong);
    // The larger value is taken, not the sum: 1 wrong in memory and a stored 1 wrong with 2
    // lock-outs give 1 and 2.
    m_lockouts = std::max(m_lockouts, stored->lockouts);
    if (stored->until && (!m_until || *stored->until > *m_until)) m_until = stored->until;
  } else {
    m_wrong = stored->wrong;
    m_lockouts = stored->lockouts;
    m_until = stored->until;
  }
  m_countedUnread = false;
  m_rightUnread = false;
}

void HiddenNotesAttempts::apply(bool right) {
  if (right) {
    m_wrong = 0;
    m_lockouts = 0;
    m_until.reset();
    return;
  }
  if (++m_wrong < kTriesPerLockout) return;
  m_wrong = 0;
  ++m_lockouts;
  // m_lockouts must already be raised here, since lockoutDuration() reads it: the first lock-out
  // gives 30 s, the second 60 s.
  m_until = m_clock.now() + lockoutDuration();
}

QFuture<void> HiddenNotesAttempts::recordResult(bool right) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  // Counting waits for the load; otherwise the plain overwrite at the end of mergeStored() would
  // lose this result.
  auto afterLoad = [this, right, promise] {
    apply(right);
    if (!m_loaded) {
      m_countedUnread = true;
      // Once set, this stays through later wrong PINs: they were counted up from the zeros the
      // right one left, so memory is still the newer record.
      m_rightUnread = m_rightUnread || right;
      promise->finish();
      return;
    }
    // A failed write is ignored: memory keeps the lock-out for this run.
    m_store.write(kAttemptsEntry, toJsonText()).then(this, [promise](const LockStoreResult &) { promise->finish(); });
  };
  if (m_loaded) {
    afterLoad();
  } else {
    load().then(this, afterLoad);
  }
  return done;
}

// The clamp covers both ends: 0 or 1 lock-outs give 30 s, and from the fourth on it stays at 15
// min.
std::chrono::milliseconds HiddenNotesAttempts::lockoutDuration() const {
  const int index = std::clamp(m_lockouts - 1, 0, static_cast<int>(kLockoutSteps.size()) - 1);
  return kLockoutSteps[static_cast<size_t>(index)];
}

std::chrono::milliseconds HiddenNotesAttempts::remainingLockout() {
  if (!m_until) return 0ms;
  const Instant now = m_clock.now();
  const std::chrono::milliseconds longest = lockoutDuration();
  if (*m_until - now > longest) m_until = now + longest;
  const auto left = *m_until - now;
  if (left <= 0us) return 0ms;
  // Rounded up, so that a rest of less than a millisecond still counts as locked and isn't
  // reported as zero.
  return std::chrono::ceil<std::chrono::milliseconds>(left);
}

QString HiddenNotesAttempts::toJsonText() const {
  json::Object obj{{u"wrong"_s, m_wrong}, {u"lockouts"_s, m_lockouts}};
  if (m_until) obj.insert(u"until"_s, m_until->toMillis());
  return json::encode(obj);
}

}  // namespace tuvo
