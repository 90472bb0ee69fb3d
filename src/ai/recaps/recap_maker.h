#pragma once

// How one recap is made: the period's material cut into parts, each condensed into a digest by
// the model, then one final request over the digests and the days sent as they are. Digests
// made before a failure or a stop are kept in memory, so making again asks only for the rest.
#include "ai/answers/answer_routes.h"
#include "ai/assistant/answer_provider.h"
#include "ai/model_option.h"
#include "ai/recaps/recap_answer.h"
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_record.h"
#include "ai/recaps/recap_stats.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace tuvo {

class ChatStore;
class Clock;
class NoteStore;
class Scheduler;

inline constexpr qsizetype kRecapDigestChars = 2000;
inline constexpr qsizetype kRecapDigestCache = 64;
inline constexpr int kRecapBusyAttempts = 3;
inline constexpr std::chrono::milliseconds kRecapLongestWait{60000};

struct RecapPartDigest {
  QString text;
  QHash<QString, QString> titles;  // title key → note id of what the model was shown
  friend bool operator==(const RecapPartDigest &, const RecapPartDigest &) = default;
};

struct RecapPart {
  RecapKind kind = RecapKind::day;
  QDate first;
  QDate last;
  QString key;  // days and the fingerprint of their items
  std::optional<RecapPartDigest> digest;
};

struct RecapPlan {
  RecapMaterial material;
  QList<RecapPart> parts;
  std::optional<std::pair<QDate, QDate>> directDays;  // sent to the final request unchanged
};

// One making's provider and how many answers it gave.
struct RecapRequester {
  AnswerProvider *provider = nullptr;
  int answered = 0;
};

struct RecapMade {};
struct RecapNotMade {
  std::optional<AiFailure> failure;  // none: stopped on request
  int step = 0;
  int total = 0;
};
using RecapOutcome = std::variant<RecapMade, RecapNotMade>;

// "Monday, 5 January 2026", "5–11 Jan 2026", "January 2026", "2026".
[[nodiscard]] QString recapPromptLabel(const RecapPeriod &period);
// "March" for a part of a year, else "1–7 Mar".
[[nodiscard]] QString recapPartLabel(const RecapPart &part);
[[nodiscard]] QString recapPartQuestion(const RecapPart &part, const RecapPeriod &period);
[[nodiscard]] QString recapPrompt(const RecapPeriod &period);
// The key a part's digest is cached under.
[[nodiscard]] QString recapPartKey(QDate first, QDate last, const QList<RecapItem> &items);
// The answer as a month's digest, which a year recap reuses.
[[nodiscard]] QString recapDigestText(const RecapAnswer &answer);
[[nodiscard]] RecapFacts recapFactsFrom(const RecapStats &stats, const RecapMaterial &material);
// The items whose title the model was shown in the context: notes by their own title, the
// rest by their line in "More notes".
void addSeenItems(RecapItemIndex &index, const QList<ContextNote> &context, const QList<RecapItem> &items,
                  const RecapPeriod &period);
// Lines naming a gone title as a whole word, in any letter case, are left out.
[[nodiscard]] QString dropLinesNaming(QStringView answer, const QSet<QString> &goneTitles);

class RecapMaker {
public:
  RecapMaker(NoteStore &notes, ChatStore &chats, const Clock &clock, Scheduler &scheduler,
             QTimeZone zone = QTimeZone::systemTimeZone());

  [[nodiscard]] RecapPlan plan(const RecapMaterial &material) const;

  struct Making {
    RecapPlan plan;
    std::function<RecapStats()> stats;  // fresh, at the end
    std::shared_ptr<RecapRequester> requester;
    int weekStart = Qt::Sunday;
    ModelOption option;
    std::function<void(int done, int total)> progress;
    std::function<bool()> stopped;
    QString zoneName;
  };
  // `life` expires with the owner: a making that wakes up after it ends without touching it.
  QCoro::Task<RecapOutcome> make(Making making, std::weak_ptr<void> life);

  // Requests over this many items or more have their context made off the interface thread;
  // fewer take less than a frame there.
  void setContextAwayFrom(qsizetype items) { m_contextAwayFrom = items; }

  [[nodiscard]] const QList<std::pair<QString, RecapPartDigest>> &digests() const { return m_digests; }
  // Rises with every digest kept: a plan made before does not know it.
  [[nodiscard]] quint64 digestsRevision() const { return m_digestsRevision; }

private:
  class Abandoned {};
  QCoro::Task<QString> ask(std::shared_ptr<RecapRequester> requester, ModelOption option, QString question,
                           QList<ContextNote> context, std::weak_ptr<void> life);
  QCoro::Task<RecapPartDigest> makePartDigest(RecapPart part, RecapPeriod period, QList<RecapItem> items,
                                              std::shared_ptr<RecapRequester> requester, ModelOption option,
                                              std::weak_ptr<void> life);
  struct Context {
    QList<ContextNote> notes;
    RecapItemIndex seen;  // `seen` given, with the items the model is shown
  };
  // `before`, then the items' notes and tasks, fitted to the request; made away from the
  // interface thread when there are many items.
  QCoro::Task<Context> contextFor(QList<ContextNote> before, QList<RecapItem> items, RecapItemIndex seen,
                                  RecapPeriod period, std::weak_ptr<void> life);
  QCoro::Task<void> wait(std::chrono::milliseconds delay);
  void remember(const QString &key, const RecapPartDigest &digest);
  [[nodiscard]] std::optional<RecapPartDigest> cached(const QString &key) const;
  [[nodiscard]] QSet<QString> activeIds() const;

  NoteStore &m_notes;
  ChatStore &m_chats;
  const Clock &m_clock;
  Scheduler &m_scheduler;
  QTimeZone m_zone;
  QList<std::pair<QString, RecapPartDigest>> m_digests;  // oldest first
  quint64 m_digestsRevision = 0;
  qsizetype m_contextAwayFrom = 256;
};

}  // namespace tuvo
