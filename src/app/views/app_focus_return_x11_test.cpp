// Where the keyboard focus goes when a popup, dialog, panel or screen ends, in the whole
// application on a real X display with a window manager (scripts/on-xvfb.sh): the pointer and
// the keys go through the X server (xdotool), so a press gives the focus as a person's does.
#include "app/views/testdata/app_keys_fixture.h"

#include "ai/views/assistant_panel.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "settings/app_settings.h"
#include "ui/sidebar/views/notes_page_header.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QVariantAnimation>
#include <QPointer>
#include <QStandardPaths>

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The menu on show in the window, or null.
MenuView *shownMenuIn(const QWidget &window) {
  for (MenuView *menu : window.findChildren<MenuView *>()) {
    if (menu->isVisible()) return menu;
  }
  return nullptr;
}

class FocusReturnOnXTest : public AppKeysTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != u"xcb"_s || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
      GTEST_SKIP() << "needs an X display and xdotool: run through scripts/on-xvfb.sh";
    AppKeysTest::SetUp();
    ASSERT_TRUE(activateOnX(*app->window())) << "the window did not get the keyboard";
  }
  bool keys(const QString &combo) { return runXdotool({u"key"_s, u"--delay"_s, u"40"_s, combo}); }
  bool type(const QString &text) { return runXdotool({u"type"_s, u"--delay"_s, u"40"_s, text}); }
  bool clickAt(const QWidget *w, QPoint at = {}) {
    if (!w) return false;
    const QPoint g = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
    return runXdotool({u"mousemove"_s, QString::number(g.x()), QString::number(g.y()), u"click"_s, u"1"_s});
  }
  // A note with the caret at the end of "Milk", typed from the X keyboard.
  QString noteWithCaret() {
    const QString id = app->home()->createNote();
    EXPECT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
    EXPECT_NE(focusedEditorOf(id), nullptr);
    EXPECT_TRUE(type(u"Milk"_s));
    EXPECT_TRUE(spinUntil([&] { return bodyOf(id).startsWith(u"Milk"_s); })) << bodyOf(id).toStdString();
    return id;
  }
  // The page's More menu, then a press on one of its entries.
  bool chooseFromMore(const QString &entryKey) {
    if (!clickAt(app->homeView()->header()->moreButton())) return false;
    MenuView *menu = nullptr;
    if (!spinUntil([&] { return (menu = shownMenuIn(*app->window())) != nullptr; })) return false;
    const QList<MenuEntry> &entries = menu->navigator().entries();
    for (int i = 0; i < entries.size(); ++i) {
      if (entries[i].key == entryKey) return clickAt(menu, menu->entryRect(i).center());
    }
    return false;
  }
  [[nodiscard]] static QString focusedKey() {
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : u"(nothing)"_s;
  }
  [[nodiscard]] bool shownOverlay() const {
    for (QWidget *w : app->window()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
      if (w->isVisible() && w->inherits("tuvo::OverlayBarrier")) return true;
    }
    return false;
  }
};

struct EndedCase {
  const char *what;
  std::function<bool()> open;  // true once it is on show
  QString end;                 // the X keys that end it
};

// After each of these ends, the next keys go into the note at its caret.
TEST_F(FocusReturnOnXTest, TypingAfterADialogPopupOrScreenEndsGoesIntoTheNote) {
  const EndedCase cases[] = {
      {"Tasks, then Notes", [this] { return keys(u"alt+2"_s) && spinUntil([&] { return app->home()->tasksShown(); }); },
       u"alt+1"_s},
      {"More, Move to folder…",
       [this] { return chooseFromMore(u"page-more-folder"_s) && spinUntil([&] { return shownOverlay(); }); },
       u"Escape"_s},
      {"Settings", [this] { return keys(u"ctrl+comma"_s) && spinUntil([&] { return shownSettings() != nullptr; }); },
       u"Escape"_s},
      {"the More menu itself",
       [this] {
         return clickAt(app->homeView()->header()->moreButton()) &&
                spinUntil([&] { return shownMenuIn(*app->window()) != nullptr; });
       },
       u"Escape"_s},
  };
  const QString id = noteWithCaret();
  ASSERT_FALSE(HasFailure());
  QString expected = bodyOf(id);
  int round = 0;
  for (const EndedCase &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.open());
    ASSERT_TRUE(keys(c.end));
    ASSERT_TRUE(spinUntil([&] { return !shownOverlay() && !app->home()->tasksShown(); }));
    const QString word = u" W"_s + QString::number(++round);
    ASSERT_TRUE(type(word));
    expected.insert(expected.indexOf(u"Milk"_s) + 4 + (round - 1) * 3, word);
    EXPECT_TRUE(spinUntil([&] { return bodyOf(id) == expected; }))
        << bodyOf(id).toStdString() << " ; the focus is on " << focusedKey().toStdString();
    expected = bodyOf(id);
  }
}

// A new screen gives its first field the keys, and the window's keys go on working from there.
TEST_F(FocusReturnOnXTest, TheNewScreensFirstFieldTakesTheKeysAndTheWindowKeysStillAct) {
  (void)noteWithCaret();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(keys(u"alt+2"_s));
  ASSERT_TRUE(spinUntil([&] { return app->home()->tasksShown(); }));
  EXPECT_TRUE(spinUntil([&] { return focusedKey() == u"tasks-add-field"_s; })) << focusedKey().toStdString();
  ASSERT_TRUE(keys(u"alt+1"_s));
  ASSERT_TRUE(spinUntil([&] { return !app->home()->tasksShown(); }));
  ASSERT_TRUE(keys(u"alt+3"_s));
  EXPECT_TRUE(spinUntil([&] { return app->home()->currentSpace() == LibrarySpace::drawings; }));
  ASSERT_TRUE(keys(u"alt+5"_s));
  EXPECT_TRUE(spinUntil([&] { return app->home()->currentCollection() == NotesShow::archive; }));
}

// Taking the note off the assistant's question leaves the keys in the ask box.
TEST_F(FocusReturnOnXTest, RemovingTheNoteChipKeepsTheKeysInTheAskBox) {
  (void)noteWithCaret();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(keys(u"ctrl+j"_s));
  AssistantPanel *panel = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (panel = app->window()->findChild<AssistantPanel *>()) && panel->isVisible(); }));
  QWidget *remove = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    remove = panel->findChild<QWidget *>(u"tuvo-ai-chip-remove"_s);
    return remove && remove->isVisible() && panel->field()->hasFocus();
  })) << focusedKey().toStdString();
  ASSERT_TRUE(clickAt(remove));
  ASSERT_TRUE(spinUntil([&] { return panel->findChild<QWidget *>(u"tuvo-ai-chip"_s) == nullptr; }));
  ASSERT_TRUE(type(u"What"_s));
  EXPECT_TRUE(spinUntil([&] { return panel->field()->toPlainText() == u"What"_s; }))
      << panel->field()->toPlainText().toStdString() << " ; the focus is on " << focusedKey().toStdString();
}

struct SettingsChoiceCase {
  QString key;
  std::function<bool(AppSettings &)> made;
};

// Escape ends the settings page after a choice rebuilt the row that was pressed.
TEST_F(FocusReturnOnXTest, EscapeClosesSettingsAfterAModeOrTextSizeIsChosen) {
  const SettingsChoiceCase cases[] = {
      {u"appearance-dark"_s, [](AppSettings &s) { return s.appearance().value() == AppearanceMode::dark; }},
      {u"app-text-size-large"_s, [](AppSettings &s) { return s.appTextSize().value() == AppTextSize::large; }},
  };
  for (const SettingsChoiceCase &c : cases) {
    const QString &choice = c.key;
    SCOPED_TRACE(choice.toStdString());
    app->openSettings(u"appearance"_s);
    const auto shown = [&]() -> QWidget * {
      SettingsPage *page = shownSettings();
      QWidget *found = page ? page->findChild<QWidget *>(choice) : nullptr;
      return found && found->isVisible() ? found : nullptr;
    };
    // Late answers rebuild the page (a new row shows a moment after it is built) and a reveal
    // scrolls it: the X press goes where the button stood still on two looks in a row.
    QPointer<QWidget> button;
    QRect lastAt;
    const auto standingStill = [&] {
      SettingsPage *page = shownSettings();
      QWidget *now = shown();
      const bool scrolling = page && page->revealAnimation() &&
                             page->revealAnimation()->state() == QAbstractAnimation::Running;
      const QRect at = now ? QRect(now->mapToGlobal(QPoint(0, 0)), now->size()) : QRect();
      const bool still = now && !scrolling && now == button.data() && at == lastAt;
      button = now;
      lastAt = at;
      return still;
    };
    // The choice rebuilds the pressed row; a rebuild for a late answer that came between the
    // press and its release takes the press with the old row, and it is made again.
    bool made = false;
    for (int press = 0; press < 3 && !made; ++press) {
      button = nullptr;
      ASSERT_TRUE(spinUntil(standingStill));
      ASSERT_TRUE(clickAt(button));
      ASSERT_TRUE(spinUntil([&] { return button.isNull() && shown() != nullptr; }));
      made = c.made(app->settings());
    }
    ASSERT_TRUE(made) << "the press never made the choice";
    ASSERT_TRUE(keys(u"Escape"_s));
    EXPECT_TRUE(spinUntil([&] { return shownSettings() == nullptr; })) << "the focus is on " << focusedKey().toStdString();
    if (shownSettings()) {
      shownSettings()->close();
      spinUntil([&] { return shownSettings() == nullptr; });
    }
  }
}

}  // namespace
}  // namespace tuvo
