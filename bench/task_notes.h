#pragma once

// Notes full of checklist lines for the task benchmarks, and a wait that keeps the event
// loop turning.
#include "model/note.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

namespace bench {

inline constexpr int kTaskLinesPerNote = 4;

// `count` notes, each with kTaskLinesPerNote tasks and a detail line; with `someDone` every
// third task is ticked.
inline QList<tuvo::Note> makeTaskNotes(int count, bool someDone) {
  using namespace Qt::StringLiterals;
  QList<tuvo::Note> notes;
  const tuvo::Instant created = tuvo::Instant::fromMillis(1'700'000'000'000);
  for (int n = 0; n < count; ++n) {
    QString body = u"Note "_s + QString::number(n) + u"\nSome words before the list.\n"_s;
    for (int l = 0; l < kTaskLinesPerNote; ++l)
      body += (someDone && l % 3 == 2 ? u"- [x] "_s : u"☐ "_s) + u"task "_s + QString::number(l) + u" of note "_s +
              QString::number(n) + u"\n"_s;
    body += u"  a detail line\nclosing words"_s;
    tuvo::NoteData data;
    data.id = u"note"_s + QString::number(n);
    data.body = body;
    data.createdAt = created + std::chrono::milliseconds(n);
    data.updatedAt = data.createdAt;
    notes.append(tuvo::Note(std::move(data)));
  }
  return notes;
}

// Sleeps in the event loop rather than polling it, so that the wait takes no processor
// from the threads it waits for.
template <typename T>
void waitUntilFinished(const QFuture<T> &future) {
  if (!future.isFinished()) {
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
  }
  QCoreApplication::processEvents();
}

}  // namespace bench
