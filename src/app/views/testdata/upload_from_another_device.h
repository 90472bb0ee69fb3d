/*
 * Plays a second device of the account for tests. The one function builds its own sync client,
 * blob store and note store, puts the bytes in the store, makes a note for them and runs a single
 * upload through the transfer. All of it lives in locals over a temporary folder, so only what the
 * upload put on the server remains after the return. The call waits for each step and gives its
 * result directly.
 */
#pragma once

#include "attachments/attachment.h"
#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace tuvo {

// Takes the token by value, so the coroutine frame keeps its own copy however late it is awaited.
inline QCoro::Task<std::optional<QString>> anotherDeviceToken(QString token) { co_return token; }

// Another device of the account uploads a file with the signed-in token; gives the blob's id.
inline QString uploadFromAnotherDevice(const QUrl &base, const QString &token, const QByteArray &bytes,
                                       const QByteArray &fileKey) {
  // Declared before the client, which holds its address, so it is destroyed after it.
  QNetworkAccessManager nam;
  sync::SyncApiClientConfig config;
  config.baseAddress = base;
  config.tokenSource = [token] { return anotherDeviceToken(token); };
  config.deviceId = [] { return QStringLiteral("another-device-of-the-account"); };
  config.keyGenerationSource = [] { return qint64(1); };
  config.httpClient = &nam;
  sync::SyncApiClient api(config);
  QTemporaryDir dir;
  AttachmentStore blobs{dir.path(), SystemClock::instance()};
  JsonFileStore file(QStringLiteral("tuvo-notes.json"), JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  NoteStore notes(file);
  waitFor(notes.load());
  sync::AttachmentTransfer::Options options;
  options.api = &api;
  options.store = &blobs;
  options.notes = &notes;
  sync::AttachmentTransfer other(options);
  // The upload names the file only by the hash of its bytes, so the store gets the bytes first.
  tuvo::testing::awaitTask(blobs.saveBytes(bytes, QStringLiteral(".pdf")));
  const Note note = notes.createNote(QString(QChar(kAttachmentChar)));
  // An upload that gives no id comes back as an empty string.
  return tuvo::testing::awaitTask(other.upload(note, sha256Hex(bytes), fileKey, [](double) {})).value_or(QString());
}

}  // namespace tuvo
