#pragma once

// A shared note's other people in its editor: their carets over the text, who is typing in
// the status line, and this editor's own note, typing and caret told to the sync service.

#include "editor/field/coeditor_carets_overlay.h"
#include "editor/markdown/editing/editor_text_value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace tuvo {

class CoEditorCaretsLayer;
class EditorInfoRow;
class EditorTextField;

// What the sync service hears of this editor; both empty outside an account.
struct PresenceTracking {
  std::function<void(const QString &noteId, bool typing, qsizetype base, qsizetype extent, const QString &text)> track;
  std::function<void(const QString &noteId)> stop;
};

class NotePresence final : public QObject {
  Q_OBJECT

public:
  NotePresence(EditorTextField &field, EditorInfoRow &row, Scheduler &scheduler, CoEditorPresenceSource *source,
               PresenceTracking tracking, QString noteId, QObject *parent = nullptr);
  ~NotePresence() override;

  // Another note in the same editor: this device leaves the old one.
  void setNoteId(const QString &noteId);
  // The editor's selection or text changed; `typing` when its text did.
  void tell(const markdown::EditorSelection &selection, const QString &text, bool typing);
  void setDark(bool dark);
  [[nodiscard]] CoEditorCaretsLayer *layer() const;
  [[nodiscard]] const CoEditorCaretsOverlay &overlay() const { return m_overlay; }
  // Everyone else in the note now, one entry a person, in the answer's order.
  [[nodiscard]] QList<FooterCoEditor> present() const;
  // Someone came or went: the editor makes room above the text.
  void setOnPeopleChanged(std::function<void()> changed) { m_peopleChanged = std::move(changed); }

private:
  void presenceChanged();

  QPointer<EditorTextField> m_field;
  QPointer<EditorInfoRow> m_row;
  CoEditorCaretsOverlay m_overlay;
  QPointer<CoEditorCaretsLayer> m_layer;
  PresenceTracking m_tracking;
  QString m_noteId;
  bool m_told = false;
  QList<FooterCoEditor> m_present;
  std::function<void()> m_peopleChanged;
};

}  // namespace tuvo
