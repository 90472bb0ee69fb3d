/*
 * Checks how links are written, opened and copied in a note, and how the selection toolbar with
 * its link editor and "turn into" menu appears and goes away. The panel is tested on its own
 * against a fake popup host and also through a whole editor, where a simulated clock decides when
 * it shows. The link editor hands the typed address to a callback, and the note editor encodes it
 * and writes the Markdown link.
 */
#include "testing/editor/formatting_test_support.h"

#include "core/text/link_detection.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::FakePopupHost;
using testing::FormattingFixture;

TEST(NoteLinksTest, InsertLinkWritesTheTargetAndKeepsTheWordSelected) {
  struct Case {
    const char16_t *address;
    const char16_t *expected;
  };
  // A blank becomes %20, since a bare one would end the link target. Parentheses are kept, but the
  // target then goes into angle brackets so that its ")" cannot close the link early. Angle
  // brackets in the address itself are encoded, as they would otherwise end that bracketed form.
  const Case cases[] = {
      {u"a b", u"see [word](a%20b) here"},
      {u"https://x.org/a_(b)", u"see [word](<https://x.org/a_(b)>) here"},
      {u"x <y> z", u"see [word](<x%20%3Cy%3E%20z>) here"},
  };
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QStringLiteral("see word here"));
    f.select(4, 8);
    f.editor->insertLink(QString::fromUtf16(c.address));
    EXPECT_EQ(f.text(), QString::fromUtf16(c.expected));
    // Only the word is selected, not the brackets: its start moves from 4 to 5 for the "[", so
    // further formatting still applies to the label.
    EXPECT_EQ(f.selectedText(), u"word");
  }
  FormattingFixture f;
  f.open(QStringLiteral("see word"));
  f.caret(5);
  f.editor->insertLink(QStringLiteral("x"));
  EXPECT_EQ(f.text(), u"see word") << "a caret makes no link";
}

TEST(NoteLinksTest, LinkCommandOpensTheLinkEditorOnTheToolbar) {
  FormattingFixture f;
  f.open(QStringLiteral("see word here"));
  f.select(4, 8);
  f.editor->startLink();
  LinkEditorPanel &panel = f.editor->linkPanel();
  ASSERT_TRUE(panel.isShown());
  EXPECT_TRUE(panel.linkEditorOpen());
  // The link field takes the focus in a frame callback and not during startLink, so one frame has
  // to run before the check.
  f.view.host.runFrame();
  EXPECT_TRUE(panel.linkFieldFocused());
  panel.setLinkText(QStringLiteral("a b"));
  panel.applyLink();
  EXPECT_EQ(f.text(), u"see [word](a%20b) here");
  EXPECT_EQ(f.store.content.text, u"see [word](a%20b) here");
  EXPECT_FALSE(panel.linkEditorOpen());

  FormattingFixture off;
  off.open(QStringLiteral("see word"), false);
  off.select(4, 8);
  off.editor->startLink();
  EXPECT_EQ(off.view.prompts, QStringList{QStringLiteral("Links")});
  EXPECT_FALSE(off.editor->linkPanel().isShown()) << "declined";
  off.view.promptAnswer = true;
  // This time the answer is yes: Markdown goes on and the same command then continues to the link
  // editor without a second call.
  off.editor->startLink();
  off.settle();
  EXPECT_TRUE(off.editor->linkPanel().linkEditorOpen());
  EXPECT_TRUE(off.editor->pane().markdownInNotes);
}

TEST(NoteLinksTest, OpeningAsksFirstForUnusualSchemesAndToastsFailures) {
  struct Case {
    const char *address;
    bool asks;
  };
  // Web and mail schemes open at once, in upper case too. Other schemes need a yes first, because
  // following them may reach local files, other programs or scripts.
  const Case cases[] = {
      {"https://example.org/a", false}, {"HTTP://example.org", false}, {"mailto:a@b.org", false},
      {"file:///etc/passwd", true},     {"tuvo-notes:open", true},     {"javascript:alert(1)", true},
  };
  for (const Case &c : cases) {
    FormattingFixture f;
    f.open(QStringLiteral("x"));
    // The third value is the address as written in the note, the fourth the one that gets opened.
    // They are equal here; further down they differ, as for "example.org".
    const LinkMatch link{0, 1, QString::fromUtf8(c.address), QString::fromUtf8(c.address)};
    f.editor->openLink(link);
    EXPECT_EQ(f.view.confirmations.size(), c.asks ? 1 : 0) << c.address;
    EXPECT_EQ(f.view.opened.size(), c.asks ? 0 : 1) << c.address << ": Cancel is the default";
    if (c.asks) {
      EXPECT_EQ(f.view.confirmations[0], QString::fromUtf8(c.address)) << "the whole address is shown";
      // The first call was declined and opened nothing, so after this yes the list must hold the
      // address exactly once.
      f.view.confirmAnswer = true;
      f.editor->openLink(link);
      EXPECT_EQ(f.view.opened, QStringList{QString::fromUtf8(c.address)}) << c.address;
    }
  }
  FormattingFixture f;
  f.open(QStringLiteral("x"));
  f.view.openSucceeds = false;
  f.editor->openLink({0, 1, QStringLiteral("example.org"), QStringLiteral("https://example.org")});
  ASSERT_EQ(f.view.toasts.size(), 1);
  // The toast names the address that was tried, scheme included. The flag is true for a failure;
  // the "Link copied" toast has false.
  EXPECT_EQ(f.view.toasts[0], std::pair(QStringLiteral("Could not open https://example.org"), true));
}

TEST(NoteLinksTest, CopyAndMenuEntries) {
  FormattingFixture f;
  f.open(QStringLiteral("[word](a%20b)"));
  // The range 0 to 13 spans the whole Markdown link, brackets and target included, not just the
  // visible word.
  const LinkMatch link{0, 13, QStringLiteral("a%20b"), QStringLiteral("https://a%20b")};
  EXPECT_TRUE(f.editor->linkMenuActions(std::nullopt).isEmpty());
  const QList<NoteEditorCore::LinkAction> actions = f.editor->linkMenuActions(link);
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0].label, u"Open link");
  EXPECT_EQ(actions[1].label, u"Copy link");
  actions[1].run();
  EXPECT_EQ(f.view.clipboard, QStringList{QStringLiteral("a%20b")}) << "the address, not the word";
  EXPECT_EQ(f.view.toasts.last(), std::pair(QStringLiteral("Link copied"), false));
}

// --- the selection toolbar's controller ---

SelectionToolbarRequest toolbarRequest(int *refocused = nullptr, QStringList *links = nullptr) {
  SelectionToolbarRequest r;
  r.blockLabel = QStringLiteral("Text");
  r.buttons = {{QStringLiteral("bold"), QStringLiteral("Bold"), 0xE028, false, std::nullopt, {}}};
  // Both pointers may be left null when a test does not count refocusing or collect addresses; the
  // callbacks then do nothing.
  r.refocusEditor = [refocused] {
    if (refocused) ++*refocused;
  };
  r.onLink = [links](const QString &address) {
    if (links) links->append(address);
  };
  return r;
}

// One panel is taken through its states in sequence, and each block relies on the state the block
// before left behind. A step added in the middle therefore changes what the later checks start
// from.
TEST(SelectionToolbarTest, StateTable) {
  FakePopupHost host;
  LinkEditorPanel panel;
  int refocused = 0;
  QStringList links;
  panel.show(nullptr, toolbarRequest());
  EXPECT_FALSE(panel.isShown()) << "no overlay: nothing shown";
  panel.openLinkEditor();
  EXPECT_FALSE(panel.linkEditorOpen()) << "the link editor needs a shown toolbar";

  panel.show(&host, toolbarRequest(&refocused, &links));
  ASSERT_TRUE(panel.isShown());
  EXPECT_EQ(host.entries.size(), 1);
  panel.toggleTurnInto();
  EXPECT_TRUE(panel.turnIntoOpen());
  panel.openLinkEditor();
  EXPECT_FALSE(panel.turnIntoOpen()) << "the link editor closes the menu";
  EXPECT_TRUE(panel.linkEditorOpen());
  panel.setLinkText(QStringLiteral("exa"));
  // A second show on a visible panel swaps the request only. If it reset the panel, any refresh of
  // the toolbar would wipe a half-typed address.
  panel.show(&host, toolbarRequest(&refocused, &links));
  EXPECT_TRUE(panel.linkEditorOpen()) << "an update keeps the link editor";
  EXPECT_EQ(panel.linkText(), u"exa");
  EXPECT_EQ(host.entries.size(), 1) << "updated in place";

  // The result tells whether Escape was used up: true when it closed the link editor, false when
  // there was nothing to close. The draft goes with it, and the focus returns to the note once.
  EXPECT_TRUE(panel.handleLinkFieldEscape());
  EXPECT_FALSE(panel.linkEditorOpen());
  EXPECT_TRUE(panel.linkText().isEmpty());
  EXPECT_EQ(refocused, 1) << "typing goes to the note again";
  EXPECT_FALSE(panel.handleLinkFieldEscape());
  panel.closeLinkEditor();
  EXPECT_EQ(refocused, 1) << "closing a closed link editor does nothing";

  // Back: the link editor, then the menu, then the toolbar.
  panel.openLinkEditor();
  ASSERT_EQ(host.pops.size(), 1);
  // One back handler serves the whole panel, and each call takes off just the topmost layer. That
  // is why the same handler is called three times until the overlay entry itself is gone.
  host.pops.first()();
  EXPECT_FALSE(panel.linkEditorOpen());
  EXPECT_TRUE(panel.isShown());
  panel.toggleTurnInto();
  host.pops.first()();
  EXPECT_FALSE(panel.turnIntoOpen());
  EXPECT_TRUE(panel.isShown());
  host.pops.first()();
  EXPECT_FALSE(panel.isShown());
  EXPECT_TRUE(host.entries.isEmpty());

  panel.show(&host, toolbarRequest(&refocused, &links));
  panel.openLinkEditor();
  panel.setLinkText(QStringLiteral("a b"));
  panel.applyLink();
  // The callback gets the text as typed, blank included; encoding it is left to the receiver.
  // Applying also hides the panel.
  EXPECT_EQ(links, QStringList{QStringLiteral("a b")});
  EXPECT_FALSE(panel.isShown());

  panel.show(&host, toolbarRequest());
  panel.openLinkEditor();
  panel.setLinkText(QStringLiteral("zz"));
  panel.dismiss();
  EXPECT_TRUE(panel.parked());
  panel.show(&host, toolbarRequest());
  EXPECT_FALSE(panel.parked());
  EXPECT_FALSE(panel.linkEditorOpen()) << "after a hide the buttons come back";
  EXPECT_TRUE(panel.linkText().isEmpty());
  // No frame has run since the link editor was last opened, so a focus request from then would
  // come due here. It has to find the editor closed and do nothing.
  host.runFrame();
  EXPECT_FALSE(panel.linkFieldFocused()) << "the field is not focused once the link editor closed";
}

TEST(SelectionToolbarTest, EditorShowsParksAndBringsItBack) {
  FormattingFixture f;
  f.open(QStringLiteral("one two three"));
  LinkEditorPanel &panel = f.editor->linkPanel();
  f.select(4, 7);
  // The toolbar waits 150 ms after the selection changes; one millisecond less must not show it.
  f.scheduler.advance(std::chrono::milliseconds(149));
  EXPECT_FALSE(panel.isShown());
  f.scheduler.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(panel.isShown());
  EXPECT_EQ(panel.request().buttons.size(), 5);
  EXPECT_EQ(panel.request().blockLabel, u"Text");

  f.editor->noteScrolled();
  EXPECT_TRUE(panel.parked());
  f.scheduler.advance(std::chrono::milliseconds(100));
  // Each scroll starts the wait again. This one comes at 100 ms, so 100 ms later 50 are still
  // missing, although 200 have passed since the first scroll.
  f.editor->noteScrolled();  // still scrolling
  f.scheduler.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(panel.isShown());
  f.scheduler.advance(std::chrono::milliseconds(50));
  EXPECT_TRUE(panel.isShown()) << "150 ms after the last scroll";

  f.view.selectionTop = -200;  // scrolled out of the editor
  f.editor->noteScrolled();
  // The wait is over here, but the selection lies above the visible area, so the panel stays
  // parked and does not show at a place outside the editor.
  f.scheduler.advance(std::chrono::milliseconds(150));
  EXPECT_FALSE(panel.isShown());
  EXPECT_TRUE(panel.parked());

  // The position is visible again, which leaves the caret as the one reason for the toolbar to
  // stay away. Waiting 300 ms, twice the delay, rules out that it is merely late.
  f.view.selectionTop = 100;
  f.caret(2);
  f.scheduler.advance(std::chrono::milliseconds(300));
  EXPECT_FALSE(panel.isShown()) << "a caret has no toolbar";
  f.select(0, 3);
  f.view.focused = false;
  f.scheduler.advance(std::chrono::milliseconds(300));
  EXPECT_FALSE(panel.isShown()) << "no focus, no toolbar";
}

TEST(SelectionToolbarTest, ButtonsRunTheCommandsAndRebuild) {
  FormattingFixture f;
  f.open(QStringLiteral("one two"));
  f.select(4, 7);
  f.scheduler.advance(std::chrono::milliseconds(150));
  LinkEditorPanel &panel = f.editor->linkPanel();
  ASSERT_TRUE(panel.isShown());
  panel.request().buttons[0].action();
  EXPECT_EQ(f.text(), u"one **two**");
  // The command changed the note, so the toolbar is checked after another full wait; its request
  // must then show the Bold button as active.
  f.scheduler.advance(std::chrono::milliseconds(150));
  ASSERT_TRUE(panel.isShown());
  EXPECT_TRUE(panel.request().buttons[0].active);
  QList<TurnIntoEntry> entries = panel.request().turnIntoEntries;
  ASSERT_EQ(entries.size(), 9);
  // Just "two" is selected, yet a heading belongs to the line, so the "#" goes to the line start
  // and the bold markers stay.
  entries[1].action();  // Heading 1
  EXPECT_EQ(f.text(), u"# one **two**");
}

}  // namespace
}  // namespace tuvo
