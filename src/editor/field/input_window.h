#pragma once

#include "editor/field/field_host.h"

#include <optional>

namespace tuvo {

// Input methods and assistive technology never get the whole note, only a window of it
// around the selection.
inline constexpr qsizetype kInputWindowReach = 2048;

// The selection (widened to a non-empty composing range) +- 2048 code units, snapped to the
// line edges within another 2048, never splitting a surrogate pair. Without a valid
// selection the whole text.
[[nodiscard]] TextRange computeInputWindow(const EditorTextValue &value);

// The window's text with the selection and composing range moved into it.
[[nodiscard]] EditorTextValue windowedValue(const EditorTextValue &value, TextRange window);

// Assistive technology sets a selection in window offsets: moved by the window start,
// clamped to the text, downstream.
[[nodiscard]] EditorTextValue accessibleSetSelection(const EditorTextValue &value, TextRange window,
                                                     qsizetype base, qsizetype extent);
// Assistive technology replaces the window's text; none when the text under the window is
// no longer what was reported.
[[nodiscard]] std::optional<EditorTextValue> accessibleSetText(const EditorTextValue &value, TextRange window,
                                                               const QString &reportedWindowText,
                                                               const QString &replacement);

// Edits that platform text input sends back against a window it was given. The field keeps
// one per connection and forgets it when the connection closes.
class PlatformInputSync {
public:
  struct Sent {
    qsizetype start = 0;
    EditorTextValue value;
  };
  enum class Outcome : quint8 { applied, resend, ignored };

  // The window was sent again (the field remembers the one before for late edits).
  void windowSent(qsizetype start, const EditorTextValue &windowed);
  void reset();

  // Applies V (window coordinates) to `current`; `window` is the field's current window.
  // resend: the text under both known windows changed, V is dropped and the field sends
  // its current window again.
  Outcome apply(const EditorTextValue &current, TextRange window, const EditorTextValue &edit, bool readOnly,
                EditorTextValue *result);

private:
  std::optional<Sent> m_pending;
  std::optional<Sent> m_previous;
  std::optional<Sent> m_current;
};

}  // namespace tuvo
