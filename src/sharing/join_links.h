#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tuvo {

// What a link or code asks for: an invitation the account accepts, or a space's share link
// the service looks up before anyone joins.
struct JoinTarget {
  enum class Kind { invite, shareLink };
  Kind kind = Kind::invite;
  QString token;
  friend bool operator==(const JoinTarget &, const JoinTarget &) = default;
};

// Where join links may come from: the service's web domain, the same with "www.", and the
// host of the address invitation links are built from.
class JoinLinks {
public:
  // `webBase`: the web address invitation links are built from, e.g. "https://tuvonotes.app/".
  explicit JoinLinks(QUrl webBase);

  // A bare code, a "veverized" link, or an http(s) link on an accepted host, whose two words
  // are "join" or "space" and a token; none for anything else.
  [[nodiscard]] std::optional<JoinTarget> parseJoinLink(const QString &text) const;
  // The join field's fallback when nothing parses: the token after "join/", else the part
  // after the last "/".
  [[nodiscard]] static QString tokenFromLinkText(const QString &text);
  [[nodiscard]] QString invitationLinkFor(const QString &token) const;

private:
  QUrl m_webBase;
  QString m_domain;  // lower-cased host of the base, without "www."
};

// "^[A-Za-z0-9_-]{16,64}$": what every join token looks like.
[[nodiscard]] bool isJoinToken(const QString &text);

}  // namespace tuvo
