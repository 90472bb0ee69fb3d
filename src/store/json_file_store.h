#pragma once

#include "core/json/json_value.h"
#include "core/time/scheduler.h"

#include <QFuture>
#include <QPromise>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <any>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class Clock;
class StoreFiles;

enum class StoreWrite { written, pending, failed };
[[nodiscard]] QString storeWriteText(StoreWrite value);

// One JSON object kept in one file of the application-support folder: loaded once, read by
// key, written back whole 250 ms after the first change of a burst (later for a large file,
// see kPacedBytesPerSecond; or at once), through "<name>.tmp" and a rename, with a retry 5 s
// after a failed write. Every write is encoded on a writer thread below the interface
// thread; a file of kWorkerThreshold bytes or more is decoded on a worker too.
//
// A file that exists but cannot be read or is not a JSON object is renamed aside before
// anything is written, so a failed read never leads to the person's data being replaced.
// A link in the file's place is read through, then the link itself is renamed aside: the
// store writes only a regular file of its own. A file read only in part (a repeated key,
// a value nested too deep) is copied aside as it was.
enum class StoreCodecStep { decode, encode };

struct JsonFileStoreOptions {
  QString folder;                     // empty: the application-support folder
  Scheduler *scheduler = nullptr;     // the Qt scheduler when null
  std::shared_ptr<StoreFiles> files;  // the POSIX file layer when null
  // Test seam: told where each JSON decode and encode runs.
  std::function<void(StoreCodecStep, bool onWorker)> codecObserver;
  // Where the data goes when the file cannot take it at quit, first that works; the newest
  // copy found at load is put back into the data before any reader sees it.
  QStringList unsavedCopyFolders = {};
  // The file is read on a worker, so that a slow disk does not hold up the first frame.
  bool readOnWorker = false;
};

class JsonFileStore : public QObject {
  Q_OBJECT

public:
  using CodecStep = StoreCodecStep;
  using Options = JsonFileStoreOptions;

  static constexpr qsizetype kWorkerThreshold = 65536;
  static constexpr std::chrono::milliseconds kWriteDelay{250};
  static constexpr std::chrono::milliseconds kRetryDelay{5000};
  // A large file is written whole at most this fast while changes keep coming: its write
  // waits one second for each this many bytes it last wrote, when that is longer than
  // kWriteDelay (a 10 MB file: once in two seconds of typing, not once in 250 ms).
  static constexpr qsizetype kPacedBytesPerSecond = 5'000'000;
  // A write encodes this much of the file at a time and writes it on.
  static constexpr qsizetype kWritePieceBytes = 256 * 1024;

  explicit JsonFileStore(QString name, Options options = {}, QObject *parent = nullptr);
  ~JsonFileStore() override;

  // Reads the file once; every call returns the same future.
  QFuture<void> load();

  // Work a reader does on a key's value once the file is loaded, done instead on the worker
  // that decodes the file, right after decoding. Given before load(). takePrepared() hands
  // the result over once, and only while the key still holds the value it was made from
  // (an unsaved copy put back at load, or a put since, leaves it empty).
  using Preparer = std::function<std::any(const json::Value &value)>;
  void prepareOnLoad(const QString &key, Preparer preparer);
  [[nodiscard]] std::any takePrepared(const QString &key);

  // Typed reads: none when the key is missing or holds another type. Numbers keep their
  // kind (1 is an integer, 1.0 a double); getNumber accepts both.
  [[nodiscard]] json::Value get(QStringView key) const { return m_data.value(key); }
  [[nodiscard]] std::optional<bool> getBool(QStringView key) const;
  [[nodiscard]] std::optional<qint64> getInt(QStringView key) const;
  [[nodiscard]] std::optional<double> getDouble(QStringView key) const;
  [[nodiscard]] std::optional<double> getNumber(QStringView key) const;
  [[nodiscard]] std::optional<QString> getString(QStringView key) const;
  [[nodiscard]] std::optional<json::Array> getArray(QStringView key) const;
  [[nodiscard]] std::optional<json::Object> getObject(QStringView key) const;
  [[nodiscard]] const json::Object &data() const { return m_data; }

  // Putting null keeps the key with the value null.
  void put(const QString &key, json::Value value);
  void putNow(const QString &key, json::Value value);
  // The key gone, written at once.
  void removeNow(const QString &key);
  // Hands a value back to a caller that keeps its own copy and is about to put a changed
  // one: the store lets go of it, so changing the caller's copy does not copy it whole.
  // The key reads as missing until that put, which must follow before the event loop runs.
  void release(QStringView key) { m_data.remove(key); }
  // Writes now when anything changed. The future ends when this write and every write
  // before it have ended, also when nothing was dirty but a write was still running; its
  // value tells whether that last write succeeded.
  QFuture<bool> flush();

  [[nodiscard]] StoreWrite status() const { return m_status; }
  [[nodiscard]] bool isDirty() const { return m_dirty; }
  [[nodiscard]] const QString &name() const { return m_name; }
  // Empty until a load has found the folder.
  [[nodiscard]] const QString &path() const { return m_path; }
  // Where an unreadable, linked or repaired file was kept, once that happened: the name
  // ends in ".unreadable-", ".link-" or ".original-" and the time.
  [[nodiscard]] const QString &keptAsidePath() const { return m_asidePath; }
  // A reader that dropped or changed part of what it read calls this before anything is
  // written: the file as loaded is kept as "<name>.original-<time>" and the reason is
  // logged. Until the copy exists no write replaces the file.
  void keepOriginalAside(const QString &reason);
  // At a quit whose last write failed: the data into "<name>.unsaved" in the first of the
  // unsaved-copy folders that takes it (a 0700 folder). Gives its path; logged either way.
  [[nodiscard]] std::optional<QString> keepUnsavedCopy() const;
  // The unsaved copy the load put back into the data, once that happened. It is removed
  // after the first write that succeeds.
  [[nodiscard]] const QString &restoredFrom() const { return m_restoredFrom; }
  // Writes the current data to another file (a copy the person chose when this file
  // cannot be written). Throws StoreFileError.
  void saveCopyTo(const QString &path) const;
  void dispose();

signals:
  void statusChanged(tuvo::StoreWrite status);

private:
  struct Write;
  struct WriteResult;

  void setData(const QString &key, json::Value value);
  // How long the first change of a burst waits for its write.
  [[nodiscard]] std::chrono::milliseconds writeDelay() const;
  void setStatus(StoreWrite status);
  void startWrite(const std::shared_ptr<Write> &write);
  void finishWrite(const std::shared_ptr<Write> &write, const WriteResult &result);
  enum class InTheWay { nothing, unreadable, link };
  void keepUnreadableAside(const QString &error);
  void keepInTheWayAside(InTheWay what);
  void restoreUnsavedCopy(bool fileRead);
  [[nodiscard]] bool tryMoveAside();
  [[nodiscard]] bool tryKeepAside(bool move);
  void observe(CodecStep step) const;

  QString m_name;
  Options m_options;
  Scheduler *m_scheduler;
  std::shared_ptr<StoreFiles> m_files;
  // Goes on from the file's bytes (none: no file) once they are read, or from what the worker
  // that read a large file decoded of it at once.
  void loadRead(std::shared_ptr<QPromise<void>> promise, bool linked, std::optional<QByteArray> bytes,
                std::optional<QString> failure, std::any decodedAhead = {});
  // The file's text turned into values and the preparers' records, off the interface thread.
  [[nodiscard]] std::any decodeOnWorker(const QByteArray &bytes,
                                        const QList<std::pair<QString, Preparer>> &preparers) const;
  QString m_path;
  json::Object m_data;
  bool m_dirty = false;
  bool m_disposed = false;
  InTheWay m_inTheWay = InTheWay::nothing;  // must be moved aside before any write
  bool m_copyPending = false;  // a repaired file whose original is not yet kept
  QString m_asidePath;
  QString m_restoredFrom;
  bool m_restoredPending = false;
  StoreWrite m_status = StoreWrite::written;
  TimerHandle m_writeTimer;
  TimerHandle m_retryTimer;
  std::optional<QFuture<void>> m_loading;
  QList<std::pair<QString, Preparer>> m_preparers;
  struct Prepared {
    json::Value from;
    std::any result;
  };
  QHash<QString, Prepared> m_prepared;
  std::deque<std::shared_ptr<Write>> m_queue;  // front is running
  std::shared_ptr<Write> m_lastWrite;          // tail of the chain
  qsizetype m_lastWrittenBytes = 0;
};

}  // namespace tuvo
