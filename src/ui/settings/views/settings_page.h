#pragma once

#include "ui/settings/settings_page_inputs.h"
#include "ui/settings/settings_page_model.h"
#include "ui/settings/views/settings_sections.h"
#include "ui/settings/views/shortcuts_section_view.h"

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace tuvo {

struct PaletteSettingsEntry;
class PointerScopeBinding;
class PopoverRoute;
class SettingsPage;
class AssistantSection;
class VoiceSection;
class AiAppsPanel;

// The search field: arrows move the highlighted result, Enter goes to it, Escape clears the
// text or, on an empty field, is passed on to the dialog.
class SettingsSearchField final : public QLineEdit {
  Q_OBJECT
public:
  explicit SettingsSearchField(SettingsPage &page, QWidget *parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  SettingsPage &m_page;
};

// The scrolling content with the row highlight painted over it.
class SettingsContentView final : public QWidget {
  Q_OBJECT
public:
  explicit SettingsContentView(QWidget *parent = nullptr);
  [[nodiscard]] QScrollArea *scroll() const { return m_scroll; }
  void setContent(QWidget *content);
  [[nodiscard]] QWidget *content() const;
  // The row's box in this view's coordinates, or none.
  void setHighlight(std::optional<QRect> box, double progress);
  [[nodiscard]] std::optional<QRect> highlight() const { return m_highlight; }

private:
  class Layer;
  QScrollArea *m_scroll;
  Layer *m_layer;
  std::optional<QRect> m_highlight;
};

// The settings dialog's panel. Built with an index receiver it only hands over its search
// index and shows nothing.
class SettingsPage final : public QWidget, public SettingsSectionHost {
  Q_OBJECT

public:
  static constexpr int kRevealMs = 260;
  static constexpr int kHighlightMs = 1600;
  static constexpr double kRevealAt = 0.2;

  explicit SettingsPage(SettingsPageInputs inputs, QWidget *parent = nullptr);
  ~SettingsPage() override;

  [[nodiscard]] SettingsPageModel &model() { return *m_model; }
  [[nodiscard]] bool twoPane() const { return m_twoPane; }
  [[nodiscard]] SettingsSearchField *searchField() const { return m_search; }
  [[nodiscard]] SettingsContentView *contentView() const { return m_content; }
  [[nodiscard]] bool keyHandlerInstalled() const { return m_keyHandler; }
  // Opened without a section: the search field takes the focus.
  [[nodiscard]] bool focusesSearchOnOpen() const { return m_focusSearch; }
  [[nodiscard]] QVariantAnimation *revealAnimation() const { return m_revealAnimation; }
  [[nodiscard]] QVariantAnimation *highlightAnimation() const { return m_highlightAnimation; }
  // Whether the Hidden Notes PIN exists here, as the page-open check found it.
  [[nodiscard]] bool hiddenPinExists() const override { return m_hiddenPinExists; }
  NoteStore *noteStore() override { return m_inputs.notes; }
  std::function<void(QWidget *context)> changeHiddenPin() override { return m_inputs.changeHiddenPin; }
  std::function<SettingsRates()> rates() override { return m_inputs.rates; }
  std::function<bool(const QUrl &)> openUrl() override { return m_inputs.openUrl; }
  // The "Voice & AI" section's voice groups and their state; null without voice settings.
  [[nodiscard]] VoiceSection *voiceSection() const { return m_voice; }
  // Its assistant groups; null without an assistant.
  [[nodiscard]] AssistantSection *assistantSection() const { return m_assistant; }

  // The index of the sections as they are now; recomputed on every call.
  [[nodiscard]] QList<SettingsSearchEntry> searchIndex();
  // Sizes the panel for a window of that size and picks the layout.
  void fitToWindow(QSize window);
  void selectSection(SettingsSection section) { m_model->selectSection(section); }
  void revealRow(const QString &key);
  [[nodiscard]] QWidget *findRowByKey(const QString &key) const;
  void activateResult(const SettingsSearchEntry &entry);
  void submitSearch();
  void confirmRestoreShortcuts();
  void close();
  // Called by the dialog presenter with the route that closes the page.
  void setRoute(PopoverRoute *route);

  // SettingsSectionHost
  AppSettings &appSettings() override { return *m_inputs.settings; }
  ShortcutSettings *shortcutSettings() override { return m_inputs.shortcuts; }
  SettingsShell *desktopShell() override { return m_inputs.shell; }
  bool systemHighContrast() override { return m_inputs.systemHighContrast && m_inputs.systemHighContrast(); }
  QWidget *dialogContext() override { return this; }
  std::optional<QString> loginItemError() override { return m_loginItemError; }
  void setLoginItemError(std::optional<QString> error) override;
  SettingsUpdates *updatesService() override { return m_inputs.updates; }
  std::function<void(QWidget *context)> importNotes() override { return m_inputs.importNotes; }
  std::function<void(QWidget *context)> exportNotes() override { return m_inputs.exportNotes; }
  TagStore *tagStore() override { return m_inputs.tagStore; }
  std::function<QList<TagFilterEntry>()> tagEntries() override { return m_inputs.tagEntries; }

  [[nodiscard]] QSize sizeHint() const override { return size(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  friend class SettingsSearchField;
  [[nodiscard]] QList<SettingsItemGroup> groupsOf(SettingsSection section);
  [[nodiscard]] QWidget *sectionContent(SettingsSection section, QWidget *parent);
  [[nodiscard]] QWidget *searchResults(QWidget *parent);
  [[nodiscard]] QWidget *shortcutsFooter(QWidget *parent);
  [[nodiscard]] ShortcutsSectionContext shortcutsContext();
  [[nodiscard]] QWidget *keyHints(QWidget *parent);
  [[nodiscard]] QWidget *sectionNav(QWidget *parent);
  void start();
  void buildFrame();
  // Whether the content holds that section's rows: one pane shows them all, and so do search results.
  [[nodiscard]] bool shows(SettingsSection section) const;
  void rebuild();
  void restoreShortcuts();
  void scheduleRetheme();
  bool handleKey(QKeyEvent *event);

  SettingsPageInputs m_inputs;
  std::unique_ptr<SettingsPageModel> m_model;
  std::optional<QString> m_loginItemError;
  ShortcutSectionState m_shortcutState;
  bool m_twoPane = false;
  bool m_keyHandler = false;
  bool m_toTopPending = false;
  bool m_rethemePending = false;
  bool m_focusSearch = false;
  bool m_hiddenPinExists = false;
  QPointer<PopoverRoute> m_route;
  SettingsSearchField *m_search = nullptr;
  SettingsContentView *m_content = nullptr;
  QLabel *m_title = nullptr;
  QWidget *m_navSlot = nullptr;
  QWidget *m_footer = nullptr;
  QWidget *m_frame = nullptr;
  PointerScopeBinding *m_pointerScope = nullptr;
  QVariantAnimation *m_revealAnimation = nullptr;
  QVariantAnimation *m_highlightAnimation = nullptr;
  QPointer<QWidget> m_highlightRow;
  AssistantSection *m_assistant = nullptr;
  // What the Sharing section brings forward: set only when the page opened there.
  std::optional<SharingRequest> m_sharingFocus;
  VoiceSection *m_voice = nullptr;
  AiAppsPanel *m_aiApps = nullptr;
  // Made once and moved into each rebuilt page: it holds what the person is in the middle of.
  QPointer<QWidget> m_account;
};

// A page in index mode, kept alive by the returned function, which gives its current index as
// the command palette lists it.
[[nodiscard]] std::function<QList<PaletteSettingsEntry>()> settingsPaletteIndex(SettingsPageInputs inputs);

// Opens the page as a modal dialog over the window of `context`.
QPointer<PopoverRoute> showSettingsPage(QWidget *context, SettingsPageInputs inputs);

}  // namespace tuvo
