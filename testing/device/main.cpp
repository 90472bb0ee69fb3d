// tuvo-device: the application's core without windows (settings file, note store, sync state,
// document store, sync engine) on one data folder and one service address, driven by line
// commands on stdin for tests that run several devices at once. Every command answers with
// one line on stdout.
//
//   tuvo-device --data DIR --service URL --token TOKEN --master-key BASE64 --space ID
//               [--no-socket] [--poll-ms N] [--slow-disk-ms N]
//
//   new TEXT                a new note; answers its id
//   type ID AT TEXT         inserts TEXT at offset AT ("end": at the end); answers once saved
//   bold ID START END       adds a bold span
//   attach ID TEXT          adds a file attachment holding TEXT at the end of the note
//   delete ID               moves the note to the deleted notes
//   dump                    {"notes": {id: {"body", "formats", "attachments"}}, "tombstones": [...]}
//   idle MS                 "idle" once nothing waits to be sent and no run is going, else "busy"
//   status                  the engine's status and message
//   requests                "STARTED OPEN": the HTTP requests this device started, and those not answered yet
//   quit                    flushes everything and ends
// TEXT takes "\n" for a line break and "\\" for a backslash. With --slow-disk-ms every write of
// the settings file and of the document records waits N ms first, as on a slow disk.
//
//   tuvo-device --session --data DIR --service URL
//
// runs the whole account session instead, its secrets in a keyring of its own (a private
// D-Bus session with its own Secret Service daemon). Besides new, type, dump, idle, status
// and quit:
//   code EMAIL              asks for a sign-in code       signin EMAIL CODE    signs in with it
//   name TEXT               the profile name              keys PASSPHRASE      first key set-up
//   state                   the account state             sync                 one run, waited for
//   share NOTE EMAIL ROLE   {"id", "name", "title"}     refresh              spaces and invitations
//   add NOTE EMAIL ROLE     one more person in the note's space
//   invites                 [{"token", "spaceName", "invitedBy", "role"}]
//   accept TOKEN            the space id                  role NOTE EMAIL ROLE a person's role
//   remove NOTE EMAIL       held for its Undo             undo NOTE EMAIL      "undone" or "not held"
//   held                    how many removals wait        leave SPACE keep|drop
//   copy NOTE               "made ID" or "same ID": the note's private copy
//   spaces                  the team spaces with members, roles and whether the key is open
//   notices                 every sharing notice so far
//   open NOTE AT [typing]   the note open with the caret at AT
//   presence NOTE           {"coEditors", "cursors", "text"}
//   pull SPACE              "ok N": the space's items as the server gives them to this account
//   push SPACE NOTE         "ok": the server takes a push (with nothing in it) from this account
// A refused operation answers "refused STATUS CODE".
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
#include "testing/account/private_keyring.h"
#include "testing/device/device_io.h"
#include "testing/device/session_commands.h"
#include "testing/device/slow_store_files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>
#include <memory>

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

struct Settings {
  QString dataDir;
  QUrl service;
  QString token;
  QByteArray masterKey;
  QString space;
  bool socket = true;
  std::chrono::milliseconds poll = sync::SyncEngine::kPollInterval;
  std::chrono::milliseconds slowDisk{0};
};

// Counts the requests the device starts: what a test can hold against the moment the device
// knew something, whatever the stand-in has read by then.
class CountingAccessManager final : public QNetworkAccessManager {
public:
  int started = 0;
  int open = 0;

protected:
  QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
    ++started;
    ++open;
    connect(reply, &QNetworkReply::finished, this, [this] { --open; });
    return reply;
  }
};

class Device {
public:
  explicit Device(Settings settings) : m_settings(std::move(settings)) {}

  QCoro::Task<void> open() {
    std::shared_ptr<StoreFiles> disk;
    if (m_settings.slowDisk.count() > 0) disk = std::make_shared<SlowStoreFiles>(m_settings.slowDisk);
    m_file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                             JsonFileStoreOptions{m_settings.dataDir, nullptr, disk, {}});
    m_notes = std::make_unique<NoteStore>(*m_file, SystemClock::instance());
    co_await m_notes->load();
    m_state = std::make_unique<SyncState>(*m_file);
    m_state->load();
    const QString deviceId = m_state->ensureDeviceId();
    m_docs = std::make_unique<DocStore>(deviceId,
                                        DocStoreOptions{m_settings.dataDir + u"/tuvo-docs"_s, nullptr, disk, 8});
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

  QCoro::Task<bool> handle(QString line) {
    const QString command = line.section(u' ', 0, 0);
    if (command == u"new") {
      const Note note = m_notes->createNote(unescape(line.section(u' ', 1)));
      co_await saved();
      reply(note->id);
    } else if (command == u"type" || command == u"bold") {
      if (!(command == u"type" ? typeInto(*m_notes, line) : boldIn(*m_notes, line))) {
        reply(u"no such note"_s);
        co_return true;
      }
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
      reply(dumpNotes(*m_notes));
    } else if (command == u"idle") {
      const bool quiet = co_await waitQuiet(*m_engine, *m_docs, *m_notes, line.section(u' ', 1, 1).toLongLong());
      if (quiet) co_await m_file->flush();
      reply(quiet ? u"idle"_s : u"busy"_s);
    } else if (command == u"status") {
      reply(engineStatus(*m_engine, *m_docs));
    } else if (command == u"requests") {
      reply(QString::number(m_nam.started) + u' ' + QString::number(m_nam.open));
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

  Settings m_settings;
  std::unique_ptr<JsonFileStore> m_file;
  std::unique_ptr<NoteStore> m_notes;
  std::unique_ptr<SyncState> m_state;
  std::unique_ptr<DocStore> m_docs;
  CountingAccessManager m_nam;
  std::unique_ptr<sync::SyncApiClient> m_api;
  std::unique_ptr<sync::ApiNoteSyncClient> m_client;
  std::unique_ptr<OneSpace> m_spaces;
  std::unique_ptr<AttachmentStore> m_blobs;
  std::unique_ptr<sync::AttachmentTransfer> m_transfer;
  std::unique_ptr<sync::SyncEngine> m_engine;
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
  const QCommandLineOption session(u"session"_s, u"the whole account session, signed in by code"_s);
  const QCommandLineOption slowDisk(u"slow-disk-ms"_s, u"every file write waits this long first"_s, u"ms"_s);
  parser.addOptions({data, service, token, master, space, noSocket, poll, session, slowDisk});
  parser.process(app);
  if (parser.isSet(session)) {
    if (parser.value(data).isEmpty() || !QUrl(parser.value(service)).isValid()) {
      std::fprintf(stderr, "tuvo-device: --data and --service are needed\n");
      return 2;
    }
    // Before anything talks to a keyring: it sets this process's bus and home.
    tuvo::PrivateKeyring keyring;
    if (!keyring.running()) {
      std::fprintf(stderr, "tuvo-device: the private keyring did not start\n");
      return 2;
    }
    SessionCommands commands(parser.value(data), QUrl(parser.value(service)));
    CommandLoop loop([&commands](QString line) { return commands.handle(std::move(line)); });
    [](SessionCommands &c, CommandLoop &l) -> QCoro::Task<void> {
      co_await c.open();
      reply(u"ready"_s);
      l.readStandardInput();
    }(commands, loop);
    return QCoreApplication::exec();
  }
  Settings settings;
  settings.dataDir = parser.value(data);
  settings.service = QUrl(parser.value(service));
  settings.token = parser.value(token);
  settings.masterKey = QByteArray::fromBase64(parser.value(master).toLatin1());
  settings.space = parser.value(space);
  settings.socket = !parser.isSet(noSocket);
  if (parser.isSet(slowDisk))
    settings.slowDisk = std::chrono::milliseconds(std::clamp(parser.value(slowDisk).toLongLong(), 0LL, 60000LL));
  if (parser.isSet(poll)) settings.poll = std::chrono::milliseconds(std::max(10LL, parser.value(poll).toLongLong()));
  if (settings.dataDir.isEmpty() || !settings.service.isValid() || settings.masterKey.size() != 32 ||
      settings.space.isEmpty()) {
    std::fprintf(stderr, "tuvo-device: --data, --service, --master-key (32 bytes) and --space are needed\n");
    return 2;
  }

  Device device(settings);
  CommandLoop loop([&device](QString line) { return device.handle(line); });
  [](Device &d, CommandLoop &l) -> QCoro::Task<void> {
    co_await d.open();
    reply(u"ready"_s);
    l.readStandardInput();
  }(device, loop);
  return QCoreApplication::exec();
}
