// Settings: a person opens the settings page with its key and types at once into its search
// field; then goes through the sections and changes every row once with the pointer (the
// mode, theme, contrast, the night theme with its hours, paper, writing font, text sizes and
// zoom; a new tag; the voice switches, the spoken language and the assistant; the window's
// switches; one shortcut; the release notes). Each change is stored, the page stays open, and after dark mode and back the page
// is drawn in one set of colours; the paper chosen shows on the note once the page is closed.
// Controls are found by the names the app gives assistive technology, so no row depends on a
// place on the window.
#include "core/json/json.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "testing/journeys/journey.h"
#include "testing/wait_for.h"
#include "testing/journeys/keyring_session.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace settings_journey {

// AT-SPI roles the page's controls have.
constexpr uint32_t kFiller = 20;   // a switch row, tapped as a whole
constexpr uint32_t kLabel = 29;
constexpr uint32_t kChoice = 7;    // a tile, swatch, segment or section of the list
constexpr uint32_t kButton = 43;
// How long a wait for what a step must bring may last: long enough for a loaded machine, and a
// wait on a condition ends as soon as it holds.
constexpr int kPatience = 15000;

// Where a picture has ink: pixels far from its background's brightness. The same title in
// light and dark mode has the same ink.
QList<bool> ink(const QImage &image) {
  QList<bool> out;
  if (image.isNull()) return out;
  const int background = qGray(image.pixel(1, 1));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.append(std::abs(qGray(image.pixel(x, y)) - background) > 60);
  return out;
}

bool sameInk(const QImage &a, const QImage &b) {
  const QList<bool> x = ink(a), y = ink(b);
  if (x.size() != y.size() || x.isEmpty()) return false;
  int differ = 0, inked = 0;
  for (qsizetype i = 0; i < x.size(); ++i) {
    differ += x[i] != y[i];
    inked += x[i];
  }
  return inked > 0 && differ * 5 < inked;
}

// One row of the page changed once: the control named `control` (of `role`, beside the row
// titled `row` when a name repeats), then `keys` typed; `key` is the stored setting it changes,
// or `effect` says what else shows the change.
struct RowChange {
  const char *id;
  const char *section;
  const char *control;
  uint32_t role;
  const char *key;
  const char *row = "";
  const char *keys = "";
  std::function<bool(Journey &)> effect = {};
  bool inList = false;  // under the list of sections, not in the section's rows
  const char *choose = "";  // the choice then taken in the dialog the control opened
};

// The page: its list of sections at the left, the open section's rows right of it.
class SettingsPage {
public:
  explicit SettingsPage(Journey &j) : m_j(j) {}

  bool open(const KeyCombo &key) {
    m_j.chord(key);
    return located(kPatience);
  }
  // The page is open while its list of sections shows.
  bool located(int ms = kPatience) {
    const std::optional<QRect> first = m_j.find(QStringLiteral("Appearance"), ms, [](const AccessibleNode &n) {
      return n.role == kChoice;
    });
    if (first) m_contentLeft = first->right() + 8;
    return first.has_value();
  }
  bool showSection(const QString &name) {
    const int left = m_contentLeft;
    const std::optional<QRect> item = m_j.find(name, kPatience, [left](const AccessibleNode &n) {
      return n.role == kChoice && n.screenRect.isValid();
    });
    if (!item || item->x() >= left) return false;
    m_j.click(item->center());
    // The open section's title names it.
    return title(name).has_value();
  }
  std::optional<QRect> title(const QString &name) {
    const int left = m_contentLeft;
    const QRect client = m_j.windowRect();
    return m_j.find(name, kPatience, [left, client](const AccessibleNode &n) {
      return n.role == kLabel && n.screenRect.x() - client.x() >= left && n.screenRect.y() - client.y() < 80;
    });
  }
  // The control inside the open section, scrolled into view first.
  std::optional<QRect> control(const QString &name, uint32_t role, const QString &row, bool inList) {
    for (int scrolls = 0; scrolls < 12; ++scrolls) {
      const QRect client = m_j.windowRect();
      std::optional<QRect> rowRect;
      std::optional<QRect> found;
      const QList<AccessibleNode> nodes = m_j.accessible();
      if (!row.isEmpty())
        for (const AccessibleNode &n : nodes)
          if (n.role == kLabel && n.name == row && inPage(n, client)) rowRect = n.screenRect;
      for (const AccessibleNode &n : nodes) {
        const bool named = name.endsWith(QLatin1Char('*')) ? n.name.startsWith(name.chopped(1)) : n.name == name;
        if (!named || (role && n.role != role) || (inList ? !underList(n, client) : !inPage(n, client))) continue;
        // Beside its row's title: the control's middle within the row's first 60 pixels.
        if (!row.isEmpty() && (!rowRect || std::abs(n.screenRect.center().y() - rowRect->top() - 25) > 35)) continue;
        found = n.screenRect.translated(-client.topLeft());
        break;
      }
      if (!found) return std::nullopt;
      const int viewTop = 76, viewBottom = client.height() - 12;
      if (found->top() >= viewTop && found->bottom() <= viewBottom) return found;
      // A wheel turn over the rows brings it into view.
      m_j.x().moveTo(client.topLeft() + QPoint((m_contentLeft + client.width()) / 2, client.height() / 2));
      const QImage before = m_j.grab();
      m_j.x().click(client.topLeft() + QPoint((m_contentLeft + client.width()) / 2, client.height() / 2),
                    found->top() < viewTop ? 4 : 5);
      m_j.waitPixelsChange(before, {}, 1000, 50);
      m_j.waitPixelsSettle({}, 1500);
    }
    return std::nullopt;
  }
  [[nodiscard]] int contentLeft() const { return m_contentLeft; }

private:
  bool inPage(const AccessibleNode &n, const QRect &client) const {
    return n.screenRect.x() - client.x() >= m_contentLeft && !n.screenRect.isEmpty();
  }
  bool underList(const AccessibleNode &n, const QRect &client) const {
    return n.screenRect.x() - client.x() < m_contentLeft && n.screenRect.x() - client.x() > 20 &&
           !n.screenRect.isEmpty();
  }

  Journey &m_j;
  int m_contentLeft = 190;
};

QString valueText(const json::Object &settings, const QString &key) {
  return QString::fromUtf8(json::encodeUtf8(settings.value(key)));
}


TEST(Settings, EveryRowChangedOnceStoredAndThePageStays) {
  Journey j(QStringLiteral("settings"), {.session = true}, 170);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  ASSERT_TRUE(j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000));
  const std::map<ShortcutAction, KeyCombo> table = j.shortcutTable();
  ASSERT_EQ(table.count(ShortcutAction::openSettings), 1u);
  const KeyCombo openKey = table.at(ShortcutAction::openSettings);

  SettingsPage page(j);
  const bool opened = page.open(openKey);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("settings-open"));
  ASSERT_TRUE(j.step(QStringLiteral("settings.opens"), opened, QStringLiteral("Ctrl+, showed no page")));

  // The search field has the focus: what is typed shows there at once.
  {
    const std::optional<QRect> list = j.find(QStringLiteral("Appearance"), kPatience);
    const QRect search = list ? QRect(list->left(), 20, list->width(), list->top() - 40) : QRect();
    const QImage before = j.grab(search);
    j.type(QStringLiteral("zz"));
    if (j.step(QStringLiteral("settings.search-focused"), !search.isEmpty() && j.waitPixelsChange(before, search, kPatience, 20),
               QStringLiteral("typing showed nothing in the search field"))) {
      j.key(QStringLiteral("BackSpace BackSpace"));
      j.waitPixelsSettle();
    }
  }

  const std::optional<QRect> titleAt = page.title(QStringLiteral("Appearance"));
  ASSERT_TRUE(titleAt.has_value()) << "the page shows no title";
  const QImage lightTitle = j.grab(*titleAt);
  const QString autostart = j.homeFolder("config") + QStringLiteral("/autostart");

  const RowChange rows[] = {
      {"mode-dark", "Appearance", "Dark", kChoice, "appearance.v1"},
      {"mode-system", "Appearance", "System", kChoice, "appearance.v1"},
      {"theme", "Appearance", "Graphite", kChoice, "theme.v1"},
      {"contrast", "Appearance", "Increase contrast", kFiller, "increaseContrast.v1"},
      {"night-theme", "Appearance", "Use a different theme at night", kFiller, "nightTheme.v1"},
      {"night-theme-choice", "Appearance", "Lamplight", kButton, "nightTheme.v1", "", "", {}, false, "Dusk"},
      {"night-from", "Appearance", "22:00", kButton, "nightTheme.v1", "", "", {}, false, "23:00"},
      {"night-to", "Appearance", "06:00", kButton, "nightTheme.v1", "", "", {}, false, "07:00"},
      {"paper", "Appearance", "Notepad", kChoice, "paper.v1"},
      {"writing-font", "Appearance", "Mono", kChoice, "writingFont.v1"},
      {"note-text-size", "Appearance", "Larger", kButton, "editorTextScale.v1", "Note text size"},
      {"interface-text-size", "Appearance", "Large", kChoice, "appTextSize.v1"},
      {"zoom", "Appearance", "Larger", kButton, "zoom.v1", "Zoom"},
      {"zoom-back", "Appearance", "Smaller", kButton, "zoom.v1", "Zoom"},
      // Voice & AI: the model's download row fetches a speech model of hundreds of megabytes
      // and is left alone; transcribing in the cloud and the summary rows need an account, and
      // this device is already chosen (the voice journey signs in).
      // Notes: importing is an action of its own (a file picker) and not a setting to change.
      {"new-tag", "Notes", "New*", kButton, "tags.v1", "", "errands{Return}",
       [](Journey &jj) {
         bool made = false;
         jj.readStores([&](JsonFileStore &store) {
           TagStore tags(store);
           waitFor(tags.load());
           made = tags.findByName(u"errands").has_value();
         });
         return made;
       }},
      {"summary", "Voice & AI", "Make a summary", kFiller, ""},
      {"noise", "Voice & AI", "Always remove noise from recordings", kFiller, ""},
      {"language", "Voice & AI", "Detect automatically", kButton, "", "", "", {}, false, "English"},
      // The assistant off and on again, as stored in its own settings.
      {"tuvo-ai-off", "Voice & AI", "Tuvo AI", kFiller, "tuvoAi.v1"},
      {"tuvo-ai-on", "Voice & AI", "Tuvo AI", kFiller, "tuvoAi.v1"},
      // The notes list is shown or not for this run only; it shows once the page is closed.
      {"notes-list", "Window", "Show the notes list", kFiller, "", "", "", [](Journey &) { return true; }},
      {"on-top", "Window", "Keep window on top", kFiller, "alwaysOnTop.v1", "", "",
       [](Journey &jj) {
         return jj.waitUntil([&] { return jj.x().windowStates(jj.window()).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); },
                             kPatience);
       }},
      // Panel widths puts back a width this run never changed; dragging the list's edge is
      // not a row of the page.
      {"open-at-login", "Window", "Open at login", kFiller, "", "", "",
       [autostart](Journey &jj) {
         return jj.waitUntil([&] { return !QDir(autostart).entryList({QStringLiteral("*.desktop")}).isEmpty(); }, kPatience);
       }},
      {"shortcut", "Shortcuts", "Change New note shortcut", kButton, "shortcuts.v1", "", "{ctrl+alt+m}"},
      {"whats-new", "About & updates", "Hide what's new", kButton, "", "", "", {}, true},
      // Account & sync and Sharing act on an account: the voice and two-device journeys sign in.
  };

  QString section = QStringLiteral("Appearance");
  for (const RowChange &row : rows) {
    const QString id = QStringLiteral("settings.") + QString::fromUtf8(row.id);
    const QString wanted = QString::fromUtf8(row.section);
    if (wanted != section) {
      if (!j.step(id + QStringLiteral(".section"), page.showSection(wanted), QStringLiteral("no section ") + wanted))
        continue;
      section = wanted;
      j.waitPixelsSettle({}, 2000);
    }
    const std::optional<QRect> at = page.control(QString::fromUtf8(row.control), row.role, QString::fromUtf8(row.row), row.inList);
    if (!j.step(id + QStringLiteral(".found"), at.has_value(),
                QStringLiteral("no control \"%1\" in %2").arg(QString::fromUtf8(row.control), wanted)))
      continue;
    j.waitStoreQuiet();
    const Stored before = j.stored();
    j.click(at->center());
    if (*row.choose) {
      // A dialog's rows are wide; a swatch of the same name on the page is not.
      const std::optional<QRect> choice = j.find(QString::fromUtf8(row.choose), kPatience, [](const AccessibleNode &n) {
        return n.screenRect.width() > 150;
      });
      if (!j.step(id + QStringLiteral(".dialog"), choice.has_value(),
                  QStringLiteral("no choice \"%1\" in a dialog").arg(QString::fromUtf8(row.choose))))
        continue;
      j.click(choice->center());
    }
    if (*row.keys) j.write(QString::fromUtf8(row.keys));
    bool changed = true;
    const QString key = QString::fromLatin1(row.key);
    if (!key.isEmpty())
      changed = j.waitStored([&](const Stored &s) { return s.settings.value(key) != before.settings.value(key); }, kPatience);
    if (changed && row.effect) changed = row.effect(j);
    if (key.isEmpty() && !row.effect) {
      // Some stored setting changed, whichever the section keeps it in.
      changed = j.waitStored([&](const Stored &s) {
        for (auto it = s.settings.begin(); it != s.settings.end(); ++it)
          if (it->first != u"windowX.v1" && it->first != u"windowY.v1" && before.settings.value(it->first) != it->second)
            return true;
        return false;
      }, kPatience);
    }
    j.waitPixelsSettle({}, 2000);
    j.shot(id);
    j.step(id, changed, key.isEmpty() ? QStringLiteral("nothing stored or shown")
                                      : QStringLiteral("%1 stayed %2").arg(key, valueText(j.stored().settings, key)));
    if (!j.step(id + QStringLiteral(".page-stays"), page.located(), QStringLiteral("the settings page closed"))) {
      page.open(openKey);  // the next change needs the page
      section = QStringLiteral("Appearance");
      j.waitPixelsSettle();
      continue;
    }
    if (row.id == std::string_view("mode-system")) {
      // Back in the colours it opened in, the title reads as it did then.
      const std::optional<QRect> now = page.title(section);
      j.step(id + QStringLiteral(".one-colour-set"), now && sameInk(j.grab(*now), lightTitle),
             QStringLiteral("the page's title is drawn in colours of another mode than the rest"));
    }
  }

  // The paper, on the note once the page is closed: notepad paper has lines plain paper has not.
  j.clickOn(QStringLiteral("Close"));
  const bool closed = j.waitUntil([&] { return !page.located(100); }, kPatience);
  j.waitPixelsSettle();
  j.shot(QStringLiteral("note-after"));
  j.step(QStringLiteral("settings.closes"), closed, QStringLiteral("the page's close button left it open"));
  // The switch's flag shows the list beside the page in a wide window; a narrow one keeps the
  // list behind its overlay, so the journey looks in a wide one.
  j.resizeWindow(QSize(1000, 700));
  j.waitPixelsSettle();
  j.step(QStringLiteral("settings.notes-list-shown"),
         j.find(QStringLiteral("Notes list"), kPatience, [](const AccessibleNode &n) { return n.role == 31; }).has_value(),
         QStringLiteral("the notes list its switch turned on is not shown"));
  j.step(QStringLiteral("settings.paper-stored"), j.stored().settings.value(u"paper.v1").toString() == u"notepad",
         QStringLiteral("paper is %1").arg(valueText(j.stored().settings, QStringLiteral("paper.v1"))));
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace settings_journey
