// The invitation cards of the sidebar over a scripted sharing controller.
#include "ui/sidebar/views/invitation_cards.h"

#include "kit/toast_center.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The two kinds of missing name stay apart here: `std::nullopt` is no name at all, an empty string
// is a name that was sent blank, and the table below expects both to fall back to the address. The
// default role is the one whose detail reads "Can edit".
sharing::ReceivedInvite invite(const QString &token, const QString &space, const QString &by,
                               std::optional<QString> name, sharing::SpaceRole role = sharing::SpaceRole::member) {
  sharing::ReceivedInvite i;
  i.token = token;
  i.spaceName = space;
  i.invitedBy = by;
  i.invitedByName = std::move(name);
  i.role = role;
  return i;
}

TEST(InvitationTexts, HeadlineDetailAndInitial) {
  using sharing::SpaceRole;
  const struct {
    sharing::ReceivedInvite invite;
    QString headline;
    QString detail;
    QString initial;
  } cases[] = {
      {invite(u"t"_s, u"With bob"_s, u"ann@example.com"_s, std::nullopt),
       u"ann@example.com invited you to share notes"_s, u"Can edit"_s, u"A"_s},
      {invite(u"t"_s, u"Book club"_s, u"ann@example.com"_s, u"ANN@Example.com"_s, SpaceRole::viewer),
       u"ann@example.com invited you to Book club"_s, u"Can view"_s, u"A"_s},
      {invite(u"t"_s, u"Book club"_s, u"ann@example.com"_s, u" ann Lee"_s, SpaceRole::owner),
       u" ann Lee invited you to Book club"_s, u"ann@example.com · Owner"_s, u"A"_s},
      {invite(u"t"_s, u"  Shared by link "_s, u"bo@example.com"_s, u"Bo"_s), u"Bo invited you to share notes"_s,
       u"bo@example.com · Can edit"_s, u"B"_s},
      {invite(u"t"_s, u"With bob smith"_s, u"bo@example.com"_s, u""_s),
       u"bo@example.com invited you to With bob smith"_s, u"Can edit"_s, u"B"_s},
      {invite(u"t"_s, u"with bob"_s, u"bo@example.com"_s, std::nullopt), u"bo@example.com invited you to with bob"_s,
       u"Can edit"_s, u"B"_s},
      {invite(u"t"_s, u"With "_s, u""_s, std::nullopt), u" invited you to With "_s, u"Can edit"_s, u"?"_s},
      {invite(u"t"_s, u"<b>Club</b>"_s, u"x@example.com"_s, u"\U0001F600 Joy"_s),
       u"\U0001F600 Joy invited you to <b>Club</b>"_s, u"x@example.com · Can edit"_s, u"\U0001F600"_s},
  };
  for (const auto &c : cases) {
    // The rows share three expectations, so the headline in the trace is what tells which row
    // failed.
    SCOPED_TRACE(c.headline.toStdString());
    EXPECT_EQ(invitationHeadline(c.invite), c.headline);
    EXPECT_EQ(invitationDetail(c.invite), c.detail);
    // The initial skips leading blanks and is upper-cased: " ann Lee" gives "A", though the
    // headline keeps the blank. The emoji takes two UTF-16 units and has to come back whole, not
    // as its first half, and with neither name nor address the result is "?".
    EXPECT_EQ(invitationInitial(c.invite), c.initial);
  }
}

// Each call waits until the test answers it.
class ScriptedInvitations final : public InvitationsController {
public:
  // `QPromise` can be moved but not copied; the shared pointer makes a call copyable for the list
  // and keeps the promise alive. A promise destroyed unfinished would cancel its future.
  struct Call {
    QString what;
    QString subject;
    std::shared_ptr<QPromise<SharingOutcome>> promise;
  };
  QList<sharing::ReceivedInvite> invites;
  QList<Call> calls;

  QList<sharing::ReceivedInvite> receivedInvites() const override { return invites; }
  QFuture<SharingOutcome> acceptInvite(const QString &token) override { return record(u"accept"_s, token); }
  QFuture<SharingOutcome> declineInvite(const QString &token) override { return record(u"decline"_s, token); }
  QFuture<SharingOutcome> blockPerson(const QString &email) override { return record(u"block"_s, email); }

  // `index` counts calls in the order they were made, over the whole test, and has to exist
  // already. An outcome of `std::nullopt` means success, a `SharingFailure` the refusal. Answer an
  // index once, since a finished promise takes no further result.
  void answer(int index, SharingOutcome outcome) {
    calls[index].promise->addResult(outcome);
    calls[index].promise->finish();
    QApplication::processEvents();
    // The second pass picks up what handlers posted during the first, so expectations right after
    // `answer()` see the settled list and toast.
    QApplication::processEvents();
  }

private:
  QFuture<SharingOutcome> record(const QString &what, const QString &subject) {
    auto promise = std::make_shared<QPromise<SharingOutcome>>();
    // Started but not finished: the caller gets a running future, which is what holds the list in
    // its busy state until `answer()`.
    promise->start();
    calls.append({what, subject, promise});
    return promise->future();
  }
};

// The window, the controller and the counters are fixture members, so they outlive a list made
// inside a test body, whose callbacks point back at them.
class InvitationCardsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(400, 700);
    // Children count as visible only while their window is shown, and layouts and the search for
    // an open menu depend on that.
    window.show();
    controller.invites = {invite(u"tok1"_s, u"Book club"_s, u"ann@example.com"_s, u"Ann"_s),
                          invite(u"tok2"_s, u"With bo"_s, u"bo@example.com"_s, std::nullopt)};
  }
  std::unique_ptr<SidebarInvitations> makeList() {
    SidebarInvitationsConfig config;
    config.controller = &controller;
    config.onJoined = [this] { ++joined; };
    // Stands in for the dialog by keeping its callback. The test answers later through
    // `pendingTerms`, which leaves time to look at the state while the question is open.
    config.showSharingTermsDialog = [this](QWidget *, std::function<void(bool)> agreed) {
      ++termsShown;
      pendingTerms = std::move(agreed);
    };
    // The window is the parent, yet the pointer owns the list: it is destroyed first and takes
    // itself out of the window's children, so nothing is deleted twice.
    auto list = std::make_unique<SidebarInvitations>(config, &window);
    list->resize(380, 400);
    list->show();
    return list;
  }
  // Empty both when the window has no toast center and when no toast is up. It is read afresh at
  // each call, so a test asserts there is a toast before it looks inside for the first time.
  std::optional<ToastState> toast() {
    const ToastCenter *center = toastCenterFor(&window);
    return center ? center->current() : std::nullopt;
  }
  static QList<QAbstractButton *> buttonsOf(SidebarInvitations &list) {
    QList<QAbstractButton *> all;
    for (InvitationCard *card : list.cards())
      all << card->acceptButton() << card->declineButton() << card->moreButton();
    return all;
  }

  QWidget window;
  ScriptedInvitations controller;
  int joined = 0;
  int termsShown = 0;
  std::function<void(bool)> pendingTerms;
};

TEST_F(InvitationCardsTest, CardsShowTheirInvitationsAndAllButtonsWaitForTheRunningAction) {
  auto list = makeList();
  ASSERT_EQ(list->cards().size(), 2);
  InvitationCard *first = list->cardOf(u"tok1"_s);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->headline()->text(), u"Ann invited you to Book club"_s);
  EXPECT_EQ(first->initial(), u"A"_s);
  EXPECT_EQ(first->moreButton()->objectName(), u"sidebar-invite-more-tok1"_s);
  EXPECT_EQ(first->acceptButton()->objectName(), u"sidebar-invite-accept-tok1"_s);
  EXPECT_EQ(list->cardOf(u"tok2"_s)->headline()->text(), u"bo@example.com invited you to share notes"_s);
  for (QAbstractButton *b : buttonsOf(*list)) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  // Positions are read after an event pass, because the layout may still be pending after showing
  // or resizing.
  QApplication::processEvents();
  EXPECT_FALSE(first->buttonsWrapped());
  EXPECT_EQ(first->acceptButton()->y(), first->declineButton()->y());
  // The same card is measured at two widths: at 380 both buttons share a line and so the same y,
  // at 150 Accept drops below Decline. Going back to 380 undoes the narrow layout before the
  // clicks.
  list->resize(150, 400);
  QApplication::processEvents();
  EXPECT_TRUE(first->buttonsWrapped()) << "a narrow card puts Accept on a second line";
  EXPECT_GT(first->acceptButton()->y(), first->declineButton()->y());
  list->resize(380, 400);
  QApplication::processEvents();

  first->acceptButton()->click();
  ASSERT_EQ(controller.calls.size(), 1);
  EXPECT_EQ(controller.calls[0].what, u"accept"_s);
  EXPECT_EQ(list->busyToken(), u"tok1"_s);
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->message, u"Joining…"_s);
  EXPECT_TRUE(toast()->progress);
  // Both cards are checked, not just the clicked one: while tok1 runs, the buttons of tok2 are
  // disabled too.
  for (QAbstractButton *b : buttonsOf(*list)) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // A second action asked for in code while one runs does nothing.
  list->runInvitationAction(
      controller.invites[1], [this] { return controller.declineInvite(u"tok2"_s); }, u"Invitation declined"_s,
      u"Declining…"_s, false);
  // Still one call: the lambda for tok2 was dropped without being invoked, so the controller never
  // heard of it.
  EXPECT_EQ(controller.calls.size(), 1);

  controller.answer(0, std::nullopt);
  EXPECT_EQ(toast()->message, u"Joined. The notes arrive when someone already sharing them next opens Tuvo Notes."_s);
  EXPECT_EQ(joined, 1);
  EXPECT_FALSE(list->busyToken());
  for (QAbstractButton *b : buttonsOf(*list)) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

  // A refused decline: the service's sentence as a failure; the invitation stays.
  list->cardOf(u"tok2"_s)->declineButton()->click();
  ASSERT_EQ(controller.calls.size(), 2);
  EXPECT_EQ(controller.calls[1].what, u"decline"_s);
  EXPECT_EQ(toast()->message, u"Declining…"_s);
  controller.answer(1, SharingFailure{u"network"_s, u"Couldn't reach Tuvo cloud."_s});
  // The failure's text is shown word for word; its code "network" does not appear in the toast.
  EXPECT_EQ(toast()->message, u"Couldn't reach Tuvo cloud."_s);
  EXPECT_TRUE(toast()->error);
  EXPECT_NE(list->cardOf(u"tok2"_s), nullptr);
  EXPECT_EQ(joined, 1);
}

// Call indexes run through all three rounds: 0 is refused and the terms declined; 1 is refused,
// agreed to, and 2 succeeds; 3 is refused, agreed to, and 4 is refused again.
TEST_F(InvitationCardsTest, TermsNotYetAgreedAskOnceAndRetryOnce) {
  auto list = makeList();
  // The code, not the text, is what leads to the dialog instead of a failure toast. The text
  // matters in the last round, where it becomes the message.
  const SharingFailure terms{kSharingTermsRequired, u"Agree to the sharing terms first."_s};

  // Refused: no failure toast, the card stays, the buttons come back.
  list->cardOf(u"tok1"_s)->acceptButton()->click();
  controller.answer(0, terms);
  EXPECT_EQ(termsShown, 1);
  EXPECT_FALSE(toast().has_value()) << "the progress toast goes while the terms are asked";
  pendingTerms(false);
  QApplication::processEvents();
  EXPECT_EQ(controller.calls.size(), 1);
  EXPECT_FALSE(toast().has_value());
  EXPECT_FALSE(list->busyToken());
  EXPECT_NE(list->cardOf(u"tok1"_s), nullptr);
  EXPECT_EQ(joined, 0);

  // Agreed: exactly one more attempt, which goes through.
  list->cardOf(u"tok1"_s)->acceptButton()->click();
  controller.answer(1, terms);
  EXPECT_EQ(termsShown, 2);
  EXPECT_TRUE(list->busyToken()) << "still running while the terms are asked";
  pendingTerms(true);
  // No event pass stands between the agreement and this check, so the retry has to start from
  // within the callback itself.
  ASSERT_EQ(controller.calls.size(), 3);
  EXPECT_EQ(controller.calls[2].what, u"accept"_s);
  EXPECT_EQ(toast()->message, u"Joining…"_s);
  controller.answer(2, std::nullopt);
  EXPECT_EQ(controller.calls.size(), 3);
  EXPECT_EQ(joined, 1);
  EXPECT_FALSE(toast()->error);

  // The retry asks for the terms again: a failure this time, no second dialog.
  list->cardOf(u"tok1"_s)->acceptButton()->click();
  controller.answer(3, terms);
  pendingTerms(true);
  controller.answer(4, terms);
  // Three dialogs for three clicks, although five calls were made: the retry does not open one of
  // its own.
  EXPECT_EQ(termsShown, 3);
  EXPECT_EQ(controller.calls.size(), 5);
  EXPECT_EQ(toast()->message, terms.text);
  EXPECT_TRUE(toast()->error);
  EXPECT_FALSE(list->busyToken());
}

TEST_F(InvitationCardsTest, AListClosedWhileItsActionRunsStillFinishesTheToast) {
  auto list = makeList();
  list->cardOf(u"tok2"_s)->declineButton()->click();
  // Destroys the list with the call still open. What handles the answer may therefore not rely on
  // the list; the toast is reached through the window, which lives on.
  list.reset();
  controller.answer(0, std::nullopt);
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->message, u"Invitation declined"_s);
  EXPECT_FALSE(toast()->progress);
}

TEST_F(InvitationCardsTest, TheCardMenuReportsOrBlocksTheInviter) {
  std::optional<sharing::ReportTarget> reported;
  SidebarInvitationsConfig config;
  config.controller = &controller;
  config.showReportDialog = [&](QWidget *, const sharing::ReportTarget &target) { reported = target; };
  SidebarInvitations list(config, &window);
  list.resize(380, 400);
  list.show();
  // Looks for a visible menu rather than the first one found, as a menu closed earlier may still
  // be among the window's children.
  const auto openMenu = [&]() -> MenuView * {
    list.cardOf(u"tok1"_s)->moreButton()->click();
    for (MenuView *menu : window.findChildren<MenuView *>()) {
      if (menu->isVisible()) return menu;
    }
    return nullptr;
  };

  MenuView *menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const QList<MenuEntry> entries = menu->navigator().entries();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].key, u"invite-report-tok1"_s);
  EXPECT_EQ(entries[0].action.label, u"Report…"_s);
  EXPECT_EQ(entries[1].key, u"invite-block-tok1"_s);
  EXPECT_EQ(entries[1].action.label, u"Block Ann"_s);
  // A fresh menu has nothing highlighted: one Down reaches Report, and two Downs, further below,
  // reach Block.
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->kind, sharing::ReportKind::invitation);
  EXPECT_EQ(reported->token, u"tok1"_s);
  EXPECT_EQ(reported->email, u"ann@example.com"_s);
  EXPECT_TRUE(controller.calls.isEmpty()) << "a report runs nothing else";

  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(controller.calls.size(), 1);
  EXPECT_EQ(controller.calls[0].what, u"block"_s);
  // The call carries the address, while the label and the toasts use the name.
  EXPECT_EQ(controller.calls[0].subject, u"ann@example.com"_s);
  EXPECT_EQ(toast()->message, u"Blocking…"_s);
  controller.answer(0, std::nullopt);
  EXPECT_EQ(toast()->message, u"Blocked Ann"_s);

  // Dismissed: nothing.
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(controller.calls.size(), 1);
}

TEST_F(InvitationCardsTest, ManyInvitationsScrollWithinHalfTheBody) {
  // Nine more on top of the fixture's two make eleven cards, more than fit into half of the body.
  // The empty braces leave the name unset.
  for (int i = 3; i < 12; ++i)
    controller.invites.append(invite(u"tok%1"_s.arg(i), u"Group %1"_s.arg(i), u"p%1@example.com"_s.arg(i), {}));
  SidebarInvitationsConfig config;
  config.controller = &controller;
  auto *list = new SidebarInvitations(config);
  auto *notes = new QLabel(u"notes"_s);
  SidebarBody body(list, notes, &window);
  body.resize(300, 500);
  body.show();
  QApplication::processEvents();
  ASSERT_NE(body.invitationsScroll(), nullptr);
  // 500 / 2 = 250: the scroll view stops at its cap, and the notes list starts at y 250 and fills
  // the other 250.
  EXPECT_EQ(body.invitationsScroll()->height(), 250);
  EXPECT_EQ(body.notesList()->geometry(), QRect(0, 250, 300, 250));
  EXPECT_EQ(body.notesList()->objectName(), u"sidebar-note-list"_s);

  // Without invitations the notes list gets the full 500. No event pass is needed here, as showing
  // a widget delivers its pending resize.
  SidebarBody plain(nullptr, new QLabel(u"notes"_s), &window);
  plain.resize(300, 500);
  plain.show();
  EXPECT_EQ(plain.notesList()->geometry(), QRect(0, 0, 300, 500));
}

}  // namespace
}  // namespace tuvo
