#pragma once

#include "kit/views/compact_switch.h"

#include "ui/settings/settings_item.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace tuvo {

class GlyphIcon;

// A 5 px dot in the muted colour: the row's value differs from its default.
class SettingsChangedDot final : public QWidget {
  Q_OBJECT
public:
  explicit SettingsChangedDot(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// Title (two lines at most) with an optional changed dot, and a muted subtitle under it.
class SettingsRow final : public QWidget {
  Q_OBJECT
public:
  SettingsRow(const QString &title, const std::optional<QString> &subtitle, int subtitleLines = 2,
              std::optional<QColor> titleColour = std::nullopt, bool changed = false, QWidget *parent = nullptr);
  [[nodiscard]] QLabel *titleLabel() const { return m_title; }
  [[nodiscard]] QLabel *subtitleLabel() const { return m_subtitle; }
  void setSubtitleLines(int lines);

private:
  QLabel *m_title;
  QLabel *m_subtitle = nullptr;
};

struct SettingsControlRowSpec {
  QString title;
  std::optional<QString> description;
  QWidget *control = nullptr;
  bool responsive = false;
  QWidget *below = nullptr;
  std::function<void()> onTap;
  bool danger = false;
  const IconGlyph *icon = nullptr;
  bool reserveIconSlot = false;
};

// A row with its control at the right, or under the title when responsive and narrower
// than 560 px. At least 40 px high, 56 px with a description.
class SettingsControlRow : public QWidget {
  Q_OBJECT
public:
  static constexpr int kStackWidth = 560;
  explicit SettingsControlRow(SettingsControlRowSpec spec, QWidget *parent = nullptr);

  [[nodiscard]] bool stacked() const { return m_stacked; }
  [[nodiscard]] QWidget *control() const { return m_control; }
  [[nodiscard]] QSize minimumSizeHint() const override;
  // Wrapped titles and descriptions: the row is as tall as its lines at its width.
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void setTap(std::function<void()> tap);

private:
  void place(bool stacked);

  SettingsControlRowSpec m_spec;
  QWidget *m_control = nullptr;
  QHBoxLayout *m_firstLine = nullptr;
  QVBoxLayout *m_column = nullptr;
  QWidget *m_stackSlot = nullptr;
  SettingsRow *m_row = nullptr;
  int m_lines = 2;
  bool m_stacked = false;
};

// A row that is one button flipping a switch; without onChanged it is disabled.
class SettingsSwitchRow final : public SettingsControlRow {
  Q_OBJECT
public:
  SettingsSwitchRow(const QString &key, const QString &title, const std::optional<QString> &description, bool value,
                    std::function<void(bool)> onChanged, const IconGlyph *icon = nullptr, bool reserveIconSlot = false,
                    QWidget *parent = nullptr);
  [[nodiscard]] bool value() const { return m_value; }

private:
  bool m_value;
};

// The painted text buttons of the rows: 24 px high, radius 7.
class CompactButton final : public QAbstractButton {
  Q_OBJECT
public:
  enum class Kind { plain, accent, danger };
  CompactButton(const QString &key, const QString &label, std::function<void()> onPressed, Kind kind = Kind::plain,
                QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Kind m_kind;
};

// A control-filled button with an optional leading view and, for menus, a down chevron.
class SettingsIconButton final : public QAbstractButton {
  Q_OBJECT
public:
  SettingsIconButton(const QString &key, const QString &label, std::function<void()> onPressed,
                     QWidget *leading = nullptr, bool menu = false, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QHBoxLayout *m_layout;
};

// The value and a right chevron: the control of rows that open another view.
class SettingsValueLabel final : public QWidget {
  Q_OBJECT
public:
  explicit SettingsValueLabel(const QString &value, QWidget *parent = nullptr);
};

// The circular-arrow button that puts a value back.
class BackToDefaultButton final : public QAbstractButton {
  Q_OBJECT
public:
  explicit BackToDefaultButton(std::function<void()> onPressed, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {24, 24}; }

protected:
  void paintEvent(QPaintEvent *event) override;
};

// One choice among a few options on a track; with a width the segments share it equally.
class SegmentedChoice final : public QWidget {
  Q_OBJECT
public:
  struct Option {
    QString key;
    QString label;
    bool enabled = true;
    std::optional<QString> family;  // the label's own font family
  };
  SegmentedChoice(QList<Option> options, int selected, std::function<void(int)> onChanged,
                  std::optional<int> width = std::nullopt, QWidget *parent = nullptr);
  [[nodiscard]] QAbstractButton *segment(int index) const { return m_segments.value(index); }
  [[nodiscard]] int count() const { return static_cast<int>(m_segments.size()); }
  [[nodiscard]] int selected() const { return m_selected; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QList<QAbstractButton *> m_segments;
  int m_selected;
  bool m_shared = false;
};

// A key drawn as a small box: at least 28 px wide, 24 px high (26 highlighted).
class Keycap final : public QWidget {
  Q_OBJECT
public:
  explicit Keycap(const QString &label, bool highlighted = false, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_label;
  bool m_highlighted;
};

// The heading over a card, with its trailing text and note.
class SettingsGroupHeading final : public QWidget {
  Q_OBJECT
public:
  SettingsGroupHeading(const QString &heading, const std::optional<QString> &trailing,
                       const std::optional<QString> &note, QWidget *parent = nullptr);
};

// The card of rows, 1 px dividers between them indented 12 px.
class SettingsGroup final : public QWidget {
  Q_OBJECT
public:
  explicit SettingsGroup(const QList<QWidget *> &rows, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QList<QWidget *> m_rows;
};

// A footnote under a card.
class SettingsNote final : public QWidget {
  Q_OBJECT
public:
  SettingsNote(const QString &text, const IconGlyph *icon = nullptr, QWidget *parent = nullptr);
};

// Plain text in the settings face at `px`, in `colour`.
[[nodiscard]] QLabel *settingsLabel(const QString &text, double px, const QColor &colour, QWidget *parent,
                                    int weight = 400);

// The row of an item: its custom view or a control row, carrying the item's key.
[[nodiscard]] QWidget *buildSettingsItemRow(const SettingsItem &item, QWidget *parent);
// Every group in order: 22 px between groups, heading, preview, card and the views after it.
[[nodiscard]] QWidget *buildSettingsGroups(const QList<SettingsItemGroup> &groups, QWidget *parent);

// The item drawn as a switch row showing `value`; `flip` is called with the new value.
[[nodiscard]] SettingsItem settingsSwitchItem(SettingsItem item, bool value, std::function<void(bool)> flip);

}  // namespace tuvo
