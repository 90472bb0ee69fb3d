#pragma once

class QUrl;

namespace tuvo {

// Hands a web or mail link to the desktop's link opener (the browser or mail program);
// answers whether it could. Other schemes are refused: a file or custom link from outside
// could start a program.
[[nodiscard]] bool openExternalUrl(const QUrl &link);

}  // namespace tuvo
