#include "kit/views/open_external_url.h"

#include <QDesktopServices>
#include <QUrl>

namespace tuvo {

namespace {

ExternalUrlOpener &installedOpener() {
  static ExternalUrlOpener opener;
  return opener;
}

}  // namespace

bool openExternalUrl(const QUrl &link) {
  if (!link.isValid()) return false;
  const QString scheme = link.scheme().toLower();
  const bool web = (scheme == u"http" || scheme == u"https") && !link.host().isEmpty();
  if (!web && scheme != u"mailto") return false;
  if (const ExternalUrlOpener &opener = installedOpener()) return opener(link);
  return QDesktopServices::openUrl(link);
}

ExternalUrlOpener replaceExternalUrlOpener(ExternalUrlOpener opener) {
  return std::exchange(installedOpener(), std::move(opener));
}

}  // namespace tuvo
