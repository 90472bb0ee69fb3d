// Paste and copy in real editors over the real clipboard: what a copy carries and tells,
// what a paste into another note makes of it, the context menu's entries, and the paste
// options next to formatted pasted text.
#include "editor/note/views/note_clipboard_view.h"

#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/flash_highlight.h"
#include "editor/field/views/paste_options.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "platform/desktop/key_combo.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/rich_clipboard_channel.h"
#include "store/json_file_store.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "kit/toast_center.h"
#include "kit/views/editor_context_menu_bar.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using markdown::EditorSelection;

// The seed changes both the width and the hue, so different seeds give different bytes: 1 gives
// 9x6 at hue 37, 10 gives 18x6 at hue 10, since 370 wraps at 360.
QByteArray viewPng(int seed) {
  QImage image(8 + seed, 6, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QString clipboardText() { return QGuiApplication::clipboard()->text(); }

std::optional<RichClipboard> clipboardCopy() {
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  // Plain text alone, such as the "before" each test starts with, gives no value. Waiting for a
  // value therefore waits for a copy in the private format, not for just any clipboard change.
  if (!data || !data->hasFormat(QString::fromLatin1(kRichClipboardMime))) return std::nullopt;
  return RichClipboard::fromPrivateJson(QString::fromUtf8(data->data(QString::fromLatin1(kRichClipboardMime))));
}

// Runs real editors over a note store and an attachment store in a temporary folder, with the
// system clipboard between them. The members are public because the table in one test calls the
// builders through a reference to this base class, which protected access would not allow. The
// note store refers to the file store, so it is declared after it and destroyed before it. Editors
// are locals of the tests and go before the stores they point to.
class NotePasteViewTest : public ::testing::Test {
public:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
  std::unique_ptr<AttachmentStore> blobs;
  QtRichClipboardChannel channel;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(dir.isValid());
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    store = std::make_unique<NoteStore>(*file);
    // The load has to finish before a test creates notes in the store.
    waitFor(store->load());
    blobs = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
    // A known starting text removes what an earlier test left behind, and lets a refused copy show
    // itself: the clipboard still reads "before".
    QGuiApplication::clipboard()->setText(u"before"_s);
  }
  void TearDown() override {
    // The pending write is finished while the file store and the temporary folder still exist.
    QFuture<bool> flushed = file->flush();
    waitFor(flushed);
  }

  // Saves the bytes for real, then describes them. A claimed size replaces only the number in the
  // record, so a test can have a "20 MiB" video made of 11 bytes. The key is random on each call,
  // so a test can tell a pasted attachment from its original by the key while matching the two by
  // hash. The offset stays 0 until note() places the attachment.
  Attachment stored(const QByteArray &bytes, Attachment::Details details, const QString &mime,
                    std::optional<qint64> claimed = std::nullopt) {
    const QString hash = testing::awaitTask(blobs->saveBytes(bytes));
    return Attachment(0, hash, randomBytes32(), mime, claimed.value_or(bytes.size()), std::nullopt, std::move(details));
  }
  Attachment image(int seed, std::optional<qint64> claimed = std::nullopt) {
    ImageAttachment details;
    // Has to agree with the size viewPng draws for the same seed.
    details.width = 8 + seed;
    details.height = 6;
    return stored(viewPng(seed), details, u"image/png"_s, claimed);
  }
  // Carries a transcript and a summary, so a test can see whether both survive a paste. Without
  // bytes, the record names the hash of content that was not saved here, so the note has a voice
  // attachment whose audio the store lacks.
  Attachment voice(bool withBytes = true) {
    VoiceAttachment details;
    details.durationMs = 4200;
    Transcript transcript;
    transcript.lang = u"en"_s;
    transcript.engine = u"local"_s;
    transcript.at = 7;
    details.transcript = transcript;
    VoiceSummary summary;
    summary.engine = u"local"_s;
    summary.title = u"Standup"_s;
    summary.points = {u"ship it"_s};
    details.summary = summary;
    if (withBytes) return stored(QByteArray("m4a voice bytes"), details, u"audio/mp4"_s);
    return Attachment(0, sha256Hex("elsewhere"), randomBytes32(), u"audio/mp4"_s, 9, std::nullopt, details);
  }
  Attachment pdf(std::optional<qint64> claimed = std::nullopt) {
    return stored(QByteArray("%PDF-1.7 minutes"), FileAttachment{u"minutes.pdf"_s}, u"application/pdf"_s, claimed);
  }
  // The size is required here: the few real bytes only stand behind the number the test wants to
  // claim.
  Attachment video(qint64 claimed) {
    VideoAttachment details;
    return stored(QByteArray("movie bytes"), details, u"video/mp4"_s, claimed);
  }

  // "text" with the attachments at its placeholders, in order.
  QString note(const QString &text, QList<Attachment> attachments = {}, QList<FormatSpan> spans = {}) {
    QList<Attachment> placed;
    qsizetype from = 0;
    for (const Attachment &a : attachments) {
      from = text.indexOf(kAttachmentChar, from);
      placed.append(a.withOffset(from++));
    }
    const QString id = store->createNote(text)->id;
    store->updateContent(id, text, spans, placed, std::nullopt, false);
    return id;
  }

  // Opens a stored note the way the application would: edits go back into the store through
  // onChanged, and the editor can read the current content from there. The id must exist, since
  // the lookup is dereferenced without a check. The editor keeps pointers to the fixture's stores
  // and channel, so it must not outlive the fixture.
  std::unique_ptr<NoteEditor> show(const QString &id, bool markdown, bool readOnly = false,
                                   const std::function<void(NoteEditorContext &)> &adjust = {}) {
    const std::optional<Note> n = store->findNote(id);
    NoteEditorPane pane;
    pane.noteId = id;
    pane.text = (*n)->body;
    pane.attachments = (*n)->attachments;
    pane.formatSpans = (*n)->formats;
    pane.markdownInNotes = markdown;
    pane.readOnly = readOnly;
    pane.dailySeparators = false;
    pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments, std::optional<EditRange> range) {
      store->updateContentFromEditor(id, text, spans, attachments, range);
    };
    pane.currentContent = [this, id]() -> std::optional<NoteContent> {
      // The note is looked up on each call, so the editor gets the store's present state and not
      // the copy it was opened with.
      const std::optional<Note> found = store->findNote(id);
      if (!found) return std::nullopt;
      return NoteContent{(*found)->attachments, (*found)->body, (*found)->formats};
    };
    NoteEditorContext context;
    context.attachmentStore = blobs.get();
    context.richClipboard = &channel;
    // Runs before the editor is built, so a test's size limit or shortcut lookup is already in the
    // context the constructor receives.
    if (adjust) adjust(context);
    auto editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(640, 560);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    // The layout is brought up to date and the field focused before the test goes on, because the
    // tests send keys and measure rows straight away.
    editor->rebuildNow();
    editor->textField().setFocus();
    return editor;
  }

  // An absent centre or toast reads as an empty string, so a wait can poll this before the first
  // message appears.
  static QString toast(NoteEditor &editor) {
    const ToastCenter *center = toastCenterFor(&editor);
    return center && center->current() ? center->current()->message : QString();
  }
  static void select(NoteEditor &editor, qsizetype start, qsizetype end) {
    editor.core().setSelection(EditorSelection::range(start, end));
    // The field has to show the new selection before the next key event reaches it.
    editor.rebuildNow();
  }
  static void key(NoteEditor &editor, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&editor.textField(), k, mods);
  }
  static QStringList labels(const QList<ContextMenuItem> &items) {
    QStringList out;
    for (const ContextMenuItem &item : items) out.append(item.shownLabel());
    return out;
  }
};

// Copies a whole note with three kinds of attachment and pastes it into a second note with
// markdown off. Each original is found again by its hash, because the paste changes its key and
// may change its offset. The found offset must then point at a placeholder in the new text, which
// ties the attachment list to the body.
TEST_F(NotePasteViewTest, ACopyWithAVoiceNoteAFileAndAnImagePastesIntoAnotherNoteWithNewKeys) {
  const Attachment pic = image(1);
  const Attachment rec = voice();
  const Attachment doc = pdf();
  const QString text = u"Call \uFFFC notes \uFFFC pic \uFFFC\n- [ ] follow up\n- agenda"_s;
  // The list follows the order of the placeholders, voice, file, image, because note() hands them
  // out in sequence.
  auto from = show(note(text, {rec, doc, pic}), true);
  select(*from, 0, text.size());
  key(*from, Qt::Key_C, Qt::ControlModifier);
  // The copy may still be running when the key event returns; the toast marks the point from which
  // the clipboard can be read.
  waitUntil([&] { return toast(*from) == u"Copied with attachments"_s; });
  EXPECT_TRUE(clipboardText().startsWith(u"Call [Voice note] notes [Attachment] pic ![image]"_s))
      << clipboardText().toStdString();

  // Markdown off in the other note: its lists come in their glyph form.
  auto to = show(note(u"Target\n"_s), false);
  // Offset 7 is the end of "Target\n", so the paste starts on the empty last line.
  to->core().setSelection(EditorSelection::caret(7));
  key(*to, Qt::Key_V, Qt::ControlModifier);
  // Both conditions are needed: the count shows that the attachments arrived, the toast that the
  // paste reported its end.
  waitUntil([&] { return to->core().attachments().size() == 3 && toast(*to) == u"Pasted with attachments"_s; });
  const QString pasted = to->core().value().text;
  EXPECT_TRUE(pasted.contains(u"Call \uFFFC notes \uFFFC pic \uFFFC"_s)) << pasted.toStdString();
  EXPECT_TRUE(pasted.contains(u"☐ follow up"_s)) << pasted.toStdString();
  EXPECT_TRUE(pasted.contains(u"• agenda"_s)) << pasted.toStdString();
  for (const Attachment &original : {pic, rec, doc}) {
    const QList<Attachment> &now = to->core().attachments();
    const auto same = std::find_if(now.cbegin(), now.cend(), [&](const Attachment &a) { return a.hash() == original.hash(); });
    ASSERT_NE(same, now.cend()) << original.mime().toStdString();
    EXPECT_NE(same->key(), original.key()) << "a pasted attachment gets a key of its own";
    EXPECT_EQ(pasted[same->offset()], QChar(kAttachmentChar));
    if (same->voice()) {
      EXPECT_EQ(same->voice()->transcript, rec.voice()->transcript);
      EXPECT_EQ(same->voice()->summary, rec.voice()->summary);
    }
  }
}

// The refusal covers the whole paste: even the word "Report", which needs no attachment, must stay
// out of the target.
TEST_F(NotePasteViewTest, AFileTheTargetRefusesInsertsNothing) {
  const QString text = u"Report \uFFFC"_s;
  auto from = show(note(text, {pdf()}), false);
  select(*from, 0, text.size());
  key(*from, Qt::Key_C, Qt::ControlModifier);
  waitUntil([&] { return toast(*from) == u"Copied with attachments"_s; });
  // The PDF's 16 bytes exceed the limit of 8. The source editor is opened without this limit, so
  // the copy itself succeeds and only the paste is refused.
  auto to = show(note(u"Small\n"_s), false, false, [](NoteEditorContext &c) { c.attachmentSizeLimit = 8; });
  key(*to, Qt::Key_V, Qt::ControlModifier);
  waitUntil([&] { return toast(*to) == u"Could not paste one of those attachments"_s; });
  EXPECT_EQ(to->core().value().text, u"Small\n"_s);
  EXPECT_TRUE(to->core().attachments().isEmpty());
}

// Each row pairs a selection with the toast and with the plain text left on the clipboard. The
// text tells the outcomes apart: a refused copy leaves "before", a copy that drops its attachments
// writes a word for each, and a single image is written in the form that the markdown setting asks
// for.
TEST_F(NotePasteViewTest, ACopyTellsWhatItCarried) {
  struct Case {
    const char *what;
    bool markdown;
    std::function<QList<Attachment>(NotePasteViewTest &)> attachments;
    QString toast;
    QString plain;  // the clipboard's plain text afterwards
  };
  // The second row works by claimed sizes: three times 2 MiB plus 20 MiB make 26 MiB, while the
  // bytes really stored are tiny. In the first row the number of images decides, 21 against the 20
  // named in the toast.
  const QList<Case> cases = {
      {"21 images", false,
       [](NotePasteViewTest &t) {
         QList<Attachment> list;
         for (int i = 0; i < 21; ++i) list.append(t.image(i));
         return list;
       },
       u"Copy up to 20 images at a time"_s, u"before"_s},
      {"three images of 2 MiB and a video of 20 MiB", false,
       [](NotePasteViewTest &t) {
         return QList<Attachment>{t.image(1, 2 << 20), t.image(2, 2 << 20), t.image(3, 2 << 20), t.video(20 << 20)};
       },
       u"Copied without its attachments, which are too large to copy at once"_s,
       u"x[Image]x[Image]x[Image]x[Attachment]"_s},
      {"one image, markdown off", false, [](NotePasteViewTest &t) { return QList<Attachment>{t.image(4)}; },
       u"Image copied"_s, u"[Image]"_s},
      {"one image, markdown on", true, [](NotePasteViewTest &t) { return QList<Attachment>{t.image(5)}; },
       u"Image copied"_s, u"![image]"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The row before left its own text, so the starting value is set again for each case.
    QGuiApplication::clipboard()->setText(u"before"_s);
    const QList<Attachment> attachments = c.attachments(*this);
    QString text;
    // A lone attachment is the note's whole text, which is the single-image case. With several, an
    // "x" stands before each placeholder, so 21 images make a text of 42 characters.
    for (qsizetype i = 0; i < attachments.size(); ++i) text += attachments.size() == 1 ? u"\uFFFC"_s : u"x\uFFFC"_s;
    auto editor = show(note(text, attachments), c.markdown);
    select(*editor, 0, text.size());
    key(*editor, Qt::Key_C, Qt::ControlModifier);
    waitUntil([&] { return toast(*editor) == c.toast; });
    EXPECT_EQ(clipboardText(), c.plain);
    if (c.toast.startsWith(u"Copy up to"_s)) {
      // A cut whose copy is refused leaves the note as it was.
      key(*editor, Qt::Key_X, Qt::ControlModifier);
      waitUntil([&] { return toast(*editor) == c.toast; });
      EXPECT_EQ(editor->core().value().text, text);
      EXPECT_EQ(editor->core().attachments().size(), 21);
    }
  }
}

// The recording has no bytes in the store, so the copy carries the words "[Voice note]" in its
// place and the bold span has to stretch with them.
TEST_F(NotePasteViewTest, ASpanOverALeftOutVoiceNoteGrowsByItsWord) {
  const QString text = u"say \uFFFC now"_s;
  const QList<FormatSpan> spans = {{0, text.size(), NoteFormat::bold}};
  auto editor = show(note(text, {voice(false)}, spans), false);
  select(*editor, 0, text.size());
  key(*editor, Qt::Key_C, Qt::ControlModifier);
  waitUntil([] { return clipboardCopy().has_value(); });
  const RichClipboard copied = *clipboardCopy();
  EXPECT_EQ(copied.body, u"say [Voice note] now"_s);
  ASSERT_EQ(copied.formats.size(), 1);
  // One placeholder becomes 12 characters, which adds 11: the span over the 9 characters of the
  // note covers 20 in the copied body.
  EXPECT_EQ(copied.formats.first().end - copied.formats.first().start, text.size() + 11);
}

// Reads the entries straight from the clipboard view, without opening a bar, for a caret, a
// selection, a read-only note and an empty one. The point {-1, -1} lies outside the content, so no
// table cell can be under it.
TEST_F(NotePasteViewTest, TheContextMenuOffersItsEntriesBySituation) {
  const QString text = u"Intro line\n  ☑ done\n• one\n◦ two"_s;
  auto editor = show(note(text), true);
  NoteClipboardView &clip = editor->clipboard();
  editor->core().setSelection(EditorSelection::caret(3));
  const QStringList collapsed = labels(clip.contextMenu({-1, -1}));
  EXPECT_EQ(collapsed.first(), u"Copy plain text"_s);
  EXPECT_FALSE(collapsed.contains(u"Cut"_s)) << "nothing selected, nothing to cut";
  EXPECT_TRUE(collapsed.contains(u"Paste plain text"_s));

  select(*editor, 0, 5);
  // The full list is compared, so a changed order fails as well as a missing entry.
  EXPECT_EQ(labels(clip.contextMenu({-1, -1})),
            (QStringList{u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Paste plain text"_s, u"Select all"_s, u"Copy plain text"_s,
                         u"Bold"_s, u"Italic"_s, u"Bulleted list"_s, u"Checklist"_s}));

  // "Copy plain text" of the whole note writes glyph lists as markdown.
  editor->core().setSelection(EditorSelection::caret(0));
  for (const ContextMenuItem &item : clip.contextMenu({-1, -1})) {
    // The entry's action is called directly, so this covers the copy itself and not the click.
    if (item.shownLabel() == u"Copy plain text"_s) item.action();
  }
  // Indents are kept, a checked box becomes "- [x]", and both bullet glyphs become the same "-",
  // with the nesting left to the indent.
  EXPECT_EQ(clipboardText(), u"Intro line\n  - [x] done\n- one\n- two"_s);
  waitUntil([&] { return toast(*editor) == u"Copied as plain text"_s; });

  auto locked = show(note(text), true, true);
  select(*locked, 0, 5);
  const QStringList readOnly = labels(locked->clipboard().contextMenu({-1, -1}));
  EXPECT_FALSE(readOnly.contains(u"Cut"_s));
  EXPECT_FALSE(readOnly.contains(u"Paste"_s));
  EXPECT_FALSE(readOnly.contains(u"Paste plain text"_s));
  EXPECT_EQ(readOnly.last(), u"Copy plain text"_s);

  // An empty note has no text to copy, so even the entry that a bare caret gets is missing.
  auto empty = show(note(QString()), true);
  EXPECT_FALSE(labels(empty->clipboard().contextMenu({-1, -1})).contains(u"Copy plain text"_s));
}

TEST_F(NotePasteViewTest, NoMenuInATableCellOfAnEditableNote) {
  const QString text = u"Grid\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nafter"_s;
  auto editor = show(note(text), true);
  QList<TableGeometry> tables;
  // Table bounds come out of the layout, so each round rebuilds before it asks again.
  waitUntil([&] {
    editor->rebuildNow();
    tables = editor->tableBounds();
    return !tables.isEmpty();
  });
  const TableGeometry &grid = tables.first();
  // Halfway between the first two edges in each direction is the middle of the top left cell, the
  // one with "a". The edges are read from a local copy of the list, so later rebuilds do not move
  // them.
  const QPointF inCell((grid.columnEdges[0] + grid.columnEdges[1]) / 2, (grid.rowEdges[0] + grid.rowEdges[1]) / 2);
  EXPECT_TRUE(editor->clipboard().contextMenu(inCell).isEmpty());
  // Same column, 40 below the last row edge: only the height differs, so leaving the grid is what
  // brings the entries back.
  EXPECT_FALSE(editor->clipboard().contextMenu(QPointF(inCell.x(), grid.rowEdges.last() + 40)).isEmpty());

  // The keyboard's menu key opens the bar with the note's entries.
  editor->core().setSelection(EditorSelection::caret(text.size()));
  editor->rebuildNow();
  // A keyboard event carries a position too, here close to the field's corner and so away from the
  // table.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), editor->textField().mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&editor->textField(), &menuKey);
  EditorContextMenuBar *bar = nullptr;
  waitUntil([&] {
    // The bar can be a window of its own or a child of one, so both places are searched on each
    // round.
    for (QWidget *top : QApplication::topLevelWidgets()) {
      if (auto *b = qobject_cast<EditorContextMenuBar *>(top); b && b->isVisible()) bar = b;
      for (EditorContextMenuBar *inner : top->findChildren<EditorContextMenuBar *>())
        if (inner->isVisible()) bar = inner;
    }
    return bar != nullptr;
  });
  QStringList shown;
  for (EditorContextActionButton *row : bar->rows()) shown.append(row->text());
  EXPECT_TRUE(shown.contains(u"Copy plain text"_s)) << shown.join(u", "_s).toStdString();
  // Closed here, so the bar does not stay open past the test.
  bar->hideMenu();
}

TEST_F(NotePasteViewTest, TheChipOffersPlainTextAndAnyKeyHidesIt) {
  auto editor = show(note(u"Intro\n\nTail"_s), true);
  // Offset 6 is the empty line between "Intro" and "Tail", so the paste has text on both sides
  // that must stay unchanged.
  editor->core().setSelection(EditorSelection::caret(6));
  // The clipboard takes ownership of the data object, so it is not deleted here. Both forms are
  // offered: the HTML becomes the formatted paste, and the plain text is what the menu can put in
  // its place.
  const auto pasteHtml = [&](const QString &html, const QString &plain) {
    auto *data = new QMimeData;
    data->setHtml(html);
    data->setText(plain);
    QGuiApplication::clipboard()->setMimeData(data);
    key(*editor, Qt::Key_V, Qt::ControlModifier);
  };
  // Looked up afresh on each call, because a chip can be gone or replaced between two checks.
  const auto chip = [&] { return editor->findChild<PasteOptionsChip *>(u"paste-chip"_s); };
  pasteHtml(u"<p>Buy <b>milk</b> now</p>"_s, u"Buy milk now"_s);
  waitUntil([&] { return chip() && chip()->isVisible(); });
  EXPECT_EQ(editor->core().value().text, u"Intro\nBuy **milk** now\nTail"_s);

  // The menu: two rows and the reminder of the plain paste's key.
  QTest::mouseClick(chip(), Qt::LeftButton);
  PasteOptionsMenu *menu = nullptr;
  waitUntil([&] { return (menu = editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s)) != nullptr; });
  ASSERT_TRUE(menu->hasFooter());
  const auto *cap = menu->findChild<KeyCapLabel *>();
  ASSERT_NE(cap, nullptr);
  // The expected label is derived from the default shortcut, so the check follows a changed
  // default. The next check pins the compact form, without spaces around the plus.
  EXPECT_EQ(cap->text(), pasteShortcutLabel(ShortcutSettings::defaultFor(ShortcutAction::pasteAsPlainText).label()));
  EXPECT_FALSE(cap->text().contains(u" + "_s));
  EXPECT_TRUE(menu->keepRow()->highlighted());

  // The caret moves away; "Plain text instead" still replaces exactly the pasted range.
  editor->core().setSelection(EditorSelection::caret(0));
  QTest::mouseClick(menu->plainRow(), Qt::LeftButton);
  // The pasted "Buy **milk** now" covers 6 to 22, and with the caret at 0 that range must come
  // from what the paste remembered, not from the selection.
  waitUntil([&] { return editor->core().value().text == u"Intro\nBuy milk now\nTail"_s; });
  waitUntil([&] { return !chip(); });

  // A second paste brings a fresh, closed card; an arrow key hides it and still moves the caret.
  editor->core().setSelection(EditorSelection::caret(editor->core().value().text.size()));
  pasteHtml(u"<p>Buy <i>eggs</i></p>"_s, u"Buy eggs"_s);
  waitUntil([&] { return chip() && chip()->isVisible(); });
  // The menu opened for the first paste must not carry over to the second chip.
  EXPECT_FALSE(chip()->isOpen());
  EXPECT_EQ(editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s), nullptr);
  const qsizetype caret = editor->core().value().selection.extent;
  key(*editor, Qt::Key_Left);
  waitUntil([&] { return !chip(); });
  // Hiding the card must not swallow the key: the caret still moves by one.
  EXPECT_EQ(editor->core().value().selection.extent, caret - 1);
}

TEST_F(NotePasteViewTest, WithoutAPlainPasteKeyTheMenuHasNoFooter) {
  auto editor = show(note(u"Intro\n"_s), true, false, [](NoteEditorContext &c) {
    // Answers each shortcut lookup with no binding, as if the user had cleared the keys. The
    // footer only reminds of the plain paste's key, so without one there is nothing to show.
    c.shortcutBinding = [](ShortcutAction) { return std::optional<KeyCombo>(); };
  });
  editor->core().setSelection(EditorSelection::caret(6));
  auto *data = new QMimeData;
  data->setHtml(u"<h2>Plan</h2><p>Buy <b>milk</b></p>"_s);
  data->setText(u"Plan\nBuy milk"_s);
  QGuiApplication::clipboard()->setMimeData(data);
  key(*editor, Qt::Key_V, Qt::ControlModifier);
  PasteOptionsChip *chip = nullptr;
  waitUntil([&] { return (chip = editor->findChild<PasteOptionsChip *>(u"paste-chip"_s)) != nullptr; });
  QTest::mouseClick(chip, Qt::LeftButton);
  PasteOptionsMenu *menu = nullptr;
  waitUntil([&] { return (menu = editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s)) != nullptr; });
  EXPECT_FALSE(menu->hasFooter());
  // Checked beside the flag, so a key cap left in the menu without a footer would fail too.
  EXPECT_EQ(menu->findChild<KeyCapLabel *>(), nullptr);
}

// The visible context menu bar of the application, if any.
EditorContextMenuBar *shownMenuBar() {
  // Hidden bars are skipped, so null means that none is on screen, even if a closed one still
  // exists as an object.
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (auto *b = qobject_cast<EditorContextMenuBar *>(top); b && b->isVisible()) return b;
    for (EditorContextMenuBar *inner : top->findChildren<EditorContextMenuBar *>())
      if (inner->isVisible()) return inner;
  }
  return nullptr;
}

QStringList rowTexts(const EditorContextMenuBar &bar) {
  QStringList shown;
  for (EditorContextActionButton *row : bar.rows()) shown.append(row->text());
  return shown;
}

// A press and release of the primary button at a point of the field, from a touch screen
// or the mouse.
void tapField(EditorTextField &field, QPointF at, bool touch) {
  // Static, so the touch device is created once for the process and shared by later taps.
  static QPointingDevice *screen = QTest::createTouchDevice();
  const QPointingDevice *device = touch ? screen : QPointingDevice::primaryPointingDevice();
  QWidget *viewport = field.viewport();
  const QPointF global = viewport->mapToGlobal(at);
  // The events go to the viewport, where a scrolling field receives its mouse input, and the point
  // is in its coordinates. The press lists the left button as held and the release lists none.
  // Sending is synchronous, so the whole tap has been handled on return and only posted work is
  // left.
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, device);
  QApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, device);
  QApplication::sendEvent(viewport, &release);
}

// Follows one highlight from the paste to the next edit: where it lies, how it is stacked, that it
// shows through, and what ends it. The card and the mark end at different times: a caret key
// removes the card alone, a text change removes both.
TEST_F(NotePasteViewTest, ThePastedRangeStaysMarkedUntilTheTextChanges) {
  auto editor = show(note(u"Intro\n\nTail"_s), true);
  NoteClipboardView &clip = editor->clipboard();
  EditorTextField &field = editor->textField();
  editor->core().setSelection(EditorSelection::caret(6));
  const auto pasteHtml = [&](const QString &html, const QString &plain) {
    auto *data = new QMimeData;
    data->setHtml(html);
    data->setText(plain);
    QGuiApplication::clipboard()->setMimeData(data);
    key(*editor, Qt::Key_V, Qt::ControlModifier);
  };
  const auto chip = [&] { return editor->findChild<PasteOptionsChip *>(u"paste-chip"_s); };
  pasteHtml(u"<p>Buy <b>milk</b> now</p>"_s, u"Buy milk now"_s);
  waitUntil([&] { return chip() && chip()->isVisible() && clip.pastedHighlight(); });
  const QString pasted = editor->core().value().text;
  ASSERT_EQ(pasted, u"Intro\nBuy **milk** now\nTail"_s);
  // A weak pointer, so the test can later see that this highlight was destroyed and not merely
  // hidden.
  QPointer<PastedRangeHighlight> first(clip.pastedHighlight());
  EXPECT_TRUE(first->isVisible());
  // Over the pasted line only, and behind the text.
  const std::optional<QRectF> band = first->shownBand();
  ASSERT_TRUE(band.has_value());
  const std::optional<QRectF> line = field.rowRectAt({pasted.indexOf(u"Buy"_s), TextAffinity::Downstream});
  ASSERT_TRUE(line.has_value());
  // The row is measured in the document and the band in the visible area, so the scroll offset is
  // taken off the row before the two are compared.
  EXPECT_NEAR(band->top(), line->top() - field.scrollOffset(), 0.5);
  EXPECT_NEAR(band->height(), line->height(), 0.5);
  const QObjectList layers = field.parentWidget()->children();
  // Qt paints siblings in the order of the child list, so a lower index means behind the field.
  EXPECT_LT(layers.indexOf(first.data()), layers.indexOf(&field));
  // It shows through the field: right of the pasted words the line is tinted, the next one not.
  const std::optional<QRectF> tail = field.rowRectAt({pasted.indexOf(u"Tail"_s), TextAffinity::Downstream});
  ASSERT_TRUE(tail.has_value());
  // The editor's one-time flash tints the same line for a moment: out of the picture.
  for (FlashHighlight *flash : editor->findChildren<FlashHighlight *>()) flash->hide();
  const QImage shot = editor->grab().toImage();
  const auto pixel = [&](double y) {
    // The sample is taken 20 pixels inside the band's right edge, beyond the short text, so it
    // hits background and not a letter.
    const QPoint at = field.viewport()->mapTo(editor.get(), QPointF(band->right() - 20, y).toPoint());
    // The picture is in device pixels: at a ratio of 2, the point (600, 30) is read at (1200, 60).
    return shot.pixelColor(at * shot.devicePixelRatio());
  };
  EXPECT_NE(pixel(band->center().y()), pixel(tail->center().y() - field.scrollOffset()));

  // A key ends the card; the mark stays while the text is as the paste left it.
  key(*editor, Qt::Key_Left);
  waitUntil([&] { return !chip(); });
  editor->rebuildNow();
  // Comparing the objects shows that the mark was kept, not removed and made again.
  EXPECT_EQ(clip.pastedHighlight(), first.data());

  // A second paste marks its own range with a fresh highlight.
  editor->core().setSelection(EditorSelection::caret(editor->core().value().text.size()));
  pasteHtml(u"<p>Buy <i>eggs</i></p>"_s, u"Buy eggs"_s);
  // The old highlight must be gone as well as a new one present; otherwise the first mark could
  // pass for the second.
  waitUntil([&] { return first.isNull() && clip.pastedHighlight() != nullptr; });
  // Typing changes the text: the mark goes with the offer.
  key(*editor, Qt::Key_X);
  waitUntil([&] { return clip.pastedHighlight() == nullptr && !chip(); });
}

// Checks that the count of open menus returns to zero by each way of closing: the bar's own
// hiding, a click on an entry, and the field hiding its toolbar. A refused second opening must not
// raise it, or one close would leave the count at 1.
TEST_F(NotePasteViewTest, OpenContextMenusAreCountedUntilTheyGo) {
  auto editor = show(note(u"Intro line"_s), true);
  NoteClipboardView &clip = editor->clipboard();
  EditorTextField &field = editor->textField();
  EXPECT_EQ(clip.openContextMenus(), 0);
  editor->core().setSelection(EditorSelection::caret(3));
  editor->rebuildNow();
  ASSERT_TRUE(field.showToolbar());
  EXPECT_EQ(clip.openContextMenus(), 1);
  EXPECT_FALSE(field.showToolbar()) << "an open menu is not opened twice";
  EXPECT_EQ(clip.openContextMenus(), 1);
  shownMenuBar()->hideMenu();
  EXPECT_EQ(clip.openContextMenus(), 0);

  // An entry's click closes the menu first; the field's own hiding counts too.
  ASSERT_TRUE(field.showToolbar());
  EditorContextMenuBar *bar = shownMenuBar();
  ASSERT_NE(bar, nullptr);
  for (EditorContextActionButton *row : bar->rows()) {
    if (row->text() == u"Copy plain text"_s) QTest::mouseClick(row, Qt::LeftButton);
  }
  // Waited for, because the click may close the bar later than it returns; the direct hiding calls
  // are checked at once.
  waitUntil([&] { return clip.openContextMenus() == 0; });
  ASSERT_TRUE(field.showToolbar());
  field.hideToolbar(true);
  EXPECT_EQ(clip.openContextMenus(), 0);
}

TEST_F(NotePasteViewTest, ATouchTapOffersThePasteBarWhenTheClipboardHoldsText) {
  const QString text = u"Intro line\nsecond"_s;
  auto editor = show(note(text), true);
  NoteClipboardView &clip = editor->clipboard();
  EditorTextField &field = editor->textField();
  const std::optional<QRectF> caret = field.caretRectFor({3, TextAffinity::Downstream});
  ASSERT_TRUE(caret.has_value());
  // The caret rectangle is in document coordinates and has to be converted before a tap can use
  // its centre.
  const QPointF at = field.toViewport(caret->center());
  // For checks that nothing appears there is no condition to wait for, so three passes of the
  // event loop give posted work its chance to run.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };

  QGuiApplication::clipboard()->setText(u"milk"_s);
  tapField(field, at, true);
  EXPECT_EQ(shownMenuBar(), nullptr) << "the offer follows the tap, not during it";
  EditorContextMenuBar *bar = nullptr;
  waitUntil([&] { return (bar = shownMenuBar()) != nullptr; });
  EXPECT_TRUE(rowTexts(*bar).contains(u"Paste"_s)) << rowTexts(*bar).join(u", "_s).toStdString();
  // The tap that brings the bar places the caret and selects nothing.
  EXPECT_TRUE(editor->core().value().selection.isCollapsed());
  EXPECT_EQ(clip.openContextMenus(), 1);
  bar->hideMenu();

  struct Case {
    const char *what;
    bool touch;
    QString clipboard;
  };
  // Each row changes one thing from the tap that did offer the bar, the device or the clipboard,
  // so a failure names its cause.
  const Case quiet[] = {
      {"a mouse click", false, u"milk"_s},
      {"an empty clipboard", true, QString()},
  };
  for (const Case &c : quiet) {
    SCOPED_TRACE(c.what);
    QGuiApplication::clipboard()->setText(c.clipboard);
    tapField(field, at, c.touch);
    settle();
    EXPECT_EQ(shownMenuBar(), nullptr);
    EXPECT_EQ(clip.openContextMenus(), 0);
  }

  QGuiApplication::clipboard()->setText(u"milk"_s);
  auto locked = show(note(text), true, true);
  // The point measured in the first editor is reused: the second has the same text and size.
  tapField(locked->textField(), at, true);
  settle();
  EXPECT_EQ(shownMenuBar(), nullptr) << "a read-only note offers no paste";
}

// Checks the placement arithmetic on plain rectangles, without widgets, in an area of 640 by 600.
TEST(PasteOptionsPlacementTest, ChipAndMenuStayInsideTheArea) {
  const QSizeF chip(90, 24);
  const QSizeF menu(250, 80);
  struct Case {
    const char *what;
    QRectF anchor;
    QPointF chipAt;
    QPointF menuAt;
  };
  // With room below, the chip's top is 16 under the anchor, 50 + 18 + 16 = 84, and the menu's is 6
  // under the chip, 84 + 24 + 6 = 114. At the bottom the chip would end at 618, past 600, so both
  // go above: 560 - 16 - 24 = 520 and 520 - 6 - 80 = 434. At the sides x is limited to the area:
  // 640 - 90 = 550 for the chip, 640 - 250 = 390 for the menu, and 0 on the left.
  const Case cases[] = {
      {"room below", {100, 50, 2, 18}, {82, 84}, {82, 114}},
      {"at the bottom: both flip above", {100, 560, 2, 18}, {82, 520}, {82, 434}},
      {"at the right edge: the menu moves left of the chip", {630, 50, 2, 18}, {550, 84}, {390, 114}},
      {"at the left edge", {5, 50, 2, 18}, {0, 84}, {0, 114}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const PasteOptionsPlacement at = placePasteOptions(c.anchor, chip, menu, QSizeF(640, 600));
    EXPECT_EQ(at.chip.topLeft(), c.chipAt);
    EXPECT_EQ(at.menu.topLeft(), c.menuAt);
  }
  EXPECT_EQ(pasteShortcutLabel(u"Ctrl + Shift + V"_s), u"Ctrl+Shift+V"_s);
}

}  // namespace
}  // namespace tuvo
