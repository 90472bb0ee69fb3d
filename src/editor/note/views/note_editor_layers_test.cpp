// The layers of the note body around the text field: the decoration layer behind it, the
// code block headers over it, how both follow scrolling, and the find bar over the body.
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/note/find_in_note_state.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/code_block_header_bar.h"
#include "editor/note/views/code_block_headers.h"
#include "editor/note/views/find_in_note_bar.h"
#include "editor/note/views/note_body_style.h"
#include "editor/note/views/note_editor.h"
#include "editor/note/views/note_location_strip.h"
#include "model/records/folder_tree.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Without focus every marker is rendered: the fences are hidden, the boxes drawn.
std::unique_ptr<NoteEditor> showNote(const QString &text, bool markdown = true, QSize size = {640, 420}) {
  // The find bar and the toast draw from the window's toolkit theme, which the application installs.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoteEditorPane pane;
  pane.noteId = u"layers"_s;
  pane.text = text;
  pane.markdownInNotes = markdown;
  auto editor = std::make_unique<NoteEditor>(std::move(pane));
  editor->resize(size);
  editor->show();
  (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  // The caret lands at the end on opening: start from the top.
  editor->textField().jumpTo(0);
  settleEvents();
  editor->rebuildNow();
  return editor;
}

bool near(QColor a, QColor b, int tolerance = 10) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// A content rectangle of the field in the editor's coordinates.
QRectF inEditor(const EditorTextField &field, QRectF content) {
  return content.translated(field.x(), field.y() + field.viewport()->y() - field.scrollOffset());
}

// The top and bottom of a line in the editor's coordinates.
std::pair<double, double> lineBand(const EditorTextField &field, qsizetype line) {
  const double shift = field.y() + field.viewport()->y() - field.scrollOffset();
  return {*field.lineTop(line) + shift, *field.lineTop(line + 1) + shift};
}

QString layersNote() {
  QString text = u"Packing\n- [x] tent\n- [ ] stove\n> Leave the key with Anna.\n\n```python\nprint(1)\n```\n"
                 u"☑ plain box\n"_s;
  for (int i = 0; i < 40; ++i) text += u"filler line "_s + QString::number(i) + u'\n';
  return text;
}

TEST(NoteEditorLayers, DecorationsPaintBehindTheTextAndFollowTheScroll) {
  const QString text = layersNote();
  auto editor = showNote(text);
  EditorTextField &field = editor->textField();
  ASSERT_EQ(field.text(), text);
  ASSERT_TRUE(field.lineTop(8)) << field.size().width() << "x" << field.size().height();
  auto *layer = editor->findChild<markdown::DecorationLayer *>(u"note-decorations"_s);
  ASSERT_TRUE(layer);
  ASSERT_TRUE(layer->isVisible());
  EXPECT_TRUE(layer->isListening());
  EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Under the text field, so the text is drawn over its shapes.
  const QObjectList siblings = layer->parent()->children();
  EXPECT_LT(siblings.indexOf(layer), siblings.indexOf(&field));

  const UiTheme &theme = *ThemePalettes::riverbankLight();
  const double side = editor->bodyState().geometry.sidePadding;
  const double column = editor->bodyState().geometry.columnWidth;
  const auto probe = [&](const char *what) {
    SCOPED_TRACE(what);
    const QImage shot = editor->grab().toImage();
    const auto pixel = [&](QPointF p) { return shot.pixelColor(p.toPoint()); };

    // The quote bar: 3 px at the text's left edge over the quote's line.
    const auto [quoteTop, quoteBottom] = lineBand(field, 3);
    const double quoteMiddle = (quoteTop + quoteBottom) / 2;
    EXPECT_FALSE(near(pixel({side + 1, quoteMiddle}), pixel({side - 10, quoteMiddle}), 20));

    // The code box, right of the code's text.
    const auto [codeTop, codeBottom] = lineBand(field, 6);
    EXPECT_TRUE(near(pixel({side + column - 8, (codeTop + codeBottom) / 2}), theme.decorationFill.toQColor()));

    // The ticked task's box: a filled circle in the first box of "[x]".
    const qsizetype ticked = text.indexOf(u"[x]"_s);
    const QList<QRectF> boxes = field.textBoxesFor({ticked, ticked + 3});
    ASSERT_FALSE(boxes.isEmpty());
    const QRectF r = inEditor(field, boxes.first());
    const double a = std::min(r.height() - 8, 16.0);
    const QPointF inside(r.left() + a / 2, r.center().y() - a / 2 + 0.5 + 0.3 * a);
    EXPECT_TRUE(near(pixel(inside), theme.accentFill.toQColor())) << pixel(inside).name().toStdString();

    // The open task's box is a ring: its middle shows the page, its edge the outline.
    const qsizetype open = text.indexOf(u"[ ]"_s);
    const QRectF o = inEditor(field, field.textBoxesFor({open, open + 3}).value(0));
    const double b = std::min(o.height() - 8, 16.0);
    const QPointF centre(o.left() + b / 2, o.center().y() + 0.5);
    EXPECT_FALSE(near(pixel(centre), theme.controlOutline.toQColor(), 30));
    bool ring = false;
    for (double dx = 0.5; dx < 3; dx += 0.5) ring = ring || near(pixel({o.left() + dx, centre.y()}), theme.controlOutline.toQColor(), 40);
    EXPECT_TRUE(ring);

    // The typed box glyph becomes a drawn, ticked box ending where the glyph and its space end.
    const qsizetype glyph = text.indexOf(u"☑"_s);
    const QList<QRectF> glyphBoxes = field.textBoxesFor({glyph, glyph + 2});
    ASSERT_FALSE(glyphBoxes.isEmpty());
    const QRectF g = inEditor(field, glyphBoxes.first());
    const double indent = editor->controller().listIndentWidth(
        {noteBodyTextStyle(theme.text, WritingFont::clean, 1), std::nullopt, std::nullopt, std::nullopt}, 1);
    const double left = inEditor(field, glyphBoxes.last()).right() - indent;
    const double c = std::min(g.height() - 8, 16.0);
    const QPointF glyphInside(left + c / 2, g.center().y() - c / 2 + 0.5 + 0.3 * c);
    EXPECT_TRUE(near(pixel(glyphInside), theme.accentFill.toQColor())) << pixel(glyphInside).name().toStdString();
  };
  probe("at the top");

  const int painted = layer->paintCount();
  const QRect header = editor->findChild<CodeBlockHeaderBar *>(u"code-block-header"_s)->geometry();
  field.jumpTo(30);
  settleEvents();
  EXPECT_DOUBLE_EQ(field.scrollOffset(), 30);
  EXPECT_GT(layer->paintCount(), painted);
  EXPECT_EQ(editor->findChild<CodeBlockHeaderBar *>(u"code-block-header"_s)->geometry(), header.translated(0, -30));
  probe("scrolled by 30");
}

TEST(NoteEditorLayers, CodeHeaderSitsOnTheFenceLineAndCopiesTheCode) {
  const QString text = layersNote();
  auto editor = showNote(text);
  EditorTextField &field = editor->textField();
  const QList<CodeBlockHeaderBar *> bars = editor->findChildren<CodeBlockHeaderBar *>(u"code-block-header"_s);
  ASSERT_EQ(bars.size(), 1);
  CodeBlockHeaderBar *bar = bars.first();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->language(), u"python"_s);
  const auto [top, bottom] = lineBand(field, 5);
  const double h = bottom - top;
  EXPECT_NEAR(bar->geometry().top(), top + h * 8 / 44, 1);
  EXPECT_NEAR(bar->geometry().height(), h * 30 / 44, 1);
  EXPECT_NEAR(bar->x(), editor->bodyState().geometry.sidePadding, 1);
  EXPECT_NEAR(bar->inset(), h * 15 / 44, 1e-9);

  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(bar->copyControl(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"print(1)"_s);

  // Scrolled past the fence line, the bar goes with it.
  field.jumpTo(*field.lineTop(8));
  settleEvents();
  EXPECT_FALSE(bar->isVisible());
}

TEST(NoteEditorLayers, OnlyCodeBlocksInViewHaveHeaderBars) {
  QString text = u"Title\n"_s;
  for (int i = 0; i < 300; ++i) text += u"```lang%1\ncode %1\n```\nafter %1\n"_s.arg(i);
  auto editor = showNote(text);
  EditorTextField &field = editor->textField();
  const auto shownBars = [&] {
    QList<CodeBlockHeaderBar *> out;
    for (CodeBlockHeaderBar *bar : editor->findChildren<CodeBlockHeaderBar *>(u"code-block-header"_s))
      if (bar->isVisible()) out.append(bar);
    std::sort(out.begin(), out.end(), [](auto *x, auto *y) { return x->y() < y->y(); });
    return out;
  };
  EXPECT_LT(editor->findChildren<CodeBlockHeaderBar *>(u"code-block-header"_s).size(), 40);
  QList<CodeBlockHeaderBar *> bars = shownBars();
  ASSERT_FALSE(bars.isEmpty());
  EXPECT_EQ(bars.first()->language(), u"lang0"_s);

  // Far down, the bars in view are those of the blocks there, and Copy copies their code.
  const qsizetype fence = text.indexOf(u"```lang250\n"_s);
  const std::optional<double> fenceTop = field.lineTop(field.lineIndex().lineOf(fence));
  ASSERT_TRUE(fenceTop);
  field.jumpTo(*fenceTop);
  settleEvents();
  EXPECT_LT(editor->findChildren<CodeBlockHeaderBar *>(u"code-block-header"_s).size(), 40);
  bars = shownBars();
  ASSERT_FALSE(bars.isEmpty());
  EXPECT_EQ(bars.first()->language(), u"lang250"_s);
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(bars.first()->copyControl(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"code 250"_s);
}

// A long note has blocks far off screen: only the blocks that have been shown get a bar,
// and scrolling to one makes its bar.
TEST(NoteEditorLayers, CodeHeadersAreMadeForShownBlocksOnly) {
  QString text = u"Title\n\n"_s;
  for (int i = 0; i < 60; ++i) text += u"```py\nprint(%1)\n```\n\n"_s.arg(i);
  text += u"```sh\nls\n```\n"_s;
  auto editor = showNote(text);
  EditorTextField &field = editor->textField();
  const auto bars = [&] { return editor->findChildren<CodeBlockHeaderBar *>(u"code-block-header"_s); };
  ASSERT_FALSE(bars().isEmpty());
  EXPECT_LT(bars().size(), 30);
  const auto shownSh = [&] {
    for (CodeBlockHeaderBar *bar : bars())
      if (bar->language() == u"sh"_s && bar->isVisible()) return true;
    return false;
  };
  EXPECT_FALSE(shownSh());

  field.jumpTo(field.maxScrollOffset());
  settleEvents();
  EXPECT_TRUE(shownSh());
  EXPECT_LT(bars().size(), 60);
}

TEST(NoteEditorLayers, MarkdownOffKeepsOnlyTypedBoxes) {
  auto plain = showNote(u"Title\n```js\nx\n```\n> quote\n"_s, false);
  EXPECT_TRUE(plain->findChildren<CodeBlockHeaderBar *>(u"code-block-header"_s).isEmpty());
  EXPECT_FALSE(plain->findChild<markdown::DecorationLayer *>(u"note-decorations"_s)->isVisible());

  auto boxes = showNote(u"Title\n☐ todo\n"_s, false);
  EXPECT_TRUE(boxes->findChild<markdown::DecorationLayer *>(u"note-decorations"_s)->isVisible());
}

TEST(NoteEditorLayers, FindBarSitsOverTheBodyAndF3StepsFromAnywhereInside) {
  auto editor = showNote(u"tea\ncoffee tea\ntea"_s);
  EditorTextField &field = editor->textField();
  const int fieldTop = field.mapTo(editor.get(), QPoint(0, 0)).y();
  editor->openFind();
  settleEvents();
  FindInNoteBar *bar = editor->findBar();
  ASSERT_TRUE(bar);
  FindInNoteState &find = *editor->findState();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry().top(), 0);
  EXPECT_EQ(field.mapTo(editor.get(), QPoint(0, 0)).y(), fieldTop + bar->height());
  EXPECT_DOUBLE_EQ(bar->inset(), editor->bodyState().geometry.sidePadding);

  QTest::keyClicks(&bar->field(), u"tea"_s);
  settleEvents();
  ASSERT_EQ(find.matches().size(), 3);
  ASSERT_TRUE(editor->core().findOpen());
  const int first = find.current();
  QTest::keyClick(&bar->field(), Qt::Key_F3);
  EXPECT_EQ(find.current(), (first + 1) % 3);
  EXPECT_EQ(bar->field().text(), u"tea"_s);
  QTest::keyClick(&field, Qt::Key_F3, Qt::ShiftModifier);
  QTest::keyClick(&field, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(find.current(), (first + 2) % 3);
  EXPECT_EQ(editor->core().findState(), &find);

  const markdown::TextRange match = *find.currentMatch();
  editor->closeFind();
  settleEvents();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(editor->core().findOpen());
  EXPECT_EQ(field.mapTo(editor.get(), QPoint(0, 0)).y(), fieldTop);
  EXPECT_EQ(editor->core().value().selection, EditorSelection::range(match.start, match.end));
  // Closed, F3 is the text field's again: nothing moves.
  QTest::keyClick(&field, Qt::Key_F3);
  EXPECT_EQ(find.current(), (first + 2) % 3);
}

TEST(CodeBlockHeaders, RenderedFencesOnlyAndTheCopiedText) {
  struct Case {
    const char *name;
    QString text;
    QString copied;
  };
  const QList<Case> cases = {
      {"closed", u"```sh\nls\ncd /\n```\nafter"_s, u"ls\ncd /"_s},
      {"unclosed to the end", u"```\nopen\nstill"_s, u"open\nstill"_s},
      {"one trailing break dropped", u"```\na\n\n```\n"_s, u"a\n"_s},
      {"empty block", u"```\n```\n"_s, QString()},
  };
  markdown::MarkdownParseCache cache;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const markdown::ParsedNotePtr parsed = cache.parse(c.text);
    const QList<CodeBlockRecord> all = headedCodeBlocks(*parsed, {{0, c.text.size()}});
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(codeBlockCopyText(c.text, all.first()), c.copied);
    // A fence shown as typed (the caret on it) gets no header.
    EXPECT_TRUE(headedCodeBlocks(*parsed, {{1, c.text.size()}}).isEmpty());
  }
}

// The headed blocks of a stretch are those of the whole note whose opening fence starts in
// it, blocks in quotes and lists among them, at every stretch edge.
TEST(CodeBlockHeaders, AStretchHeadsTheBlocksWhoseFenceStartsInIt) {
  QString text;
  for (int i = 0; i < 12; ++i) {
    switch (i % 4) {
      case 0:
        text += u"```js\nconst a = 1;\n```\n\n"_s;
        break;
      case 1:
        text += u"> ```\n> quoted\n> ```\n\n"_s;
        break;
      case 2:
        text += u"- item\n\n  ```\n  listed\n  ```\n\n"_s;
        break;
      default:
        text += u"Prose between the blocks.\n\n"_s;
        break;
    }
  }
  markdown::MarkdownParseCache cache;
  const markdown::ParsedNotePtr parsed = cache.parse(text);
  const QList<markdown::TextRange> rendered = {{0, text.size()}};
  const QList<CodeBlockRecord> all = headedCodeBlocks(*parsed, rendered);
  ASSERT_GE(all.size(), 6);
  QList<qsizetype> edges = {0, text.size()};
  for (const CodeBlockRecord &block : all) edges << block.fenceStart - 1 << block.fenceStart << block.fenceStart + 1;
  for (const qsizetype from : edges)
    for (const qsizetype to : edges) {
      if (from < 0 || to < from) continue;
      SCOPED_TRACE(::testing::Message() << from << " to " << to);
      QList<CodeBlockRecord> expected;
      for (const CodeBlockRecord &block : all)
        if (block.fenceStart >= from && block.fenceStart < to) expected.append(block);
      EXPECT_EQ(headedCodeBlocks(*parsed, rendered, {from, to}), expected);
    }
}

TEST(NoteEditorLayers, LocationStripShowsTheFolderPathAndFollowsTheScroll) {
  auto editor = showNote(layersNote());
  editor->setFolderPath({});
  EXPECT_EQ(editor->findChild<NoteLocationStrip *>(), nullptr) << "no strip for a note in no folder";

  int taps = 0;
  FolderNode trips{u"f1"_s, u"Trips"_s, std::nullopt, 1, 0};
  FolderNode summer{u"f2"_s, u"Summer"_s, u"f1"_s, 2, 0};
  editor->setFolderPath({trips, summer}, [&taps] { ++taps; });
  settleEvents();
  auto *strip = editor->findChild<NoteLocationStrip *>();
  ASSERT_TRUE(strip);
  ASSERT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->partNames(), (QStringList{u"Trips"_s, u"Summer"_s}));
  const QRect placed = strip->geometry();
  // Above the title, inside the top padding, as wide as the text column.
  EXPECT_LT(placed.bottom(), editor->textField().y());
  EXPECT_NEAR(placed.left(), editor->bodyState().geometry.sidePadding, 1);
  EXPECT_EQ(placed.height(), NoteLocationStrip::kHeight);
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(4, strip->height() / 2));
  EXPECT_EQ(taps, 1);

  editor->textField().jumpTo(10);
  settleEvents();
  EXPECT_EQ(strip->geometry(), placed.translated(0, -10));

  editor->setFolderPath({});
  settleEvents();
  EXPECT_FALSE(strip->isVisible());
}

}  // namespace
}  // namespace tuvo
