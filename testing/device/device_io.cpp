/*
 * Carries out a device process's line commands: it takes lines from standard input, edits or dumps
 * the notes, and writes answers to standard output. A reader thread only posts lines to
 * CommandLoop, which hands them to its handler one at a time on its own thread. Waiting for sync
 * is done by polling, so the event loop keeps running meanwhile.
 */
#include "testing/device/device_io.h"

#include "core/json/json.h"
#include "model/note_store.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_store.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace tuvo::device {

// Goes left to right and takes each escape whole, so two backslashes and an n give a backslash and
// an n, not a line break. Before any other character the backslash is dropped; a single one at the
// very end is kept.
QString unescape(const QString &text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == u'n' ? QChar(u'\n') : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// Flushed at once: standard output to a pipe is buffered, and a parent waiting for this line would
// get nothing.
void reply(const QString &line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The text is everything after the third space, so it may contain spaces itself.
bool typeInto(NoteStore &notes, const QString &line) {
  const QString id = line.section(u' ', 1, 1);
  const std::optional<Note> note = notes.findNote(id);
  if (!note) return false;
  const QString at = line.section(u' ', 2, 2);
  const QString text = unescape(line.section(u' ', 3));
  const QString body = (*note)->body;
  // Positions outside the body are clamped to it, and one that is not a number counts as 0.
  const qsizetype offset = at == u"end" ? body.size() : std::clamp<qsizetype>(at.toLongLong(), 0, body.size());
  QList<FormatSpan> formats = (*note)->formats;
  // Text put at a span's start moves it, inside makes it longer, and at its end leaves it alone.
  // For a span 2 to 5 and three new characters: at 2 it becomes 5 to 8, at 4 it becomes 2 to 8, at
  // 5 it stays.
  for (FormatSpan &span : formats) {
    if (span.start >= offset) span.start += text.size();
    if (span.end > offset) span.end += text.size();
  }
  // Nothing is replaced, so the first two values are equal: three characters at 4 give 4, 4, 7.
  notes.updateContentFromEditor(id, body.left(offset) + text + body.mid(offset), formats, std::nullopt,
                                EditRange{offset, offset, offset + text.size()});
  return true;
}

bool boldIn(NoteStore &notes, const QString &line) {
  const QString id = line.section(u' ', 1, 1);
  const std::optional<Note> note = notes.findNote(id);
  if (!note) return false;
  QList<FormatSpan> formats = (*note)->formats;
  formats.append(
      FormatSpan{line.section(u' ', 2, 2).toLongLong(), line.section(u' ', 3, 3).toLongLong(), NoteFormat::bold});
  notes.updateContentFromEditor(id, (*note)->body, formats);
  return true;
}

// Holds content only, no times or sync state, so the dumps of two devices can be compared
// directly.
QString dumpNotes(const NoteStore &store) {
  json::Object notes;
  for (const Note &note : store.notes()) {
    json::Array formats;
    for (const FormatSpan &span : note->formats)
      formats.push_back(json::Array{span.start, span.end, noteFormatName(span.format)});
    json::Array attachments;
    for (const Attachment &attachment : note->attachments) attachments.push_back(attachment.hash());
    json::Object shown{{u"body"_s, note->body}, {u"formats"_s, formats}, {u"attachments"_s, attachments}};
    if (note->spaceId) shown.insert(u"space"_s, *note->spaceId);
    notes.insert(note->id, shown);
  }
  json::Array tombstones;
  for (const NoteTombstone &stone : store.tombstones()) tombstones.push_back(stone.id);
  return QString::fromUtf8(
      json::encodeUtf8(json::Value(json::Object{{u"notes"_s, notes}, {u"tombstones"_s, tombstones}})));
}

// Tombstones count too: a deletion still to be sent is unsent work like an edit.
bool isQuiet(const sync::SyncEngine &engine, const DocStore &docs, const NoteStore &notes) {
  if (engine.isRunning() || engine.inFlightCount() > 0 || docs.outboxCount() > 0) return false;
  if (!docs.dirty().isEmpty()) return false;
  for (const Note &note : notes.notes())
    if (note.needsSync()) return false;
  for (const NoteTombstone &stone : notes.tombstones())
    if (stone.needsSync()) return false;
  return true;
}

QCoro::Task<bool> waitQuiet(sync::SyncEngine &engine, const DocStore &docs, const NoteStore &notes, qint64 ms) {
  const QDeadlineTimer deadline(ms);
  bool quiet = false;
  // Quiet is tested before the deadline, so an already quiet device answers at once, even with a
  // limit of 0.
  while (!(quiet = isQuiet(engine, docs, notes)) && !deadline.hasExpired()) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(20);
    co_await timer;
  }
  // After a timeout nothing is flushed.
  if (quiet) co_await engine.flushPending();
  co_return quiet;
}

QString engineStatus(const sync::SyncEngine &engine, const DocStore &docs) {
  return sync::syncStatusText(engine.status()) + u' ' + engine.statusMessage().value_or(QString()) +
         u" running="_s + QString::number(engine.isRunning()) + u" connected="_s +
         QString::number(engine.socketConnected()) + u" subscribed="_s +
         QStringList(engine.subscribedSpaces().values()).join(u',') + u" pulled="_s +
         QStringList(engine.pulledSpaces().values()).join(u',') + u" outbox="_s + QString::number(docs.outboxCount());
}

CommandLoop::CommandLoop(Handler handler) : m_handler(std::move(handler)), m_inbox(std::make_shared<Inbox>()) {
  m_inbox->loop = this;
}

// Waits for a post in progress; later ones find null and drop their line.
CommandLoop::~CommandLoop() {
  const std::lock_guard lock(m_inbox->mutex);
  m_inbox->loop = nullptr;
}

// While a handler is suspended the line is only queued, and the running drain picks it up.
void CommandLoop::push(const QString &line) {
  m_lines.append(line);
  if (!m_busy) drain();
}

QCoro::Task<void> CommandLoop::drain() {
  m_busy = true;
  while (!m_lines.isEmpty()) {
    const QString line = m_lines.takeFirst();
    if (!co_await m_handler(line)) {
      // m_busy stays true, so lines that still arrive are not handled.
      QCoreApplication::exit(0);
      co_return;
    }
  }
  m_busy = false;
}

void CommandLoop::readStandardInput() {
  // The thread holds the inbox, not the loop, so it can be detached and outlive it.
  std::thread([inbox = m_inbox] {
    // A line posted to the loop before it goes is dropped with it.
    const auto post = [&inbox](const QString &text) {
      // Held across the post, or the loop could be destroyed between the check and the call.
      const std::lock_guard lock(inbox->mutex);
      if (CommandLoop *loop = inbox->loop)
        QMetaObject::invokeMethod(loop, [loop, text] { loop->push(text); }, Qt::QueuedConnection);
    };
    std::string line;
    while (std::getline(std::cin, line)) post(QString::fromStdString(line));
    // Goes through the same queue, so lines read earlier are handled first.
    post(u"quit"_s);
  }).detach();
}

}  // namespace tuvo::device
