#pragma once

// The plus buttons in the left margin of an editable note: on the caret's empty line while
// the note has the focus, and on the empty line under the pointer. Pressing one puts the
// caret there and opens the slash menu with its search field.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class EditorTextField;

// The start of the line holding `offset` when that line is empty; none for a line with any
// character (blanks too) and for an offset outside the text.
[[nodiscard]] std::optional<qsizetype> emptyLineStartAt(const QString &text, qsizetype offset);

struct GutterMark {
  bool hovered = false;
  qsizetype offset = 0;
  double centreY = 0;  // content coordinates of the field
  friend bool operator==(const GutterMark &, const GutterMark &) = default;
};

struct LineCommandInputs {
  std::function<bool()> editable;
  // The calculation introduction stands in for an empty note.
  std::function<bool()> introShown;
  std::function<bool()> slashMenuOpen;
  std::function<bool()> focused;
  std::function<double()> sidePadding;
  std::function<void(qsizetype offset)> pressed;
};

class LineCommandButton final : public QWidget {
  Q_OBJECT

public:
  LineCommandButton(bool hovered, std::function<void()> onPress, QWidget *parent);
  [[nodiscard]] bool isSelected() const { return m_hovered; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  bool m_hovered;
  std::function<void()> m_onPress;
};

class LineCommandButtons final : public QObject {
  Q_OBJECT

public:
  static constexpr int kButtonSize = 22;  // before the window's zoom

  LineCommandButtons(EditorTextField &field, LineCommandInputs inputs);
  ~LineCommandButtons() override;

  [[nodiscard]] std::optional<qsizetype> hoverLine() const { return m_hoverLine; }
  [[nodiscard]] const QList<GutterMark> &marks() const { return m_marks; }
  [[nodiscard]] QList<LineCommandButton *> buttons() const;
  // Schedules one marker refresh after the frame, however often it is called meanwhile.
  void refresh();
  // The pointer at a point of the field's content; none: it left the body.
  void hover(std::optional<QPointF> contentPoint);
  // Places the buttons for the current scroll position.
  void place();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuildMarks();
  void rebuildButtons();

  EditorTextField &m_field;
  LineCommandInputs m_in;
  std::optional<qsizetype> m_hoverLine;
  QList<GutterMark> m_marks;
  QList<QPointer<LineCommandButton>> m_buttons;
  bool m_refreshScheduled = false;
};

}  // namespace tuvo
