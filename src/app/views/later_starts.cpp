/*
 * Keeps launch arguments in one list until the entry's start has finished, then takes each new one
 * as it arrives. This object is the context of both callbacks, so they share the flag and the list
 * without a lock.
 */
#include "app/views/later_starts.h"

#include "app/views/app_entry.h"
#include "platform/desktop/link_router.h"
#include "platform/single_instance.h"

namespace tuvo {

namespace {
const QString kNewNoteArgument = QStringLiteral("--new-note");
}

LaterStarts::LaterStarts(AppEntry &entry, SingleInstance &instance, QString ownArgument, QObject *parent)
    : QObject(parent), m_entry(entry) {
  // Queued before the connection is made, so the own argument is answered first.
  m_waiting.append({std::move(ownArgument), false});
  connect(&instance, &SingleInstance::received, this, [this](const QString &argument) {
    const Request request{argument, true};
    if (m_started) {
      take(request);
    } else {
      m_waiting.append(request);
    }
  });
  m_entry.start().then(this, [this] {
    m_started = true;
    // The list is emptied before the first request is taken, so the loop runs over its own copy.
    for (const Request &request : std::exchange(m_waiting, {})) take(request);
  });
}

void LaterStarts::take(const Request &request) {
  // Also from the taskbar's minimised state.
  if (request.showWindow) m_entry.showFromOutside();
  if (request.argument == kNewNoteArgument) {
    m_entry.newNoteFromOutside();
  } else if (!request.argument.isEmpty()) {
    // Other texts are links the desktop opened with the application (join links).
    m_entry.links().receive(request.argument);
  }
}

}  // namespace tuvo
