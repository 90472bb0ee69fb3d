#pragma once

// What both kinds of tuvo-device share: the line protocol and the note commands.
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>

namespace tuvo {
class DocStore;
class NoteStore;
namespace sync {
class SyncEngine;
}
}  // namespace tuvo

namespace tuvo::device {

// TEXT takes "\n" for a line break and "\\" for a backslash.
[[nodiscard]] QString unescape(const QString &text);
// One answer line on stdout.
void reply(const QString &line);

// "type ID AT TEXT" and "bold ID START END" on the note store; false for an unknown note.
bool typeInto(NoteStore &notes, const QString &line);
bool boldIn(NoteStore &notes, const QString &line);
// {"notes": {id: {"body", "formats", "attachments"[, "space"]}}, "tombstones": [...]}
[[nodiscard]] QString dumpNotes(const NoteStore &notes);
// Nothing waits to be sent and no run is going.
[[nodiscard]] bool isQuiet(const sync::SyncEngine &engine, const DocStore &docs, const NoteStore &notes);
// "idle MS": waits until quiet or the time is up; then flushes what the engine holds.
QCoro::Task<bool> waitQuiet(sync::SyncEngine &engine, const DocStore &docs, const NoteStore &notes, qint64 ms);
[[nodiscard]] QString engineStatus(const sync::SyncEngine &engine, const DocStore &docs);

// Lines arrive from a reader thread; they are handled one after another on the main thread.
// A handler that answers false ends the program.
class CommandLoop : public QObject {
public:
  using Handler = std::function<QCoro::Task<bool>(QString)>;
  explicit CommandLoop(Handler handler);
  ~CommandLoop() override;
  void push(const QString &line);
  // Reads stdin on a thread of its own; its end is taken as "quit".
  void readStandardInput();

private:
  // Where the reader thread hands its lines. The thread outlives the loop, blocked on stdin,
  // and may still read its end while the program is ending.
  struct Inbox {
    std::mutex mutex;
    CommandLoop *loop = nullptr;
  };

  QCoro::Task<void> drain();

  Handler m_handler;
  QStringList m_lines;
  bool m_busy = false;
  std::shared_ptr<Inbox> m_inbox;
};

}  // namespace tuvo::device
