/*
 * Drives real note editors with keys, clicks and direct calls, and checks what reaches the note
 * store, the settings, the clipboard and a recording URL opener. An edit goes from the text field
 * through the editor's core to the pane's onChanged callback, which writes it to the store. Tests
 * create a note, build a pane for it with paneFor and show it with showEditor, then settle or poll
 * events where a result arrives later. The URL handlers and the link popup are shared across the
 * process, so TearDown clears them.
 */
#include "editor/note/views/note_editor.h"

#include "core/text/link_detection.h"
#include "editor/field/link_editor_panel.h"
#include "editor/field/slash_command_menu.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_formatting_bridge.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "kit/toast_center.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/link_popup_card.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Records what the system opener was asked to open.
class RecordingOpener : public QObject {
  Q_OBJECT
public:
  // Kept in the order of the calls, so a test can compare the whole list and catch an extra open.
  QList<QUrl> opened;
public slots:
  // QDesktopServices calls this by its name, "open", so it has to be a slot that takes a QUrl.
  void open(const QUrl &url) { opened.append(url); }
};

// A note store and the settings on a file in a temporary folder, and real editors on it.
class FormattingViewTest : public ::testing::Test {
protected:
  // Outlives the stores, which TearDown destroys first, so the folder is still there for their
  // last writes.
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
  std::unique_ptr<AppSettings> settings;
  RecordingOpener opener;

  // The file store comes first because the note store and the settings are both built on it.
  // Loading is waited for, so tests create their notes in a store that is ready.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    file =
        std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    store = std::make_unique<NoteStore>(*file);
    waitFor(store->load());
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
    // Links with these two schemes land in the recorder instead of a real browser or file manager.
    // http is not redirected, and the failed-open test relies on that.
    QDesktopServices::setUrlHandler(u"https"_s, &opener, "open");
    QDesktopServices::setUrlHandler(u"file"_s, &opener, "open");
  }
  void TearDown() override {
    // The handlers go before the fixture's opener is destroyed, so Qt keeps no pointer to it.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"file"_s);
    NoteFormattingBridge::closeLinkPopup();
    // Pending writes are finished while the file store still exists. The settings and the note
    // store then go before it, because both were built on a reference to it.
    waitFor(file->flush());
    settings.reset();
    store.reset();
    file.reset();
  }

  // Builds a pane whose callbacks read and write this fixture's store, so an editor must not
  // outlive the fixture. The note has to exist already. The Markdown setting is read once, here,
  // so a test that wants another value sets it before the call.
  NoteEditorPane paneFor(const QString &id) {
    NoteEditorPane pane;
    pane.noteId = id;
    pane.text = store->findNote(id).value()->body;
    pane.markdownInNotes = settings->markdownInNotes();
    pane.dailySeparators = false;
    pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments, std::optional<EditRange> range) {
      store->updateContentFromEditor(id, text, spans, attachments, range);
    };
    // Reads the store afresh at each call, and gives nullopt once the note is gone.
    pane.currentContent = [this, id]() -> std::optional<NoteContent> {
      const std::optional<Note> n = store->findNote(id);
      if (!n) return std::nullopt;
      return NoteContent{(*n)->attachments, (*n)->body, (*n)->formats};
    };
    // Changes the shared setting and not just this pane, as the prompt speaks of every note.
    pane.turnOnMarkdown = [this](bool on) { settings->setMarkdownInNotes(on); };
    return pane;
  }

  // Shows the editor and activates its window before focusing the field, because a widget has
  // keyboard focus only in the active window. The result of the wait for activation is dropped, so
  // a test that depends on focus checks it itself.
  static std::unique_ptr<NoteEditor> showEditor(NoteEditorPane pane) {
    auto editor = std::make_unique<NoteEditor>(std::move(pane));
    editor->resize(640, 480);
    editor->show();
    editor->activateWindow();
    (void)QTest::qWaitForWindowActive(editor.get(), 1000);
    settleEvents();
    editor->rebuildNow();
    editor->textField().setFocus();
    settleEvents();
    return editor;
  }

  // Offsets count UTF-16 units and the end is exclusive: 4 to 8 in "one word" selects "word".
  static void selectRange(NoteEditor &editor, qsizetype from, qsizetype to) {
    editor.core().setSelection(EditorSelection::range(from, to));
    editor.rebuildNow();
    settleEvents();
  }

  // Gives the centre of the first box of a text range, in viewport coordinates because the clicks
  // are sent to the viewport. Using one box keeps the point on the text even when the range wraps
  // over lines. A range without boxes gives the point (0, 0).
  static QPoint pointOf(NoteEditor &editor, qsizetype start, qsizetype end) {
    EditorTextField &field = editor.textField();
    const QList<QRectF> boxes = field.textBoxesFor({start, end});
    if (boxes.isEmpty()) return {};
    return field.toViewport(boxes.first().center()).toPoint();
  }
};

TEST_F(FormattingViewTest, KeysBoldAndLinkReachTheStore) {
  const QString id = store->createNote(u"one word and other"_s)->id;
  auto editor = showEditor(paneFor(id));
  // Key clicks are sent only once the field really has focus, which can come after showEditor
  // returns.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return editor->textField().hasFocus(); }));
  selectRange(*editor, 4, 8);
  QTest::keyClick(&editor->textField(), Qt::Key_B, Qt::ControlModifier);
  settleEvents();
  EXPECT_EQ(store->findNote(id).value()->body, u"one **word** and other"_s);

  // The four asterisks moved "other" from 13 to 17, so its place is looked up again.
  const qsizetype other = editor->core().value().text.indexOf(u"other"_s);
  selectRange(*editor, other, other + 5);
  QTest::keyClick(&editor->textField(), Qt::Key_K, Qt::ControlModifier);
  settleEvents();
  LinkEditorPanel &panel = editor->core().linkPanel();
  ASSERT_TRUE(panel.linkEditorOpen());
  // The space has to be encoded, since a bare one would break the Markdown link; the store is
  // expected to hold a%20b.
  panel.setLinkText(u"a b"_s);
  panel.applyLink();
  settleEvents();
  EXPECT_EQ(store->findNote(id).value()->body, u"one **word** and [other](a%20b)"_s);
  // After applying, the selection starts at the link's label, past the opening bracket, and not at
  // the address.
  EXPECT_EQ(editor->core().value().text.mid(editor->core().value().selection.start(), 5), u"other"_s);
}

TEST_F(FormattingViewTest, SlashKeysReachOnlyADrawnPalette) {
  const QString id = store->createNote(u"a\n"_s)->id;
  auto editor = showEditor(paneFor(id));
  // Offset 2 is the start of the empty second line, where the typed slash opens the menu.
  editor->core().setSelection(EditorSelection::caret(2));
  QTest::keyClicks(&editor->textField(), u"/"_s);
  settleEvents();
  SlashCommandMenu &menu = editor->core().slashMenu();
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return menu.isShown(); }));
  // The editor draws its palette: take the drawing away to see the keys stay with the field.
  editor->formattingBridge().setEntryView(&menu, nullptr);
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  EXPECT_EQ(menu.selectedIndex(), 0) << "no palette drawn: the key stays the field's";
  // An empty widget that is never shown is enough to register a view for the menu. The same Down
  // key now moves the selection from 0 to 1.
  QWidget drawn;
  editor->formattingBridge().setEntryView(&menu, &drawn);
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  EXPECT_EQ(menu.selectedIndex(), 1);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  settleEvents();
  EXPECT_FALSE(menu.isShown());
  EXPECT_EQ(editor->core().value().text, u"a\n"_s) << "Escape took the slash away";
  EXPECT_EQ(store->findNote(id).value()->body, u"a\n"_s);
}

TEST_F(FormattingViewTest, LinkClicksPopupsAndOpening) {
  const QString a = store->createNote(u"see https://example.org/a now"_s)->id;
  const QString b = store->createNote(u"and https://example.org/b too"_s)->id;
  auto first = showEditor(paneFor(a));
  auto second = showEditor(paneFor(b));
  // The address starts after the four characters of "see " and is 21 long, so it spans 4 to 25.
  // The second note has the same layout, which is why the same range is used there.
  const QPoint linkA = pointOf(*first, 4, 25);
  QTest::mouseClick(first->textField().viewport(), Qt::LeftButton, {}, linkA);
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return NoteFormattingBridge::currentLinkPopup() != nullptr; }));
  // A QPointer, because the card may be deleted once the second popup replaces it.
  QPointer<LinkPopupCard> popupA = NoteFormattingBridge::currentLinkPopup();
  EXPECT_TRUE(opener.opened.isEmpty()) << "a plain click only shows the popup";

  QTest::mouseClick(second->textField().viewport(), Qt::LeftButton, {}, pointOf(*second, 4, 25));
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return NoteFormattingBridge::currentLinkPopup() != popupA.data(); }));
  const LinkPopupCard *oldPopup = popupA.data();
  // Either outcome counts as closed: the card is already deleted, or it still exists but is
  // hidden.
  EXPECT_TRUE(!oldPopup || !oldPopup->isVisible()) << "the second popup closed the first";

  // Copying also closes the popup, so no current one is left afterwards.
  NoteFormattingBridge::currentLinkPopup()->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"https://example.org/b"_s);
  EXPECT_EQ(NoteFormattingBridge::currentLinkPopup(), nullptr);

  // The window's back action closes the popup.
  QTest::mouseClick(first->textField().viewport(), Qt::LeftButton, {}, linkA);
  ASSERT_NO_FATAL_FAILURE(waitUntil([] { return NoteFormattingBridge::currentLinkPopup() != nullptr; }));
  // The point lies away from the link, so it is the button and not the place that closes the
  // popup.
  QTest::mouseClick(first->textField().viewport(), Qt::BackButton, {}, QPoint(5, 5));
  EXPECT_EQ(NoteFormattingBridge::currentLinkPopup(), nullptr);

  QTest::mouseClick(first->textField().viewport(), Qt::LeftButton, Qt::ControlModifier, linkA);
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return !opener.opened.isEmpty(); }));
  // Exactly one entry also shows that the plain clicks and the copy before it opened nothing.
  EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(u"https://example.org/a"_s)});
  EXPECT_EQ(NoteFormattingBridge::currentLinkPopup(), nullptr) << "Ctrl+click opens without a popup";
}

TEST_F(FormattingViewTest, UnusualSchemesAskAndFailuresToast) {
  const QString id = store->createNote(u"x"_s)->id;
  auto editor = showEditor(paneFor(id));
  // The match is passed straight to openLink, so the note's text need not contain this address.
  const LinkMatch file{0, 1, u"file:///tmp/run.sh"_s, u"file:///tmp/run.sh"_s};
  editor->core().openLink(file);
  QDialog *dialog = nullptr;
  // The question appears later, so it is looked up by object name until it is visible. The same
  // pattern is used for the Markdown prompt.
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    dialog = editor->window()->findChild<QDialog *>(u"formatting-question"_s);
    return dialog && dialog->isVisible();
  }));
  // The question shows the full address, so the person sees what would be opened.
  EXPECT_EQ(dialog->findChild<QLabel *>(u"question-body"_s)->text(), u"file:///tmp/run.sh"_s);
  // Cancel is the default button, so pressing Enter by habit does not open the address.
  EXPECT_TRUE(dialog->findChild<QPushButton *>(u"question-cancel"_s)->isDefault());
  dialog->findChild<QPushButton *>(u"question-cancel"_s)->click();
  settleEvents();
  EXPECT_TRUE(opener.opened.isEmpty());

  const LinkMatch web{0, 1, u"web"_s, u"http://example.invalid/"_s};  // no opener for http here
  editor->core().openLink(web);
  ToastCenter *toasts = toastCenterFor(editor.get());
  ASSERT_NE(toasts, nullptr);
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] { return toasts->current().has_value(); }));
  // The message names the address, not the label "web".
  EXPECT_EQ(toasts->current()->message, u"Could not open http://example.invalid/"_s);
  EXPECT_TRUE(toasts->current()->error);
}

TEST_F(FormattingViewTest, MarkdownPromptTurnsItOnForEveryNote) {
  // Comes before paneFor, which copies the setting into the pane.
  settings->setMarkdownInNotes(false);
  const QString id = store->createNote(u"x\n"_s)->id;
  auto editor = showEditor(paneFor(id));
  editor->core().setSelection(EditorSelection::caret(2));
  // A quote needs Markdown, so with the setting off the command asks first.
  editor->core().turnInto(SlashCommandType::quote);
  QDialog *dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(waitUntil([&] {
    dialog = editor->window()->findChild<QDialog *>(u"formatting-question"_s);
    return dialog && dialog->isVisible();
  }));
  EXPECT_EQ(dialog->findChild<QLabel *>(u"question-title"_s)->text(), u"Turn on Markdown?"_s);
  EXPECT_EQ(dialog->findChild<QLabel *>(u"question-body"_s)->text(),
            u"Quotes use Markdown. Turning it on changes how Markdown syntax is displayed in every note. Your text "
            u"stays unchanged."_s);
  dialog->findChild<QPushButton *>(u"enable-markdown-command"_s)->click();
  settleEvents();
  EXPECT_TRUE(settings->markdownInNotes());
  // A second settings object on the same file store shows that the value was handed to the store
  // and not just kept in the first object.
  AppSettings reread(*file, nullptr);  // "markdownInNotes.v1" in the settings file
  reread.load();
  EXPECT_TRUE(reread.markdownInNotes());
  // The pane was built with false, so the open editor must have taken over the new value.
  EXPECT_TRUE(editor->pane().markdownInNotes);
  // Accepting also completes the command that asked: the quote marker is now on the second line,
  // where the caret was.
  EXPECT_EQ(store->findNote(id).value()->body, u"x\n> "_s);
}

}  // namespace
}  // namespace tuvo

#include "formatting_view_test.moc"
