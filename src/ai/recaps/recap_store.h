#pragma once

// The one long-lived object of the recaps: what every screen asks about a period, the making
// of recaps (one at a time), and keeping made recaps honest when a note they read goes away.
// Made recaps live in their period's recap chat; the store keeps only the ids of the notes
// whose going away it has applied already.
#include "ai/recaps/recap_lookup.h"
#include "ai/recaps/recap_maker.h"
#include "ai/recaps/recap_story.h"
#include "core/observable.h"

#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AssistantController;
class JsonFileStore;

inline constexpr qsizetype kRecapHandledGoneIds = 2000;
inline const QString kRecapHandledGoneKey = QStringLiteral("recaps.handledGone.v1");

enum class RecapEnd { offline, failed, signIn };

struct RecapJob {
  RecapPeriod period;
  RecapStats stats;
  RecapPlan plan;
  ModelOption option;
  [[nodiscard]] bool tooLittle() const {
    return stats.counts.notes + stats.counts.done + stats.counts.voice < recapMinimumItems(period.kind);
  }
};

struct RecapRun {
  RecapPeriod period;
  Instant startedAt;
  int total = 1;
  int done = 0;
  bool stopRequested = false;
  std::optional<RecapEnd> failure = std::nullopt;
  int failedPart = 0;
};

// Per step the time taken so far (15 s before the first step is done), times the steps left.
[[nodiscard]] std::chrono::microseconds recapTimeLeft(const RecapRun &run, Instant now);
[[nodiscard]] QString recapTimeLeftText(std::chrono::microseconds left);

// The note store's notes and tombstones with their days in `zone`; tags, folders and tasks are
// the caller's to add.
[[nodiscard]] RecapInputs noteStoreRecapInputs(const NoteStore &notes, const QTimeZone &zone,
                                               std::function<std::optional<QDate>(const QString &)> noteDay = {});

struct RecapStoreOptions {
  AssistantController *assistant = nullptr;
  ChatStore *chats = nullptr;
  JsonFileStore *file = nullptr;
  NoteStore *notes = nullptr;
  // The notes, tags, folders, tasks and day functions a period is gathered from, as they are now.
  std::function<RecapInputs()> inputs;
  std::function<int()> weekStart;     // 1 Monday to 7 Sunday
  std::function<QString()> zoneName;  // the chosen zone's name, else the system's
  QTimeZone zone = QTimeZone::systemTimeZone();
  const Clock *clock = nullptr;   // the system clock when null
  Scheduler *scheduler = nullptr; // the Qt scheduler when null
};

class RecapStore final : public Observable {
  Q_OBJECT

public:
  explicit RecapStore(RecapStoreOptions options, QObject *parent = nullptr);
  ~RecapStore() override;
  void dispose();

  [[nodiscard]] QList<Chat> recapChats() const;
  [[nodiscard]] std::optional<Chat> recapChatFor(const RecapPeriod &period) const;
  [[nodiscard]] bool hasRecap(const RecapPeriod &period) const { return recapChatFor(period).has_value(); }
  [[nodiscard]] std::optional<Recap> recapFor(const RecapPeriod &period) const;
  [[nodiscard]] std::optional<RecapStory> storyFor(const RecapPeriod &period) const;
  // The story of a recap chat's answer against the period's material now; none when the
  // chat's recap is not the period's.
  [[nodiscard]] std::optional<RecapStory> storyOf(const Chat &chat, const RecapPeriod &period) const;
  [[nodiscard]] RecapMaterial materialFor(const RecapPeriod &period) const;
  [[nodiscard]] RecapStats statsFor(const RecapPeriod &period) const;
  [[nodiscard]] QDate today() const;
  // Where the recap chats are kept.
  [[nodiscard]] ChatStore *chats() const { return m_options.chats; }
  [[nodiscard]] Instant now() const;
  // The instant in the zone the settings chose.
  [[nodiscard]] QDateTime localTime(Instant at) const;
  // How many notes changed since the period's recap: 0 without a recap or while its material
  // fingerprint holds, else at least 1.
  [[nodiscard]] qint64 changedNotes(const RecapPeriod &period) const;
  // What keeps the option from answering now; none without an assistant.
  [[nodiscard]] std::optional<RouteBlocker> availability(const ModelOption &option) const;

  [[nodiscard]] ModelOption recapOption() const;
  [[nodiscard]] RecapJob newJob(const RecapPeriod &period) const;
  // The period's job without holding the thread: the kept one while what it read holds, or,
  // with inputs that cannot be read elsewhere, worked out now. Else none: a gathering begins
  // on a worker (one at a time) and `jobGathered` follows its end.
  [[nodiscard]] std::optional<RecapJob> readyJob(const RecapPeriod &period) const;
  // True while a worker gathers a job.
  [[nodiscard]] bool gathering() const { return m_gathering; }
  // True when a making ran to its end (made, stopped or failed after starting); false when
  // nothing started or a blocker refused the start. Never throws.
  QCoro::Task<bool> make(RecapJob job);
  void stop(const RecapPeriod &period);
  [[nodiscard]] std::optional<RecapRun> runFor(const RecapPeriod &period) const;
  // (done, total) of a run without failure.
  [[nodiscard]] std::optional<std::pair<int, int>> progressOf(const RecapPeriod &period) const;
  [[nodiscard]] std::optional<RecapRun> current() const;

  [[nodiscard]] const QStringList &handledGone() const { return m_handledGone; }
  [[nodiscard]] const RecapMaker &maker() const { return *m_maker; }

  // Applies notes hidden or deleted since the last look to the recaps that read them.
  void refreshGone();

signals:
  // A note changed: what a period holds may have, though no recap did.
  void notesChanged();
  // A worker's gathering ended: the job it was for is kept, unless what it read changed
  // meanwhile; either way a job asked for again may be ready now.
  void jobGathered();

private:
  void handleGone(const QHash<QString, Instant> &newlyGone);
  void saveHandledGone();
  [[nodiscard]] int weekStartFor(const RecapPeriod &period) const;
  [[nodiscard]] RecapInputs inputs() const;
  // The last job with what it was worked out from. It is given again while the notes, the
  // chats, the kept digests, the zone, the tasks and the other sources are the same: for the
  // rest of the turn, or for as long as they stay so when the inputs name the sources' state.
  struct JobSources {
    RecapPeriod period;
    quint64 notes = 0;
    quint64 chats = 0;
    quint64 digests = 0;
    QString zoneKey;
    std::optional<quint64> sources;
    QList<RecapTask> openTasks;
    QList<RecapTask> doneTasks;
    friend bool operator==(const JobSources &, const JobSources &) = default;
  };
  [[nodiscard]] JobSources sourcesOf(const RecapPeriod &period, const RecapInputs &in) const;
  // The kept job while it was worked out from `sources`, its plan made again for chats or
  // digests changed since; null otherwise.
  [[nodiscard]] const RecapJob *keptFor(const JobSources &sources) const;
  [[nodiscard]] RecapJob newJob(const RecapPeriod &period, const RecapInputs &in) const;
  // The job with the model option chosen now: the option is never kept.
  [[nodiscard]] RecapJob withOption(RecapJob job) const;
  void keep(JobSources sources, const RecapJob &job, bool lasting) const;
  QCoro::Task<void> gather(RecapPeriod period, RecapInputs in, JobSources sources);
  struct KeptJob {
    JobSources sources;
    RecapJob job;
  };
  mutable std::optional<KeptJob> m_keptJob;
  mutable quint64 m_keptJobs = 0;  // counts the jobs kept, so that a turn's end forgets its own
  quint64 m_chatChanges = 0;

  RecapStoreOptions m_options;
  const Clock &m_clock;
  std::unique_ptr<RecapMaker> m_maker;
  QHash<RecapPeriod, RecapRun> m_runs;
  std::optional<RecapPeriod> m_current;
  QStringList m_handledGone;  // oldest first
  QHash<QString, Instant> m_hiddenSeen;
  QSet<QString> m_tombstonesSeen;
  // Away with the worker's gathering while one runs: the gatherings here go without it.
  std::shared_ptr<RecapGatherCache> m_gatherCache = std::make_shared<RecapGatherCache>();
  bool m_gathering = false;
  std::shared_ptr<int> m_life = std::make_shared<int>(0);
  QList<QMetaObject::Connection> m_connections;
};

// The assistant's way to the recaps: stories told as the store tells them, without what came
// from notes gone since.
class RecapStoreLookup final : public RecapLookup {
public:
  explicit RecapStoreLookup(const RecapStore &store) : m_store(store) {}
  [[nodiscard]] std::optional<Chat> recapChatFor(const QList<Chat> &chats, const RecapPeriod &period) const override {
    return findRecapChat(chats, period);
  }
  [[nodiscard]] std::optional<RecapStory> buildRecapStory(const Chat &recapChat,
                                                          const PeriodSummary &summary) const override {
    return m_store.storyOf(recapChat, summary.period);
  }

private:
  const RecapStore &m_store;
};

}  // namespace tuvo
