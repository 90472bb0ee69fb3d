// Other people in a shared note, through a real editor: their carets over the text, who is
// typing under the title, and what the editor tells of its own caret.
#include "editor/note/views/note_presence.h"
#include "editor/field/views/coeditor_carets_layer.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/note_editor.h"
#include "editor/note/views/presence_line.h"
#include "kit/colours.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Has people only in the note "shared"; another id gets empty answers, so an editor asking with
// the wrong id would show nobody.
class FakePresence final : public CoEditorPresenceSource {
public:
  CoEditorPeers peersInNote(const QString &noteId) override { return noteId == u"shared" ? peers : CoEditorPeers{}; }
  QList<FooterCoEditor> typingInNote(const QString &noteId) override {
    return noteId == u"shared" ? typing : QList<FooterCoEditor>{};
  }
  // Both lists are stored before changed is emitted, because a directly connected listener may ask
  // for them during the signal.
  void set(CoEditorPeers next, QList<FooterCoEditor> people) {
    peers = std::move(next);
    typing = std::move(people);
    emit changed();
  }
  CoEditorPeers peers;
  QList<FooterCoEditor> typing;
};

// One call of the tracking callback, without the text it was given.
struct Told {
  QString noteId;
  bool typing;
  qsizetype base;
  qsizetype extent;
};

// Offsets the tests rely on: the second line starts at 5, "bread" at 9, "milk" at 19 and "plumber"
// at 33.
const QString kText = u"Plan\nBuy bread and milk\nCall the plumber\n"_s;

// A shown editor on the note "shared", with a fake clock and recorded callbacks. The editor is
// declared last so that it is destroyed first: its destruction still calls stopPresence, which
// writes to stopped, and it holds pointers to the scheduler and the presence.
struct SharedEditor {
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakePresence presence;
  QList<Told> told;
  QStringList stopped;
  std::unique_ptr<NoteEditor> editor;

  explicit SharedEditor(UiThemePtr theme = ThemePalettes::riverbankLight()) {
    installToolkitPalette(toToolkitTheme(theme));
    NoteEditorPane pane;
    pane.noteId = u"shared"_s;
    pane.text = kText;
    pane.paperStyle = PaperStyle::plain;
    pane.lastEditedAt = Instant::fromMillis(1'700'000'000'000);
    NoteEditorContext context;
    context.scheduler = &scheduler;
    context.theme = theme;
    context.presence = &presence;
    context.trackPresence = [this](const QString &noteId, bool typing, qsizetype base, qsizetype extent,
                                   const QString &) {
      told.append({noteId, typing, base, extent});
    };
    context.stopPresence = [this](const QString &noteId) { stopped << noteId; };
    editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(560, 360);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settle();
  }
  // Events run before the rebuild so that it sees pending changes, and again after it for what the
  // rebuild itself posted.
  void settle() {
    settleEvents();
    editor->rebuildNow();
    settleEvents();
  }
  CoEditorCaretsLayer &layer() { return *editor->presence()->layer(); }
  EditorInfoRow &row() { return *editor->findChild<EditorInfoRow *>(); }
  // Puts Bo alone in the note; equal start and end make a bare caret. The offsets count in `seen`,
  // so a test that has typed first must pass the editor's present text instead of kText.
  void boAt(qsizetype start, qsizetype end, bool typing, const QString &seen = kText) {
    presence.set({seen, {{u"bo|d1"_s, u"u-bo"_s, u"Bo"_s, start, end, true, false, clock.now()}}},
                 typing ? QList<FooterCoEditor>{{u"u-bo"_s, u"Bo"_s}} : QList<FooterCoEditor>{});
    settle();
  }
};

TEST(NotePresence, BosCaretAndTypingShowAndGoWhenBoLeaves) {
  SharedEditor s;
  // Fatal on failure, since layer() dereferences this pointer.
  ASSERT_TRUE(s.editor->presence());
  EXPECT_TRUE(s.layer().currentPlan().empty()) << "nobody else yet";
  const qsizetype at = kText.indexOf(u"milk"_s);
  s.boAt(at, at, true);
  const PresencePaintPlan plan = s.layer().currentPlan();
  ASSERT_EQ(plan.carets.size(), 1);
  const std::optional<QRectF> caret = s.editor->textField().caretRectFor({at, TextAffinity::Downstream});
  ASSERT_TRUE(caret);
  EXPECT_NEAR(plan.carets[0].rect.center().x(), caret->left(), 0.5) << "at Bo's offset";
  // The colour goes by the user id "u-bo", not by the peer's key "bo|d1".
  EXPECT_EQ(plan.carets[0].colour, personColour(u"u-bo", false));
  ASSERT_EQ(plan.labels.size(), 1) << "typing: named";
  EXPECT_EQ(plan.labels[0].text, u"Bo"_s);
  EXPECT_TRUE(s.row().text().contains(u"Bo is typing…"_s));
  EXPECT_TRUE(s.row().shownKeys().contains(u"typing-presence"_s));
  auto *line = s.editor->findChild<PresenceLine *>();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), u"Bo"_s) << "the presence line names Bo";
  EXPECT_DOUBLE_EQ(s.editor->bodyState().padding.top, basePadding(false, true).top) << "room made above the text";

  // Typed locally before Bo's caret since Bo's text: the caret moves with its character.
  s.editor->textField().setSelection(markdown::EditorSelection::caret(5), SelectionCause::keyboard);
  // Five characters go in at 5, ahead of Bo's caret at 19, so it must now show at 24. Bo's
  // presence is not sent again: it still says 19 in the old text, and the editor has to carry the
  // offset over its own edit.
  s.editor->textField().insertText(u"Now: "_s);
  s.settle();
  const std::optional<QRectF> moved = s.editor->textField().caretRectFor({at + 5, TextAffinity::Downstream});
  ASSERT_TRUE(moved);
  EXPECT_NEAR(s.layer().currentPlan().carets[0].rect.center().x(), moved->left(), 0.5);

  // No peers and no typers: the caret, the typing text, the presence line and the extra top
  // padding must all go.
  s.presence.set({}, {});
  s.settle();
  EXPECT_TRUE(s.layer().currentPlan().empty());
  EXPECT_FALSE(s.row().text().contains(u"typing"_s));
  EXPECT_FALSE(line->isVisible());
  EXPECT_DOUBLE_EQ(s.editor->bodyState().padding.top, basePadding(false, false).top);
}

// What the carets layer is asked to paint: it lies over the whole text, so a paint of all of
// it repaints every line under it.
struct LayerPaints : QObject {
  QRegion painted;
  // Adds up the regions of all paints until a test clears them. Returning false lets the layer
  // handle the event as usual.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent *>(event)->region();
    return false;
  }
};

// Counts painted regions with nobody else there, with Bo's caret shown and after Bo has left, so
// both needless full repaints and missing ones fail.
TEST(NotePresence, TypingRepaintsTheWholeCaretsLayerOnlyWhileSomeoneElsesCaretShows) {
  SharedEditor s;
  LayerPaints paints;
  s.layer().installEventFilter(&paints);
  // A layer hardly taller than a line would count as wholly painted after any key, and the test
  // would tell nothing.
  ASSERT_GT(s.layer().height(), 100);
  // Whole when nothing of the layer's rectangle is left after taking away what was painted;
  // several partial paints may add up to it.
  const auto paintedWhole = [&] { return (QRegion(s.layer().rect()) - paints.painted).isEmpty(); };
  // Whether the key had the whole layer painted.
  const auto typeKey = [&] {
    paints.painted = {};
    QTest::keyClick(&s.editor->textField(), Qt::Key_X);
    s.settle();
    // Qt delivers repaints later through the event loop, so real time has to pass here; the fake
    // clock does not bring them.
    QTest::qWait(20);
    return paintedWhole();
  };
  s.editor->textField().setFocus();
  s.editor->textField().setSelection(markdown::EditorSelection::caret(5), SelectionCause::tap);
  s.settle();
  typeKey();  // the first key after the caret came also redraws what shows the note as edited
  EXPECT_FALSE(typeKey()) << "nobody else: only the typed line";

  // The two keys typed above stand before "milk" and moved it from 19 to 21, so the offset is
  // looked up in the present text.
  const QString now = s.editor->textField().text();
  const qsizetype at = now.indexOf(u"milk"_s);
  s.boAt(at, at, false, now);
  ASSERT_EQ(s.layer().currentPlan().carets.size(), 1);
  EXPECT_TRUE(typeKey()) << "Bo's caret follows the text";

  // Forgets the paints of the last key, so only those caused by Bo's leaving count.
  paints.painted = {};
  s.presence.set({}, {});
  s.settle();
  QTest::qWait(20);
  EXPECT_TRUE(paintedWhole()) << "Bo's caret is painted away";
  // Its result is dropped, as with the first key above; the next key is the one that counts.
  typeKey();
  EXPECT_FALSE(typeKey()) << "and typing is back to the typed line";
}

// Follows one editor from a moved caret through an edit to its destruction, reading the last call
// recorded at each step.
TEST(NotePresence, TheEditorTellsItsNoteTypingAndCaretAndStopsWhenClosed) {
  SharedEditor s;
  s.editor->textField().setFocus();
  s.editor->textField().setSelection(markdown::EditorSelection::caret(3), SelectionCause::tap);
  s.settle();
  ASSERT_FALSE(s.told.isEmpty());
  EXPECT_EQ(s.told.last().noteId, u"shared"_s);
  EXPECT_EQ(s.told.last().extent, 3);
  // Only the selection has changed so far, which is not typing.
  EXPECT_FALSE(s.told.last().typing);
  s.editor->textField().insertText(u"x"_s);
  s.settle();
  EXPECT_TRUE(s.told.last().typing) << "an edit is typing";
  // One character inserted at 3 leaves the caret at 4.
  EXPECT_EQ(s.told.last().extent, 4);
  // Destroying the editor destroys its NotePresence, which owes a stop because it has told of this
  // note. The whole list is compared, so a second stop would fail too.
  s.editor.reset();
  EXPECT_EQ(s.stopped, QStringList{u"shared"_s});
}

// Saves one picture for each theme, and checks the paint plan first so that a picture without the
// carets does not pass.
TEST(NotePresence, ScreenshotsOfTwoCaretsOneNamed) {
  const QString outDir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(outDir));
  for (const bool dark : {false, true}) {
    // A new editor for each theme, since the palette is installed while SharedEditor is built.
    SharedEditor s(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight());
    const qsizetype bread = kText.indexOf(u"bread"_s);
    const qsizetype plumber = kText.indexOf(u"plumber"_s);
    // Bo selects "bread", 9 to 14, and Cy has a bare caret at 33. Only Bo is in the typing list,
    // hence two carets but one label.
    s.presence.set({kText,
                    {{u"bo|d1"_s, u"u-bo"_s, u"Bo"_s, bread, bread + 5, true, false, s.clock.now()},
                     {u"cy|d1"_s, u"u-cy"_s, u"Cy"_s, plumber, plumber, true, false, s.clock.now()}}},
                   {{u"u-bo"_s, u"Bo"_s}});
    s.settle();
    const PresencePaintPlan plan = s.layer().currentPlan();
    EXPECT_EQ(plan.carets.size(), 2);
    EXPECT_EQ(plan.labels.size(), 1);
    EXPECT_FALSE(plan.selections.isEmpty());
    // save returns false when the file cannot be written, which fails the test.
    EXPECT_TRUE(
        s.editor->grab().save(outDir + (dark ? u"/coeditor_carets_dark.png"_s : u"/coeditor_carets_light.png"_s)));
  }
}

}  // namespace
}  // namespace tuvo
