#pragma once

#include "model/note.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/note_row_texts.h"
#include "ui/sidebar/tag_chips.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tuvo {

class UiTheme;

// Everything a list hands the view of one note; which of it a style reads is the style's.
struct NoteRowPaint {
  explicit NoteRowPaint(Note n, NoteRowStyle s = NoteRowStyle::row) : style(s), note(std::move(n)) {}

  NoteRowStyle style = NoteRowStyle::row;
  Note note;
  NoteSummary summary;
  QString rowText;
  std::optional<QString> shortRowText;
  std::optional<QString> previewOverride;
  std::optional<QString> presenceText;  // touch rows
  std::optional<QString> folderPath;    // row and touch
  QList<NoteTagView> tags;
  bool active = false;
  bool hovered = false;
  bool outlined = false;
  bool shared = false;
  bool viewOnly = false;
  bool pinned = false;
  bool focused = false;
  std::optional<bool> checkbox;  // none outside selection mode
  int indent = 0;                // filed rows: where the icon starts, in logical pixels
  double textScale = 1.0;
};

// Draws a note in its style into any painter: the list's delegate, a card grid, an image.
// Titles and previews are plain text.
void paintNoteRow(QPainter &painter, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme);
// The height each style wants at a text scale.
[[nodiscard]] double noteRowHeight(NoteRowStyle style, double textScale = 1.0);

// Where a desktop row's checklist ring sits across (its column, the row's full height); none
// without a checklist or in other styles. Its tooltip names the progress.
[[nodiscard]] std::optional<QRectF> rowRingArea(const QRectF &rect, const NoteRowPaint &row);

// The shared pieces, for other views of notes.
void paintTagDots(QPainter &painter, QPointF leftCentre, const QList<NoteTagView> &tags, double spacing,
                  const UiTheme &theme);
void paintSelectionCheckbox(QPainter &painter, const QRectF &box, bool checked, const UiTheme &theme);

}  // namespace tuvo
