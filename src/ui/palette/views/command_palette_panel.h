#pragma once

#include "kit/views/popover.h"
#include "ui/palette/command_palette_entries.h"
#include "ui/palette/command_palette_state.h"
#include "ui/palette/views/palette_row_list.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace tuvo {

class KeyCapLabel;


// What the "Tag note…" flow needs of the sidebar's tag picker.
class PaletteTagPickerView : public PaletteTagPicker {
public:
  // The picker's body, made for the palette; the palette owns it.
  virtual QWidget *createBody(QWidget *parent) = 0;
  // The typed tag name: resets the highlighted row to 0 and clears the problem text.
  virtual void setText(const QString &text) = 0;
};
using TagPickerFactory = std::function<std::unique_ptr<PaletteTagPickerView>(const Note &note)>;

struct CommandPaletteOptions {
  TagPickerFactory tagPicker;  // none: "Tag note…" does nothing
  NoteTagsFn noteTags;         // the NoteListScope placed around the palette
  std::function<QString(const Note &)> noteLabel;
  std::function<QList<PaletteSettingsEntry>()> settingsProvider;
  // The person's new-note binding: in the field it picks "New note", whose row shows that key.
  std::function<bool(const QKeyEvent &)> isNewNoteKey;
};

struct CommandPaletteStyle {
  int maxWidth = 720;
  int margin = 16;
  int radius = 20;
  int headerHeight = 56;
  int hintBarHeight = 42;
  int headerPaddingX = 16;
  int headerGap = 10;
  int searchIconSize = 18;
  int fieldTextSize = 16;
  int tagNameLimit = 64;
};

// The palette's card: search field, the list of entries (or the tag picker) and the hints.
// Keys reach handleKey before the field sees them.
class CommandPalettePanel final : public QWidget {
  Q_OBJECT

public:
  CommandPalettePanel(PaletteInputs inputs, std::function<void(const PaletteTarget &)> onPick,
                      CommandPaletteOptions options = {}, QWidget *parent = nullptr, CommandPaletteStyle style = {});
  ~CommandPalettePanel() override;

  [[nodiscard]] const CommandPaletteState &state() const { return *m_state; }
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] PaletteRowList *rows() const { return m_rows; }
  [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
  [[nodiscard]] bool isTagging() const { return m_picker != nullptr; }
  [[nodiscard]] QString enterHint() const;
  [[nodiscard]] bool showsAskHint() const;
  [[nodiscard]] QString fieldHint() const;

  void moveSelection(int delta);
  void activate(int index);
  [[nodiscard]] bool handleKey(const QKeyEvent &event);
  void onQueryChanged(const QString &text);
  void startTagging(const Note &note);

  // Top centre of an area of that size: margins 16, top a tenth of the height (16..88).
  [[nodiscard]] QRect placementIn(QSize area) const;
  [[nodiscard]] QSize sizeHint() const override;

signals:
  void contentChanged();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  [[nodiscard]] int contentHeight(int width) const;
  void refreshRows();
  void refreshHints();
  void layoutParts();
  void scrollToRow(int index, bool atEnd);

  // Before the zoom, and at the current one.
  CommandPaletteStyle m_unscaled;
  CommandPaletteStyle m_style;
  CommandPaletteOptions m_options;
  std::unique_ptr<CommandPaletteEntries> m_entries;
  std::unique_ptr<CommandPaletteState> m_state;
  std::unique_ptr<PaletteTagPickerView> m_picker;
  std::function<void(const PaletteTarget &)> m_pick;
  QWidget *m_header;
  QLabel *m_chip;
  QLineEdit *m_field;
  KeyCapLabel *m_escCap;
  QScrollArea *m_scroll;
  PaletteRowList *m_rows;
  QWidget *m_pickerBody = nullptr;
  QWidget *m_hintBar;
  QLabel *m_enterLabel;
  QWidget *m_askHint;
};

// Opens the palette as a modal dialog over the window: Escape or the barrier closes it
// with nothing; a pick closes it and hands the target to `onPick`.
QPointer<PopoverRoute> showCommandPalette(QWidget *context, PaletteInputs inputs,
                                          std::function<void(const PaletteTarget &)> onPick,
                                          CommandPaletteOptions options = {});

}  // namespace tuvo
