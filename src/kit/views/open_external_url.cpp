/*
 * Passes links to other programs by two separate routes. Web and mail links go through a
 * replaceable opener, or Qt's desktop service when none is installed; app links first ask the
 * desktop who handles their scheme, then start the opener detached. Both return false for a link
 * they refuse.
 */
#include "kit/views/open_external_url.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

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

bool openAppLink(const QUrl &link) {
  if (!link.isValid()) return false;
  const QString scheme = link.scheme().toLower();
  // all_of is true for an empty range, hence the separate test for a missing scheme.
  const bool plain = !scheme.isEmpty() && std::all_of(scheme.cbegin(), scheme.cend(), [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
  });
  if (!plain) return false;
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (query.isEmpty() || opener.isEmpty()) return false;
  // Only the scheme is asked about; the link itself goes to the opener alone.
  QProcess ask;
  ask.setStandardInputFile(QProcess::nullDevice());
  ask.setStandardErrorFile(QProcess::nullDevice());
  ask.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
  // Also false when the program could not start. The caller is blocked while this waits.
  if (!ask.waitForFinished(3000)) {
    ask.kill();
    ask.waitForFinished(1000);
    return false;
  }
  if (ask.exitStatus() != QProcess::NormalExit || ask.exitCode() != 0) return false;
  // The query can succeed and still name no handler, which shows only as empty output.
  if (ask.readAllStandardOutput().trimmed().isEmpty()) return false;
  QProcess open;
  open.setProgram(opener);
  open.setArguments({QString::fromUtf8(link.toEncoded())});
  open.setStandardInputFile(QProcess::nullDevice());
  open.setStandardOutputFile(QProcess::nullDevice());
  open.setStandardErrorFile(QProcess::nullDevice());
  // True means the opener was started, not that it managed to open the link.
  return open.startDetached();
}

ExternalUrlOpener replaceExternalUrlOpener(ExternalUrlOpener opener) {
  return std::exchange(installedOpener(), std::move(opener));
}

}  // namespace tuvo
