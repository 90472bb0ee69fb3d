// The note editor in the assembled application (offscreen, in this process): real key and
// pointer events into the window, and the note as the store keeps it.
#include "app/views/app_entry.h"
#include "app/views/testdata/apphour_editor_fixture.h"

#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/image_block.h"
#include "kit/views/save_state_label.h"
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST_F(AppHourEditorTest, EveryKeyTypedIntoAClickedCellReachesTheCell) {
  NoteEditor *editor = openNote(u"Sizes\n| A | B |\n|---|---|\n| 1 | 2 |"_s);
  ASSERT_NE(editor, nullptr);
  const markdown::TableSpan table = editor->controller().parsedNote(editor->core().value().text)->spans().tables.value(0);
  const std::optional<QRectF> cell = editor->cellRect(table, 1, 1);
  ASSERT_TRUE(cell);
  QTest::mouseClick(editor->textField().viewport(), Qt::LeftButton, {}, cell->center().toPoint());
  spinEvents(200);
  ASSERT_TRUE(cellEditor(*editor) && cellEditor(*editor)->hasFocus());
  // As slowly as a person types: the note is saved between the keys.
  typeSlowly(u"xyz"_s, 800);
  const QString body = stored();
  EXPECT_TRUE(body.startsWith(u"Sizes\n| A | B |\n|---|---|\n| 1 | 2xyz |"_s)) << body.toStdString();
  EXPECT_EQ(editor->controller().parsedNote(body)->spans().tables.size(), 1);
  EXPECT_TRUE(cellEditor(*editor)->isVisible());
  EXPECT_EQ(cellEditor(*editor)->text().toStdString(), "2xyz");
}

TEST_F(AppHourEditorTest, ATableFromTheSlashMenuTakesEveryKeyAndTab) {
  NoteEditor *editor = openNote(u"People\n"_s);
  ASSERT_NE(editor, nullptr);
  editor->textField().setFocus(Qt::OtherFocusReason);
  editor->core().setSelection(markdown::EditorSelection::caret(7));
  spinEvents(100);
  typeSlowly(u"/table"_s, 60);
  pressKey(Qt::Key_Return);  // the size picker, 2 by 2
  pressKey(Qt::Key_Return);
  spinEvents(300);
  ASSERT_TRUE(cellEditor(*editor) && cellEditor(*editor)->hasFocus()) << stored().toStdString();
  typeSlowly(u"Name"_s, 300);
  pressKey(Qt::Key_Tab);
  typeSlowly(u"Age"_s, 300);
  const QString body = stored();
  // Tab puts the caret at the end of the next cell's text.
  EXPECT_TRUE(body.startsWith(u"People\n| Name | Column 2Age |\n"_s)) << body.toStdString();
  EXPECT_EQ(editor->controller().parsedNote(body)->spans().tables.size(), 1);
}

// The same keys in one burst, as a loaded machine delivers them: nothing is laid out between them.
TEST_F(AppHourEditorTest, ATableFromTheSlashMenuTakesABurstOfKeysAndTab) {
  NoteEditor *editor = openNote(u"People\n"_s);
  ASSERT_NE(editor, nullptr);
  editor->textField().setFocus(Qt::OtherFocusReason);
  editor->core().setSelection(markdown::EditorSelection::caret(7));
  spinEvents(100);
  typeSlowly(u"/table"_s, 60);
  pressKey(Qt::Key_Return);
  pressKey(Qt::Key_Return);
  spinEvents(300);
  EditorTextField *cell = cellEditor(*editor);
  ASSERT_TRUE(cell && cell->hasFocus()) << stored().toStdString();
  QTest::keyClicks(cell, u"Name"_s);
  QTest::keyClick(cell, Qt::Key_Tab);
  QTest::keyClicks(cell, u"Age"_s);
  spinEvents(300);
  const QString body = stored();
  EXPECT_TRUE(body.startsWith(u"People\n| Name | Column 2Age |\n"_s)) << body.toStdString();
}

// Another window takes the focus and gives it back: the person goes on where they were.
TEST_F(AppHourEditorTest, TheFirstKeyAfterTheWindowComesBackGoesOnWhereTheCaretWas) {
  struct Case {
    const char *name;
    qsizetype caret;      // where the person was typing, in the note as opened
    const char *written;  // what the stored note holds afterwards, from its start
  };
  const QString opened = u"Plan\nfirst line\nsecond line"_s;
  const Case cases[] = {
      {"inside a line", 10, "Plan\nfirstXg1 line\nsecond line"},
      {"at the end", -1, "Plan\nfirst line\nsecond line\n\nXg1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NoteEditor *editor = openNote(opened);
    ASSERT_NE(editor, nullptr);
    if (c.caret >= 0) editor->core().setSelection(markdown::EditorSelection::caret(c.caret));
    typeSlowly(u"X"_s, 100);
    ASSERT_TRUE(editor->textField().hasFocus());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    spinEvents(200);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    spinEvents(300);
    EXPECT_TRUE(stored().startsWith(QString::fromUtf8(c.written).remove(u"g1"_s))) << "focus alone changes nothing";
    typeSlowly(u"g1"_s, 100);
    const QString body = stored();
    EXPECT_TRUE(body.startsWith(QString::fromUtf8(c.written))) << body.toStdString();
    EXPECT_FALSE(body.contains(u"\n\ng1"_s)) << body.toStdString();
  }
}

// A tick is a click on the box: the note stays where it is, so the next click lands where aimed.
TEST_F(AppHourEditorTest, TickingABoxLeavesTheNoteWhereItIs) {
  const auto [body, box] = longNoteWithABox();
  NoteEditor *editor = openNote(body);
  ASSERT_NE(editor, nullptr);
  EditorTextField &field = editor->textField();
  // The box in the middle of the view, the caret far below it (the note opens at its end).
  const std::optional<QRectF> glyph = field.caretRectFor({box});
  ASSERT_TRUE(glyph);
  field.jumpTo(glyph->top() - field.viewportHeight() / 2);
  spinEvents(200);
  const double before = field.scrollOffset();
  ASSERT_GT(before, 0);
  const QPointF at = field.toViewport(field.caretRectFor({box})->center() + QPointF(4, 0));
  // A quick click: the release comes before the press's own work after it has run.
  QTest::mouseClick(field.viewport(), Qt::LeftButton, {}, at.toPoint());
  spinEvents(300);
  EXPECT_TRUE(stored().contains(u"☑ buy milk"_s)) << "the box is ticked";
  EXPECT_NEAR(field.scrollOffset(), before, 1.0);
}

// A link shown as its text: what follows it sits right after the text, as after any word.
TEST_F(AppHourEditorTest, AHiddenLinkLeavesNoGapBeforeWhatFollowsIt) {
  const QString body = u"Links\nRead [docs](https://example.com/a/long/path). Next\nend"_s;
  NoteEditor *editor = openNote(body);
  ASSERT_NE(editor, nullptr);
  EditorTextField &field = editor->textField();
  const auto x = [&](qsizetype offset) { return field.caretRectFor({offset})->left(); };
  const qsizetype textEnd = body.indexOf(u"]("_s);
  const qsizetype after = body.indexOf(u"). "_s) + 1;
  ASSERT_TRUE(field.caretRectFor({after}).has_value());
  // The caret is on the last line: the link's markers are hidden.
  EXPECT_NEAR(x(after), x(textEnd), 1.0);
}

// Typing at the foot of a long note keeps the caret's line clear of the view's bottom edge.
TEST_F(AppHourEditorTest, TheCaretLineKeepsAMarginAboveTheBottomEdge) {
  QString body = u"Long"_s;
  for (int i = 0; i < 80; ++i) body += u"\nline %1"_s.arg(i);
  NoteEditor *editor = openNote(body);
  ASSERT_NE(editor, nullptr);
  EditorTextField &field = editor->textField();
  field.setFocus(Qt::OtherFocusReason);
  typeSlowly(u"ab"_s, 60);
  pressKey(Qt::Key_Return);
  typeSlowly(u"cd"_s, 60);
  spinEvents(200);
  const qsizetype line = field.lineIndex().lineOf(editor->core().value().selection.extent);
  const std::optional<double> top = field.lineTop(line), bottom = field.lineTop(line + 1);
  ASSERT_TRUE(top && bottom);
  const double below = field.viewportHeight() - (*bottom - field.scrollOffset());
  EXPECT_GE(below, 11.0) << "the caret line's bottom is " << below << " px above the edge";
  EXPECT_LE(below, 40.0) << "and the view follows it";
}

// The link editor at the window's smallest width shows its whole hint and its whole field.
TEST_F(AppHourEditorTest, TheLinkEditorShowsItsWholeHint) {
  NoteEditor *editor = openNote(u"Links\nread the docs today"_s);
  ASSERT_NE(editor, nullptr);
  app->window()->resize(app->window()->minimumSizeHint().width(), 720);
  spinEvents(200);
  editor->textField().setFocus(Qt::OtherFocusReason);
  const qsizetype docs = editor->core().value().text.indexOf(u"docs"_s);
  editor->core().setSelection(markdown::EditorSelection::range(docs, docs + 4));
  spinEvents(100);
  editor->core().startLink();
  QLineEdit *field = nullptr;
  waitUntil([&] {
    field = app->window()->findChild<QLineEdit *>(u"selection-link-field"_s);
    return field && field->isVisible();
  });
  ASSERT_NE(field, nullptr);
  spinEvents(100);
  // The room QLineEdit gives its text: its contents less the frame's and the text margins.
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->contentsRect();
  option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
  const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                         .marginsRemoved(field->textMargins());
  const QFontMetrics metrics(field->font());
  const int hint = metrics.horizontalAdvance(field->placeholderText());
  EXPECT_LE(hint, text.width() - 4) << "the hint needs " << hint << " px of " << text.width();
  EXPECT_GE(text.height(), metrics.height()) << "a line of " << metrics.height() << " px in " << text.height();
  EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect()) << "the field is not cut by the bubble";
}

// A web address long enough to wrap: its chip stays inside the text column on every line.
TEST_F(AppHourEditorTest, AWrappedLinkChipStaysInTheTextColumn) {
  const QString address = u"https://example.com/"_s + u"segment/"_s.repeated(30) + u"end"_s;
  const QString body = u"Links\nplain words here\nsee "_s + address + u"\nend"_s;
  NoteEditor *editor = openNote(body);
  ASSERT_NE(editor, nullptr);
  EditorTextField &field = editor->textField();
  const qsizetype start = body.indexOf(address);
  const auto caretAt = [&](qsizetype offset) {
    const std::optional<QRectF> caret = field.caretRectFor({offset});
    return caret ? *caret : QRectF();
  };
  ASSERT_FALSE(caretAt(start).isNull());
  ASSERT_GT(caretAt(start + address.size() - 1).top(), caretAt(start).top()) << "the address wraps";
  spinEvents(200);
  auto *layer = editor->findChild<QWidget *>(u"note-decorations"_s);
  ASSERT_NE(layer, nullptr);
  const QImage shown = layer->grab().toImage();
  const auto pixelAt = [&](double fieldX, double contentY) {
    const QPoint at =
        layer->mapFromGlobal(field.viewport()->mapToGlobal(field.toViewport(QPointF(fieldX, contentY)).toPoint()));
    const double ratio = shown.devicePixelRatio();
    return shown.pixelColor(int(at.x() * ratio), int(at.y() * ratio)).name(QColor::HexArgb).toStdString();
  };
  const double column = field.fieldStyle().sidePadding;
  const double plainMiddle = caretAt(body.indexOf(u"plain"_s)).center().y();
  const double wrappedMiddle = caretAt(start + address.size() - 1).center().y();
  // Left of the column a wrapped line looks as a plain line does there.
  EXPECT_EQ(pixelAt(column - 4, wrappedMiddle), pixelAt(column - 4, plainMiddle));
}

// Names every widget painted while it lives.
class PaintCounter final : public QObject {
public:
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  QStringList painted;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      painted.append(QString::fromLatin1(watched->metaObject()->className()) + u' ' + watched->objectName());
    return false;
  }
};

// Nobody is signed in: a picture added to a note is shown as it is, and nothing on screen
// keeps painting while the person does nothing.
TEST_F(AppHourEditorTest, APictureAddedWhileSignedOutShowsSharpAndTheWindowRestsWhenIdle) {
  NoteEditor *editor = openNote(u"Photo\n"_s);
  ASSERT_NE(editor, nullptr);
  QTemporaryDir dir;
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  const QString path = dir.filePath(u"photo.png"_s);
  ASSERT_TRUE(image.save(path));
  editor->mediaAdding().insertFiles({path});
  ImageBlock *block = nullptr;
  waitUntil([&] {
    for (QWidget *tile : editor->mediaTiles().tiles()) block = tile->findChild<ImageBlock *>();
    const std::optional<Note> note = app->notes().findNote(m_noteId);
    const bool stored = note && (*note)->attachments.size() == 1 && (*note)->attachments.first().image() &&
                        !(*note)->attachments.first().image()->preparing;
    const ImageAttachment *shown = block ? block->config().attachment.image() : nullptr;
    return stored && block && block->loadState() == ImageBlock::Load::shown && shown && !shown->preparing;
  });
  ASSERT_NE(block, nullptr);
  spinEvents(300);
  EXPECT_FALSE(block->uploadBadgeShown());
  EXPECT_EQ(block->blurSigma(), std::nullopt);
  const ImageUploadBadge *badge = block->findChild<ImageUploadBadge *>();
  EXPECT_FALSE(badge && badge->isVisible()) << badge->text().toStdString();

  // Without a blinking caret nothing has a reason to paint.
  editor->textField().clearFocus();
  // "Saved" fades out once, after the note was saved; then everything rests.
  waitUntil([&] {
    const QList<SaveStateLabel *> labels = app->window()->findChildren<SaveStateLabel *>();
    return std::none_of(labels.cbegin(), labels.cend(), [](SaveStateLabel *l) { return l->entry().has_value(); });
  });
  spinEvents(200);
  PaintCounter counter;
  spinEvents(1000);
  EXPECT_TRUE(counter.painted.isEmpty()) << counter.painted.size() << " " << counter.painted.join(u", "_s).toStdString();
}

}  // namespace
}  // namespace tuvo
