#pragma once

// The slash command menu drawn from its model: the panel with its search field, written list,
// insert row and key hints, one list row, one insert tile, and the table-size picker. The
// views hold no state of their own; keys are objectNames ("slash-command-<type>", ...).

#include "editor/field/slash_command_menu.h"
#include "editor/field/views/slash_menu_geometry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVariantAnimation;

namespace tuvo {

struct IconGlyph;

// The glyph of a command's icon code, or none.
[[nodiscard]] const IconGlyph *slashGlyph(int codePoint);
// The glyph a command shows.
[[nodiscard]] const IconGlyph *slashCommandGlyph(const SlashCommand &entry);
// The entry key: "slash-command-" and the type's name.
[[nodiscard]] QString slashEntryKey(const SlashCommand &entry);

struct SlashEntryView {
  SlashCommand entry;
  std::optional<QString> hint;
  std::optional<QString> matchLabel;
  bool selected = false;
  bool markdownOn = true;
  std::function<void()> onHover;
  std::function<void()> onTap;
};

// One row of the written list, 32 high.
class SlashCommandRow final : public QWidget {
  Q_OBJECT

public:
  SlashCommandRow(SlashEntryView view, QWidget *parent);
  void setSelected(bool selected);
  [[nodiscard]] bool selected() const { return m_view.selected; }
  [[nodiscard]] bool requiresMarkdownState() const { return m_view.entry.requiresMarkdown && !m_view.markdownOn; }
  // What the row shows at its end: "Markdown", the hint, or nothing.
  [[nodiscard]] QString trailingText() const;
  [[nodiscard]] const std::optional<QString> &matchLabel() const { return m_view.matchLabel; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  SlashEntryView m_view;
  bool m_pressed = false;
};

// One icon tile of the insert row; its tooltip shows while the keyboard highlights it.
class SlashCommandTile final : public QWidget {
  Q_OBJECT

public:
  SlashCommandTile(SlashEntryView view, bool keyboardInInsertRow, QWidget *parent);
  void setHighlight(bool selected, bool keyboardInInsertRow);
  [[nodiscard]] bool selected() const { return m_view.selected; }
  [[nodiscard]] QString tooltipText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void showTooltipWhenHighlighted(bool was);

  SlashEntryView m_view;
  bool m_keyboardInRow = false;
  bool m_hovered = false;
  bool m_pressed = false;
};

// Hides every tooltip shown; true when one was.
bool dismissAllTooltips();

// The 6 by 6 grid with its header and caption.
class TableSizePicker final : public QWidget {
  Q_OBJECT

public:
  TableSizePicker(SlashCommandMenu &menu, QWidget *parent);
  void sync();
  [[nodiscard]] int gridSide() const { return m_side; }
  [[nodiscard]] QSize sizeHint() const override;
  // The room the picker may take: the grid fits itself into it.
  void setRoom(QSizeF room);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void placeCells();

  SlashCommandMenu &m_menu;
  QWidget *m_label = nullptr;
  QWidget *m_grid = nullptr;
  QWidget *m_caption = nullptr;
  QList<QWidget *> m_cells;
  QSizeF m_room{252, 400};
  int m_side = kTableGridMax;
};

// The whole menu, 288 wide; rebuilds its rows only when what they show changes.
class SlashCommandPanel final : public QWidget {
  Q_OBJECT

public:
  SlashCommandPanel(SlashCommandMenu &menu, QWidget *parent);
  ~SlashCommandPanel() override;

  void sync();
  // The most the panel may take; the list shrinks to fit.
  void setMaxHeight(int height);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QLineEdit *searchField() const { return m_search; }
  [[nodiscard]] QScrollArea *list() const { return m_list; }
  [[nodiscard]] TableSizePicker *picker() const { return m_picker; }
  // Brings the highlighted row into view, animated.
  void scrollToHighlight();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuild();
  void layoutBody();
  [[nodiscard]] QString signature() const;

  SlashCommandMenu &m_menu;
  QLineEdit *m_search = nullptr;
  QWidget *m_searchRow = nullptr;
  QWidget *m_body = nullptr;
  QScrollArea *m_list = nullptr;
  TableSizePicker *m_picker = nullptr;
  QList<SlashCommandRow *> m_rows;
  QList<SlashCommandTile *> m_tiles;
  QWidget *m_keys = nullptr;
  QString m_signature;
  int m_maxHeight = 540;
  int m_listContent = 0;
  int m_fixedHeight = 0;
  QVariantAnimation *m_scroll = nullptr;
};

}  // namespace tuvo
