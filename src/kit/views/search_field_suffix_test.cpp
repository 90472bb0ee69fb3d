// The search box's trailing part and the view that rebuilds from an observable.

#include "kit/views/search_field_suffix.h"

#include "core/observable.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/observed_builder.h"
#include "kit/views/open_external_url.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QLabel>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Supplies boxes with a bound shortcut; a test that needs an unbound one clears the label itself.
class SearchSuffixTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  int clears = 0;
  [[nodiscard]] SearchBoxState boxWith(const QString &text, bool clearable, bool hovered) {
    SearchBoxState box;
    box.text = text;
    // Left unset, onClear is an empty std::function and tests as false. The callback captures the
    // fixture, so a box or button holding it must not be used after the test.
    if (clearable) box.onClear = [this] { ++clears; };
    box.shortcutLabel = u"Ctrl + K"_s;
    box.label = u"Search notes"_s;
    box.hovered = hovered;
    return box;
  }
};

TEST_F(SearchSuffixTest, ClearButtonWithTextAndCallbackWhateverTheHover) {
  struct Case {
    const char *what;
    QString text;
    bool clearable;
    bool hovered;
    SearchSuffixKind expected;
  };
  // The rows cover both ways to miss the clear button, no text and no callback, and show that
  // hover matters only once it is missed.
  const Case cases[] = {
      {"text, callback, no pointer", u"milk"_s, true, false, SearchSuffixKind::clear},
      {"text, callback, pointer", u"milk"_s, true, true, SearchSuffixKind::clear},
      {"text without callback is like empty: the hint on hover", u"milk"_s, false, true, SearchSuffixKind::hint},
      {"text without callback, no pointer", u"milk"_s, false, false, SearchSuffixKind::none},
      {"empty, pointer", QString(), true, true, SearchSuffixKind::hint},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(searchSuffixFor(boxWith(c.text, c.clearable, c.hovered)).kind, c.expected) << c.what;
  }
  // Empty text and a hovering pointer would give the hint, so the missing binding alone decides
  // this result.
  SearchBoxState unbound = boxWith(QString(), true, true);
  unbound.shortcutLabel.clear();
  EXPECT_EQ(searchSuffixFor(unbound).kind, SearchSuffixKind::none) << "without a binding nothing shows on hover";

  QWidget host;
  // Built without a parent, the widget has no owner in Qt, so the unique_ptr deletes it.
  std::unique_ptr<QWidget> built(searchFieldSuffix(boxWith(u"milk"_s, true, false), currentUiTheme(), 22));
  auto *button = qobject_cast<AppIconButton *>(built.get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), u"Clear search"_s);
  EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << "the field keeps its focus";
  // click() runs the handler before it returns, so the counter can be checked straight away.
  button->click();
  EXPECT_EQ(clears, 1);
}

TEST_F(SearchSuffixTest, TheHintNeedsTwiceItsWidthOfRoom) {
  const SearchBoxState box = boxWith(QString(), false, true);
  // The width depends on the font in use, so the test measures it and works with ratios instead of
  // fixed pixels.
  const double hint = searchHintWidth(u"Ctrl+K"_s);
  ASSERT_GT(hint, 0);
  // As with a 40 px hint: 70 px of room is too little, 80 px is enough.
  EXPECT_EQ(searchSuffixFor(box, hint * 70 / 40).kind, SearchSuffixKind::none);
  // 80 / 40 is exactly the factor 2, the smallest room that passes; 70 / 40 above is 1.75 and
  // falls short.
  const SearchSuffix shown = searchSuffixFor(box, hint * 80 / 40);
  EXPECT_EQ(shown.kind, SearchSuffixKind::hint);
  EXPECT_EQ(shown.compact, u"Ctrl+K"_s);

  std::unique_ptr<QWidget> built(searchFieldSuffix(box, currentUiTheme(), 22, hint * 2));
  auto *label = qobject_cast<QLabel *>(built.get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->objectName(), u"sidebar-search-shortcut"_s);
  EXPECT_EQ(label->text(), u"Ctrl+K"_s);
  EXPECT_EQ(label->toolTip(), u"Search notes · Ctrl + K"_s);
  EXPECT_EQ(label->accessibleName(), u"Search shortcut Ctrl + K"_s);
  // One pixel under the limit the builder returns null, so there is no widget to delete here.
  EXPECT_EQ(searchFieldSuffix(box, currentUiTheme(), 22, hint * 2 - 1), nullptr);
}

// Gives the test a public way to raise the change notification.
class CountingObservable final : public Observable {
public:
  void poke() { notifyChanged(); }
};

TEST_F(SearchSuffixTest, ObservedBuilderFollowsOnlyItsCurrentObservable) {
  CountingObservable first;
  CountingObservable second;
  int builds = 0;
  // Each built label carries its build number. The first build happens in the constructor, before
  // any notification.
  ObservedBuilder view(&first, [&builds](QWidget *parent) {
    ++builds;
    return new QLabel(QString::number(builds), parent);
  });
  EXPECT_EQ(builds, 1);
  first.poke();
  EXPECT_EQ(builds, 2);
  // Changing the observable rebuilds by itself, which takes the count from 2 to 3 without a poke.
  view.setObservable(&second);
  EXPECT_EQ(builds, 3);
  first.poke();
  EXPECT_EQ(builds, 3) << "the old observable is no longer heard";
  second.poke();
  EXPECT_EQ(builds, 4);
  // No event loop runs here, so pending deferred deletions are carried out by hand. A replaced
  // label still waiting for its deletion would otherwise be counted below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.findChildren<QLabel *>().size(), 1) << "one built view at a time";
}

TEST_F(SearchSuffixTest, AKeyCapOfOneCharacterIsStillTwentyByTwenty) {
  // Tries a symbol as well as a letter, since their glyphs can differ in width and both must reach
  // the minimum.
  for (const QString &key : {u"↵"_s, u"K"_s}) {
    const KeyCapLabel cap(key, false);
    EXPECT_GE(cap.sizeHint().width(), 20) << key.toStdString();
    EXPECT_GE(cap.sizeHint().height(), 20) << key.toStdString();
  }
  const KeyCapLabel wide(u"Ctrl+Shift+F"_s, false);
  EXPECT_GT(wide.sizeHint().width(), 20 + 12) << "a longer label widens the cap past its padding";
}

TEST(OpenExternalUrlTest, OnlyWebAndMailLinksLeaveTheApplication) {
  // Each of these would reach the desktop's opener, which may start a program for them.
  for (const char *link : {"file:///bin/sh", "javascript:alert(1)", "tuvo-x://run", "https://", "not a link"}) {
    EXPECT_FALSE(openExternalUrl(QUrl(QString::fromLatin1(link)))) << link;
  }
}

}  // namespace
}  // namespace tuvo
