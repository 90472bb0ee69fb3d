#pragma once

#include "core/observable.h"
#include "core/time/instant.h"

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class Clock;

// What a link opened with the application asks to join: an invitation's code or a space's
// share link, each carrying its token.
struct JoinLink {
  enum class Kind { code, space };
  Kind kind = Kind::code;
  QString text;
  friend bool operator==(const JoinLink &, const JoinLink &) = default;
};

// Reads a link text into a join link; the sharing code supplies it.
using JoinLinkParser = std::function<std::optional<JoinLink>(const QString &)>;

// Links the desktop opens with the application. A recognised join link becomes the pending
// one for the sharing flow; the same link again within 5 s (a desktop that delivers twice)
// is not told again.
class LinkRouter : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::seconds kRepeatWindow{5};

  // Without a parser every link is ignored.
  explicit LinkRouter(const Clock &clock, JoinLinkParser parse = {}, QObject *parent = nullptr);

  void setParser(JoinLinkParser parse) { m_parse = std::move(parse); }
  // One link from the desktop's stream.
  void receive(const QString &link);

  [[nodiscard]] const std::optional<JoinLink> &pending() const { return m_pending; }
  // Hands the pending link out once.
  [[nodiscard]] std::optional<JoinLink> takePendingLink() { return std::exchange(m_pending, std::nullopt); }

private:
  const Clock &m_clock;
  JoinLinkParser m_parse;
  std::optional<JoinLink> m_pending;
  std::optional<JoinLink> m_last;
  std::optional<Instant> m_lastAt;
};

}  // namespace tuvo
