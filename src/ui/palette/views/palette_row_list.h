#pragma once

#include "kit/views/palette_text.h"
#include "ui/palette/palette_entry.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace tuvo {

// A note's tags as the palette's NoteListScope gives them: colour (none when unknown) and name.
using NoteTagsFn = std::function<QList<std::pair<std::optional<TagColour>, QString>>(const QString &noteId)>;

struct PaletteRowStyle {
  int listPadding = 8;
  int rowPaddingX = 10;
  int rowPaddingY = 8;
  int rowRadius = 10;
  int minRowHeight = 40;
  int minRowHeightWithSubtitle = 52;
  int mutedGap = 4;
  int glyphSize = 16;
  int leadingGap = 10;
  int dotSize = 6;
  int dotGap = 6;
  int trailingGap = 10;
  int taskNoteGap = 10;
  int headerPaddingTop = 10;
  int headerPaddingBottom = 4;
};

// The palette's one painted list: section labels and rows, the selected one filled.
class PaletteRowList final : public QWidget {
  Q_OBJECT

public:
  explicit PaletteRowList(QWidget *parent = nullptr, PaletteRowStyle style = {});

  void setEntries(const QList<PaletteEntry> &entries, const QStringList &terms);
  void setSelected(int index);
  void setNoteTags(NoteTagsFn fn) {
    m_noteTags = std::move(fn);
    relayout();
  }
  void setNoteLabel(std::function<QString(const Note &)> fn) {
    m_noteLabel = std::move(fn);
    relayout();
  }

  [[nodiscard]] int rowCount() const { return int(m_entries.size()); }
  [[nodiscard]] QRect rowRect(int index) const;
  [[nodiscard]] int rowAt(QPoint pos) const;
  // "command-menu-row-" + title; section labels have none.
  [[nodiscard]] std::optional<QString> rowKey(int index) const;
  [[nodiscard]] int indexOfKey(const QString &key) const;
  // Whether the title of a row is drawn with the query's terms highlighted.
  [[nodiscard]] bool titleHighlighted(int index) const;
  [[nodiscard]] bool subtitleHighlighted(int index) const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

signals:
  void pointed(int index);
  void clicked(int index);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  struct RowLayout {
    QRect rect;
    int contentHeight = 0;
  };
  // Laid out once per width for the entries shown: the scroll area, the size hint and the
  // palette's placement each ask on every key.
  [[nodiscard]] const QList<RowLayout> &layoutRows(int width) const;
  [[nodiscard]] int rowContentHeight(int index, int width) const;
  [[nodiscard]] std::optional<QColor> firstTagColour(const QString &noteId) const;
  [[nodiscard]] int rightPartWidth(const PaletteEntry &entry) const;
  void relayout();
  // A text cut to its lines, with its size; kept while the list lives: the rows show much the
  // same texts from one key to the next, and their layout and their paint both ask for each.
  struct LaidText {
    TextBlock block;
    QSizeF size;
  };
  [[nodiscard]] LaidText laidText(const QString &text, const QFont &font, double width, int maxLines,
                                  double lineHeight = 0) const;

  // Before the zoom, and at the current one.
  PaletteRowStyle m_unscaled;
  PaletteRowStyle m_style;
  QList<PaletteEntry> m_entries;
  QStringList m_terms;
  QList<RowLayout> m_rows;
  mutable QList<std::pair<int, QList<RowLayout>>> m_layouts;  // by width
  mutable QHash<QString, LaidText> m_texts;                   // by font, width, lines, line height and text
  int m_selected = -1;
  NoteTagsFn m_noteTags;
  std::function<QString(const Note &)> m_noteLabel;
};

}  // namespace tuvo
