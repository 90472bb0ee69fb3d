#pragma once

#include "kit/views/tag_picker_rows.h"
#include "ui/palette/views/command_palette_panel.h"
#include "ui/sidebar/tag_picker_controller.h"

#include <QPointer>

#include <memory>

class QLabel;

namespace tuvo {

// The tag picker's rows as the palette draws them, for one note: a tick only when the note
// carries the tag, never a dash.
[[nodiscard]] QList<TagPickerRow> paletteTagRows(const TagPickerController &controller);

// The command palette's tag mode for one note: the palette's field types the search, its
// keys move the highlight and press Enter.
class TagPickerPaletteBody final : public PaletteTagPickerView {
public:
  TagPickerPaletteBody(TagPickerScope scope, const QString &noteId);
  ~TagPickerPaletteBody() override;

  QWidget *createBody(QWidget *parent) override;
  void setText(const QString &text) override;
  void moveHighlight(int delta) override;
  void chooseHighlighted() override;
  [[nodiscard]] TagPickerController &controller() const { return *m_controller; }

private:
  void refresh();

  std::unique_ptr<TagPickerController> m_controller;
  QPointer<QWidget> m_body;
  QPointer<TagPickerRows> m_rows;
  QPointer<QLabel> m_info;
  QPointer<QLabel> m_problem;
};

}  // namespace tuvo
