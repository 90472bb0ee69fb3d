#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace tuvo {

// The machine's total memory from "/proc/meminfo", kept once known.
class DeviceMemory {
public:
  explicit DeviceMemory(QString file = QStringLiteral("/proc/meminfo")) : m_file(std::move(file)) {}
  [[nodiscard]] std::optional<qint64> totalBytes();

private:
  QString m_file;
  std::optional<qint64> m_totalBytes;
};

struct SpellSuggestion {
  int start = 0;
  int length = 0;
  QStringList suggestions;
};

// The editor's spell checker on this desktop: no lookup exists, so the latest request gets
// an empty list 180 ms after the last change and superseded ones get nothing.
class DesktopSpellCheckService : public QObject {
  Q_OBJECT

public:
  using Answer = std::optional<QList<SpellSuggestion>>;
  static constexpr int kDebounceMs = 180;

  explicit DesktopSpellCheckService(QObject *parent = nullptr);
  ~DesktopSpellCheckService() override;

  [[nodiscard]] QFuture<Answer> fetchSuggestions(const QString &locale, const QString &text);
  void dispose();

private:
  void complete(Answer answer);

  QTimer m_timer;
  std::shared_ptr<QPromise<Answer>> m_pending;
  bool m_disposed = false;
};

}  // namespace tuvo
