#pragma once

#include "settings/settings_enums.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace tuvo {

class AppSettings;
class PopoverRoute;

// System, Light and Dark as three window thumbnails of the current theme.
class AppearanceModePicker final : public QWidget {
  Q_OBJECT
public:
  AppearanceModePicker(AppearanceMode mode, AppTheme theme, std::function<void(AppearanceMode)> onChoose,
                       QWidget *parent = nullptr);
};

// The current theme's name and one swatch button per theme.
class ThemeSwatchPicker final : public QWidget {
  Q_OBJECT
public:
  ThemeSwatchPicker(AppTheme theme, std::function<void(AppTheme)> onChoose, QWidget *parent = nullptr);
  [[nodiscard]] static QString tooltipFor(AppTheme theme);
};

// A circle: the theme's dark page colour on the left half, its light page colour on the right.
class ThemeSwatch final : public QWidget {
  Q_OBJECT
public:
  ThemeSwatch(AppTheme theme, int diameter, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AppTheme m_theme;
};

// A 12 px ring, 3 px wide, in one colour.
class NightThemeDot final : public QWidget {
  Q_OBJECT
public:
  explicit NightThemeDot(QColor colour, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_colour;
};

// The paper-and-text preview card; reads the settings each time it is built.
class AppearancePreview final : public QWidget {
  Q_OBJECT
public:
  AppearancePreview(const AppSettings &settings, QWidget *parent = nullptr);
  [[nodiscard]] bool showsSideColumn() const;
  // Without the side column, which only shows when there is room for it.
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *m_side;
  PaperStyle m_paper;
};

// A 30 px stepper: minus, the value, plus. A missing callback dims its button.
class TextSizeControl final : public QWidget {
  Q_OBJECT
public:
  TextSizeControl(const QString &value, std::function<void()> smaller, std::function<void()> larger,
                  QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// A list dialog of labelled values; the answer is the chosen index, nothing when cancelled.
struct ChoiceDialogSpec {
  QString title;
  QStringList labels;
  // A second, muted line under a label; empty or missing: one line.
  QStringList details;
  QStringList keys;
  int current = -1;  // -1: no value is current
  std::function<QWidget *(int index)> leading;
};
// Shown through the application's modal presenter over the window of `context`.
QPointer<PopoverRoute> showChoiceDialog(QWidget *context, ChoiceDialogSpec spec,
                                        std::function<void(std::optional<int>)> done);
// The dialog's panel alone, for a window `windowWidth` wide; `choose` gets the answer.
[[nodiscard]] QWidget *buildChoiceDialog(const ChoiceDialogSpec &spec, int windowWidth,
                                         std::function<void(std::optional<int>)> choose, QWidget *parent);

}  // namespace tuvo
