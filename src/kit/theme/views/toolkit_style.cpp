/*
 * Turns a toolkit theme into a Qt palette and a style sheet and installs them for the whole
 * application. The full install goes through the palette install, which also records the theme as
 * the current one, and then adds font and sheet. Two function-local statics hold the shared state:
 * the current theme, and the desktop's window colour saved before the first palette is set. Views
 * read that state through the getters at the end, so an install has to come before
 * currentUiTheme().
 */
#include "kit/theme/views/toolkit_style.h"

#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"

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
  // Alpha goes from a byte to a fraction with three decimals: 128 / 255 is written as 0.502.
  const std::uint32_t v = c.argb32();
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((v >> 16) & 0xFF)
      .arg((v >> 8) & 0xFF)
      .arg(v & 0xFF)
      .arg(QString::number(double(v >> 24) / 255.0, 'f', 3));
}

QString px(double v) {
  // Four significant digits without trailing zeros, so 12.0 gives 12px and 11.25 gives 11.25px.
  return QString::number(v, 'g', 4) + QStringLiteral("px");
}

}  // namespace

QPalette toolkitPalette(const ToolkitTheme &t) {
  const UiTheme &u = *t.ui;
  QPalette p;
  // Without a group, setColor fills the active, inactive and disabled groups alike, so the
  // disabled colours below have to be set afterwards.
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

QString toolkitStyleSheet(const ToolkitTheme &t, const InterfaceScale &scale) {
  const UiTheme &u = *t.ui;
  // Lengths and text at the window's zoom; border lines stay thin.
  const auto len = [&scale](double v) { return px(scale.length(v)); };
  // The widths of this border and the focus border go through px() and not len(), which keeps them
  // the same at any zoom.
  const BorderSide side = u.borderSide();
  const InputBorder focus = textFieldBorder(t, false, true);
  QString s;
  s += QStringLiteral(
           "QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: %4;"
           " padding: %5 %6; font-size: %7; }\n")
           .arg(css(u.panel), css(u.text), css(u.divider), len(t.tooltipRadius), len(t.tooltipPadding.top()),
                len(t.tooltipPadding.left()), px(scale.textSize(12)));
  // The markers name positions, so the order of the arguments counts, not where each marker
  // stands.
  s += QStringLiteral(
           "QMenu { background: %1; color: %2; border: %3 solid %4; border-radius: %5; padding: %6; }\n"
           "QMenu::item { padding: %8 %9; border-radius: %10; }\n"
           "QMenu::item:selected { background: %7; }\n")
           .arg(css(u.card), css(u.text), px(side.width), css(side.colour), len(t.menuRadius), len(t.menuPadding),
                css(u.hoverFill(u.card)), len(6), len(10), len(7));
  // Zero width and height remove the arrow buttons at both ends of the bars.
  s += QStringLiteral(
           "QScrollBar:vertical { width: %1; background: transparent; }\n"
           "QScrollBar:horizontal { height: %1; background: transparent; }\n"
           "QScrollBar::handle { background: %2; border-radius: %3; }\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n")
           .arg(len(t.scrollBarThickness), css(t.scrollBarThumb), len(t.scrollBarRadius / 2));
  // The transparent border holds 1 px at rest, so a focus border of that width does not move the
  // text. The selection is blended over the field's own fill, not over the surface as in the
  // palette.
  s += QStringLiteral(
           "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QComboBox { background: %1; color: %2;"
           " border: 1px solid transparent; border-radius: %8; padding: %3 %4;"
           " selection-background-color: %5; }\n"
           "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: %6 solid %7; }\n")
           .arg(css(u.inputFill), css(u.text), len(t.fieldPadding.top()), len(t.fieldPadding.left()),
                css(blendOver(u.selection, u.inputFill)), px(focus.width), css(focus.colour), len(7));
  // Writes the rules for one button kind, asking fill once per state. A sheet's min-height counts
  // the content alone, so the paddings come off first: a height of 36 with 8 above and below
  // leaves 20. Among equally specific rules the later one wins, so pressed follows hover and
  // disabled follows both.
  auto button = [&](const QString &selector, auto fill, const Colour &fg, const Colour &disabledFg,
                    const QMarginsF &pad) {
    s += QStringLiteral(
             "%1 { background: %2; color: %3; border: none; border-radius: %4; padding: %5 %6;"
             " min-height: %7; }\n"
             "%1:hover { background: %8; }\n%1:pressed { background: %9; }\n")
             .arg(selector, css(fill(ControlStates{})), css(fg), len(t.buttonRadius), len(pad.top()), len(pad.left()),
                  len(t.buttonMinHeight - pad.top() - pad.bottom()), css(fill(ControlState::Hovered)),
                  css(fill(ControlState::Pressed)));
    s += QStringLiteral("%1:disabled { background: %2; color: %3; }\n")
             .arg(selector, css(fill(ControlState::Disabled)), css(disabledFg));
  };
  // The plain selector also covers the outlined kind, which has no rule of its own; the two
  // attribute selectors below are more specific and override it.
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
           "QToolButton { background: transparent; color: %1; border: none; border-radius: %4;"
           " padding: 0; min-width: %5; min-height: %5; }\n"
           "QToolButton:hover { background: %2; }\nQToolButton:pressed { background: %3; }\n")
           .arg(css(u.textSecondary), css(iconButtonFill(u, ControlState::Hovered)),
                css(iconButtonFill(u, ControlState::Pressed)), len(7), len(24));
  s += QStringLiteral(
           "QCheckBox::indicator:checked { background: %1; border: none; border-radius: %4; }\n"
           "QCheckBox::indicator:unchecked { background: transparent; border: 1.5px solid %2;"
           " border-radius: %4; }\n"
           "QRadioButton::indicator:checked { background: %3; border-radius: %5; }\n"
           "QRadioButton::indicator:unchecked { border: 1.5px solid %2; border-radius: %5; }\n")
           .arg(css(u.accentFill), css(u.controlOutline), css(u.accent), len(4), len(7));
  s += QStringLiteral(
           "QDialog { background: %1; }\nQProgressBar { background: %2; border: none; }\n"
           "QProgressBar::chunk { background: %3; }\n")
           .arg(css(u.panel), css(u.track), css(u.accent));
  return s;
}

void installToolkitPalette(const ToolkitTheme &theme) {
  // Only the first install may read this, since setPalette below replaces the desktop's colour in
  // the application palette.
  if (!desktopWindow()) desktopWindow() = QGuiApplication::palette().color(QPalette::Window);
  // Set before the palette, because Qt tells the widgets of the new palette and their handlers may
  // ask for the current theme.
  installed() = theme.ui;
  const QPalette palette = toolkitPalette(theme);
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
}

void installToolkitTheme(QApplication &app, const ToolkitTheme &theme, const InterfaceScale &scale) {
  installToolkitPalette(theme);
  QApplication::setFont(FontLibrary::fontFor(theme.bodyText));
  app.setStyleSheet(toolkitStyleSheet(theme, scale));
}

void installToolkitTheme(QApplication &app, const ToolkitTheme &theme) {
  installToolkitTheme(app, theme, interfaceScale());
}

QColor desktopWindowColour() {
  return desktopWindow().value_or(QGuiApplication::palette().color(QPalette::Window));
}

// Null before the first install; ThemeTransition uses that to install at once rather than blend
// from nothing.
UiThemePtr currentUiThemePtr() {
  return installed();
}

const UiTheme &currentUiTheme(const QWidget *) {
  const UiThemePtr &theme = installed();
  Q_ASSERT_X(theme, "currentUiTheme", "no toolkit theme installed");
  // Q_ASSERT_X vanishes in release builds, so this stops those too instead of dereferencing null.
  if (!theme) qFatal("currentUiTheme: no toolkit theme installed");
  // The reference is to the record held in installed(). The next install, even one transition
  // frame, may release it, so hold currentUiThemePtr() to keep it longer.
  return *theme;
}

}  // namespace tuvo
