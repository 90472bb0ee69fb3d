#include "kit/theme/views/toolkit_style.h"

#include "kit/theme/font_library.h"

#include <QApplication>
#include <QToolTip>

#include <optional>

namespace tuvo {
namespace {

UiThemePtr &installed() {
  static UiThemePtr theme;
  return theme;
}

// The desktop's window colour as it was before the app first put its own palette in place:
// after that the application palette answers with the app's colours.
std::optional<QColor> &desktopWindow() {
  static std::optional<QColor> colour;
  return colour;
}

QString css(const Colour &c) {
  const std::uint32_t v = c.argb32();
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((v >> 16) & 0xFF)
      .arg((v >> 8) & 0xFF)
      .arg(v & 0xFF)
      .arg(QString::number(double(v >> 24) / 255.0, 'f', 3));
}

QString px(double v) {
  return QString::number(v, 'g', 4) + QStringLiteral("px");
}

}  // namespace

QPalette toolkitPalette(const ToolkitTheme &t) {
  const UiTheme &u = *t.ui;
  QPalette p;
  auto set = [&p](QPalette::ColorRole role, const Colour &c) { p.setColor(role, c.toQColor()); };
  set(QPalette::Window, t.pageBackground);
  set(QPalette::WindowText, u.text);
  set(QPalette::Base, u.inputFill);
  set(QPalette::AlternateBase, u.fillSunken);
  set(QPalette::Text, u.text);
  set(QPalette::PlaceholderText, u.textMuted);
  set(QPalette::Button, u.fill);
  set(QPalette::ButtonText, u.text);
  set(QPalette::BrightText, u.onAccent);
  set(QPalette::Highlight, blendOver(t.selection, u.surface));
  set(QPalette::HighlightedText, u.text);
  set(QPalette::ToolTipBase, u.panel);
  set(QPalette::ToolTipText, u.text);
  set(QPalette::Link, u.accentText);
  set(QPalette::LinkVisited, u.accentText);
  set(QPalette::Light, u.fillHover);
  set(QPalette::Midlight, u.border);
  set(QPalette::Mid, u.divider);
  set(QPalette::Dark, u.controlOutline);
  set(QPalette::Shadow, u.shadow);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, u.textMuted.toQColor());
  }
  return p;
}

QString toolkitStyleSheet(const ToolkitTheme &t) {
  const UiTheme &u = *t.ui;
  const BorderSide side = u.borderSide();
  const InputBorder focus = textFieldBorder(t, false, true);
  QString s;
  s += QStringLiteral(
           "QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: %4;"
           " padding: %5 %6; font-size: %7; }\n")
           .arg(css(u.panel), css(u.text), css(u.divider), px(t.tooltipRadius), px(t.tooltipPadding.top()),
                px(t.tooltipPadding.left()), px(12));
  s += QStringLiteral(
           "QMenu { background: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: %6; }\n"
           "QMenu::item { padding: 6px 10px; border-radius: 7px; }\n"
           "QMenu::item:selected { background: %7; }\n")
           .arg(css(u.card), css(u.text), px(side.width), css(side.colour), px(t.menuRadius), px(t.menuPadding),
                css(u.hoverFill(u.card)));
  s += QStringLiteral(
           "QScrollBar:vertical { width: %1; background: transparent; }\n"
           "QScrollBar:horizontal { height: %1; background: transparent; }\n"
           "QScrollBar::handle { background: %2; border-radius: %3; }\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n")
           .arg(px(t.scrollBarThickness), css(t.scrollBarThumb), px(t.scrollBarRadius / 2));
  s += QStringLiteral(
           "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QComboBox { background: %1; color: %2;"
           " border: 1px solid transparent; border-radius: 7px; padding: %3 %4;"
           " selection-background-color: %5; }\n"
           "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: %6 solid %7; }\n")
           .arg(css(u.inputFill), css(u.text), px(t.fieldPadding.top()), px(t.fieldPadding.left()),
                css(blendOver(u.selection, u.inputFill)), px(focus.width), css(focus.colour));
  auto button = [&](const QString &selector, auto fill, const Colour &fg, const Colour &disabledFg,
                    const QMarginsF &pad) {
    s += QStringLiteral(
             "%1 { background: %2; color: %3; border: none; border-radius: %4; padding: %5 %6;"
             " min-height: %7; }\n"
             "%1:hover { background: %8; }\n%1:pressed { background: %9; }\n")
             .arg(selector, css(fill(ControlStates{})), css(fg), px(t.buttonRadius), px(pad.top()), px(pad.left()),
                  px(t.buttonMinHeight - pad.top() - pad.bottom()), css(fill(ControlState::Hovered)),
                  css(fill(ControlState::Pressed)));
    s += QStringLiteral("%1:disabled { background: %2; color: %3; }\n")
             .arg(selector, css(fill(ControlState::Disabled)), css(disabledFg));
  };
  button(
      QStringLiteral("QPushButton"), [&](ControlStates st) { return outlinedButtonFill(u, st); }, u.text, u.textMuted,
      t.buttonPadding);
  button(
      QStringLiteral("QPushButton[buttonKind=\"filled\"]"), [&](ControlStates st) { return filledButtonFill(u, st); },
      u.onAccent, u.textMuted, t.buttonPadding);
  button(
      QStringLiteral("QPushButton[buttonKind=\"text\"]"), [&](ControlStates st) { return textButtonFill(u, st); },
      u.accentText, u.textMuted, t.textButtonPadding);
  s += QStringLiteral(
           "QToolButton { background: transparent; color: %1; border: none; border-radius: 7px;"
           " padding: 0; min-width: 24px; min-height: 24px; }\n"
           "QToolButton:hover { background: %2; }\nQToolButton:pressed { background: %3; }\n")
           .arg(css(u.textSecondary), css(iconButtonFill(u, ControlState::Hovered)),
                css(iconButtonFill(u, ControlState::Pressed)));
  s += QStringLiteral(
           "QCheckBox::indicator:checked { background: %1; border: none; border-radius: 4px; }\n"
           "QCheckBox::indicator:unchecked { background: transparent; border: 1.5px solid %2;"
           " border-radius: 4px; }\n"
           "QRadioButton::indicator:checked { background: %3; border-radius: 7px; }\n"
           "QRadioButton::indicator:unchecked { border: 1.5px solid %2; border-radius: 7px; }\n")
           .arg(css(u.accentFill), css(u.controlOutline), css(u.accent));
  s += QStringLiteral(
           "QDialog { background: %1; }\nQProgressBar { background: %2; border: none; }\n"
           "QProgressBar::chunk { background: %3; }\n")
           .arg(css(u.panel), css(u.track), css(u.accent));
  return s;
}

void installToolkitPalette(const ToolkitTheme &theme) {
  if (!desktopWindow()) desktopWindow() = QGuiApplication::palette().color(QPalette::Window);
  installed() = theme.ui;
  const QPalette palette = toolkitPalette(theme);
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
}

void installToolkitTheme(QApplication &app, const ToolkitTheme &theme) {
  installToolkitPalette(theme);
  QApplication::setFont(FontLibrary::fontFor(theme.bodyText));
  app.setStyleSheet(toolkitStyleSheet(theme));
}

QColor desktopWindowColour() {
  return desktopWindow().value_or(QGuiApplication::palette().color(QPalette::Window));
}

UiThemePtr currentUiThemePtr() {
  return installed();
}

const UiTheme &currentUiTheme(const QWidget *) {
  const UiThemePtr &theme = installed();
  Q_ASSERT_X(theme, "currentUiTheme", "no toolkit theme installed");
  if (!theme) qFatal("currentUiTheme: no toolkit theme installed");
  return *theme;
}

}  // namespace tuvo
