#pragma once

#include "ui/home/notes_filter_menu_model.h"
#include "kit/icon_glyph.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tuvo {

// A focusable row of the filter menus: hover or keyboard focus fills it; a press or the
// activate keys run it. Choice rows show a tick when chosen, check rows a tick box.
class MenuRowFrame final : public QAbstractButton {
  Q_OBJECT

public:
  struct Look {
    QString trailing;                  // muted text at the end
    bool chevron = false;              // leads to a submenu
    std::optional<IconGlyph> leading;  // a glyph before the label
    std::optional<QColor> trailingDot;  // a colour dot before the trailing text
    bool trailingDotShown = false;
    bool checkBox = false;  // a check row rather than a choice row
  };

  MenuRowFrame(const QString &key, const QString &label, bool ticked, Look look, QWidget *parent = nullptr);

  [[nodiscard]] bool ticked() const { return isChecked(); }
  [[nodiscard]] const Look &look() const { return m_look; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void nextCheckState() override {}

private:
  Look m_look;
};

// What a choice in the main menu does; the host decides (closing, comparing, media sets).
struct NotesFilterMenuHandlers {
  std::function<void(NotesShow)> show;
  std::function<void(std::optional<NoteMedia>)> media;
  std::function<void()> openWhen;
  std::function<void()> openTags;
  std::function<void(NotesGrouping)> grouping;
};

// The body of the View menu: Show, When, Media, Tags and Group by, built from the inputs.
class NotesFilterMenu final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 232;

  NotesFilterMenu(const ViewMenuInputs &in, NotesFilterMenuHandlers handlers, QWidget *parent = nullptr);

  // The column of rows, and the rows that the When and Tags submenus attach to.
  [[nodiscard]] QWidget *column() const { return m_column; }
  [[nodiscard]] QScrollArea *scroll() const { return m_scroll; }
  [[nodiscard]] MenuRowFrame *whenRow() const { return m_whenRow; }
  [[nodiscard]] MenuRowFrame *tagsRow() const { return m_tagsRow; }
  void setMaxHeight(int height);

private:
  QWidget *m_column;
  QScrollArea *m_scroll;
  MenuRowFrame *m_whenRow = nullptr;
  MenuRowFrame *m_tagsRow = nullptr;
};

// The When submenu: one row per choice with the days it covers.
class NotesWhenMenu final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 220;

  NotesWhenMenu(NotesWhen current, QDate today, std::function<void(NotesWhen)> onChoose, QWidget *backRow = nullptr,
                QWidget *parent = nullptr);
};

// Moves the keyboard focus between the rows of a menu with the arrow keys.
bool stepMenuFocus(QWidget *menu, int step);

}  // namespace tuvo
