#pragma once

#include <functional>

class QUrl;

namespace tuvo {

// Hands a web or mail link to the desktop's link opener (the browser or mail program);
// answers whether it could. Other schemes are refused: a file or custom link from outside
// could start a program.
[[nodiscard]] bool openExternalUrl(const QUrl &link);

// Hands a link of another application's own scheme (vscode:, cursor:) to the application the
// desktop names for that scheme; false when it names none or the opener is missing. Such links
// can carry a secret, so the link never reaches a log: nothing is launched blind for Qt to
// report, and the opener's own output is thrown away.
[[nodiscard]] bool openAppLink(const QUrl &link);

// What openExternalUrl hands the links it lets through to: the desktop's opener, or a stand-in
// a test puts in its place. An empty opener puts the desktop's back; the previous one is returned.
using ExternalUrlOpener = std::function<bool(const QUrl &)>;
ExternalUrlOpener replaceExternalUrlOpener(ExternalUrlOpener opener);

}  // namespace tuvo
