/*
 * Reads join links and codes from text and builds invitation links. parseJoinLink is the strict
 * way in and gives a target only for a well-formed token, while tokenFromLinkText takes a best
 * guess and does not check it. The web base given to the constructor decides both which hosts are
 * accepted and where new links point.
 */
#include "sharing/join_links.h"

#include <QRegularExpression>

namespace tuvo {
namespace {

QStringList pathWords(const QUrl &url) {
  QStringList words;
  for (const QString &segment : url.path(QUrl::FullyDecoded).split(QLatin1Char('/'))) {
    // Dropping empty segments lets a path with a trailing or doubled slash still give two words.
    if (!segment.isEmpty()) words.append(segment);
  }
  return words;
}

}  // namespace

bool isJoinToken(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{16,64}$"));
  return pattern.match(text).hasMatch();
}

JoinLinks::JoinLinks(QUrl webBase) : m_webBase(std::move(webBase)) {
  m_domain = m_webBase.host().toLower();
  if (m_domain.startsWith(QLatin1String("www."))) m_domain = m_domain.mid(4);
}

std::optional<JoinTarget> JoinLinks::parseJoinLink(const QString &text) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (isJoinToken(trimmed)) return JoinTarget{JoinTarget::Kind::invite, trimmed};
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  QStringList words;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("veverized")) {
    if (!url.host().isEmpty()) words.append(url.host());
    words.append(pathWords(url));
  } else if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
    const QString host = url.host().toLower();
    const QString webHost = m_webBase.host().toLower();
    // The check for an empty domain keeps a base without a host from accepting links that have no
    // host either.
    const bool accepted = !m_domain.isEmpty() && (host == m_domain || host == QLatin1String("www.") + m_domain);
    if (!accepted && (webHost.isEmpty() || host != webHost)) return std::nullopt;
    words = pathWords(url);
  } else {
    return std::nullopt;
  }
  if (words.size() != 2 || !isJoinToken(words[1])) return std::nullopt;
  if (words[0] == QLatin1String("join")) return JoinTarget{JoinTarget::Kind::invite, words[1]};
  if (words[0] == QLatin1String("space")) return JoinTarget{JoinTarget::Kind::shareLink, words[1]};
  return std::nullopt;
}

QString JoinLinks::tokenFromLinkText(const QString &text) {
  const QString trimmed = text.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (url.isValid() && !url.scheme().isEmpty()) {
    const QStringList words = pathWords(url);
    if (words.size() >= 2 && words[0] == QLatin1String("join")) return words[1];
  }
  const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QString JoinLinks::invitationLinkFor(const QString &token) const {
  // resolved() replaces whatever follows the last slash of the base path: a base path of "/app/"
  // gives "/app/join/TOKEN", but "/app" gives "/join/TOKEN".
  return m_webBase.resolved(QUrl(QStringLiteral("join/") + token)).toString();
}

}  // namespace tuvo
