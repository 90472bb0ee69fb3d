// tuvo-device: the application's core without windows (settings file, note store, sync state,
// document store, sync engine) on one data folder and one service address, driven by line
// commands on stdin for tests that run several devices at once. Every command answers with
// one line on stdout.
//
//   tuvo-device --data DIR --service URL --token TOKEN --master-key BASE64 --space ID
//               [--no-socket] [--poll-ms N]
//
//   new TEXT                a new note; answers its id
//   type ID AT TEXT         inserts TEXT at offset AT ("end": at the end); answers once saved
//   bold ID START END       adds a bold span
//   attach ID TEXT          adds a file attachment holding TEXT at the end of the note
//   delete ID               moves the note to the deleted notes
//   dump                    {"notes": {id: {"body", "formats", "attachments"}}, "tombstones": [...]}
//   idle MS                 "idle" once nothing waits to be sent and no run is going, else "busy"
//   status                  the engine's status and message
//   quit                    flushes everything and ends
// TEXT takes "\n" for a line break and "\\" for a backslash.
#include "account/crypto/master_key.h"
#include "account/crypto/primitives.h"
#include "attachments/attachment_store.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/client/sync_socket.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace tuvo::device {
namespace {

class OneSpace final : public sync::EngineSpaces {
public:
  explicit OneSpace(QString id) : m_space{std::move(id)} {}
  std::optional<sync::EngineSpace> personalSpace() const override { return m_space; }
  std::optional<sync::EngineSpace> find(const QString &id) const override {
    return id == m_space.id ? std::optional(m_space) : std::nullopt;
  }
  std::optional<QByteArray> spaceKey(const QString &) const override { return std::nullopt; }
  QList<sync::EngineSpace> all() const override { return {m_space}; }

private:
  sync::EngineSpace m_space;
};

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

void reply(const QString &line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct Settings {
  QString dataDir;
  QUrl service;
  QString token;
  QByteArray masterKey;
  QString space;
  bool socket = true;
  std::chrono::milliseconds poll = sync::SyncEngine::kPollInterval;
};

class Device {
public:
  explicit Device(Settings settings) : m_settings(std::move(settings)) {}

  QCoro::Task<void> open() {
    m_file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                             JsonFileStoreOptions{m_settings.dataDir, nullptr, nullptr, {}});
    m_notes = std::make_unique<NoteStore>(*m_file, SystemClock::instance());
    co_await m_notes->load();
    m_state = std::make_unique<SyncState>(*m_file);
    m_state->load();
    const QString deviceId = m_state->ensureDeviceId();
    m_docs = std::make_unique<DocStore>(deviceId,
                                        DocStoreOptions{m_settings.dataDir + u"/tuvo-docs"_s, nullptr, nullptr, 8});
    co_await m_docs->ready();
    sync::SyncApiClientConfig config;
    config.baseAddress = m_settings.service;
    const QString token = m_settings.token;
    config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.deviceId = [deviceId] { return deviceId; };
    config.keyGenerationSource = [] { return qint64(1); };
    config.httpClient = &m_nam;
    config.timeout = std::chrono::seconds(5);
    config.stallTimeout = std::chrono::seconds(5);
    m_api = std::make_unique<sync::SyncApiClient>(config);
    m_client = std::make_unique<sync::ApiNoteSyncClient>(*m_api);
    m_spaces = std::make_unique<OneSpace>(m_settings.space);
    m_blobs = std::make_unique<AttachmentStore>(m_settings.dataDir + u"/attachments"_s);
    sync::AttachmentTransfer::Options transferOptions;
    transferOptions.api = m_api.get();
    transferOptions.store = m_blobs.get();
    transferOptions.notes = m_notes.get();
    m_transfer = std::make_unique<sync::AttachmentTransfer>(transferOptions);
    sync::SyncEngineOptions options;
    options.client = m_client.get();
    options.docs = m_docs.get();
    options.notes = m_notes.get();
    options.state = m_state.get();
    options.spaces = m_spaces.get();
    options.masterKey = crypto::MasterKey::fromBytes(m_settings.masterKey);
    options.pollInterval = m_settings.poll;
    options.uploadPending = [this](Note note) { return m_transfer->uploadPending(std::move(note)); };
    if (m_settings.socket) options.openSocket = [this] { return m_api->openSocket(); };
    m_engine = std::make_unique<sync::SyncEngine>(std::move(options));
    m_engine->wake();
    m_engine->start();
  }

  QCoro::Task<bool> handle(const QString &line) {
    const QString command = line.section(u' ', 0, 0);
    if (command == u"new") {
      const Note note = m_notes->createNote(unescape(line.section(u' ', 1)));
      co_await saved();
      reply(note->id);
    } else if (command == u"type") {
      const QString id = line.section(u' ', 1, 1);
      const std::optional<Note> note = m_notes->findNote(id);
      if (!note) {
        reply(u"no such note"_s);
        co_return true;
      }
      const QString at = line.section(u' ', 2, 2);
      const QString text = unescape(line.section(u' ', 3));
      const QString body = (*note)->body;
      const qsizetype offset = at == u"end" ? body.size() : std::clamp<qsizetype>(at.toLongLong(), 0, body.size());
      QList<FormatSpan> formats = (*note)->formats;
      for (FormatSpan &span : formats) {
        if (span.start >= offset) span.start += text.size();
        if (span.end > offset) span.end += text.size();
      }
      m_notes->updateContentFromEditor(id, body.left(offset) + text + body.mid(offset), formats, std::nullopt,
                                       EditRange{offset, offset, offset + text.size()});
      co_await saved();
      reply(u"ok"_s);
    } else if (command == u"bold") {
      const QString id = line.section(u' ', 1, 1);
      const std::optional<Note> note = m_notes->findNote(id);
      if (!note) {
        reply(u"no such note"_s);
        co_return true;
      }
      QList<FormatSpan> formats = (*note)->formats;
      formats.append(FormatSpan{line.section(u' ', 2, 2).toLongLong(), line.section(u' ', 3, 3).toLongLong(),
                                NoteFormat::bold});
      m_notes->updateContentFromEditor(id, (*note)->body, formats);
      co_await saved();
      reply(u"ok"_s);
    } else if (command == u"attach") {
      const QString id = line.section(u' ', 1, 1);
      const QByteArray bytes = unescape(line.section(u' ', 2)).toUtf8();
      const QString hash = co_await m_blobs->saveBytes(bytes, u".txt"_s);
      const std::optional<Note> note = m_notes->findNote(id);
      if (!note) {
        reply(u"no such note"_s);
        co_return true;
      }
      const QString body = (*note)->body + QChar(0xFFFC);
      QList<Attachment> attachments = (*note)->attachments;
      attachments.append(Attachment((*note)->body.size(), hash, crypto::randomBytes(32), u"text/plain"_s,
                                    bytes.size(), std::nullopt, FileAttachment{u"note.txt"_s}));
      m_notes->updateContentFromEditor(id, body, (*note)->formats, attachments);
      co_await saved();
      reply(u"ok"_s);
    } else if (command == u"delete") {
      m_notes->deleteNotes({line.section(u' ', 1, 1)});
      co_await saved();
      reply(u"ok"_s);
    } else if (command == u"dump") {
      reply(dump());
    } else if (command == u"idle") {
      const QDeadlineTimer deadline(line.section(u' ', 1, 1).toLongLong());
      bool quiet = false;
      while (!(quiet = isQuiet()) && !deadline.hasExpired()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        co_await timer;
      }
      if (quiet) co_await m_engine->flushPending();
      if (quiet) co_await m_file->flush();
      reply(quiet ? u"idle"_s : u"busy"_s);
    } else if (command == u"status") {
      reply(sync::syncStatusText(m_engine->status()) + u' ' + m_engine->statusMessage().value_or(QString()) +
            u" running="_s + QString::number(m_engine->isRunning()) + u" connected="_s +
            QString::number(m_engine->socketConnected()) + u" subscribed="_s +
            QStringList(m_engine->subscribedSpaces().values()).join(u',') + u" pulled="_s +
            QStringList(m_engine->pulledSpaces().values()).join(u',') + u" outbox="_s +
            QString::number(m_docs->outboxCount()));
    } else if (command == u"quit") {
      m_engine->pause();
      co_await m_engine->flushPending();
      co_await m_file->flush();
      reply(u"bye"_s);
      co_return false;
    } else {
      reply(u"unknown command"_s);
    }
    co_return true;
  }

private:
  // A command answers once its change is in the settings file, as typing is after the
  // editor's save; what the engine did with it meanwhile may still be in memory only.
  QCoro::Task<void> saved() {
    m_notes->save();
    co_await m_file->flush();
  }

  bool isQuiet() const {
    if (m_engine->isRunning() || m_engine->inFlightCount() > 0 || m_docs->outboxCount() > 0) return false;
    if (!m_docs->dirty().isEmpty()) return false;
    for (const Note &note : m_notes->notes())
      if (note.needsSync()) return false;
    for (const NoteTombstone &stone : m_notes->tombstones())
      if (stone.needsSync()) return false;
    return true;
  }

  QString dump() const {
    json::Object notes;
    for (const Note &note : m_notes->notes()) {
      json::Array formats;
      for (const FormatSpan &span : note->formats)
        formats.push_back(json::Array{span.start, span.end, noteFormatName(span.format)});
      json::Array attachments;
      for (const Attachment &attachment : note->attachments) attachments.push_back(attachment.hash());
      notes.insert(note->id,
                   json::Object{{u"body"_s, note->body}, {u"formats"_s, formats}, {u"attachments"_s, attachments}});
    }
    json::Array tombstones;
    for (const NoteTombstone &stone : m_notes->tombstones()) tombstones.push_back(stone.id);
    return QString::fromUtf8(
        json::encodeUtf8(json::Value(json::Object{{u"notes"_s, notes}, {u"tombstones"_s, tombstones}})));
  }

  Settings m_settings;
  std::unique_ptr<JsonFileStore> m_file;
  std::unique_ptr<NoteStore> m_notes;
  std::unique_ptr<SyncState> m_state;
  std::unique_ptr<DocStore> m_docs;
  QNetworkAccessManager m_nam;
  std::unique_ptr<sync::SyncApiClient> m_api;
  std::unique_ptr<sync::ApiNoteSyncClient> m_client;
  std::unique_ptr<OneSpace> m_spaces;
  std::unique_ptr<AttachmentStore> m_blobs;
  std::unique_ptr<sync::AttachmentTransfer> m_transfer;
  std::unique_ptr<sync::SyncEngine> m_engine;
};

// Lines arrive from a reader thread; they are handled one after another on the UI thread.
class CommandLoop : public QObject {
public:
  explicit CommandLoop(Device &device) : m_device(device) {}
  void push(const QString &line) {
    m_lines.append(line);
    if (!m_busy) drain();
  }

private:
  QCoro::Task<void> drain() {
    m_busy = true;
    while (!m_lines.isEmpty()) {
      const QString line = m_lines.takeFirst();
      if (!co_await m_device.handle(line)) {
        QCoreApplication::exit(0);
        co_return;
      }
    }
    m_busy = false;
  }

  Device &m_device;
  QStringList m_lines;
  bool m_busy = false;
};

}  // namespace
}  // namespace tuvo::device

int main(int argc, char **argv) {
  using namespace tuvo::device;
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption data(u"data"_s, u"data folder"_s, u"dir"_s);
  const QCommandLineOption service(u"service"_s, u"service address"_s, u"url"_s);
  const QCommandLineOption token(u"token"_s, u"session token"_s, u"token"_s);
  const QCommandLineOption master(u"master-key"_s, u"master key in base64"_s, u"key"_s);
  const QCommandLineOption space(u"space"_s, u"personal space id"_s, u"id"_s);
  const QCommandLineOption noSocket(u"no-socket"_s, u"HTTP and the poll only"_s);
  const QCommandLineOption poll(u"poll-ms"_s, u"poll interval while the socket is down"_s, u"ms"_s);
  parser.addOptions({data, service, token, master, space, noSocket, poll});
  parser.process(app);
  Settings settings;
  settings.dataDir = parser.value(data);
  settings.service = QUrl(parser.value(service));
  settings.token = parser.value(token);
  settings.masterKey = QByteArray::fromBase64(parser.value(master).toLatin1());
  settings.space = parser.value(space);
  settings.socket = !parser.isSet(noSocket);
  if (parser.isSet(poll)) settings.poll = std::chrono::milliseconds(std::max(10LL, parser.value(poll).toLongLong()));
  if (settings.dataDir.isEmpty() || !settings.service.isValid() || settings.masterKey.size() != 32 ||
      settings.space.isEmpty()) {
    std::fprintf(stderr, "tuvo-device: --data, --service, --master-key (32 bytes) and --space are needed\n");
    return 2;
  }

  Device device(settings);
  CommandLoop loop(device);
  [](Device &d, CommandLoop &l) -> QCoro::Task<void> {
    co_await d.open();
    reply(u"ready"_s);
    std::thread([&l] {
      std::string line;
      while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line);
        QMetaObject::invokeMethod(&l, [&l, text] { l.push(text); }, Qt::QueuedConnection);
      }
      QMetaObject::invokeMethod(&l, [&l] { l.push(u"quit"_s); }, Qt::QueuedConnection);
    }).detach();
  }(device, loop);
  return QCoreApplication::exec();
}
