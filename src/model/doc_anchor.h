#pragma once

#include "core/json/json_value.h"
#include "model/doc_id.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

// A place in a note's text named by the id of the unit just before it, so that it moves with
// that unit through local and remote edits. No id is the start of the text.
struct DocAnchor {
  std::optional<DocId> id;

  // null for the start, else [replica, counter].
  [[nodiscard]] json::Value toJson() const;
  // The id's key; empty for the start anchor, which has no key form.
  [[nodiscard]] QString key() const { return id ? id->key() : QString(); }
  // null gives the start; [replica of 1 to 64 units, finite number >= 0 (truncated)] an id;
  // anything else none.
  [[nodiscard]] static std::optional<DocAnchor> parse(const json::Value &value);
  // Splits at the last ":"; none without a replica or with a counter that does not read.
  [[nodiscard]] static std::optional<DocAnchor> parseKey(QStringView key);

  friend bool operator==(const DocAnchor &, const DocAnchor &) = default;
};

// A text range with an inclusive end, as the checklist lines of a note are given.
struct DocTextRange {
  qsizetype start = 0;
  qsizetype end = 0;
};

}  // namespace tuvo
