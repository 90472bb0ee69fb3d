#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tuvo {

// A failure of the service client as the voice pipeline tells them apart. The client's own
// error kinds live above this folder; the application hands over a reader that names them.
struct SpeechFailure {
  enum class Kind {
    unreachable,     // no answer (reachedServer false), or a temporary one (429, 5xx but 503)
    serverError,     // refused with a code
    session,         // not signed in, or the session was rejected
    updateRequired,  // the server wants a newer application
    client,          // any other failure of the client: its message is shown
  };
  Kind kind = Kind::client;
  QString message;
  int status = 0;
  QString code;
  json::Object body;
  bool reachedServer = false;
};

// Gives nothing for a failure that did not come from the service client.
using SpeechFailureReader = std::function<std::optional<SpeechFailure>(const std::exception_ptr &)>;

// The queue's error codes that wait for the person rather than for time.
[[nodiscard]] bool isFinalTranscriptionCode(const QString &code);
// The sentence shown for a queue error code; `lang` is the recording's language.
[[nodiscard]] QString transcriptionErrorText(const QString &code, const std::optional<QString> &lang = std::nullopt);
// The sentence shown for a raw failure (the consent switch and the consent flow).
[[nodiscard]] QString transcriptionErrorText(const std::exception_ptr &error, const SpeechFailureReader &reader);
// The code a failed attempt records: "server-unreachable" only for no answer at all.
[[nodiscard]] QString transcriptionErrorCode(const std::exception_ptr &error, const SpeechFailureReader &reader);

}  // namespace tuvo
