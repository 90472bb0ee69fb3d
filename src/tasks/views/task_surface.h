#pragma once

#include <QAccessible>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

#include <functional>
#include <optional>
#include <utility>

#include "kit/theme/text_style.h"

namespace tuvo {

// A custom-painted piece of a task screen: it may take taps and the activate keys, follows
// the pointer, and tells assistive technology its role, name, state and actions.
class TaskSurface : public QWidget {
  Q_OBJECT

public:
  explicit TaskSurface(QWidget *parent = nullptr);

  void setOnTap(std::function<void()> onTap);
  [[nodiscard]] bool hasTap() const { return bool(m_onTap); }
  void tap();
  [[nodiscard]] bool isHovered() const { return m_hovered; }
  // The pointer went down on it and has not been released yet.
  [[nodiscard]] bool isPressed() const { return m_pressed; }

  void setAccessibleRole(QAccessible::Role role) { m_role = role; }
  [[nodiscard]] QAccessible::Role accessibleRole() const { return m_role; }
  void setHiddenFromAccessibility(bool hidden) { m_hiddenFromAccessibility = hidden; }
  [[nodiscard]] bool hiddenFromAccessibility() const { return m_hiddenFromAccessibility; }
  void setCheckState(std::optional<bool> checked) { m_checked = checked; }
  [[nodiscard]] std::optional<bool> checkState() const { return m_checked; }
  // Actions offered besides the tap, each run by its label.
  void setCustomActions(QList<std::pair<QString, std::function<void()>>> actions) { m_actions = std::move(actions); }
  [[nodiscard]] QStringList customActionNames() const;
  bool runCustomAction(const QString &name);
  // Enter and Space run the tap while the surface has the focus.
  void setActivatesWithKeys(bool on);
  // Tab reaches it and Enter or Space runs the tap; a ring shows while it has the focus.
  void setTabFocusable(bool on);
  // Disabled for assistive technology although it may still paint.
  void setAccessibleEnabled(bool enabled) { m_accessibleEnabled = enabled; }
  [[nodiscard]] bool accessibleEnabled() const { return m_accessibleEnabled; }

protected:
  virtual void hoverChanged() {}
  virtual void focusChanged() {}
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  std::function<void()> m_onTap;
  QAccessible::Role m_role = QAccessible::Client;
  bool m_hiddenFromAccessibility = false;
  bool m_hovered = false;
  bool m_pressed = false;
  bool m_accessibleEnabled = true;
  std::optional<bool> m_checked;
  QList<std::pair<QString, std::function<void()>>> m_actions;
};

// The keyboard focus ring of a task control.
void paintTaskFocusRing(QPainter &painter, const QRectF &box, double radius, const Colour &colour);

// A font for a style at the person's text scale, and its line height.
[[nodiscard]] QFont taskFont(const TextStyle &style, double scale);
[[nodiscard]] double taskLineHeight(const TextStyle &style, double scale);

// Plain text: never read as markup. Cut with an ellipsis at `maxLines`.
class TaskText final : public TaskSurface {
  Q_OBJECT

public:
  TaskText(QString text, const TextStyle &style, double scale, int maxLines = 1, QWidget *parent = nullptr);

  [[nodiscard]] const QString &text() const { return m_text; }
  void setText(const QString &text);
  void setColour(const Colour &colour);
  [[nodiscard]] Colour colour() const;
  void setAlignment(Qt::Alignment alignment);
  // The text may get narrower than it needs, down to nothing.
  void setShrinks(bool shrinks);
  // Whether the text shows whole at the current width.
  [[nodiscard]] bool isCut() const;
  [[nodiscard]] QString shownText() const;
  [[nodiscard]] int maxLines() const { return m_maxLines; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return m_maxLines > 1; }
  [[nodiscard]] int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  TextStyle m_style;
  QFont m_font;
  double m_lineHeight;
  int m_maxLines;
  bool m_shrinks = false;
  Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace tuvo
