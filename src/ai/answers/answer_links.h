#pragma once

// The links of an answer: which targets may open at all, and the host a link shows beside its
// label when the label does not name it. Answers come from a model, so every target is outside
// input: only web and mail links parse, and a web host is always compared and shown in ASCII.
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tuvo {

struct AnswerLink {
  QString target;   // trimmed, as written between the parentheses
  QString scheme;   // lower-cased: "http", "https" or "mailto"
  QString host;     // a web link's host as written (percent-escapes kept); empty for mail
  QString address;  // a mail link's address (its path) as written; empty for web

  [[nodiscard]] bool isMail() const { return scheme == u"mailto"; }
  // What the desktop's opener is handed.
  [[nodiscard]] QUrl url() const;
  friend bool operator==(const AnswerLink &, const AnswerLink &) = default;
};

// A web link with a host or a mail link with an address; none for any other target,
// including relative ones and those that are not a well-formed URI.
[[nodiscard]] std::optional<AnswerLink> parseAnswerLink(QStringView target);

// The text shown in parentheses after a tappable link, or none when the label already names
// the link's host (or mail address).
[[nodiscard]] std::optional<QString> displayHostFor(const AnswerLink &link, QStringView label);

// Lower-cased, ideographic and full-width full stops read as ".", and every label holding a
// code point above U+007F replaced by "xn--" and its Punycode. No other mapping.
[[nodiscard]] QString toAsciiHost(QStringView text);

// RFC 3492 encoding of one label's code points (without the "xn--" prefix).
[[nodiscard]] QString punycodeEncode(QStringView label);

}  // namespace tuvo
