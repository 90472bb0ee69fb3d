#pragma once

// Images that pasted HTML refers to, downloaded within limits or read from files the paste
// may reach. Everything here is outside input: sizes are capped while reading, only image
// types are taken, redirects are bounded and every download has a total deadline.
#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

struct FetchedImage {
  QByteArray bytes;
  QString mime;
};

class PastedImageFetcher : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kMaxImageBytes = 26'214'400;
  static constexpr int kMaxActive = 4;
  static constexpr int kMaxRedirects = 5;
  using Done = std::function<void(std::optional<FetchedImage>)>;

  explicit PastedImageFetcher(QObject *parent = nullptr);
  // The one the application uses, created on first use (interface thread).
  static PastedImageFetcher &instance();

  // Never fails: anything that goes wrong gives nothing. `done` runs on this object's thread.
  void fetch(const QString &url, const QStringList &allowedFiles, Done done);

  // The total time one download may take; tests shorten it.
  void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
  [[nodiscard]] int active() const { return m_active; }

private:
  void takeSlot(std::function<void()> start);
  void giveSlotBack();
  void download(const QUrl &url, Done done);

  std::chrono::milliseconds m_timeout{20'000};
  int m_active = 0;
  QQueue<std::function<void()>> m_waiters;
};

// A file URL's image when the file lies in the temporary folder or is one of the allowed
// paths (symbolic links resolved on both sides); nothing otherwise.
[[nodiscard]] std::optional<FetchedImage> readLocalImage(const QUrl &url, const QStringList &allowedFiles);

// The media type of a "content-type" value: up to the first ";", trimmed, lower case.
[[nodiscard]] QString contentTypeOf(const QByteArray &header);

}  // namespace tuvo
