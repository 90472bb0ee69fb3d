#pragma once

#include "model/records/stamped_value.h"
#include "model/records/synced_collection.h"
#include "model/records/synced_record_store.h"

#include <QDate>
#include <QStringList>

namespace tuvo {

// One day's tab order; the first `pinned` ids are the pinned tabs.
struct DayTabList {
  static constexpr qsizetype kMaxTabs = 64;

  QStringList order;
  qint64 pinned = 0;
  json::Object unknown;

  friend bool operator==(const DayTabList &, const DayTabList &) = default;
  [[nodiscard]] json::Object toJson() const;
  // Texts only, no duplicate, at most 64, 0 <= pinned <= count; else none.
  [[nodiscard]] static std::optional<DayTabList> fromJson(const json::Value &value);
};

template <>
struct JsonCodec<DayTabList> {
  static json::Value encode(const DayTabList &v) { return v.toJson(); }
  static std::optional<DayTabList> decode(const json::Value &j) { return DayTabList::fromJson(j); }
};

// The synced record of one day's tabs, keyed by its day key.
struct DayTabs {
  QString day;
  StampedValue<DayTabList> tabs;
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<DayTabs> fromJson(const json::Value &value);
  [[nodiscard]] static DayTabs merge(const DayTabs &first, const DayTabs &second);
};

// A day's notes in the day's saved tab order; the first `pinned` ids are pinned.
struct OrderedDayTabs {
  QStringList ids;
  qsizetype pinned = 0;

  friend bool operator==(const OrderedDayTabs &, const OrderedDayTabs &) = default;
};

// Per calendar day, the order of that day's tabs in the day view and how many are pinned,
// under "dayTabs.v1".
class DayTabsStore : public SyncedRecordStore {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxDays = 2000;

  explicit DayTabsStore(JsonFileStore &fileStore, const Clock &clock = SystemClock::instance(),
                        QObject *parent = nullptr);

  [[nodiscard]] const SyncedCollection<DayTabs> &collection() const { return m_days; }
  [[nodiscard]] SyncedCollection<DayTabs> &collection() { return m_days; }
  // The day's stored tabs, none when it keeps the default order.
  [[nodiscard]] std::optional<DayTabList> tabsFor(QDate day) const;

  // False only when a new day is refused because 2000 days already have a record.
  bool setTabs(QDate day, const QStringList &defaultOrder, const QStringList &order, qint64 pinned);

  // The stored ids still among noteIds in stored order (pinned as stored), then the rest of
  // noteIds in their order.
  [[nodiscard]] OrderedDayTabs orderedTabs(QDate day, const QStringList &noteIds) const;
  // dayNoteIds: the day's notes in their own order. True when done or nothing was to be
  // done; false when refused (64 pinned already, or a new day past the 2000).
  bool pinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId);
  // Never refused: a pinned tab means the day already has its record.
  bool unpinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId);
  void applyRemote(const DayTabs &record, qint64 at);
  void resetForAccount();

protected:
  [[nodiscard]] json::Object toStoreJson() const override;
  void readStoreJson(const json::Object &stored) override;

private:
  SyncedCollection<DayTabs> m_days;
};

}  // namespace tuvo
