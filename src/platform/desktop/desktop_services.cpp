/*
 * Reads the machine's memory size from a text file and answers spell-check requests without
 * looking anything up. A request stays pending until the single-shot timer gives it an empty list,
 * or until a newer request or dispose() ends it with nullopt. These endings all go through
 * complete(), so at most one promise is open at a time.
 */
#include "platform/desktop/desktop_services.h"

#include <QFile>
#include <QRegularExpression>

#include <limits>

namespace tuvo {

std::optional<qint64> DeviceMemory::totalBytes() {
  if (m_totalBytes) return m_totalBytes;
  QFile file(m_file);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine(4096);
    if (!line.startsWith("MemTotal:")) continue;
    static const QRegularExpression kDigits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = kDigits.match(QString::fromLatin1(line));
    // The first MemTotal line decides: without digits the search ends instead of trying later
    // lines.
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 kib = match.captured().toLongLong(&ok);
    // Beyond this the product would overflow: not a real machine.
    if (!ok || kib > std::numeric_limits<qint64>::max() / 1024) return std::nullopt;
    // Zero is returned but not remembered, so the next call reads the file again.
    if (kib > 0) m_totalBytes = kib * 1024;
    return kib * 1024;
  }
  return std::nullopt;
}

DesktopSpellCheckService::DesktopSpellCheckService(QObject *parent) : QObject(parent) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kDebounceMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { complete(QList<SpellSuggestion>{}); });
}

// Settles an open request, so its future does not stay unfinished.
DesktopSpellCheckService::~DesktopSpellCheckService() { dispose(); }

QFuture<DesktopSpellCheckService::Answer> DesktopSpellCheckService::fetchSuggestions(const QString &, const QString &) {
  if (m_disposed) return QtFuture::makeReadyFuture(Answer());
  m_timer.stop();
  complete(std::nullopt);  // superseded
  m_pending = std::make_shared<QPromise<Answer>>();
  m_pending->start();
  m_timer.start();
  return m_pending->future();
}

void DesktopSpellCheckService::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  m_timer.stop();
  complete(std::nullopt);
}

void DesktopSpellCheckService::complete(Answer answer) {
  if (!m_pending) return;
  // The member is cleared before the promise finishes, so code that runs on completion and asks
  // again finds no old request to complete twice.
  const auto pending = std::exchange(m_pending, nullptr);
  pending->addResult(std::move(answer));
  pending->finish();
}

}  // namespace tuvo
