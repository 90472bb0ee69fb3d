#include "app/views/app_shell_view.h"

#include "app/app_root.h"
#include "app/shell_themes.h"
#include "ui/home/views/focus_ring.h"
#include "app/views/keyboard_reveal_view.h"
#include "settings/app_settings.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

namespace tuvo {

namespace {

// Qt 6.4 offers no colour scheme of its own; a dark window colour means a dark desktop.
bool systemPrefersDark() {
  return desktopWindowColour().lightnessF() < 0.5;
}

}  // namespace

AppShellView::AppShellView(AppRoot &root, AppSettings &settings, QWidget *parent)
    : QWidget(parent), m_root(root), m_settings(settings) {
  setWindowTitle(QStringLiteral("Tuvo Notes"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_home = new QWidget(this);
  layout->addWidget(m_home);
  m_ring = new FocusRing(this);
  m_reveal = new KeyboardRevealView(this);

  const auto observe = [this](SettingsValueBase &value) {
    connect(&value, &SettingsValueBase::changed, this, &AppShellView::rebuild);
  };
  observe(settings.appearance());
  observe(settings.theme());
  observe(settings.nightTheme());
  observe(settings.increaseContrast());
  observe(settings.glass());
  observe(settings.transparencyAmount());
  observe(settings.appTextSize());
  observe(settings.zoomValue());
  connect(&root, &AppRoot::shellChanged, this, &AppShellView::rebuild);
  rebuild();
}

AppShellView::~AppShellView() = default;

void AppShellView::setHome(QWidget *home) {
  if (!home || home == m_home) return;
  delete m_home;
  m_home = home;
  if (home->parentWidget() != this) home->setParent(this);
  layout()->addWidget(home);
  home->show();
}

void AppShellView::rebuild() {
  ++m_rebuilds;
  // The screens follow the locale's week (English, United States: Sunday, 7).
  m_root.setFirstWeekday(int(QLocale(QLocale::English, QLocale::UnitedStates).firstDayOfWeek()));
  const ThemeChoice choice = shellThemes(m_settings, m_root, true);
  const bool highContrast = wantsHighContrast(m_root, false);
  const bool opaque = !m_root.glassApplied() || highContrast;
  m_shown = screenTheme(tuvo::shownTheme(choice, systemPrefersDark()), m_settings.glass().value(), opaque);
  if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
    const InterfaceScale scale{m_settings.zoom(), textScaleFactor(m_settings.appTextSize().value(), 1.0)};
    m_textScale = scale.textFactor();
    // The style sheet's paddings and radii at the scale set below.
    installToolkitTheme(*app, toToolkitTheme(m_shown), scale);
    if (m_textScale != 1.0) {
      QFont font = QApplication::font();
      font.setPointSizeF(font.pointSizeF() * m_textScale);
      QApplication::setFont(font);
    }
    // After the style sheet: polishing puts back the fonts the views had before it.
    setInterfaceScale(scale);
  }
  update();
  emit themeShown(m_shown);
}

}  // namespace tuvo
