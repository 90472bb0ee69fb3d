#include "kit/views/open_external_url.h"

#include <QDesktopServices>
#include <QUrl>

namespace tuvo {

bool openExternalUrl(const QUrl &link) {
  if (!link.isValid()) return false;
  const QString scheme = link.scheme().toLower();
  const bool web = (scheme == u"http" || scheme == u"https") && !link.host().isEmpty();
  if (!web && scheme != u"mailto") return false;
  return QDesktopServices::openUrl(link);
}

}  // namespace tuvo
