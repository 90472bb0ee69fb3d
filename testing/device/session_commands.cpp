/*
 * Answers line commands by driving a complete account session, with one reply line for each
 * command. open() builds the session device and must have finished before handle() runs, since
 * every command reaches through m_device. handle() splits the line into words, picks a branch and
 * turns exceptions from the awaited calls into "refused" or "failed" replies. The session
 * controller owns the changing parts (engine, sharing controller, space store), which may be
 * absent, so they are looked up afresh for each command and checked before use. Sharing notices
 * pile up in m_notices between commands.
 */
#include "testing/device/session_commands.h"

#include "core/json/json.h"
#include "core/time/clock.h"
#include "sharing/presence.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "sync/client/service_error.h"
#include "sync/engine/sync_engine.h"
#include "testing/device/device_io.h"

#include <QCoroFuture>

using namespace Qt::StringLiterals;

namespace tuvo::device {
namespace {

// Compares against the names spaceRoleName gives, so the words a command accepts and the words the
// dumps print cannot drift apart. An empty or unknown word gives nullopt.
std::optional<sharing::SpaceRole> roleNamed(const QString &name) {
  for (sharing::SpaceRole role : {sharing::SpaceRole::owner, sharing::SpaceRole::member, sharing::SpaceRole::viewer})
    if (sharing::spaceRoleName(role) == name) return role;
  return std::nullopt;
}

QString encoded(const json::Value &value) { return QString::fromUtf8(json::encodeUtf8(value)); }

}  // namespace

// With a path of "/api", a relative "x" would resolve to "/x"; with "/api/" it resolves to
// "/api/x".
SessionCommands::SessionCommands(QString dataDir, QUrl service)
    : m_dataDir(std::move(dataDir)), m_service(std::move(service)) {
  // Paths are resolved against the address: without its last slash its last segment would go.
  if (!m_service.path().endsWith(u'/')) m_service.setPath(m_service.path() + u'/');
}

SessionCommands::~SessionCommands() = default;

QCoro::Task<void> SessionCommands::open() {
  m_device = std::make_unique<testing::SessionDevice>(m_dataDir, m_storage, m_service);
  co_await m_device->controller->restore();
  // Connected only after the restore, so a sharing controller that the restore itself made is
  // picked up by the direct call below, not by this signal.
  QObject::connect(m_device->controller.get(), &Observable::changed, [this] { watchSharing(); });
  watchSharing();
}

// The controller is made again with every set of sync services: its notices are followed
// from whichever is current.
void SessionCommands::watchSharing() {
  sharing::SharingController *current = m_device->controller->sharing();
  // "changed" fires for other reasons too, and a second connection to the same controller would
  // record each notice twice. m_watched is a QPointer and turns null when its controller is
  // destroyed, so a new controller at the same address still counts as new.
  if (!current || current == m_watched) return;
  m_watched = current;
  // m_notices belongs to this object, not to the controller, so notices from earlier controllers
  // stay in the list when a new one takes over.
  QObject::connect(current, &sharing::SharingController::notice,
                   [this](const sharing::SharingNotice &notice) { m_notices.append(notice.text); });
}

QCoro::Task<void> SessionCommands::saved() {
  // The save comes first so that the flush has this change to wait for; a command replies only
  // after both.
  m_device->notes->save();
  co_await m_device->file->flush();
}

QString SessionCommands::dumpSpaces() const {
  json::Array out;
  const sharing::SpaceStore *spaces = m_device->controller->spaces();
  // Without a space store the answer is an empty array, so a test can parse the reply the same way
  // before and after sign-in.
  if (!spaces) return encoded(out);
  for (const sharing::Space &space : spaces->teamSpaces()) {
    json::Array members;
    for (const sharing::SpaceMember &member : space.members)
      members.push_back(json::Object{{u"userId"_s, member.userId},
                                     {u"email"_s, member.email},
                                     {u"role"_s, sharing::spaceRoleName(member.role)},
                                     {u"hasKey"_s, member.hasKey}});
    json::Array invites;
    for (const sharing::SentInvite &invite : space.invites) invites.push_back(invite.email);
    // The title is worked out for the account looking at the space, so two devices may print
    // different titles for one space. A space without a name prints an empty string.
    out.push_back(json::Object{{u"id"_s, space.id},
                               {u"name"_s, space.name.value_or(QString())},
                               {u"title"_s, space.title(spaces->accountId())},
                               {u"role"_s, sharing::spaceRoleName(space.role)},
                               {u"keyGeneration"_s, space.keyGeneration},
                               {u"rotationPending"_s, space.rotationPending},
                               {u"keyOpened"_s, spaces->hasSpaceKey(space.id)},
                               {u"members"_s, members},
                               {u"invites"_s, invites}});
  }
  return encoded(out);
}

QString SessionCommands::dumpPresence(const QString &noteId) const {
  sync::SyncEngine *engine = m_device->controller->engine();
  const sharing::SpaceStore *spaces = m_device->controller->spaces();
  // A plain phrase, not JSON: callers have to expect it until both the engine and the space store
  // exist.
  if (!engine || !spaces) return u"not ready"_s;
  json::Array editors;
  // The engine's presence covers more than one note, so the filter keeps only editors in the note
  // asked for.
  for (const sharing::CoEditor &editor :
       sharing::coEditors(engine->presence(), *spaces, SystemClock::instance().now(),
                          [noteId](const QString &id) { return id == noteId; }))
    editors.push_back(json::Object{{u"userId"_s, editor.userId}, {u"name"_s, editor.shortName}, {u"typing"_s, editor.typing}});
  const sharing::RemoteCursors cursors = sharing::remoteCursors(*engine, *spaces, noteId);
  json::Array carets;
  for (const sharing::RemoteCursor &cursor : cursors.cursors)
    carets.push_back(json::Object{{u"userId"_s, cursor.userId},
                                  {u"name"_s, cursor.name},
                                  {u"start"_s, qint64(cursor.start)},
                                  {u"end"_s, qint64(cursor.end)}});
  return encoded(json::Object{{u"coEditors"_s, editors}, {u"cursors"_s, carets}, {u"text"_s, cursors.text}});
}

// A client of this session's own, asking what the engine would ask: the server, not this
// device, decides what the account may do.
std::unique_ptr<sync::SyncApiClient> SessionCommands::sessionApi() const {
  // No token means no client; pull and push turn the null into "signed out".
  const std::optional<QString> token = m_device->controller->token();
  if (!token) return nullptr;
  sync::SyncApiClientConfig config;
  config.baseAddress = m_service;
  // The lambda keeps its own copy, so the client goes on using the token read here even if the
  // session's token changes during the request.
  const QString held = *token;
  config.tokenSource = [held]() -> QCoro::Task<std::optional<QString>> { co_return held; };
  // A bare pointer is enough because pull and push hold the client as a local, and m_device
  // outlives it.
  SyncState *state = m_device->syncState.get();
  config.deviceId = [state] { return state->ensureDeviceId(); };
  config.keyGenerationSource = [state] { return state->keyGeneration(); };
  config.httpClient = &m_device->nam;
  return std::make_unique<sync::SyncApiClient>(config);
}

QCoro::Task<QString> SessionCommands::pull(QString spaceId) {
  const std::unique_ptr<sync::SyncApiClient> api = sessionApi();
  if (!api) co_return u"signed out"_s;
  // Asks from position 0 and counts the operations of this one page; they are not applied to the
  // device's notes. A refusal is not caught here but travels through the co_await to handle().
  const sync::PullPage page = co_await api->pullOps(spaceId, 0);
  co_return u"ok "_s + QString::number(page.ops.size());
}

// A push that carries nothing: whether the server takes one from this account at all.
QCoro::Task<QString> SessionCommands::push(QString spaceId, QString noteId) {
  const std::unique_ptr<sync::SyncApiClient> api = sessionApi();
  if (!api) co_return u"signed out"_s;
  sync::NotePush push;
  push.spaceId = spaceId;
  push.noteId = noteId;
  (void)co_await api->pushOps(push);
  co_return u"ok"_s;
}

QCoro::Task<bool> SessionCommands::handle(QString line) {
  const QString command = line.section(u' ', 0, 0);
  const QString first = line.section(u' ', 1, 1);
  const QString second = line.section(u' ', 2, 2);
  session::SessionController &controller = *m_device->controller;
  sharing::SharingController *sharing = controller.sharing();
  // Branches below use the sharing pointer unchecked on the strength of this list, so a new
  // command that needs it must be added here too. "quit" is left out because it has to work
  // without sharing and checks for itself.
  static const QStringList needsSharing{u"share"_s,  u"add"_s,  u"refresh"_s, u"invites"_s, u"accept"_s, u"role"_s,
                                        u"remove"_s, u"undo"_s,    u"leave"_s,   u"held"_s};
  if (needsSharing.contains(command) && !sharing) {
    reply(u"not ready"_s);
    co_return true;
  }
  // Read for every line, though only share, add and role need it. In "share N1 a@b viewer" it is
  // word 3; for "open N1 5 typing" it is simply nullopt and ignored.
  const std::optional<sharing::SpaceRole> role = roleNamed(line.section(u' ', 3, 3));
  if ((command == u"share" || command == u"add" || command == u"role") && !role) {
    reply(u"no such role"_s);
    co_return true;
  }
  try {
    if (command == u"code") {
      const bool sent = co_await controller.sendSignInCode(first);
      reply(sent ? u"sent"_s : u"refused "_s + controller.errorMessage().value_or(QString()));
    } else if (command == u"signin") {
      // The arguments swap places: the line gives the email and then the code, the controller
      // takes the code first.
      co_await controller.signInWithCode(second, first);
      // The reply is the state reached, so a sign-in that did not go through shows by its state,
      // not by a word of its own.
      reply(session::accountStateName(controller.state()));
    } else if (command == u"name") {
      const bool named = co_await controller.updateProfileName(std::nullopt, unescape(line.section(u' ', 1)), false);
      reply(named ? session::accountStateName(controller.state()) : u"refused"_s);
    } else if (command == u"keys") {
      // Takes a single word: "keys one two" uses just "one".
      const bool made = (co_await controller.createKeys(first)).has_value();
      reply(made ? session::accountStateName(controller.state()) : u"refused"_s);
    } else if (command == u"state") {
      reply(session::accountStateName(controller.state()));
    } else if (command == u"new") {
      const Note note = m_device->notes->createNote(unescape(line.section(u' ', 1)));
      co_await saved();
      reply(note->id);
    } else if (command == u"type") {
      if (!typeInto(*m_device->notes, line)) {
        reply(u"no such note"_s);
        co_return true;
      }
      co_await saved();
      reply(u"ok"_s);
    } else if (command == u"dump") {
      reply(dumpNotes(*m_device->notes));
    } else if (command == u"idle" || command == u"status") {
      sync::SyncEngine *engine = controller.engine();
      DocStore *docs = m_device->tasks->docs();
      if (!engine || !docs) {
        reply(u"not ready"_s);
      } else if (command == u"status") {
        reply(engineStatus(*engine, *docs));
      } else {
        const bool quiet = co_await waitQuiet(*engine, *docs, *m_device->notes, first.toLongLong());
        // Flushed before "idle" goes out, so a test that hears it can count on the settings file
        // being written. "busy" promises nothing about the file.
        if (quiet) co_await m_device->file->flush();
        reply(quiet ? u"idle"_s : u"busy"_s);
      }
    } else if (command == u"sync") {
      // Waits for the run to end. With no engine there is nothing to run and the answer is still
      // "ok".
      if (sync::SyncEngine *engine = controller.engine()) co_await engine->start();
      reply(u"ok"_s);
    } else if (command == u"share") {
      const sharing::Space space = co_await sharing->shareNoteWithPerson(first, second, *role);
      reply(encoded(json::Object{{u"id"_s, space.id},
                                 {u"name"_s, space.name.value_or(QString())},
                                 {u"title"_s, space.title(sharing->accountId())}}));
    } else if (command == u"add") {
      co_await sharing->addPersonToNote(first, second, *role);
      reply(u"ok"_s);
    } else if (command == u"refresh") {
      co_await sharing->refreshAll();
      reply(u"ok"_s);
    } else if (command == u"invites") {
      json::Array out;
      for (const sharing::ReceivedInvite &invite : sharing->receivedInvites())
        out.push_back(json::Object{{u"token"_s, invite.token},
                                   {u"spaceName"_s, invite.spaceName},
                                   {u"invitedBy"_s, invite.invitedBy},
                                   {u"role"_s, sharing::spaceRoleName(invite.role)}});
      reply(encoded(out));
    } else if (command == u"accept") {
      const sharing::Space space = co_await sharing->acceptInvite(first);
      reply(space.id);
    } else if (command == u"role") {
      co_await sharing->setRoleForNote(first, second, *role);
      reply(u"ok"_s);
    } else if (command == u"remove") {
      // Only holds the removal; it can be taken back with "undo" until it is carried out, at the
      // latest by the flush in "quit".
      sharing->holdRemoval(first, second);
      reply(u"held"_s);
    } else if (command == u"undo") {
      reply(sharing->undoHeldRemoval(first, second) ? u"undone"_s : u"not held"_s);
    } else if (command == u"held") {
      reply(QString::number(sharing->heldRemovals().size()));
    } else if (command == u"leave") {
      // Only the exact word "drop" passes false; a missing or different word counts as "keep".
      co_await sharing->leaveSpace(first, second != u"drop");
      reply(u"ok"_s);
    } else if (command == u"copy") {
      const std::optional<Note> note = m_device->notes->findNote(first);
      if (!note) {
        reply(u"no such note"_s);
        co_return true;
      }
      const auto made = m_device->notes->privateCopyOf(*note);
      co_await saved();
      // The first of the pair tells whether a copy was created now; the id follows in both cases,
      // as in "same ID" when one existed already.
      reply((made.first ? u"made "_s : u"same "_s) + made.second->id);
    } else if (command == u"spaces") {
      reply(dumpSpaces());
    } else if (command == u"notices") {
      reply(encoded(json::Array(m_notices.cbegin(), m_notices.cend())));
    } else if (command == u"open") {
      // The editor's caret at AT, as presence tells it to the others in the note.
      sync::SyncEngine *engine = controller.engine();
      const std::optional<Note> note = m_device->notes->findNote(first);
      if (!engine || !note) {
        reply(u"no such note"_s);
        co_return true;
      }
      // Keeps the caret inside the text: with a body of 12 characters, 40 becomes 12 and -3
      // becomes 0. A word that is not a number reads as 0.
      const qsizetype at = std::clamp<qsizetype>(second.toLongLong(), 0, (*note)->body.size());
      // Start and end are equal, so this is a caret without a selection, sent along with the body
      // its offset refers to.
      engine->trackOpenNote(first, line.section(u' ', 3, 3) == u"typing", sync::PresenceCaret{at, at, (*note)->body});
      reply(u"ok"_s);
    } else if (command == u"presence") {
      reply(dumpPresence(first));
    } else if (command == u"pull") {
      reply(co_await pull(first));
    } else if (command == u"push") {
      reply(co_await push(first, second));
    } else if (command == u"quit") {
      // The order matters: held removals go out while the engine is still running, then the engine
      // pauses and sends what is pending, and the file is flushed last so that it includes
      // whatever those steps changed.
      if (sharing) sharing->flushHeldRemovals();
      if (sync::SyncEngine *engine = controller.engine()) {
        engine->pause();
        co_await engine->flushPending();
      }
      co_await m_device->file->flush();
      reply(u"bye"_s);
      // The one path that returns false and so ends the device; errors and unknown commands go on
      // to the next line.
      co_return false;
    } else {
      reply(u"unknown command"_s);
    }
  } catch (const sync::ServerRefusal &refusal) {
    // A status of 403 with the code "x" reads "refused 403 x". This handler has to stay ahead of
    // the general one, which would report a refusal derived from std::exception as "failed".
    reply(u"refused "_s + QString::number(refusal.status()) + u' ' + refusal.code());
  } catch (const std::exception &error) {
    reply(u"failed "_s + QString::fromUtf8(error.what()));
  }
  co_return true;
}

}  // namespace tuvo::device
