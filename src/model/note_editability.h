#pragma once

// Who may change a note. The sharing side knows the account's role in each space; the
// note store and the screens above it only ask through this seam.
namespace tuvo {

class Note;

class NoteEditability {
public:
  virtual ~NoteEditability() = default;
  [[nodiscard]] virtual bool canEditNote(const Note &note) const = 0;
};

// A personal note is always editable; a note of a space only through the sharing side, so
// without one (nobody signed in) it is read-only.
[[nodiscard]] bool mayEditNote(const Note &note, const NoteEditability *sharing);

}  // namespace tuvo
