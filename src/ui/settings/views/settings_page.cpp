/*
 * Draws the settings from a page model that holds the chosen section and the search. Change
 * notices from the model and the settings reach rebuild(), which replaces the content, the section
 * list and the footer with new widgets. buildFrame() remakes the frame around them and carries the
 * search field and the content view over. What must outlast a rebuild therefore lives in the page,
 * not in a row. revealRow() scrolls to a row by its key and then highlights it. Given an index
 * receiver, the page stays hidden and just supplies search entries.
 */
#include "ui/settings/views/settings_page.h"

#include "ui/settings/views/settings_font.h"
#include <QFutureWatcher>

#include "platform/desktop/shortcut_settings.h"
#include "settings/app_settings.h"
#include "ui/palette/palette_entry.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/views/popover.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/about_section.h"
#include "ui/settings/views/assistant_section.h"
#include "ui/settings/views/settings_question.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/settings/views/voice_section.h"
#include "ui/settings/views/ai_apps_panel.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tuvo {

namespace {

QFont pageFont(double px, int weight = 400) { return settingsFont(px, weight); }

// Plain text is set explicitly, as a label would otherwise read text that looks like markup as
// rich text; the search query is shown through here. The colour is fixed when the label is made,
// so a new theme reaches it through a rebuild.
QLabel *pageLabel(const QString &text, double px, const Colour &colour, QWidget *parent, int weight = 400) {
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  setSettingsFont(*label, px, weight);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(pal);
  return label;
}

// The ease-out curve of reveals, cubic(0.215, 0.61, 0.355, 1.0).
QEasingCurve revealCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The last point has to be (1, 1): the curve must end at the full value for the animation to
  // land on its target.
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  return curve;
}

// A flat painted button whose fill follows hover and a selected state.
class PageTile final : public QAbstractButton {
public:
  using Painter = std::function<void(QPainter &, const QRect &, bool hovered)>;
  PageTile(const QString &key, Painter paint, QWidget *parent) : QAbstractButton(parent), m_paint(std::move(paint)) {
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Run at each paint rather than once, so a painter that looks up the theme inside itself draws
    // in the current colours.
    m_paint(p, rect(), underMouse());
  }

private:
  // Whatever this captures has to live as long as the tile; the painters in use hold plain values
  // and a widget that encloses the tile.
  Painter m_paint;
};

class PageDivider final : public QWidget {
public:
  PageDivider(Qt::Orientation o, QWidget *parent) : QWidget(parent) {
    if (o == Qt::Vertical)
      setScaledFixedWidth(*this, 1);
    else
      setScaledFixedHeight(*this, 1);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), currentUiTheme(this).divider.toQColor());
  }
};

// A rebuilt view may be the one whose click started the rebuild: it leaves the tree at once,
// so that key lookups see only the new views, and is deleted once its handler returned.
void retireWidget(QWidget *w) {
  // Hidden before it loses its parent, because a widget without one counts as a window of its own.
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

// Judges by the input method attribute rather than by class, which covers line edits and text
// edits alike. handleKey() uses it to leave "/" to a field that is being typed in.
bool isEditableFocus(const QWidget *w) {
  return w && w->testAttribute(Qt::WA_InputMethodEnabled);
}

}  // namespace

// ---- search field

SettingsSearchField::SettingsSearchField(SettingsPage &page, QWidget *parent) : QLineEdit(parent), m_page(page) {
  setObjectName(QStringLiteral("settings-search"));
  setPlaceholderText(QStringLiteral("Search"));
  setSettingsFont(*this, 12.5);
  setScaledFixedHeight(*this, 28);
  // Leaves room at the left for the magnifier that paintEvent() draws from x = 7 to x = 21.
  setTextMargins(20, 0, 0, 0);
  auto *clear = addAction(QIcon(), QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("settings-search-clear"));
  clear->setToolTip(QStringLiteral("Clear search"));
  clear->setVisible(false);
  // The focus goes back to the field, so typing can go on after the click.
  connect(clear, &QAction::triggered, this, [this] {
    QLineEdit::clear();
    setFocus();
  });
  connect(this, &QLineEdit::textChanged, this, [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
}

// Handles the keys that work on the results while the focus stays in the field. Up and Down move
// the selection as long as there is text, Enter opens the selected result, and Escape works in two
// steps: it clears the text first, and with no text it is passed on.
void SettingsSearchField::keyPressEvent(QKeyEvent *event) {
  if (!text().isEmpty() && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
    m_page.model().moveSelection(event->key() == Qt::Key_Down ? 1 : -1);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    if (text().isEmpty()) {
      event->ignore();  // the dialog's own dismissal
      return;
    }
    // A repeat from a held key does not clear the text, yet it is swallowed like the press, so it
    // can't reach the dialog while text is there.
    if (!event->isAutoRepeat()) clear();
    return;
  }
  // Taken before QLineEdit sees it, so the field sends no returnPressed signal for it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    m_page.submitSearch();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void SettingsSearchField::paintEvent(QPaintEvent *event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Drawn after the base class, which would paint its background over it. The glyph is centred by
  // height: in a field 28 high it starts at (28 - 14) / 2 = 7.
  paintGlyph(p, iconSearch(), QRectF(7, (height() - 14) / 2.0, 14, 14), currentUiTheme(this).textMuted.toQColor());
}

// ---- content view

class SettingsContentView::Layer final : public QWidget {
public:
  // The layer lies above the rows, so it lets the mouse through; otherwise it would take every
  // click meant for them.
  explicit Layer(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  // The lit area in the layer's own coordinates, which match the content view's because
  // setHighlight() gives the layer the view's whole rectangle. Without a value nothing is painted.
  std::optional<QRect> box;
  double progress = 0;

protected:
  void paintEvent(QPaintEvent *) override {
    if (!box) return;
    // Rises fast, then fades over the rest of the run.
    const double strength = progress < 0.15 ? progress / 0.15 : 1 - (progress - 0.15) / 0.85;
    QColor c = currentUiTheme(this).accent.toQColor();
    // The peak is an alpha of 0.18. At progress 0.075 the strength is 0.5 and the alpha 0.09; at
    // 0.15 it is full; at 0.575 it is back to 1 - 0.425 / 0.85 = 0.5; at 1 it is gone.
    c.setAlphaF(0.18 * std::clamp(strength, 0.0, 1.0));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(*box), 8, 8);
  }
};

SettingsContentView::SettingsContentView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings-content"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setScaledStyleSheet(*m_scroll->verticalScrollBar(), QStringLiteral("QScrollBar:vertical { width: 3px; }"));
  layout->addWidget(m_scroll);
  // Not part of the layout: setHighlight() sizes it each time it is used.
  m_layer = new Layer(this);
}

void SettingsContentView::setContent(QWidget *content) {
  // Takes the old content out first, since setWidget() would delete it on the spot, perhaps while
  // a click handler of one of its rows is still running.
  if (QWidget *old = m_scroll->takeWidget()) retireWidget(old);
  m_scroll->setWidget(content);
}

QWidget *SettingsContentView::content() const {
  return m_scroll->widget();
}

// Called for every frame of the highlight. It sets the layer's size and raises it again each time,
// so a view that was resized in the meantime is covered as well.
void SettingsContentView::setHighlight(std::optional<QRect> box, double progress) {
  m_highlight = box;
  m_layer->box = box;
  m_layer->progress = progress;
  m_layer->setGeometry(rect());
  m_layer->raise();
  m_layer->update();
}

// ---- page

SettingsPage::SettingsPage(SettingsPageInputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("settings-dialog-content"));
  // A refused system-wide hotkey keeps its error line until the next change that goes through.
  if (ShortcutHotkeys *hotkeys = m_inputs.shell ? m_inputs.shell->hotkeys() : nullptr)
    m_shortcutState.sectionError = hotkeys->hotkeyError();
  // The model gets its entries by calling back into the page, so a search works on the sections'
  // present values and not on a stored list.
  m_model = std::make_unique<SettingsPageModel>([this] { return searchIndex(); });
  // The assistant's groups are appended to the voice section's, and groupsOf() gives up on that
  // section without voice settings, so the object is made only when both inputs are there.
  if (m_inputs.voice.settings && m_inputs.assistant) {
    AssistantSectionInputs assistant;
    assistant.controller = m_inputs.assistant;
    assistant.chats = m_inputs.chats;
    assistant.shortcuts = m_inputs.shortcuts;
    assistant.openUrl = m_inputs.openUrl;
    m_assistant = new AssistantSection(std::move(assistant), this);
    connect(m_assistant, &AssistantSection::changed, this, [this] {
      if (shows(SettingsSection::voice)) rebuild();
    });
  }
  // The focus is kept only if the page opens on the sharing section, the one place that is handed
  // it.
  if (m_inputs.initialSection == SettingsSection::sharing) m_sharingFocus = m_inputs.sharingFocus;
  if (m_inputs.voice.settings) {
    // Filled in before the section is made, because the section receives these inputs at its
    // construction.
    if (!m_inputs.voice.openUrl) m_inputs.voice.openUrl = m_inputs.openUrl;
    m_voice = new VoiceSection(m_inputs.voice, this);
    // Only a page that shows the section redraws for it: a rebuild replaces every row view,
    // and the answers that come in after opening must not pull another section's rows away.
    connect(m_voice, &VoiceSection::changed, this, [this] {
      if (shows(SettingsSection::voice)) rebuild();
    });
  }
  // Made before the early return below: searchIndex() uses this panel without a check while the
  // voice section is shown, and an index-only page has to answer as well.
  m_aiApps = new AiAppsPanel(m_inputs.connector, m_inputs.openAppLink, this);
  if (m_inputs.indexReceiver) {
    // The receiver may keep the function longer than the page lives; it then gets an empty list.
    QPointer<SettingsPage> self(this);
    m_inputs.indexReceiver([self]() -> QList<SettingsSearchEntry> {
      SettingsPage *page = self.data();
      return page ? page->searchIndex() : QList<SettingsSearchEntry>{};
    });
    // An index-only page ends here, with no frame, search field or event filter. Signals already
    // connected do no harm, as rebuild() returns at once while there is no frame.
    hide();
    return;
  }
  setAutoFillBackground(true);
  m_search = new SettingsSearchField(*this, this);
  m_content = new SettingsContentView(this);
  // Clearing the field sends textChanged, so the model hears of the empty query by the same path
  // as from typing.
  m_model->clearSearchText = [this] {
    if (m_search) m_search->clear();
  };
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model->onQueryChanged(text); });
  connect(m_model.get(), &Observable::changed, this, &SettingsPage::rebuild);
  connect(m_model.get(), &SettingsPageModel::contentToTop, this, [this] {
    // The bar is moved now and the flag is set for the next rebuild(), which would otherwise put
    // back the scroll position it finds.
    m_content->scroll()->verticalScrollBar()->setValue(0);
    m_toTopPending = true;
  });
  if (m_inputs.settings) connect(m_inputs.settings, &Observable::changed, this, &SettingsPage::rebuild);
  // The frame's lengths follow the window's zoom; later, as the press that changed it may come
  // from a row inside the frame.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    // Checked again when the timer fires. The frame is made anew rather than adjusted, since its
    // lengths are worked out once, in buildFrame().
    QTimer::singleShot(0, this, [this] {
      if (m_frame) buildFrame();
    });
  });
  if (m_inputs.settings) {
    // These values have change signals of their own, connected in addition to the one of the
    // settings object; each shows in a row or changes how the rows look.
    for (SettingsValueBase *value :
         std::initializer_list<SettingsValueBase *>{&m_inputs.settings->appearance(), &m_inputs.settings->theme(),
                                                    &m_inputs.settings->nightTheme(),
                                                    &m_inputs.settings->increaseContrast(),
                                                    &m_inputs.settings->appTextSize(), &m_inputs.settings->zoomValue()})
      connect(value, &SettingsValueBase::changed, this, &SettingsPage::rebuild);
  }
  if (m_inputs.shortcuts) connect(m_inputs.shortcuts, &Observable::changed, this, &SettingsPage::rebuild);
  const QWidget *win = parent ? parent->window() : nullptr;
  // Builds the first frame and its content, because there is none yet. It needs the search field
  // and the content view made above, and start() relies on the result. Without a parent a window
  // of 1000 by 800 is assumed.
  fitToWindow(win ? win->size() : QSize(1000, 800));
  start();
}

SettingsPage::~SettingsPage() {
  // The flag is set in start(), so a page that only served the index has no filter to remove.
  if (m_keyHandler) qApp->removeEventFilter(this);
}

// Runs once, after the first frame stands. It installs the filters, asks for the answers that may
// come late, and then picks the section and the focus; each late answer checks that the page is
// still there or is tied to its life.
void SettingsPage::start() {
  // The application's filter sees a key before the widget it is meant for, which is how "/" and
  // Ctrl+F work wherever the focus is inside the page.
  qApp->installEventFilter(this);
  m_keyHandler = true;
  if (QWidget *win = parentWidget() ? parentWidget()->window() : nullptr) win->installEventFilter(this);
  if (m_inputs.shell) {
    // The tray and autostart state may be reported after the page was closed, hence the weak
    // pointer.
    QPointer<SettingsPage> self(this);
    m_inputs.shell->refreshTrayAndAutostart([self] {
      if (SettingsPage *page = self.data()) page->rebuild();
    });
  }
  if (m_inputs.updatePending && m_inputs.updatePending()) m_model->selectSection(SettingsSection::about);
  if (m_inputs.hiddenPinExists) {
    // The answer may come from a worker: a watcher this page owns carries it.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
      const QFuture<bool> answer = watcher->future();
      // A future that was cancelled or brought no value counts as "no PIN"; result() is read only
      // when there is something to read.
      const bool exists = answer.isValid() && answer.resultCount() > 0 && answer.result();
      watcher->deleteLater();
      // Only an answer that adds or takes away the PIN's row rebuilds, and only where that row
      // shows: a rebuild replaces every row view, with a tag name half typed or under rename.
      if (std::exchange(m_hiddenPinExists, exists) != exists && shows(SettingsSection::notes)) rebuild();
    });
    // Set after the connection, so that a future that is already finished still has its signal
    // heard.
    watcher->setFuture(m_inputs.hiddenPinExists());
  }
  if (m_voice) m_voice->start();
  // Comes after the check for a pending update, so a section the caller asked for wins over About.
  if (m_inputs.initialSection) m_model->selectSection(*m_inputs.initialSection);
  m_focusSearch = !m_inputs.initialSection.has_value();
  // A page opened without a given section is ready for typing; one opened at a section leaves the
  // focus alone.
  if (m_focusSearch) m_search->setFocus();
  QPointer<SettingsPage> self(this);
  const auto reveal = m_inputs.revealKey;
  const auto notice = m_inputs.notice;
  // Waits for one turn of the event loop, because revealRow() measures positions and the page has
  // not been shown yet at this point. The key and the notice are copies, so nothing of the inputs
  // is needed by then.
  QTimer::singleShot(0, this, [self, reveal, notice] {
    SettingsPage *page = self.data();
    if (!page) return;
    if (reveal) page->revealRow(*reveal);
    if (notice) {
      ToastConfig toast;
      toast.message = *notice;
      toast.icon = iconInfoCircle();
      showToast(page, toast);
    }
  });
}

// The one source for a section's rows and for their search entries, which keeps the two in
// agreement. Without settings, or for a section not listed here, it returns no groups and
// sectionContent() shows an empty widget unless a view of its own takes the section.
QList<SettingsItemGroup> SettingsPage::groupsOf(SettingsSection section) {
  if (!m_inputs.settings) return {};
  switch (section) {
    case SettingsSection::appearance: return appearanceGroups(*this);
    case SettingsSection::notes: return notesGroups(*this);
    case SettingsSection::window: return windowGroups(*this);
    // Two objects feed this section, the voice groups first and the assistant's after them.
    case SettingsSection::voice: {
      if (!m_voice) return {};
      QList<SettingsItemGroup> groups = m_voice->groups();
      if (m_assistant) groups += m_assistant->groups();
      return groups;
    }
    // These groups serve the search; with shortcut settings present, sectionContent() shows a view
    // of its own before it asks for groups.
    case SettingsSection::shortcuts: return shortcutsIndexGroups(shortcutsContext());
    case SettingsSection::about: return aboutGroups(*this);
    default: return {};
  }
}

// Collects the sections first, then the items of all sections, then the entries that belong to no
// item group. It is worked out anew on each call and reads current values, so it should stay
// cheap.
QList<SettingsSearchEntry> SettingsPage::searchIndex() {
  QList<SettingsSearchEntry> out;
  const QList<SettingsSection> shown = shownSettingsSections();
  for (SettingsSection s : shown) out.append(sectionSearchEntry(s));
  for (SettingsSection s : shown) out.append(itemSearchEntries(s, groupsOf(s)));
  if (isSettingsSectionShown(SettingsSection::shortcuts)) {
    // Added by hand because the button stands outside the groups. The key is the object name
    // shortcutsFooter() gives that button.
    SettingsSearchEntry restore;
    restore.section = SettingsSection::shortcuts;
    restore.sectionTitle = settingsSectionTitle(restore.section);
    restore.title = QStringLiteral("Restore all shortcuts");
    restore.icon = &settingsSectionIcon(restore.section);
    restore.key = QStringLiteral("restore-shortcut-defaults");
    restore.keywords = {QStringLiteral("reset"), QStringLiteral("defaults"), QStringLiteral("keys"),
                        QStringLiteral("hotkeys")};
    out.append(restore);
  }
  if (isSettingsSectionShown(SettingsSection::voice)) out.append(m_aiApps->searchEntries());
  if (isSettingsSectionShown(SettingsSection::notes)) {
    // An entry that only informs: it has a hint and no key, and searchResults() disables the row
    // of an entry with a hint and connects no click.
    SettingsSearchEntry results;
    results.section = SettingsSection::notes;
    results.sectionTitle = settingsSectionTitle(results.section);
    results.title = QStringLiteral("Calculation results");
    results.icon = &settingsSectionIcon(results.section);
    results.keywords = {QStringLiteral("answers"), QStringLiteral("results column"), QStringLiteral("show results"),
                        QStringLiteral("hide")};
    // The hint follows the present binding: with one labelled Ctrl+H it reads "Press Ctrl+H on the
    // page", and without a binding, or without shortcut settings, it points to the menu.
    const std::optional<KeyCombo> bound =
        m_inputs.shortcuts ? m_inputs.shortcuts->bindingFor(ShortcutAction::toggleResults) : std::nullopt;
    results.hint = bound ? QStringLiteral("Press ") + bound->compactLabel() + QStringLiteral(" on the page")
                         : QStringLiteral("From the page’s More menu");
    out.append(results);
  }
  return out;
}

// Runs at the start and after each resize of the window. The size is always applied, but the frame
// is made anew only when there is none or when the page switches between one and two panes, so
// ordinary resizing keeps the rows.
void SettingsPage::fitToWindow(QSize window) {
  const SettingsPanelSize size = settingsPanelSize(window);
  setFixedSize(size.width, size.height);
  if (!m_frame || size.twoPane != m_twoPane) {
    m_twoPane = size.twoPane;
    buildFrame();
  }
  // Centred in the parent: a page 900 wide in a parent 1200 wide starts at x = 150.
  if (QWidget *p = parentWidget())
    move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

// Lays out the one-pane or two-pane frame and ends with a rebuild that fills it. It may run many
// times in the life of a page; the search field and the content view are the parts that move from
// one frame to the next.
void SettingsPage::buildFrame() {
  const UiTheme &t = currentUiTheme(this);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, t.surface.toQColor());
  setPalette(pal);
  if (m_frame) {
    // Both are moved out to the page first. As children of the old frame they would be deleted
    // with it, and the typed text with them.
    m_search->setParent(this);
    m_content->setParent(this);
    // Deleted at once rather than later, as it is bound to the old frame and would go on taking
    // back and forward steps beside the new one.
    delete m_pointerScope;
    m_pointerScope = nullptr;
    m_frame->hide();
    m_frame->deleteLater();
  }
  // The outer layout is made once and then takes each new frame.
  if (!layout()) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
  }
  m_frame = new QWidget(this);
  layout()->addWidget(m_frame);
  const InterfaceScale &k = interfaceScale();
  // Used once in either arrangement. It captures locals by reference, so it must not be kept
  // beyond this function, and it points m_title to the new label that rebuild() writes to.
  auto header = [this, &t, &k](QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(k.lengthPx(20), k.lengthPx(16), k.lengthPx(16), k.lengthPx(8));
    line->setSpacing(k.lengthPx(12));
    m_title = pageLabel(QString(), 17, t.titleText, row, 600);
    m_title->setObjectName(QStringLiteral("settings-pane-title"));
    m_title->setWordWrap(true);
    m_title->setMaximumHeight(k.lengthPx(48));
    line->addWidget(m_title, 1);
    auto *done = new PageTile(QStringLiteral("settings-done"),
                              [row](QPainter &p, const QRect &r, bool hovered) {
                                const UiTheme &theme = currentUiTheme(row);
                                if (hovered) {
                                  p.setPen(Qt::NoPen);
                                  p.setBrush(theme.hoverTint().toQColor());
                                  p.drawRoundedRect(QRectF(r), 7, 7);
                                }
                                paintGlyph(p, iconClose(), QRectF(r).adjusted(5, 5, -5, -5),
                                           theme.textSecondary.toQColor());
                              },
                              row);
    done->setFixedSize(k.lengthPx(28), k.lengthPx(28));
    done->setToolTip(QStringLiteral("Close"));
    done->setAccessibleName(QStringLiteral("Close"));
    connect(done, &QAbstractButton::clicked, this, &SettingsPage::close);
    line->addWidget(done, 0, Qt::AlignTop);
    return row;
  };
  if (m_twoPane) {
    auto *line = new QHBoxLayout(m_frame);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto *left = new QWidget(m_frame);
    left->setFixedWidth(k.lengthPx(171));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(k.lengthPx(10), k.lengthPx(16), k.lengthPx(10), k.lengthPx(12));
    leftColumn->setSpacing(0);
    m_search->setParent(left);
    leftColumn->addWidget(m_search);
    leftColumn->addSpacing(k.lengthPx(8));
    // An empty slot that stays while the frame does; rebuild() puts a fresh section list into it.
    m_navSlot = new QWidget(left);
    auto *navLayout = new QVBoxLayout(m_navSlot);
    navLayout->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(m_navSlot);
    leftColumn->addStretch(1);
    if (m_inputs.updates && m_inputs.settings) {
      // The foot of the column: what is new after an update, and the version's state.
      const int navHeight = settingsSectionListHeight(static_cast<int>(shownSettingsSections().size()),
                                                      static_cast<int>(settingsSectionGroups().size()),
                                                      height() - 120);
      // The card gets what the list leaves over, less the same 120 that went into the list's
      // limit: with a page 700 high and a list of 380 that is 700 - 380 - 120 = 200.
      leftColumn->addWidget(new WhatsNewCard(*m_inputs.updates, *m_inputs.settings, height() - navHeight - 120, left));
      leftColumn->addWidget(new VersionStatusLine(*m_inputs.updates, left));
    }
    line->addWidget(left);
    line->addWidget(new PageDivider(Qt::Vertical, m_frame));
    auto *right = new QWidget(m_frame);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(header(right));
    m_content->setParent(right);
    rightColumn->addWidget(m_content, 1);
    // Empty until rebuild() decides what it shows: the key hints, the shortcuts footer or nothing.
    m_footer = new QWidget(right);
    auto *footerLayout = new QVBoxLayout(m_footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(0);
    rightColumn->addWidget(m_footer);
    line->addWidget(right, 1);
    // Turns back and forward steps of the pointer into moves through the sections. Only the
    // two-pane frame has it, since one pane shows all sections in a single column.
    m_pointerScope = new PointerScopeBinding(m_frame, [this](BackForwardStep step) {
      return m_model->navigateBy(step == BackForwardStep::back ? SettingsNavDirection::back
                                                               : SettingsNavDirection::forward);
    });
  } else {
    auto *column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(m_frame));
    auto *searchRow = new QWidget(m_frame);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(k.lengthPx(16), 0, k.lengthPx(16), k.lengthPx(8));
    m_search->setParent(searchRow);
    searchLayout->addWidget(m_search);
    column->addWidget(searchRow);
    m_content->setParent(m_frame);
    column->addWidget(m_content, 1);
    // The old widgets go with the old frame. The null pointers keep rebuild() from touching them
    // and tell it that this arrangement has neither a list nor a footer.
    m_navSlot = nullptr;
    m_footer = nullptr;
  }
  // A widget is hidden when it gets a new parent, so both have to be shown again.
  m_search->show();
  m_content->show();
  rebuild();
}

// Put together for each use, so it carries the hotkeys and the command of that moment. Without a
// shell these two keep their default values.
ShortcutsSectionContext SettingsPage::shortcutsContext() {
  ShortcutsSectionContext context;
  context.shortcuts = m_inputs.shortcuts;
  if (m_inputs.shell) {
    context.hotkeys = m_inputs.shell->hotkeys();
    context.systemCommand = m_inputs.shell->systemShortcutCommand();
  }
  context.toastContext = this;
  return context;
}

// Makes the view of one section, a child of `parent`. Sections with a view of their own come
// first; if their input is missing or gives no widget, the code falls through to the item groups
// and in the end to an empty widget, so the result can be put into a layout without a check.
QWidget *SettingsPage::sectionContent(SettingsSection section, QWidget *parent) {
  if (section == SettingsSection::account && m_inputs.accountSection) {
    if (m_account) {
      // Out of the retiring content before it is deleted, so "Edit profile" stays open.
      m_account->setParent(parent);
      m_account->show();
      return m_account;
    }
    // Keeps the view for later rebuilds. If the function gives nothing, the section is treated
    // like one without a view.
    if ((m_account = m_inputs.accountSection(parent))) return m_account;
  }
  if (section == SettingsSection::sharing && m_inputs.sharingSection) {
    // Unlike the account view, this one is made again at each rebuild and given the same focus
    // each time.
    if (QWidget *sharing = m_inputs.sharingSection(parent, m_sharingFocus)) return sharing;
  }
  if (section == SettingsSection::shortcuts && m_inputs.shortcuts)
    return new ShortcutsSectionView(shortcutsContext(), m_shortcutState, parent);
  // The voice section is put together even without groups, because the AI apps panel belongs to
  // it; the panel is the page's own and is handed over at each rebuild.
  const QList<SettingsItemGroup> groups = groupsOf(section);
  if (section == SettingsSection::voice)
    return voiceSectionWithAiApps(groups.isEmpty() ? nullptr : buildSettingsGroups(groups, parent), *m_aiApps, parent);
  if (groups.isEmpty()) {
    auto *empty = new QWidget(parent);
    // Named after the section, so it can still be found by key.
    empty->setObjectName(QStringLiteral("settings-section-empty-") + settingsSectionName(section));
    return empty;
  }
  return buildSettingsGroups(groups, parent);
}

// Builds the result list, or the "No results" text, from the model's present results. Selection is
// a fixed look of the new rows, so moving it with the arrow keys shows up through a rebuild.
QWidget *SettingsPage::searchResults(QWidget *parent) {
  const UiTheme &t = currentUiTheme(this);
  const QList<SettingsSearchEntry> found = m_model->results();
  const QString q = m_model->query();
  auto *box = new QWidget(parent);
  box->setObjectName(QStringLiteral("settings-search-results"));
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (found.isEmpty()) {
    auto *empty = new QWidget(box);
    empty->setObjectName(QStringLiteral("settings-search-empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    setScaledMargins(*emptyColumn, 0, 40, 0, 0);
    emptyColumn->setSpacing(0);
    emptyColumn->addWidget(new GlyphIcon(iconSearchOff(), 26, t.textMuted.toQColor(), empty), 0, Qt::AlignHCenter);
    addScaledSpacing(*emptyColumn, 10);
    auto *none = pageLabel(QStringLiteral("No results for “") + q + QStringLiteral("”"), 13, t.text, empty);
    none->setObjectName(QStringLiteral("settings-search-empty-title"));
    none->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(none);
    addScaledSpacing(*emptyColumn, 4);
    auto *tryLine = pageLabel(QStringLiteral("Try “dark”, “font”, or “export”"), 12, t.textSecondary, empty);
    tryLine->setAlignment(Qt::AlignHCenter);
    tryLine->setWordWrap(true);
    emptyColumn->addWidget(tryLine);
    column->addWidget(empty);
    column->addStretch(1);
    return box;
  }
  QList<QWidget *> rows;
  // The selection may point past the end of a list that became shorter: 5 with three results gives
  // 2. submitSearch() limits it in the same way, so Enter opens the row that is marked here.
  const int selected = std::clamp(m_model->selectedResult(), 0, static_cast<int>(found.size()) - 1);
  for (int i = 0; i < found.size(); ++i) {
    // A copy, because the click handler below keeps it after this list is gone.
    const SettingsSearchEntry entry = found[i];
    const bool isSelected = i == selected;
    auto *row = new PageTile(QStringLiteral("settings-search-result-") + entry.viewKey(),
                             [isSelected, box](QPainter &p, const QRect &r, bool hovered) {
                               const UiTheme &theme = currentUiTheme(box);
                               if (isSelected || hovered) {
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(theme.rowFill(hovered, isSelected).toQColor());
                                 p.drawRoundedRect(QRectF(r), 8, 8);
                               }
                             },
                             nullptr);
    setScaledMinimumHeight(*row, 40);
    row->setEnabled(!entry.hint.has_value());
    auto *line = new QHBoxLayout(row);
    setScaledMargins(*line, 12, 6, 12, 6);
    line->setSpacing(0);
    if (entry.icon) line->addWidget(new GlyphIcon(*entry.icon, 16, t.textMuted.toQColor(), row));
    addScaledSpacing(*line, 12);
    auto *text = new SettingsRow(entry.title, entry.breadcrumb(), 2, std::nullopt, entry.changed, row);
    // The nested row would take the hover and the clicks itself; letting them through makes the
    // whole tile one target.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text, 1);
    if (entry.value && !entry.value->isEmpty()) {
      addScaledSpacing(*line, 12);
      auto *value = pageLabel(*entry.value, 13, t.textSecondary, row);
      setScaledMaximumWidth(*value, 180);
      line->addWidget(value);
    }
    if (isSelected) {
      addScaledSpacing(*line, 10);
      line->addWidget(new Keycap(QStringLiteral("↵"), false, row));
    }
    if (!entry.hint) connect(row, &QAbstractButton::clicked, this, [this, entry] { activateResult(entry); });
    rows.append(row);
  }
  column->addWidget(new SettingsGroup(rows, box));
  addScaledSpacing(*column, 16);
  auto *also = pageLabel(QStringLiteral("Also try “dark”, “hotkey”, “backup” or a key like “Ctrl+H”."), 12.5,
                         t.textSecondary, box);
  setScaledMargins(*also, 12, 0, 12, 0);
  column->addWidget(also);
  column->addStretch(1);
  return box;
}

// Names the keys that SettingsSearchField::keyPressEvent() handles. It stands in the footer during
// a search, so it appears in the two-pane frame only.
QWidget *SettingsPage::keyHints(QWidget *parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("settings-key-hints"));
  auto *line = new QHBoxLayout(bar);
  setScaledMargins(*line, 16, 0, 16, 0);
  line->setSpacing(0);
  const QList<std::pair<QString, QString>> hints{{QStringLiteral("↵"), QStringLiteral("Go to the setting")},
                                                 {QStringLiteral("↑↓"), QStringLiteral("Move")},
                                                 {QStringLiteral("esc"), QStringLiteral("Clear search")}};
  bool first = true;
  for (const auto &[cap, text] : hints) {
    if (!first) line->addSpacing(18);
    first = false;
    line->addWidget(new Keycap(cap, false, bar));
    addScaledSpacing(*line, 8);
    line->addWidget(pageLabel(text, 12.5, t.textSecondary, bar));
  }
  line->addStretch(1);
  return bar;
}

// Shows how many shortcuts differ from their defaults and offers to restore them. In two panes it
// sits in the footer slot, in one pane right under the shortcuts section.
QWidget *SettingsPage::shortcutsFooter(QWidget *parent) {
  const UiTheme &t = currentUiTheme(this);
  const int changed = m_inputs.shortcuts ? m_inputs.shortcuts->customisedCount() : 0;
  auto *bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("settings-shortcuts-footer"));
  auto *line = new QHBoxLayout(bar);
  setScaledMargins(*line, 16, 0, 16, 0);
  setScaledSpacing(*line, 12);
  auto *label = pageLabel(changed == 0 ? QStringLiteral("Every shortcut is as it came")
                                       : countLabel(changed, QStringLiteral("shortcut")) + QStringLiteral(" changed"),
                          12.5, t.textSecondary, bar);
  label->setObjectName(QStringLiteral("settings-shortcuts-changed"));
  // A narrow page wraps the count rather than pushing the button out of it.
  label->setWordWrap(true);
  line->addWidget(label, 1);
  // With nothing changed the button gets an empty function in place of an action, so no question
  // is asked when there is nothing to restore.
  auto *restore = new CompactButton(QStringLiteral("restore-shortcut-defaults"), QStringLiteral("Restore all shortcuts…"),
                                    changed > 0 ? std::function<void()>([this] { confirmRestoreShortcuts(); }) : nullptr,
                                    CompactButton::Kind::plain, bar);
  line->addWidget(restore);
  return bar;
}

// Builds the section list with its headings inside a scroll area. Selection and the "changed" dots
// are captured as they are now, so the list is replaced whenever the model or a setting changes.
QWidget *SettingsPage::sectionNav(QWidget *parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *nav = new QWidget(parent);
  nav->setObjectName(QStringLiteral("settings-section-nav"));
  auto *column = new QVBoxLayout(nav);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QSet<SettingsSection> changed = m_model->sectionsWithChanges();
  // May hold nothing; the comparison below is then false for each section and no item is marked.
  const std::optional<SettingsSection> selected = m_model->listSelection();
  for (const SettingsSectionGroup &g : settingsSectionGroups()) {
    auto *heading = pageLabel(g.heading, 12, t.textMuted, nav);
    heading->setObjectName(QStringLiteral("settings-group-") + g.heading.toLower());
    setScaledFixedHeight(*heading, 32);
    heading->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    setScaledMargins(*heading, 8, 0, 0, 6);
    column->addWidget(heading);
    for (SettingsSection s : g.sections) {
      const bool isSelected = selected == s;
      const bool isChanged = changed.contains(s);
      auto *item = new PageTile(QStringLiteral("settings-section-") + settingsSectionName(s),
                                [s, isSelected, isChanged, nav](QPainter &p, const QRect &r, bool hovered) {
                                  const UiTheme &theme = currentUiTheme(nav);
                                  if (isSelected || hovered) {
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(isSelected ? theme.fillSelected.toQColor()
                                                          : theme.hoverTint().toQColor());
                                    p.drawRoundedRect(QRectF(r), 8, 8);
                                  }
                                  paintGlyph(p, settingsSectionIcon(s), QRectF(8, (r.height() - 15) / 2.0, 15, 15),
                                             theme.textSecondary.toQColor());
                                  p.setFont(pageFont(13));
                                  p.setPen(theme.text.toQColor());
                                  // The 50 leaves room for the dot as well. In an item 150 wide
                                  // the title gets at most 100, so it ends at 132, and the dot
                                  // after it runs from 139 to 144.
                                  const QString title = p.fontMetrics().elidedText(settingsSectionTitle(s),
                                                                                   Qt::ElideRight, r.width() - 50);
                                  const QRect textRect(32, 0, r.width() - 40, r.height());
                                  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, title);
                                  if (isChanged) {
                                    const int x = 32 + p.fontMetrics().horizontalAdvance(title) + 7;
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(theme.textMuted.toQColor());
                                    p.drawEllipse(QRectF(x, r.height() / 2.0 - 2.5, 5, 5));
                                  }
                                },
                                nav);
      setScaledFixedHeight(*item, 30);
      item->setAccessibleName(settingsSectionTitle(s));
      item->setCheckable(true);
      item->setChecked(isSelected);
      // Carries the dot's state as a property, since the painted dot can't be read from outside.
      item->setProperty("changed", isChanged);
      connect(item, &QAbstractButton::clicked, this, [this, s] { m_model->selectSectionFromList(s); });
      column->addWidget(item);
      addScaledSpacing(*column, 2);
    }
  }
  // The local name hides the method, hence `this->height()`. The list's height is worked out with
  // a limit taken from the page's own, and the scroll area serves the items that do not fit.
  const int height = settingsSectionListHeight(static_cast<int>(shownSettingsSections().size()),
                                               static_cast<int>(settingsSectionGroups().size()), this->height() - 120);
  auto *scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(nav);
  scroll->setFixedHeight(height);
  return scroll;
}

// Tells whether a change in the section could be visible. One pane shows all sections, and search
// results may come from any of them, so both cases count as showing it.
bool SettingsPage::shows(SettingsSection section) const {
  return !m_twoPane || m_model->searching() || m_model->selectedSection() == section;
}

// Replaces everything that depends on the state: title, content, section list and footer. Any
// widget pointer into the old content is stale afterwards, so callers look rows up again by key.
// It may be called from a handler of a row it replaces, which is why the old views are retired and
// not deleted at once.
void SettingsPage::rebuild() {
  if (!m_frame) return;
  const UiTheme &t = currentUiTheme(this);
  QScrollBar *bar = m_content->scroll()->verticalScrollBar();
  // Read before the content is exchanged, as taking the old content out changes the bar. A pending
  // jump to the top wins over the old position, once.
  const int keep = m_toTopPending ? 0 : bar->value();
  m_toTopPending = false;
  const bool searching = m_model->searching();
  m_title->setText(m_twoPane ? m_model->paneTitle() : QStringLiteral("Settings"));
  QPalette titlePalette = m_title->palette();
  titlePalette.setColor(QPalette::WindowText, t.titleText.toQColor());
  m_title->setPalette(titlePalette);

  // Has no parent until setContent() hands it to the scroll area below.
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(m_twoPane ? 20 : 16, 4, m_twoPane ? 20 : 16, 20);
  column->setSpacing(0);
  if (searching) {
    column->addWidget(searchResults(content));
  } else if (m_twoPane) {
    const SettingsSection s = m_model->selectedSection();
    column->addWidget(sectionContent(s, content));
  } else {
    bool first = true;
    for (SettingsSection s : shownSettingsSections()) {
      if (!first) column->addSpacing(28);
      first = false;
      column->addWidget(sectionContent(s, content));
      if (s == SettingsSection::shortcuts) {
        addScaledSpacing(*column, 12);
        column->addWidget(shortcutsFooter(content));
      }
    }
  }
  column->addStretch(1);
  m_content->setContent(content);
  // Gives the new content its size first. The bar limits a value to its range, so the old position
  // could be cut short if it were set before the range fits the new rows.
  content->adjustSize();
  bar->setValue(keep);

  if (m_navSlot) {
    QLayout *navLayout = m_navSlot->layout();
    // takeAt() leaves both the item and its widget to the caller: the item is deleted here, while
    // the widget may be the one that was clicked and is retired.
    while (QLayoutItem *item = navLayout->takeAt(0)) {
      if (QWidget *w = item->widget()) retireWidget(w);
      delete item;
    }
    navLayout->addWidget(sectionNav(m_navSlot));
  }
  if (m_footer) {
    QLayout *footerLayout = m_footer->layout();
    while (QLayoutItem *item = footerLayout->takeAt(0)) {
      if (QWidget *w = item->widget()) retireWidget(w);
      delete item;
    }
    // A search comes before the section: the key hints replace the shortcuts footer while there is
    // a query.
    QWidget *footer = nullptr;
    if (searching)
      footer = keyHints(m_footer);
    else if (m_model->selectedSection() == SettingsSection::shortcuts)
      footer = shortcutsFooter(m_footer);
    if (footer) {
      footerLayout->addWidget(new PageDivider(Qt::Horizontal, m_footer));
      setScaledFixedHeight(*footer, 47);
      footerLayout->addWidget(footer);
    }
    // Hidden when there is nothing to show, so the content gets its room.
    m_footer->setVisible(footer != nullptr);
  }
}

// Object names serve as the keys of rows. The content is compared by itself because findChild()
// looks at descendants only. Nothing is found outside the content, such as in the section list or
// the footer.
QWidget *SettingsPage::findRowByKey(const QString &key) const {
  QWidget *content = m_content ? m_content->content() : nullptr;
  if (!content) return nullptr;
  if (content->objectName() == key) return content;
  return content->findChild<QWidget *>(key);
}

// Scrolls to the row with this key and, once the scrolling has ended, lights it up. An unknown key
// does nothing. A second call during the run stops the first and starts from where the bar stands.
void SettingsPage::revealRow(const QString &key) {
  QWidget *row = findRowByKey(key);
  if (!row) return;
  QWidget *content = m_content->content();
  // A content that was just built may not be laid out yet; without this the position read below
  // could be that of an unplaced row.
  if (content->layout()) content->layout()->activate();
  QScrollBar *bar = m_content->scroll()->verticalScrollBar();
  const int rowTop = row->mapTo(content, QPoint(0, 0)).y();
  const int visible = m_content->scroll()->viewport()->height();
  // Puts the row a part of the visible height below the top. If kRevealAt were 0.25, a row at 900
  // in a viewport 600 high would give 900 - 150 = 750. Rows near either end are held to the bar's
  // range.
  const int target = std::clamp(static_cast<int>(rowTop - kRevealAt * visible), bar->minimum(), bar->maximum());
  if (!m_revealAnimation) {
    m_revealAnimation = new QVariantAnimation(this);
    m_revealAnimation->setDuration(kRevealMs);
    m_revealAnimation->setEasingCurve(revealCurve());
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_content->scroll()->verticalScrollBar()->setValue(v.toInt()); });
  }
  m_revealAnimation->stop();
  // Each call connects a new handler for the end of the run; without taking off the earlier one,
  // the handlers would add up and each would start the highlight.
  disconnect(m_revealAnimation, &QVariantAnimation::finished, this, nullptr);
  m_revealAnimation->setStartValue(bar->value());
  m_revealAnimation->setEndValue(target);
  // Held weakly, since a rebuild during the animation may delete the row.
  m_highlightRow = row;
  connect(m_revealAnimation, &QVariantAnimation::finished, this, [this] {
    // A rebuild of the page (the PIN's answer arriving) takes the row out of the content.
    QWidget *shown = m_highlightRow.data();
    if (!shown || !m_content->isAncestorOf(shown)) return;
    // Measured after the scrolling, in the content view's coordinates, which are the ones the
    // highlight layer paints in.
    const QRect box(shown->mapTo(m_content, QPoint(0, 0)), shown->size());
    if (!m_highlightAnimation) {
      m_highlightAnimation = new QVariantAnimation(this);
      m_highlightAnimation->setDuration(kHighlightMs);
      m_highlightAnimation->setStartValue(0.0);
      m_highlightAnimation->setEndValue(1.0);
      connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        QWidget *lit = m_highlightRow.data();
        // A rebuild takes the row out of the content before it is deleted.
        if (!lit || !m_content->isAncestorOf(lit)) {
          m_content->setHighlight(std::nullopt, 0);
          return;
        }
        // The place is worked out again for each frame, so the light stays on the row if the
        // content is scrolled meanwhile.
        m_content->setHighlight(QRect(lit->mapTo(m_content, QPoint(0, 0)), lit->size()), v.toDouble());
      });
      connect(m_highlightAnimation, &QVariantAnimation::finished, this,
              [this] { m_content->setHighlight(std::nullopt, 0); });
    }
    m_content->setHighlight(box, 0);
    // Stopped first, so that a highlight still running for an earlier row begins again from 0.
    m_highlightAnimation->stop();
    m_highlightAnimation->start();
  });
  m_revealAnimation->start();
}

// Lets the model take the result and then reveals its row, if the model names one. Both a click
// and Enter end up here.
void SettingsPage::activateResult(const SettingsSearchEntry &entry) {
  const SettingsPageModel::Activation done = m_model->activateResult(entry);
  if (!done.taken || !done.reveal) return;
  QPointer<SettingsPage> self(this);
  const QString key = *done.reveal;
  // One turn later, when the rebuild caused by the activation is done; the row is then looked up
  // in the new content. The key is a copy, as the entry belongs to the caller.
  QTimer::singleShot(0, this, [self, key] {
    if (SettingsPage *page = self.data()) page->revealRow(key);
  });
}

void SettingsPage::submitSearch() {
  const QList<SettingsSearchEntry> found = m_model->results();
  if (found.isEmpty()) return;
  activateResult(found[std::clamp(m_model->selectedResult(), 0, static_cast<int>(found.size()) - 1)]);
}

// Kept in the page and not in the row, so the message survives the rebuild that shows it and later
// ones.
void SettingsPage::setLoginItemError(std::optional<QString> error) {
  m_loginItemError = std::move(error);
  rebuild();
}

// Within a modal the route does the closing. Without a route, or when it is already gone, the page
// hides and deletes itself, later rather than now because the call may come from its own Close
// button.
void SettingsPage::close() {
  if (PopoverRoute *route = m_route.data()) {
    route->close();
    return;
  }
  hide();
  deleteLater();
}

void SettingsPage::setRoute(PopoverRoute *route) {
  m_route = route;
}

void SettingsPage::confirmRestoreShortcuts() {
  QPointer<SettingsPage> self(this);
  SettingsQuestion question;
  question.key = QStringLiteral("restore-shortcuts-dialog");
  question.title = QStringLiteral("Restore all shortcuts?");
  question.text = QStringLiteral("Every shortcut goes back to the keys it came with.");
  question.buttons = {{QStringLiteral("Cancel"), QStringLiteral("restore-shortcuts-cancel"), false, 0},
                      {QStringLiteral("Restore"), QStringLiteral("restore-shortcuts-confirm"), true, 1}};
  // Acts on the answer 1, the value of the Restore button. Cancel gives 0 and an absent answer
  // compares unequal, so both leave the shortcuts alone. The page may be gone by the time the
  // question is answered.
  showSettingsQuestion(this, std::move(question), [self](std::optional<int> answer) {
    SettingsPage *page = self.data();
    if (page && answer == 1) page->restoreShortcuts();
  });
}

// A restore function from the inputs takes the place of the built-in way. The toast appears after
// a success of either.
void SettingsPage::restoreShortcuts() {
  bool done = false;
  if (m_inputs.restoreShortcuts) {
    done = m_inputs.restoreShortcuts();
  } else if (ShortcutSettings *shortcuts = m_inputs.shortcuts) {
    QPointer<SettingsPage> self(this);
    done = applyShortcutsWithProgress(shortcutsContext(), m_shortcutState, defaultShortcutChanges(*shortcuts));
    // The page may have been closed while the changes were applied, so its members must not be
    // touched before this check.
    if (!self) return;
    if (!done) rebuild();  // the error line
  }
  if (done) {
    ToastConfig toast;
    toast.message = QStringLiteral("Shortcuts restored");
    toast.icon = iconTick();
    showToast(this, toast);
  }
}

void SettingsPage::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // The palette change also reaches the page through the application's filter; the pending flag
  // turns the two into a single rebuild.
  if (event->type() == QEvent::ApplicationPaletteChange) scheduleRetheme();
}

void SettingsPage::scheduleRetheme() {
  // A new theme (Mode, Theme, contrast, the night) repaints the rows in its colours; the
  // frames of a theme transition come together into one rebuild.
  if (!m_frame || m_rethemePending) return;
  m_rethemePending = true;
  QTimer::singleShot(0, this, [this] {
    m_rethemePending = false;
    // The page's own background is set here because rebuild() does not touch it; otherwise only a
    // new frame would bring the new surface colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, currentUiTheme(this).surface.toQColor());
    setPalette(pal);
    rebuild();
  });
}

// Sends "/" and Ctrl+F to the search field and returns true when it took the key, which keeps it
// from the focused widget.
bool SettingsPage::handleKey(QKeyEvent *event) {
  // An open shortcut recorder or key capture takes "/" and Ctrl+F as keys to record.
  if (m_shortcutState.takesKeys()) return false;
  QWidget *focus = QApplication::focusWidget();
  // Only while the page is the topmost thing taking keys.
  if (!focus || (focus != this && !isAncestorOf(focus))) return false;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // Compares the typed text and not the key, and leaves Shift out of the excluded modifiers,
  // because some keyboard layouts need Shift for "/". Within an editable field the character is
  // typed as usual.
  const bool slash = event->text() == QStringLiteral("/") &&
                     !(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) && !isEditableFocus(focus);
  // Works from editable fields too, as it types nothing; further modifiers would make it another
  // shortcut.
  const bool find = event->key() == Qt::Key_F && (mods & Qt::ControlModifier) &&
                    !(mods & (Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier));
  if (!slash && !find) return false;
  m_search->setFocus(Qt::ShortcutFocusReason);
  // Focus by shortcut may select the text; putting the cursor at the end lets typing add to the
  // query instead of replacing it.
  m_search->setCursorPosition(static_cast<int>(m_search->text().size()));
  return true;
}

// Sits on the application and on the window, so it sees events of widgets that are not the page's
// own. It swallows a key that handleKey() took and passes everything else on.
bool SettingsPage::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && m_keyHandler && isVisible() && watched->isWidgetType()) {
    // One look per key: the event reaches the filter once for every widget it is offered to.
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == QApplication::focusWidget() && handleKey(key)) return true;
  }
  if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) scheduleRetheme();
  // The fitting waits until the window's resize is over, as it may replace the whole frame. The
  // parent is asked for again then, since it may have changed by that time.
  if (event->type() == QEvent::Resize && parentWidget() && watched == parentWidget()->window())
    QTimer::singleShot(0, this, [this] {
      if (QWidget *p = parentWidget()) fitToWindow(p->window()->size());
    });
  return QWidget::eventFilter(watched, event);
}

// Makes a hidden page whose only task is to list its settings for the palette. The returned
// function shares ownership of the page, so the page lives as long as a copy of the function does,
// and each call reads the entries anew.
std::function<QList<PaletteSettingsEntry>()> settingsPaletteIndex(SettingsPageInputs inputs) {
  auto index = std::make_shared<SettingsIndexFn>();
  // Called by the page's constructor, which puts its index function into the shared slot before
  // the page is returned.
  inputs.indexReceiver = [index](SettingsIndexFn fn) { *index = std::move(fn); };
  // Uses deleteLater() so that dropping the last copy of the function, perhaps from a signal
  // handler, does not delete the widget on the spot.
  std::shared_ptr<SettingsPage> page(new SettingsPage(std::move(inputs)), [](SettingsPage *p) { p->deleteLater(); });
  return [page, index] { return *index ? toPaletteEntries((*index)()) : QList<PaletteSettingsEntry>{}; };
}

QPointer<PopoverRoute> showSettingsPage(QWidget *context, SettingsPageInputs inputs) {
  AppModalConfig config;
  config.routeName = QStringLiteral("settings");
  config.builder = [inputs = std::move(inputs)](PopoverRoute &route) -> QWidget * {
    QWidget *barrier = route.barrier();
    // The inputs are copied for the page because the builder keeps its own; the barrier is the
    // parent the page is centred in.
    auto *page = new SettingsPage(inputs, barrier);
    // Needed for close(), which without a route would remove the page alone and leave the modal
    // around it.
    page->setRoute(&route);
    return page;
  };
  return showAppModal(context, std::move(config));
}

}  // namespace tuvo
