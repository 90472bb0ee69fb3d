#pragma once

#include <QString>

#include <optional>

namespace tuvo::markdown {

// Bold or italic switched on at a caret before anything was typed (pending emphasis), and
// where the closing markers of the text typed with it ended. One per note editor.
struct EmphasisMarker {
  bool bold = false;
  bool italic = false;
  qsizetype position = -1;
  std::optional<qsizetype> closeStart;
  std::optional<qsizetype> closeEnd;
  std::optional<qsizetype> resumeAt;

  void reset() { *this = EmphasisMarker{}; }
  // The caret stands where the last typed closing markers left it and they still carry the style.
  [[nodiscard]] bool matches(qsizetype caret, bool strong, const QString &text) const;
  void toggle(qsizetype caret, bool strong);
  // The style is switched off right after its closing markers: keep the other one pending
  // when its markers are among them.
  void keepOther(bool strong, const QString &text);
  [[nodiscard]] bool isPendingAt(qsizetype caret) const {
    return position >= 0 && position == caret && (bold || italic);
  }

  friend bool operator==(const EmphasisMarker &, const EmphasisMarker &) = default;
};

}  // namespace tuvo::markdown
