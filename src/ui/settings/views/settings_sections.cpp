/*
 * Turns the current settings into groups of rows for the appearance, notes and window sections,
 * and runs the dialogs and toasts those rows lead to. Each group builder reads values from the
 * host once, copies them into item texts and widget builders, and leaves callbacks that write back
 * through AppSettings or the desktop shell. A row therefore shows the state at build time, and the
 * groups have to be built again to show a new one. Callbacks keep plain pointers to the host and
 * its settings, so both must outlive the widgets. Dialog answers arrive later and check that their
 * context widget still exists.
 */
#include "ui/settings/views/settings_sections.h"

#include "ui/settings/views/settings_font.h"
#include "model/note_store.h"
#include "model/records/tag_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "settings/app_settings.h"
#include "settings/settings_rules.h"
#include "kit/icon_set.h"
#include "kit/views/toast_view.h"
#include "ui/settings/notes_section.h"
#include "ui/settings/settings_page_inputs.h"
#include "ui/settings/views/appearance_pickers.h"
#include "ui/settings/views/notes_options.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/sidebar/views/tag_actions_menu_view.h"
#include "ui/sidebar/views/tag_settings.h"
#include "kit/theme/night_schedule.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/writing_font.h"
#include "kit/theme/views/interface_lengths.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPointer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace tuvo {

namespace {

QString onOff(bool on) {
  return on ? QStringLiteral("On") : QStringLiteral("Off");
}

// The enumerator's number is the index into the table, and the lookup has no bounds check. A new
// paper style needs its name at the matching position and a larger array size.
QString paperName(PaperStyle paper) {
  static const std::array<const char *, 3> kNames{"Plain", "Notepad", "Ruled"};
  return QString::fromLatin1(kNames[static_cast<std::size_t>(paper)]);
}

// Indexed by enumerator number like paperName. This table and the one in writingFontLine must keep
// the same order, or a font would be shown with another font's description.
QString writingFontName(WritingFont font) {
  static const std::array<const char *, 5> kNames{"Mixed", "Handwritten", "Clean", "Mono", "Pixel"};
  return QString::fromLatin1(kNames[static_cast<std::size_t>(font)]);
}

// Gives the sentence under the writing font row. It describes the font in use, so the row's
// description differs with the choice, unlike the fixed texts of its neighbours.
QString writingFontLine(WritingFont font) {
  static const std::array<const char *, 5> kLines{
      "Handwritten titles and headings with clean text", "Your whole note in handwriting",
      "Comfortable text for longer notes", "Every letter the same width, so numbers line up",
      "Blocky letters, like an old computer screen"};
  return QString::fromLatin1(kLines[static_cast<std::size_t>(font)]);
}

QString appTextSizeName(AppTextSize size) {
  static const std::array<const char *, 3> kNames{"Small", "Default", "Large"};
  return QString::fromLatin1(kNames[static_cast<std::size_t>(size)]);
}

// A segmented choice over every value of an enumeration, keyed "<prefix>-<value name>".
template <typename E, std::size_t N>
SettingsViewBuilder enumChoice(const QString &prefix, E current, const std::array<E, N> &values,
                               QString (*label)(E), std::function<void(E)> choose,
                               std::function<std::optional<QString>(E)> family = {}) {
  // Captures everything by value because the builder runs after enumChoice has returned and its
  // reference parameters may be gone.
  return [=](QWidget *parent) -> QWidget * {
    QList<SegmentedChoice::Option> options;
    // Stays at -1, meaning no segment is selected, when current is not one of the listed values.
    int selected = -1;
    for (std::size_t i = 0; i < N; ++i) {
      // Without a family function the option carries no font family. With one, each segment can be
      // given the family of the value it stands for, as the writing font row does.
      options.append({prefix + QLatin1Char('-') + valueName(values[i]), label(values[i]), true,
                      family ? family(values[i]) : std::nullopt});
      if (values[i] == current) selected = static_cast<int>(i);
    }
    // The control reports a position, and the same array that gave the options their order turns
    // it back into a value. With plain, notepad and ruled, position 2 calls choose with ruled.
    return new SegmentedChoice(options, selected, [values, choose](int i) { choose(values[static_cast<std::size_t>(i)]); },
                               std::nullopt, parent);
  };
}

// Returns text to append to a description. A label of Ctrl+B gives " · Ctrl+B", while a missing
// ShortcutSettings or an empty label gives an empty string, so no separator is left hanging.
QString keyLabelSuffix(ShortcutSettings *shortcuts, ShortcutAction action) {
  if (!shortcuts) return {};
  const QString label = shortcuts->labelFor(shortcutActionName(action));
  return label.isEmpty() ? QString() : QStringLiteral(" · ") + label;
}

// The tag settings in a row of the page; each tag's "more" opens its actions, whose Undo
// toast shows over the window.
QWidget *makeSettingsTagsRow(TagStore &store, std::function<QList<TagFilterEntry>()> entries, QWidget *parent) {
  auto *row = new QWidget(parent);
  auto *column = new QVBoxLayout(row);
  setScaledMargins(*column, 12, 10, 12, 10);
  // TagSettings gets this as a callback and supplies the tag entry, the rename action and the
  // position. The lambda adds the undo toast and passes everything on to the tag menu.
  TagSettings::ShowActions showActions = [](QWidget *context, const TagFilterEntry &entry, std::function<void()> rename,
                                            QPoint at, TagStore &tags) {
    // The window outlives a rebuild of the page's rows.
    QPointer<QWidget> weakContext(context->window());
    UndoToast toast = [weakContext](const QString &text, std::function<void()> undo) {
      QWidget *over = weakContext.data();
      // With the window gone there is nothing to show the toast over, so the undo action is
      // dropped with it.
      if (!over) return;
      ToastConfig config;
      config.message = text;
      config.actionLabel = QStringLiteral("Undo");
      config.action = std::move(undo);
      showToast(over, config);
    };
    showTagActionsMenu(context, TagActionsTarget{entry.tag, entry.count}, std::move(rename), at, tags,
                       std::move(toast));
  };
  column->addWidget(new TagSettings(store, std::move(entries), std::move(showActions), row));
  return row;
}

}  // namespace

// Clamps before indexing, so a number outside the table still gets a name: -1 gives System and 7
// gives Dark.
QString appearanceModeName(int mode) {
  static const std::array<const char *, 3> kNames{"System", "Light", "Dark"};
  return QString::fromLatin1(kNames[static_cast<std::size_t>(std::clamp(mode, 0, 2))]);
}

// Clamped like appearanceModeName, here to 0 to 5. The count of six is repeated in the keyword
// loop of appearanceGroups and in the dialog loop of pickNightTheme, so a new theme means changing
// all three, and the order must follow the AppTheme numbers.
QString appThemeName(int theme) {
  static const std::array<const char *, 6> kNames{"Riverbank", "Graphite", "Midnight", "Dusk", "Lamplight", "Fjord"};
  return QString::fromLatin1(kNames[static_cast<std::size_t>(std::clamp(theme, 0, 5))]);
}

// Rounds instead of cutting off, because a decimal scale is seldom exact in binary. 1.15 * 100
// comes out just below 115, which truncation would show as 114%.
QString percentText(double value) {
  return QString::number(std::lround(value * 100)) + QLatin1Char('%');
}

// Builds three groups: the general look, the night theme, and paper and text. Each item pairs a
// text value and a changed flag with a builder that makes the control when it is called. The
// settings are read here and not in most builders, so a control and its text agree with each
// other.
QList<SettingsItemGroup> appearanceGroups(SettingsSectionHost &host) {
  AppSettings &s = host.appSettings();
  AppSettings *settings = &s;
  SettingsSectionHost *h = &host;
  const AppearanceMode mode = s.appearance().value();
  const AppTheme theme = s.theme().value();
  const NightThemeSchedule night = s.nightTheme().value();

  SettingsItemGroup top;
  {
    SettingsItem item;
    item.key = QStringLiteral("mode-setting");
    item.title = QStringLiteral("Mode");
    item.icon = &iconSun();
    // Captures mode and theme by value, since the picker draws the modes with the current theme as
    // well. The item is not captured, because nothing in the body uses it.
    item.control = [=](QWidget *parent) -> QWidget * {
      return new AppearanceModePicker(mode, theme, [settings](AppearanceMode m) { settings->setAppearance(m); }, parent);
    };
    item.value = appearanceModeName(static_cast<int>(mode));
    item.changed = mode != AppearanceMode::system;
    item.keywords = {QStringLiteral("dark mode"), QStringLiteral("light mode"), QStringLiteral("night"),
                     QStringLiteral("colour"), QStringLiteral("color")};
    item.responsive = true;
    item.reserveIconSlot = true;
    top.items.append(item);
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("theme-setting");
    item.title = QStringLiteral("Theme");
    item.icon = &iconPalette();
    item.control = [=](QWidget *parent) -> QWidget * {
      return new ThemeSwatchPicker(theme, [settings](AppTheme t) { settings->setTheme(t); }, parent);
    };
    item.value = appThemeName(static_cast<int>(theme));
    item.changed = theme != AppTheme::riverbank;
    item.keywords = {QStringLiteral("colour"), QStringLiteral("color"), QStringLiteral("palette"),
                     QStringLiteral("scheme")};
    // Adds the theme names to the keywords, so the row also carries words such as Fjord that its
    // title and description lack.
    for (int i = 0; i < 6; ++i) item.keywords.append(appThemeName(i));
    item.responsive = true;
    item.reserveIconSlot = true;
    top.items.append(item);
  }
  {
    const bool system = host.systemHighContrast();
    // An empty value means the user has made no choice and the system setting applies. With the
    // system on and nothing stored, the switch shows On and counts as unchanged. With the system
    // on and false stored, it shows Off and counts as changed.
    const std::optional<bool> stored = s.increaseContrast().value();
    const bool shown = stored.value_or(system);
    SettingsItem item;
    item.key = QStringLiteral("increase-contrast-setting");
    item.title = QStringLiteral("Increase contrast");
    item.description =
        QStringLiteral("Stronger text, borders and tag labels in any theme. Turns on with your system setting.");
    item.value = onOff(shown);
    item.changed = shown != system;
    item.keywords = {QStringLiteral("accessibility"), QStringLiteral("high contrast"), QStringLiteral("legibility"),
                     QStringLiteral("readability"), QStringLiteral("borders")};
    // The lambda copies item as it stands at this point, so the key, title and description must be
    // filled in before it. Text assigned to item afterwards would not reach the switch row.
    item.custom = [=](QWidget *parent) -> QWidget * {
      return new SettingsSwitchRow(
          item.key, item.title, item.description, shown,
          [settings, h](bool on) { settings->setIncreaseContrast(on, h->systemHighContrast()); }, &iconEye(), false,
          parent);
    };
    top.items.append(item);
  }

  SettingsItemGroup atNight;
  atNight.heading = QStringLiteral("At night");
  {
    SettingsItem item;
    item.key = QStringLiteral("night-theme-setting");
    item.title = QStringLiteral("Use a different theme at night");
    item.description = QStringLiteral("It switches by itself, and back again in the morning.");
    item.value = onOff(night.enabled);
    item.changed = night.enabled;
    item.keywords = {QStringLiteral("bedtime"), QStringLiteral("evening"), QStringLiteral("schedule"),
                     QStringLiteral("sleep"), QStringLiteral("late")};
    item.custom = [=](QWidget *parent) -> QWidget * {
      return new SettingsSwitchRow(item.key, item.title, item.description, night.enabled,
                                   [settings](bool on) {
                                     // Starts from the stored schedule at the time of the flip,
                                     // not from the captured one. Changing just the flag then
                                     // keeps a theme or hours that were set after this row was
                                     // built.
                                     NightThemeSchedule next = settings->nightTheme().value();
                                     next.enabled = on;
                                     settings->setNightTheme(next);
                                   },
                                   &iconMoon(), false, parent);
    };
    atNight.items.append(item);
  }
  // The theme and hours rows exist only while the schedule is on. Switching it off leaves their
  // stored values alone, as the switch above writes back the same theme, from and to.
  if (night.enabled) {
    SettingsItem choice;
    choice.key = QStringLiteral("night-theme-choice-setting");
    choice.title = QStringLiteral("Night theme");
    choice.value = appThemeName(static_cast<int>(night.theme));
    choice.changed = night.theme != AppTheme::lamplight;
    choice.keywords = {QStringLiteral("bedtime"), QStringLiteral("evening")};
    choice.reserveIconSlot = true;
    choice.control = [=](QWidget *parent) -> QWidget * {
      // The button shows the theme captured at build time, but pressing it opens a dialog that
      // reads the schedule afresh.
      return new SettingsIconButton(QStringLiteral("night-theme-button"), appThemeName(static_cast<int>(night.theme)),
                                    [h] { pickNightTheme(*h); }, new ThemeSwatch(night.theme, 8), true, parent);
    };
    atNight.items.append(choice);

    SettingsItem hours;
    hours.key = QStringLiteral("night-hours-setting");
    hours.title = QStringLiteral("From");
    hours.value = formatClockMinutes(night.from) + QStringLiteral(" to ") + formatClockMinutes(night.to);
    // Times are minutes after midnight. The row counts as unchanged at 1320 to 360, which is 22:00
    // to 06:00, and a difference at either end is enough to mark it. The end may be the smaller
    // number, since a night runs past midnight.
    hours.changed = night.from != 1320 || night.to != 360;
    hours.keywords = {QStringLiteral("bedtime"), QStringLiteral("hours"), QStringLiteral("time"),
                      QStringLiteral("until")};
    hours.reserveIconSlot = true;
    // One row holds two buttons with a "to" label between them. Both open pickNightHour, and its
    // flag tells which end is edited: true for the start, false for the end.
    hours.control = [=](QWidget *parent) -> QWidget * {
      auto *box = new QWidget(parent);
      auto *line = new QHBoxLayout(box);
      line->setContentsMargins(0, 0, 0, 0);
      setScaledSpacing(*line, 6);
      line->addWidget(new SettingsIconButton(QStringLiteral("night-from-button"), formatClockMinutes(night.from),
                                             [h] { pickNightHour(*h, true); }, nullptr, false, box));
      auto *to = new QLabel(QStringLiteral("to"), box);
      line->addWidget(to);
      line->addWidget(new SettingsIconButton(QStringLiteral("night-to-button"), formatClockMinutes(night.to),
                                             [h] { pickNightHour(*h, false); }, nullptr, false, box));
      return box;
    };
    atNight.items.append(hours);
  }

  SettingsItemGroup paperText;
  paperText.heading = QStringLiteral("Paper and text");
  // Hands the preview the settings object itself and not copied values, unlike the text of the
  // rows below it.
  paperText.preview = [settings](QWidget *parent) -> QWidget * { return new AppearancePreview(*settings, parent); };
  {
    SettingsItem item;
    item.key = QStringLiteral("paper-setting");
    item.title = QStringLiteral("Paper");
    const PaperStyle paper = s.paper();
    item.value = paperName(paper);
    item.changed = paper != PaperStyle::plain;
    item.keywords = {QStringLiteral("ruled"), QStringLiteral("lined"), QStringLiteral("notepad"),
                     QStringLiteral("plain"), QStringLiteral("texture")};
    // The template arguments are spelled out because neither a braced list nor a lambda lets the
    // compiler deduce them. Once they are given, both convert to the array and std::function
    // parameters.
    item.control = enumChoice<PaperStyle, 3>(QStringLiteral("paper-style"), paper,
                                             {PaperStyle::plain, PaperStyle::notepad, PaperStyle::ruled}, &paperName,
                                             [settings](PaperStyle p) { settings->setPaper(p); });
    item.responsive = true;
    item.reserveIconSlot = true;
    paperText.items.append(item);
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("writing-font-setting");
    item.title = QStringLiteral("Writing font");
    const WritingFont font = s.writingFont();
    // The description is looked up from the current font, so it explains the choice that is in
    // effect and not the setting in general.
    item.description = writingFontLine(font);
    item.value = writingFontName(font);
    item.changed = font != WritingFont::clean;
    item.keywords = {QStringLiteral("font"),  QStringLiteral("typeface"), QStringLiteral("handwritten"),
                     QStringLiteral("mono"),  QStringLiteral("clean"),    QStringLiteral("pixel"),
                     QStringLiteral("retro")};
    item.control = enumChoice<WritingFont, 5>(
        QStringLiteral("writing-font"), font,
        {WritingFont::mixed, WritingFont::handwritten, WritingFont::clean, WritingFont::monospace, WritingFont::pixel},
        &writingFontName, [settings](WritingFont f) { settings->setWritingFont(f); },
        [](WritingFont f) -> std::optional<QString> {
          // Mixed combines two kinds of lettering, so its segment borrows the handwritten family.
          // The other fonts use their own.
          return writingFontFamily(f == WritingFont::mixed ? WritingFont::handwritten : f);
        });
    item.responsive = true;
    item.reserveIconSlot = true;
    paperText.items.append(item);
  }
  {
    const double scale = s.editorTextScale();
    SettingsItem item;
    item.key = QStringLiteral("note-text-size-setting");
    item.title = QStringLiteral("Note text size");
    item.description = QStringLiteral("Text inside notes");
    item.value = percentText(scale);
    item.changed = scale != 1.0;
    item.keywords = {QStringLiteral("bigger text"), QStringLiteral("larger"), QStringLiteral("smaller"),
                     QStringLiteral("font size")};
    item.reserveIconSlot = true;
    // Copied out so that the builder captures just this string and not the whole item.
    const QString value = *item.value;
    item.control = [=](QWidget *parent) -> QWidget * {
      std::function<void()> smaller;
      std::function<void()> larger;
      // Note text moves in steps of 0.1 between 0.8 and 1.8. At a limit the function stays empty,
      // so the control gets no action for that direction. The margin of 1e-9 absorbs binary
      // rounding: a scale of 0.8000000000000002 counts as 0.8 and offers no smaller step. Both
      // steps start from the captured scale, so the control has to be rebuilt before a second
      // press can go further.
      if (scale > 0.8 + 1e-9) smaller = [settings, scale] { settings->setEditorTextScale(scale - 0.1); };
      if (scale < 1.8 - 1e-9) larger = [settings, scale] { settings->setEditorTextScale(scale + 0.1); };
      return new TextSizeControl(value, smaller, larger, parent);
    };
    paperText.items.append(item);
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("app-text-size-setting");
    item.title = QStringLiteral("Interface text size");
    item.description = QStringLiteral("Menus, lists and labels");
    const AppTextSize size = s.appTextSize().value();
    item.value = appTextSizeName(size);
    item.changed = size != AppTextSize::standard;
    item.keywords = {QStringLiteral("font size"), QStringLiteral("ui scale"), QStringLiteral("bigger text"),
                     QStringLiteral("larger")};
    item.control = enumChoice<AppTextSize, 3>(QStringLiteral("app-text-size"), size,
                                              {AppTextSize::small, AppTextSize::standard, AppTextSize::large},
                                              &appTextSizeName, [settings](AppTextSize z) { settings->setAppTextSize(z); });
    item.responsive = true;
    item.reserveIconSlot = true;
    paperText.items.append(item);
  }
  {
    const double zoom = s.zoom();
    SettingsItem item;
    item.key = QStringLiteral("zoom-setting");
    item.title = QStringLiteral("Zoom");
    item.description = QStringLiteral("The whole window");
    item.value = percentText(zoom);
    item.changed = zoom != 1.0;
    item.keywords = {QStringLiteral("ui scale"), QStringLiteral("bigger"),  QStringLiteral("larger"),
                     QStringLiteral("smaller"),  QStringLiteral("magnify"), QStringLiteral("text size")};
    item.reserveIconSlot = true;
    const QString value = *item.value;
    item.control = [=](QWidget *parent) -> QWidget * {
      std::function<void()> smaller;
      std::function<void()> larger;
      // The ends of kZoomSteps decide whether a direction has an action, with the same rounding
      // margin as the note text size. The step itself is left to AppSettings, so unlike the text
      // size no captured number is written back.
      if (zoom > settingsrules::kZoomSteps.front() + 1e-9) smaller = [settings] { settings->zoomOut(); };
      if (zoom < settingsrules::kZoomSteps.back() - 1e-9) larger = [settings] { settings->zoomIn(); };
      return new TextSizeControl(value, smaller, larger, parent);
    };
    paperText.items.append(item);
  }
  // The page gets the groups in this order. The night group is included even when its schedule is
  // off, as it still holds the switch.
  return {top, atNight, paperText};
}

// Lets the user choose one end of the night from the 24 full hours. The position in the list is
// the hour itself, so the answer needs no lookup table. Without a widget to show the dialog over,
// nothing happens.
void pickNightHour(SettingsSectionHost &host, bool start) {
  QPointer<QWidget> context = host.dialogContext();
  if (!context) return;
  const NightThemeSchedule night = host.appSettings().nightTheme().value();
  const int currentMinutes = start ? night.from : night.to;
  ChoiceDialogSpec spec;
  spec.title = start ? QStringLiteral("Night starts at") : QStringLiteral("Night ends at");
  // Hour 22 gives the key night-hour-1320 and is marked as current when 1320 is stored. A stored
  // time off the hour, such as 1350, matches no entry, and spec.current keeps its initial value.
  for (int hour = 0; hour < 24; ++hour) {
    spec.labels.append(formatClockMinutes(hour * 60));
    spec.keys.append(QStringLiteral("night-hour-") + QString::number(hour * 60));
    if (hour * 60 == currentMinutes) spec.current = hour;
  }
  AppSettings *settings = &host.appSettings();
  showChoiceDialog(context, spec, [context, settings, start](std::optional<int> hour) {
    // The dialog answers after this function has returned. An empty answer means nothing was
    // chosen, and a null context means the widget has gone. The schedule stays as it was in both
    // cases.
    if (!context || !hour) return;
    // Read again because the schedule may have changed while the dialog was open. One end is
    // replaced, and the other end, the theme and the flag are kept.
    NightThemeSchedule next = settings->nightTheme().value();
    (start ? next.from : next.to) = *hour * 60;
    settings->setNightTheme(next);
  });
}

// Works like pickNightHour, with the six themes as rows. A row's position doubles as the AppTheme
// number, both when the list is filled and when the answer is cast back, so the rows must not be
// sorted or filtered without adding a mapping.
void pickNightTheme(SettingsSectionHost &host) {
  QPointer<QWidget> context = host.dialogContext();
  if (!context) return;
  const NightThemeSchedule night = host.appSettings().nightTheme().value();
  ChoiceDialogSpec spec;
  spec.title = QStringLiteral("Night theme");
  for (int i = 0; i < 6; ++i) {
    spec.labels.append(appThemeName(i));
    spec.keys.append(QStringLiteral("night-theme-") + valueName(static_cast<AppTheme>(i)));
    if (static_cast<AppTheme>(i) == night.theme) spec.current = i;
  }
  spec.leading = [](int i) -> QWidget * {
    // Takes the accent from the dark half of the theme's pair, whatever brightness the application
    // is showing now.
    return new NightThemeDot(ThemePalettes::pair(static_cast<AppTheme>(i)).dark->accent.toQColor());
  };
  AppSettings *settings = &host.appSettings();
  showChoiceDialog(context, spec, [context, settings](std::optional<int> chosen) {
    if (!context || !chosen) return;
    NightThemeSchedule next = settings->nightTheme().value();
    next.theme = static_cast<AppTheme>(*chosen);
    settings->setNightTheme(next);
  });
}

// Stores the setting first and then explains what closing the window will do from now on.
// Switching it off shows no toast.
void setKeepRunning(SettingsSectionHost &host, bool on) {
  host.appSettings().setKeepRunningInBackground(on);
  if (on) {
    ToastConfig toast;
    toast.message = QStringLiteral("Closing the window now keeps Tuvo Notes in the tray.");
    toast.icon = iconTick();
    showToast(host.dialogContext(), toast);
  }
}

// Changes the login entry through the desktop shell, which reports back by callback. A progress
// toast covers the wait. Without a shell the call does nothing, and windowGroups offers the switch
// only when there is one.
void setStartAtLogin(SettingsSectionHost &host, bool on) {
  SettingsShell *shell = host.desktopShell();
  if (!shell) return;
  QPointer<QWidget> context = host.dialogContext();
  ToastHandle toast =
      showProgressToast(context, on ? QStringLiteral("Adding to startup…") : QStringLiteral("Removing from startup…"));
  SettingsSectionHost *h = &host;
  // The callback holds its own copy of the toast handle, and mutable is needed to call members
  // that change it. Each path through the callback finishes the toast: dismissed when the context
  // is gone, failed with the message, or updated with the result.
  shell->setAutostart(on, [context, h, toast, on](std::optional<QString> failure) mutable {
    // Checked before the host is touched. h is a plain pointer that cannot tell whether its object
    // still exists, so the tracked widget stands in as the sign that the page is still there.
    if (!context) {
      toast.dismiss();
      return;
    }
    // Passed on after a success too, then with no value, so the host hears of both outcomes.
    // windowGroups shows a line under the Running rows for whatever loginItemError returns the
    // next time it is called.
    h->setLoginItemError(failure);
    if (failure)
      toast.fail(*failure);
    else
      toast.update(on ? QStringLiteral("Opens at login") : QStringLiteral("Removed from startup"));
  });
}

namespace {

// A plain button that runs `action` over the page while it is shown.
SettingsViewBuilder pageActionButton(SettingsSectionHost *h, const QString &key, const QString &label,
                                     std::function<void(QWidget *)> action) {
  // Copies the key, label and action, as the button is built after pageActionButton has returned.
  return [h, key, label, action](QWidget *parent) -> QWidget * {
    return new CompactButton(
        key, label,
        [h, action] {
          // Asks for the context at the moment of the press instead of capturing a widget that
          // could be gone by then. With no context the press does nothing.
          if (QWidget *context = h->dialogContext()) action(context);
        },
        CompactButton::Kind::plain, parent);
  };
}

// Fills in the text and the changed flag and then makes the switch. It treats On as the unchanged
// state, so it suits settings that start switched on. A setting that starts off would need its
// flag set another way, as windowGroups does.
SettingsItem notesSwitch(SettingsItem item, bool value, std::function<void(bool)> flip) {
  item.value = onOff(value);
  item.changed = !value;
  return settingsSwitchItem(std::move(item), value, std::move(flip));
}

// One of the Notes section's option dialogs over the window; `answered` gets the chosen row.
void showOptionDialog(QWidget *context, std::function<QWidget *(std::function<void(std::optional<int>)>)> build,
                      std::function<void(int)> answered) {
  // The answer travels in steps: the built widget reports a row, the route closes with that row as
  // a QVariant, and onClosed turns it back into an int for the caller. Nothing is applied until
  // the dialog has closed.
  AppModalConfig config;
  config.builder = [build](PopoverRoute &route) {
    // The widget may report after its route has been destroyed. The tracked pointer is then null
    // and the answer is ignored.
    QPointer<PopoverRoute> handle(&route);
    return build([handle](std::optional<int> answer) {
      if (PopoverRoute *r = handle.data()) r->close(answer ? std::optional<QVariant>(*answer) : std::nullopt);
    });
  };
  config.onClosed = [answered](std::optional<QVariant> result) {
    // Closing without a choice brings no value, so answered is not called and the caller needs no
    // case for it.
    if (result) answered(result->toInt());
  };
  showAppModal(context, std::move(config));
}

}  // namespace

// Offers the last opened note followed by the live notes, and stores the id of the chosen one. It
// needs both a note store and a widget to show the dialog over.
void pickDefaultNote(SettingsSectionHost &host) {
  const NoteStore *notes = host.noteStore();
  QPointer<QWidget> context = host.dialogContext();
  if (!notes || !context) return;
  AppSettings *settings = &host.appSettings();
  const std::optional<QString> stored = settings->defaultNote();
  // A stored id of nothing but spaces counts as no choice, the same test notesGroups uses for its
  // changed flag.
  const bool none = !stored || stored->trimmed().isEmpty();
  // ids and rows run in parallel, and the dialog reports just a position, so each row must be
  // added together with its id. The empty id at position 0 stands for the last opened note. With
  // live notes a and c and a deleted b between them, ids is "", a, c, and position 2 means c.
  QStringList ids{QString()};
  QList<OptionChoice> rows{{u"default-note-option-last-opened"_s, u"Last opened note"_s,
                             u"Continue where you left off"_s, none}};
  for (const Note &n : notes->notes()) {
    // Notes that are not live are left out of both lists at once, which keeps the positions in
    // step.
    if (!n.isLive()) continue;
    ids.append(n->id);
    rows.append({u"default-note-option-"_s + n->id, n.displayTitle(), QString(), stored && n->id == stored->trimmed()});
  }
  const int windowWidth = context->window() ? context->window()->width() : 400;
  showOptionDialog(
      context,
      [rows, windowWidth](std::function<void(std::optional<int>)> choose) {
        return buildDefaultNoteOptions(rows, windowWidth, std::move(choose));
      },
      [context, settings, ids](int chosen) {
        // ids is a copy taken when the dialog opened, so a position still means the row the user
        // saw even if notes have come or gone since.
        if (!context || chosen < 0 || chosen >= ids.size()) return;
        const QString id = ids[chosen];
        // The empty id from the first row becomes no value, which clears the stored note instead
        // of saving an empty string.
        settings->setDefaultNote(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
      });
}

// Works like pickDefaultNote, except that the builder of the list decides its rows and reports
// them back through a shared list.
void pickTimeZone(SettingsSectionHost &host) {
  QPointer<QWidget> context = host.dialogContext();
  if (!context) return;
  AppSettings *settings = &host.appSettings();
  std::optional<QString> current = settings->timeZone();
  // A stored zone that is not known is passed to the list as no choice. This changes the local
  // copy, and the setting keeps its value unless the user picks another zone.
  if (current && !isKnownTimeZone(current->trimmed())) current.reset();
  const QWidget *window = context->window();
  const int windowWidth = window ? window->width() : 400;
  const int windowHeight = window ? window->height() : 520;
  // Starts empty and is shared by the builder, which receives it to fill, and the answer below,
  // which looks up the zone in it. Both run as separate callbacks, so a local list would no longer
  // exist when the answer arrives.
  auto rows = std::make_shared<QStringList>();
  showOptionDialog(
      context,
      [current, windowWidth, windowHeight, rows](std::function<void(std::optional<int>)> choose) {
        return buildTimeZoneOptions(current, windowWidth, windowHeight, rows, std::move(choose));
      },
      [context, settings, rows](int i) {
        // The upper bound also covers a list that was left empty, where no position is valid.
        if (!context || i < 0 || i >= rows->size()) return;
        settings->setTimeZone(rows->at(i));
      });
}

// Builds the notes section in a fixed order, but rows and whole groups depend on what the host
// provides. A missing store or an empty function leaves its row out, so no control appears that
// has nothing to act on.
QList<SettingsItemGroup> notesGroups(SettingsSectionHost &host) {
  QList<SettingsItemGroup> groups;
  SettingsSectionHost *h = &host;
  AppSettings &s = host.appSettings();
  AppSettings *settings = &s;

  SettingsItemGroup opening;
  opening.heading = QStringLiteral("Opening");
  if (NoteStore *notes = host.noteStore()) {
    SettingsItem item;
    item.key = QStringLiteral("default-note-setting");
    item.title = QStringLiteral("Note opened at launch");
    item.description = QStringLiteral("Which note is open when Tuvo Notes starts");
    item.keywords = {QStringLiteral("default note"), QStringLiteral("startup"), QStringLiteral("start")};
    // The label is worked out once and used both as the value of the row and as the text of its
    // button, so the two cannot differ.
    const QString label = defaultNoteLabel(notes, s.defaultNote());
    item.value = label;
    item.changed = s.defaultNote() && !s.defaultNote()->trimmed().isEmpty();
    // Tapping the row and pressing its button open the same dialog. Both go through h, so the
    // dialog reads the notes and the stored choice at that time.
    item.onTap = [h] { pickDefaultNote(*h); };
    item.control = [h, label](QWidget *parent) -> QWidget * {
      return new SettingsIconButton(QStringLiteral("default-note-button"), label, [h] { pickDefaultNote(*h); },
                                    nullptr, true, parent);
    };
    opening.items.append(item);
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("ready-to-type-on-open-toggle");
    item.title = QStringLiteral("Ready to type on open");
    item.description = QStringLiteral("Put the cursor back where you left it");
    item.keywords = {QStringLiteral("cursor"), QStringLiteral("caret"), QStringLiteral("focus"),
                     QStringLiteral("keyboard"), QStringLiteral("resume")};
    // notesSwitch takes its own copy of item and returns the finished row, so what is appended is
    // the returned item and not the local one.
    opening.items.append(
        notesSwitch(item, s.readyToTypeOnOpen(), [settings](bool on) { settings->setReadyToTypeOnOpen(on); }));
  }
  groups.append(opening);

  SettingsItemGroup typing;
  typing.heading = QStringLiteral("Typing and calculations");
  {
    SettingsItem item;
    item.key = QStringLiteral("markdown-toggle");
    item.title = QStringLiteral("Markdown");
    item.description = QStringLiteral("# for a heading, - for a list, [] for a checkbox");
    item.keywords = {QStringLiteral("md"), QStringLiteral("syntax"), QStringLiteral("headings"),
                     QStringLiteral("bold"), QStringLiteral("lists"), QStringLiteral("checkbox")};
    typing.items.append(
        notesSwitch(item, s.markdownInNotes(), [settings](bool on) { settings->setMarkdownInNotes(on); }));
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("daily-separators-toggle");
    item.title = QStringLiteral("Daily separators");
    item.description = QStringLiteral("Add a dated line when a new day begins");
    item.keywords = {QStringLiteral("date"), QStringLiteral("day"), QStringLiteral("dated line"),
                     QStringLiteral("divider")};
    typing.items.append(
        notesSwitch(item, s.dailySeparators(), [settings](bool on) { settings->setDailySeparators(on); }));
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("time-zone-setting");
    item.title = QStringLiteral("Time zone for dates");
    item.description = QStringLiteral("Used by separators and \u201cEdited\u201d times");
    item.keywords = {QStringLiteral("timezone"), QStringLiteral("clock"), QStringLiteral("utc"),
                     QStringLiteral("gmt"), QStringLiteral("offset")};
    // An absent or blank zone counts as unchanged. timeZoneLabel receives the optional as it is
    // and supplies the text in that case too.
    const std::optional<QString> zone = s.timeZone();
    item.value = timeZoneLabel(zone);
    item.changed = zone && !zone->trimmed().isEmpty();
    item.responsive = true;
    item.onTap = [h] { pickTimeZone(*h); };
    // The offset is worked out for the present moment, because a zone can have different offsets
    // in summer and winter. It is fixed in the label until the groups are built again.
    const QString label = timeZoneLabel(zone) + QStringLiteral(" \u00b7 ") +
                          utcOffsetLabel(zone, Instant::fromDateTime(QDateTime::currentDateTimeUtc()));
    item.control = [h, label](QWidget *parent) -> QWidget * {
      return new SettingsIconButton(QStringLiteral("time-zone-button"), label, [h] { pickTimeZone(*h); }, nullptr, true,
                                    parent);
    };
    typing.items.append(item);
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("number-format-setting");
    item.title = QStringLiteral("Number format");
    const std::function<SettingsRates()> rates = host.rates();
    // The host may have no rates function, and calling an empty std::function would throw. Default
    // rates stand in, and an empty date then leads to the general sentence instead of one that
    // ends without a date.
    const SettingsRates inHand = rates ? rates() : SettingsRates{};
    item.description = inHand.date.isEmpty() ? QStringLiteral("Exchange rates refresh on their own")
                                             : QStringLiteral("Exchange rates updated ") + inHand.date;
    item.keywords = {QStringLiteral("digits"), QStringLiteral("grouping"), QStringLiteral("commas"),
                     QStringLiteral("lakh"), QStringLiteral("exchange rates"), QStringLiteral("currency")};
    item.value = numberSystemName(s.numberSystem());
    item.changed = s.numberSystem() != NumberSystem::auto_;
    item.responsive = true;
    // Here the template arguments are deduced, unlike in the enumChoice calls of appearanceGroups.
    // That takes a real std::array and a callback already wrapped in std::function, since a bare
    // lambda would not match the parameter during deduction.
    item.control = enumChoice(QStringLiteral("number-system"), s.numberSystem(),
                              std::array{NumberSystem::auto_, NumberSystem::international, NumberSystem::indian},
                              &numberSystemName, std::function<void(NumberSystem)>([settings](NumberSystem n) {
                                settings->setNumberSystem(n);
                              }));
    typing.items.append(item);
    // The attribution line is added below the rows of the group, and only when there is a text to
    // show. The lambda copies the rates, so the text and the address it opens come from the same
    // reading.
    if (rates && !inHand.attribution.isEmpty()) {
      const std::function<bool(const QUrl &)> open = host.openUrl();
      typing.after.append([h, inHand, open](QWidget *parent) -> QWidget * {
        auto *line = new QLabel(parent);
        line->setObjectName(QStringLiteral("rate-attribution"));
        // The label is rich text, so both parts are escaped. An ampersand or a quote in either
        // would otherwise be read as markup and could cut the link short.
        line->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(inHand.site.toString(QUrl::FullyEncoded).toHtmlEscaped(), inHand.attribution.toHtmlEscaped()));
        line->setTextFormat(Qt::RichText);
        line->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Ignores the address the signal passes and opens the stored one, which has not been
        // through encoding and escaping. A missing open function and one that returns false end
        // the same way, with a toast naming the address.
        QObject::connect(line, &QLabel::linkActivated, line, [h, inHand, open](const QString &) {
          if (open && open(inHand.site)) return;
          ToastConfig toast;
          toast.message = QStringLiteral("Could not open ") + inHand.site.toString();
          toast.icon = iconWarning();
          showToast(h->dialogContext(), toast);
        });
        return line;
      });
    }
  }
  groups.append(typing);

  SettingsItemGroup backup;
  backup.heading = QStringLiteral("Backup");
  // An empty function means the host offers no export, so the row is left out. Import is tested
  // separately and can appear without export.
  if (const std::function<void(QWidget *)> exportNotes = host.exportNotes()) {
    SettingsItem item;
    item.key = QStringLiteral("export-notes");
    item.title = QStringLiteral("Export all notes");
    item.description = QStringLiteral("One Markdown .zip. It isn’t encrypted once saved");
    item.keywords = {QStringLiteral("backup"), QStringLiteral("download"), QStringLiteral("save"),
                     QStringLiteral("zip"), QStringLiteral("markdown")};
    item.control = pageActionButton(h, QStringLiteral("export-notes-button"), QStringLiteral("Export…"), exportNotes);
    backup.items.append(item);
  }
  if (const std::function<void(QWidget *)> importNotes = host.importNotes()) {
    SettingsItem item;
    item.key = QStringLiteral("import-notes");
    item.title = QStringLiteral("Import from an export");
    item.description = QStringLiteral("Shows what changes before anything is imported");
    item.keywords = {QStringLiteral("restore"), QStringLiteral("upload"), QStringLiteral("zip"),
                     QStringLiteral("markdown")};
    item.control = pageActionButton(h, QStringLiteral("import-notes-button"), QStringLiteral("Import\u2026"), importNotes);
    backup.items.append(item);
  }
  // Left out when neither row was added, so the page shows no heading with nothing below it.
  if (!backup.items.isEmpty()) groups.append(backup);
  SettingsItemGroup hidden;
  hidden.heading = QStringLiteral("Hidden Notes");
  {
    SettingsItem item;
    item.key = QStringLiteral("hidden-notes-sidebar-toggle");
    item.title = QStringLiteral("Show Hidden in the notes filter");
    const ShortcutSettings *shortcuts = host.shortcutSettings();
    const QString key =
        shortcuts ? shortcuts->labelFor(shortcutActionName(ShortcutAction::toggleHiddenFolder)) : QString();
    // With a label of Ctrl+H the text reads "Ctrl+H opens Hidden either way". With no shortcut
    // settings or an empty label, it says what the switch does instead.
    item.description = key.isEmpty() ? QStringLiteral("Hidden stays out of the notes filter while this is off")
                                     : key + QStringLiteral(" opens Hidden either way");
    item.keywords = {QStringLiteral("hidden"), QStringLiteral("private"), QStringLiteral("protected"),
                     QStringLiteral("folder"), QStringLiteral("filter")};
    hidden.items.append(
        notesSwitch(item, s.hiddenFolderVisible(), [settings](bool on) { settings->setHiddenFolderVisible(on); }));
  }
  // Needs both the action and an existing PIN, as there is nothing to change before one has been
  // set. The test runs when the groups are built, so the row appears at the first rebuild after a
  // PIN exists.
  if (const std::function<void(QWidget *)> changePin = host.changeHiddenPin(); changePin && host.hiddenPinExists()) {
    SettingsItem item;
    item.key = QStringLiteral("change-pin");
    item.title = QStringLiteral("Change PIN");
    item.description = QStringLiteral("The PIN that unlocks Hidden Notes on this computer");
    item.keywords = {QStringLiteral("hidden"), QStringLiteral("private"), QStringLiteral("lock"),
                     QStringLiteral("password"), QStringLiteral("passcode")};
    item.control = pageActionButton(h, QStringLiteral("change-pin-button"), QStringLiteral("Change PIN\u2026"), changePin);
    hidden.items.append(item);
  }
  groups.append(hidden);

  TagStore *store = host.tagStore();
  std::function<QList<TagFilterEntry>()> entries = host.tagEntries();
  // The group needs both the store, which the tag actions work on, and the function that lists the
  // entries.
  if (store && entries) {
    SettingsItemGroup tags;
    tags.heading = QStringLiteral("Tags");
    SettingsItem item;
    item.key = QStringLiteral("tags-setting");
    item.title = QStringLiteral("Your tags");
    item.keywords = {QStringLiteral("tag"), QStringLiteral("label"), QStringLiteral("colour"),
                     QStringLiteral("color"), QStringLiteral("order")};
    // The builder can run later than this function, so the store is tracked and not held by a
    // plain pointer. If it has been destroyed by then, the builder returns null and makes no row.
    QPointer<TagStore> weakStore(store);
    item.custom = [weakStore, entries](QWidget *parent) -> QWidget * {
      TagStore *tagStore = weakStore.data();
      if (!tagStore) return nullptr;
      return makeSettingsTagsRow(*tagStore, entries, parent);
    };
    tags.items.append(item);
    groups.append(tags);
  }

  SettingsItemGroup deleting;
  deleting.heading = QStringLiteral("Deleting");
  {
    SettingsItem item;
    item.key = QStringLiteral("ask-before-deleting-toggle");
    item.title = QStringLiteral("Ask before deleting notes");
    item.description =
        QStringLiteral("Deleted notes stay in Recently deleted for 30 days. Deleting several at once always asks.");
    item.keywords = {QStringLiteral("delete"), QStringLiteral("confirm"), QStringLiteral("confirmation"),
                     QStringLiteral("warning"), QStringLiteral("don\u2019t ask again"), QStringLiteral("remove")};
    deleting.items.append(
        notesSwitch(item, s.askBeforeDeleting(), [settings](bool on) { settings->setAskBeforeDeleting(on); }));
  }
  groups.append(deleting);
  return groups;
}

// Builds the rows for the window itself and for running in the background. Some states come from
// AppSettings and some from the desktop shell, and without a shell the login row is missing.
QList<SettingsItemGroup> windowGroups(SettingsSectionHost &host) {
  AppSettings &s = host.appSettings();
  AppSettings *settings = &s;
  SettingsSectionHost *h = &host;
  ShortcutSettings *shortcuts = host.shortcutSettings();
  SettingsShell *shell = host.desktopShell();

  // Unlike notesSwitch, this leaves the changed flag to the caller, because the rows here differ
  // in which state is the usual one. Keep window on top counts as changed when on, the tray and
  // login rows when off, and the notes list row does not set the flag.
  auto switchItem = [](SettingsItem item, bool value, std::function<void(bool)> flip) {
    item.value = onOff(value);
    return settingsSwitchItem(std::move(item), value, std::move(flip));
  };

  SettingsItemGroup inWindow;
  inWindow.heading = QStringLiteral("In the window");
  {
    SettingsItem item;
    item.key = QStringLiteral("sidebar-toggle");
    item.title = QStringLiteral("Show the notes list");
    item.description = QStringLiteral("Your notes beside the page") + keyLabelSuffix(shortcuts, ShortcutAction::toggleSidebar);
    item.keywords = {QStringLiteral("sidebar"), QStringLiteral("notes list"), QStringLiteral("show"),
                     QStringLiteral("hide")};
    // The new switch value is not used, because the setting flips its own stored state.
    inWindow.items.append(switchItem(item, s.sidebarShown(), [settings](bool) { settings->toggleSidebar(); }));
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("always-on-top-toggle");
    item.title = QStringLiteral("Keep window on top");
    item.description =
        QStringLiteral("Above every other window") + keyLabelSuffix(shortcuts, ShortcutAction::toggleAlwaysOnTop);
    item.keywords = {QStringLiteral("pin"), QStringLiteral("float"), QStringLiteral("always on top"),
                     QStringLiteral("above")};
    item.changed = s.alwaysOnTop();
    inWindow.items.append(switchItem(item, s.alwaysOnTop(), [settings](bool on) { settings->setAlwaysOnTop(on); }));
  }

  SettingsItemGroup running;
  running.heading = QStringLiteral("Running");
  // The row is hidden only when the shell knows there is no tray. With no shell, or an answer that
  // is still unknown, value_or(true) and the first test keep it visible.
  if (!shell || shell->hasTrayHost().value_or(true)) {
    SettingsItem item;
    item.key = QStringLiteral("keep-running-toggle");
    item.title = QStringLiteral("Keep running in the tray");
    item.description = QStringLiteral("Shortcuts keep working after the window closes");
    item.keywords = {QStringLiteral("background"), QStringLiteral("menu bar"), QStringLiteral("tray"),
                     QStringLiteral("close"), QStringLiteral("quit")};
    const bool keep = s.keepRunningInBackground();
    item.changed = !keep;
    // Goes through setKeepRunning and not straight to the setting, so that switching it on also
    // shows the explaining toast.
    running.items.append(switchItem(item, keep, [h](bool on) { setKeepRunning(*h, on); }));
  }
  if (shell && shell->autostartSupported()) {
    SettingsItem item;
    item.key = QStringLiteral("login-item-toggle");
    item.title = QStringLiteral("Open at login");
    item.description = QStringLiteral("Start when you sign in to this computer");
    item.keywords = {QStringLiteral("startup"), QStringLiteral("launch at login"), QStringLiteral("login item"),
                     QStringLiteral("boot")};
    // Read from the shell and not from AppSettings, so the switch shows what the shell reports and
    // no second copy has to be kept in step.
    const bool enabled = shell->autostartEnabled();
    item.changed = !enabled;
    // The flip starts a request whose result comes later. Until the groups are built again, the
    // item keeps the state read above.
    running.items.append(switchItem(item, enabled, [h](bool on) { setStartAtLogin(*h, on); }));
  }
  {
    SettingsItem item;
    item.key = QStringLiteral("panel-widths-setting");
    item.title = QStringLiteral("Panel widths");
    item.description = QStringLiteral("Put the notes list back to its first width");
    item.keywords = {QStringLiteral("reset"), QStringLiteral("resize"), QStringLiteral("sidebar width")};
    item.control = [settings](QWidget *parent) -> QWidget * {
      // Writes a width of 344 as an ordinary value. The row has no value text or changed flag, so
      // it looks the same before and after the reset.
      return new CompactButton(QStringLiteral("reset-panel-widths"), QStringLiteral("Reset"),
                               [settings] { settings->setSidebarWidth(344); }, CompactButton::Kind::plain, parent);
    };
    running.items.append(item);
  }
  // Adds the message below the rows of the group, not as a row of its own. The text is copied
  // because error exists only inside this if, while the builder runs later.
  if (const std::optional<QString> error = host.loginItemError()) {
    const QString text = *error;
    running.after.append([text](QWidget *parent) -> QWidget * {
      auto *label = new QLabel(text, parent);
      label->setObjectName(QStringLiteral("login-item-error"));
      setSettingsFont(*label, 12);
      setScaledMargins(*label, 12, 8, 0, 0);
      QPalette pal = label->palette();
      // The danger colour comes from the theme at the time the label is built and is fixed in its
      // palette from then on, so a label made under another theme needs a rebuild to match.
      pal.setColor(QPalette::WindowText, currentUiTheme(parent).dangerColour().toQColor());
      label->setPalette(pal);
      return label;
    });
  }
  return {inWindow, running};
}

}  // namespace tuvo
