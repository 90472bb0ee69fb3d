#pragma once

#include "editor/field/field_host.h"

#include <QString>

#include <optional>

namespace tuvo {

// The system clipboard as the field uses it: plain text only.
class PlainClipboard {
public:
  virtual ~PlainClipboard() = default;
  virtual void writeText(const QString &text) = 0;
  // None when the clipboard holds no text.
  [[nodiscard]] virtual std::optional<QString> readText() const = 0;
};

enum class ClipboardStatus : quint8 { unknown, pasteable, notPasteable };

// The field's own plain-text copy, cut, paste and select all, and the predicates the note
// editor's context toolbar asks. The note editor overrides copy and paste with rich ones.
class FieldClipboard {
public:
  // Longer clipboard text is not pasted: the field lays a note out line by line, but one
  // paste of hundreds of megabytes would still stall the interface.
  static constexpr qsizetype kMaxPasteLength = 8 * 1024 * 1024;

  FieldClipboard(FieldHost &host, PlainClipboard &clipboard) : m_host(host), m_clipboard(clipboard) {}

  [[nodiscard]] bool copyEnabled() const;
  [[nodiscard]] bool cutEnabled() const;
  [[nodiscard]] bool pasteEnabled() const;
  [[nodiscard]] bool selectAllEnabled() const;

  void copySelection(SelectionCause cause);
  void cutSelection(SelectionCause cause);
  void paste(SelectionCause cause);
  void selectAll(SelectionCause cause);

  [[nodiscard]] ClipboardStatus status() const { return m_status; }
  // Called when the toolbar is shown and after every copy and cut.
  void refreshStatus();

private:
  FieldHost &m_host;
  PlainClipboard &m_clipboard;
  ClipboardStatus m_status = ClipboardStatus::unknown;
};

// Pasted plain text as the note keeps it: line ends normalised to "\n", object replacement
// characters (the note's attachment placeholders) removed.
[[nodiscard]] QString normalisedPastedText(const QString &text);

}  // namespace tuvo
