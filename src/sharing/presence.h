#pragma once

// Who else is in the account's shared notes right now, and where their carets are, named as
// the spaces know them.
#include "core/time/instant.h"
#include "sync/engine/sync_engine.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo::sharing {

class SpaceStore;

struct CoEditor {
  QString userId;
  QString shortName;
  QString name;
  std::optional<QString> image;
  bool typing = false;
};

// Another person's caret, named as the space knows them.
struct RemoteCursor : sync::RemoteCaret {
  QString name;
};

struct RemoteCursors {
  QString text;
  QList<RemoteCursor> cursors;
};

// One per person present in a note the filter accepts (none: every note), typing when any
// of their devices types.
[[nodiscard]] QList<CoEditor> coEditors(const QHash<QString, sync::PresenceEntry> &entries, const SpaceStore &spaces,
                                        Instant now, const std::function<bool(const QString &noteId)> &filter = {});

[[nodiscard]] RemoteCursors remoteCursors(sync::SyncEngine &engine, const SpaceStore &spaces, const QString &noteId);

}  // namespace tuvo::sharing
