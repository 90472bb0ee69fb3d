#pragma once

// The paste options next to formatted pasted text: a "Formatted" chip that opens a small menu
// to keep the formatting or turn the paste into plain text, with the plain-paste shortcut as
// a reminder. Any key or a click elsewhere dismisses it; the key still reaches the text.
#include <QAbstractButton>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

// Where chip and menu sit in an area of the given size, both kept inside it; their gaps to the
// anchor and to each other are at the window's zoom.
struct PasteOptionsPlacement {
  QRectF chip;
  QRectF menu;
};
[[nodiscard]] PasteOptionsPlacement placePasteOptions(QRectF anchor, QSizeF chip, QSizeF menu, QSizeF area,
                                                      double zoom = 1);

// One row of a picker menu: a tick slot and the label; highlighted rows are tinted.
class PickerOptionRow final : public QAbstractButton {
  Q_OBJECT
public:
  PickerOptionRow(const QString &label, bool selected, QWidget *parent = nullptr);
  void setHighlighted(bool highlighted);
  [[nodiscard]] bool highlighted() const { return m_highlighted; }
  [[nodiscard]] bool selected() const { return m_selected; }
  [[nodiscard]] QSize sizeHint() const override;

signals:
  void hovered();

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;

private:
  bool m_selected;
  bool m_highlighted = false;
};

class PasteOptionsChip final : public QAbstractButton {
  Q_OBJECT
public:
  explicit PasteOptionsChip(QWidget *parent = nullptr);
  void setOpen(bool open);
  [[nodiscard]] bool isOpen() const { return m_open; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  bool m_open = false;
  bool m_hovered = false;
};

class PasteOptionsMenu final : public QWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 250;
  PasteOptionsMenu(std::optional<QString> shortcut, std::function<void()> keepFormatting,
                   std::function<void()> plainInstead, QWidget *parent = nullptr);
  [[nodiscard]] PickerOptionRow *keepRow() const { return m_keep; }
  [[nodiscard]] PickerOptionRow *plainRow() const { return m_plain; }
  [[nodiscard]] bool hasFooter() const { return m_footer != nullptr; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void highlightPlain(bool plain);
  PickerOptionRow *m_keep = nullptr;
  PickerOptionRow *m_plain = nullptr;
  QWidget *m_footer = nullptr;
};

// Chip and menu over an area (the note's body); placed again whenever the anchor moves.
class PasteOptionsOverlay final : public QObject {
  Q_OBJECT
public:
  struct Inputs {
    QRectF anchor;  // the end of the pasted range, in the area's coordinates
    std::function<void()> keepFormatting;
    std::function<void()> plainInstead;
    std::optional<QString> shortcut;  // "Ctrl+Shift+V"; none when unbound
  };
  // `dismiss` ends the offer: a click outside, any key.
  PasteOptionsOverlay(QWidget *area, std::function<void()> dismiss);
  ~PasteOptionsOverlay() override;

  void set(Inputs inputs);
  void setOpen(bool open);
  [[nodiscard]] bool isOpen() const { return m_menu != nullptr; }
  [[nodiscard]] PasteOptionsChip *chip() const { return m_chip; }
  [[nodiscard]] PasteOptionsMenu *menu() const { return m_menu; }
  void place();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  [[nodiscard]] bool inside(QObject *watched) const;
  QPointer<QWidget> m_area;
  std::function<void()> m_dismiss;
  Inputs m_inputs;
  PasteOptionsChip *m_chip = nullptr;
  PasteOptionsMenu *m_menu = nullptr;
};

class EditorTextField;

// The pasted range marked behind the text for as long as its paste options stand: unlike the
// editor's flash it does not fade. It sits under the field, over its viewport, takes no
// pointer and follows the field's scrolling.
class PastedRangeHighlight final : public QWidget {
  Q_OBJECT
public:
  // `band` gives the rectangle in the field's content coordinates.
  PastedRangeHighlight(EditorTextField &field, std::function<std::optional<QRectF>()> band);
  // Over the field's viewport again (after the body was laid out).
  void follow();
  // The band as painted now, in this widget's coordinates (those of the field's viewport).
  [[nodiscard]] std::optional<QRectF> shownBand() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  EditorTextField &m_field;
  std::function<std::optional<QRectF>()> m_band;
};

// "Ctrl + Shift + V" as the hint shows it: "Ctrl+Shift+V".
[[nodiscard]] QString pasteShortcutLabel(const QString &label);

}  // namespace tuvo
