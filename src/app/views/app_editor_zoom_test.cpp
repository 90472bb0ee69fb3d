// The views inside an open note follow a later zoom of the whole window: the buttons beside
// its lines, its media tiles and its table grips, without the note being opened again.
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/apphour_editor_fixture.h"
#include "app/views/testdata/coeditors_fixture.h"
#include "app/views/testdata/formatted_paste.h"

#include "attachments/attachment_store.h"
#include "editor/field/views/coeditor_carets_layer.h"
#include "editor/field/views/paste_options.h"
#include "editor/field/views/slash_command_views.h"
#include "editor/field/views/slash_menu_frame.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/calc_result_chip.h"
#include "editor/note/views/caret_marker_view.h"
#include "editor/note/views/code_block_header_bar.h"
#include "editor/note/views/file_block.h"
#include "editor/note/views/image_block.h"
#include "editor/note/views/line_command_buttons.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/newer_version_block.h"
#include "editor/note/views/note_editor.h"
#include "editor/note/views/note_location_strip.h"
#include "editor/note/views/note_presence.h"
#include "editor/note/views/presence_line.h"
#include "editor/note/views/table_grips.h"
#include "editor/note/views/task_details_overlay.h"
#include "editor/note/views/video_block.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/path_breadcrumbs.h"
#include "model/records/folder_store.h"
#include "settings/app_settings.h"
#include "testing/voice/await_task.h"
#include "voice/views/voice_note_card.h"
#include "voice/views/voice_note_tile.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

template <typename T>
T *shownChild(QWidget &root) {
  for (T *w : root.findChildren<T *>())
    if (w->isVisible()) return w;
  return nullptr;
}

class AppEditorZoomTest : public AppHourEditorTest {
protected:
  // A calculation, a checklist with an empty line under it, a list, a task with details, a code
  // block, a table, a picture, a recording, a file, a video, a picture linked from the web that
  // did not load and an attachment of a kind made by a newer version; the note sits in a folder
  // inside a folder.
  NoteEditor *openFullNote() {
    AttachmentStore &blobs = app->voiceServices()->blobs();
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = m_files.filePath(u"photo.png"_s);
    const bool saved = picture.save(path);
    const qint64 pictureBytes = QFileInfo(path).size();
    const QString imageHash = saved ? testing::awaitTask(blobs.adoptFile(path, u".png"_s)) : QString();
    const QByteArray audio("not really audio");
    const QString voiceHash = testing::awaitTask(blobs.saveBytes(audio, u".m4a"_s));

    const QString body =
        u"Weekend\nCoffee: 12.40 + 3\n- [ ] buy milk\n- [ ] call the garage\n\n- eggs\n\n☐ pack the car\n  tent and "
        u"stove\n\n```js\nlet total = 1\n```\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n"
        u"\uFFFC\n\uFFFC\n\uFFFC\n\uFFFC\n\uFFFC\n\uFFFC\nend"_s;
    m_emptyLine = body.indexOf(u"\n\n"_s) + 1;
    const qsizetype imageAt = body.indexOf(QChar(0xFFFC));
    const qsizetype voiceAt = body.indexOf(QChar(0xFFFC), imageAt + 1);
    const qsizetype fileAt = body.indexOf(QChar(0xFFFC), voiceAt + 1);
    const qsizetype videoAt = body.indexOf(QChar(0xFFFC), fileAt + 1);
    const qsizetype linkedAt = body.indexOf(QChar(0xFFFC), videoAt + 1);
    const qsizetype newerAt = body.indexOf(QChar(0xFFFC), linkedAt + 1);
    ImageAttachment linked;
    linked.width = 320;
    linked.height = 240;
    linked.widthFactor = 0.5;
    linked.src = u"https://pictures.example.org/lake.png"_s;
    VideoAttachment video;
    video.width = 640;
    video.height = 360;
    video.durationMs = 9000;
    video.widthFactor = 0.5;
    ImageAttachment image;
    image.width = 320;
    image.height = 240;
    image.widthFactor = 0.5;
    VoiceAttachment voice;
    voice.durationMs = 125000;
    voice.peaks = QByteArray(100, char(160));
    const QList<Attachment> attachments{
        Attachment(imageAt, imageHash, QByteArray(32, 'i'), u"image/png"_s, pictureBytes, std::nullopt, image),
        Attachment(voiceAt, voiceHash, QByteArray(32, 'v'), u"audio/mp4"_s, audio.size(), std::nullopt, voice),
        Attachment(fileAt, QString(64, u'a'), QByteArray(32, 'f'), u"application/pdf"_s, 2048, std::nullopt,
                   FileAttachment{u"plan.pdf"_s}),
        Attachment(videoAt, QString(64, u'b'), QByteArray(32, 'w'), u"video/mp4"_s, 4096, std::nullopt, video),
        Attachment(linkedAt, QString(64, u'c'), QByteArray(32, 'l'), u"image/png"_s, 0, std::nullopt, linked),
        Attachment(newerAt, QString(64, u'd'), QByteArray(32, 'n'), u"model/hologram"_s, 512, std::nullopt,
                   UnknownAttachment{json::Object{{u"kind"_s, u"hologram"_s}}})};
    NoteEditor *editor = openNote(u"Weekend\n"_s);
    if (!editor) return nullptr;
    // Tall enough that every tile stays on screen at the larger zoom.
    app->window()->resize(1000, 1600);
    const std::optional<FolderNode> trips = app->folders()->createFolder(u"Trips"_s, std::nullopt);
    const std::optional<FolderNode> folder =
        trips ? app->folders()->createFolder(u"Lakes"_s, trips->id) : std::optional<FolderNode>();
    if (folder) (void)app->folders()->fileNotes({m_noteId}, folder->id);
    app->notes().updateContent(m_noteId, body, {}, attachments, std::nullopt, false);
    waitUntil([&] {
      return editor->findChild<VoiceNoteTile *>() && editor->findChild<ImageBlock *>() &&
             editor->findChild<FileBlock *>() && editor->findChild<VideoBlock *>() &&
             editor->findChild<QWidget *>(u"table-grips"_s) && shownChild<CalcResultChip>(*editor) &&
             shownChild<AttachmentDownloadBadge>(*editor) && shownChild<NewerVersionBlock>(*editor) &&
             shownChild<NoteLocationStrip>(*editor);
    });
    spinEvents(300);
    return editor;
  }

  // The caret on the empty line under the checklist, so that its plus button shows.
  void caretOnTheEmptyLine(NoteEditor &editor) {
    editor.textField().setFocus(Qt::OtherFocusReason);
    editor.core().setSelection(markdown::EditorSelection::caret(m_emptyLine));
    spinEvents(200);
  }

  qsizetype m_emptyLine = 0;
  QTemporaryDir m_files;
};

// The view as painted at four times the size, on white.
QImage paintedAtFour(QWidget &view) {
  QImage shown(view.size() * 4, QImage::Format_ARGB32);
  shown.setDevicePixelRatio(4);
  shown.fill(Qt::white);
  view.render(&shown);
  return shown;
}

// The box of the pixels darker than `grey` inside `within` (in the image's own pixels).
QRect inkIn(const QImage &shown, const QRect &within, int grey) {
  QRect ink;
  const QRect area = within & shown.rect();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(shown.pixel(x, y)) < grey) ink |= QRect(x, y, 1, 1);
  return ink;
}

// The names of the folders above the note, in its location strip.
QList<PathCrumb *> locationCrumbs(NoteEditor &editor) {
  NoteLocationStrip *strip = shownChild<NoteLocationStrip>(editor);
  auto *row = strip ? strip->findChild<PathBreadcrumbs *>() : nullptr;
  return row ? row->crumbs() : QList<PathCrumb *>();
}

// Grown with the zoom from 100 % to 125 %, and only once.
void expectGrownOnce(int small, int large) {
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_GE(large, small * 1.15) << small << " px at 100 %, " << large << " px at 125 %";
  EXPECT_LE(large, small * 1.35) << small << " px at 100 %, " << large << " px at 125 %";
}

// The width of what the decorations paint before the words of the line starting with `line`,
// in pixels of a rendering at four times the size: a bullet or a check box.
int paintedMarkerWidth(NoteEditor &editor, const QString &line, const QString &words) {
  auto *layer = editor.findChild<markdown::DecorationLayer *>(u"note-decorations"_s);
  const QString text = editor.core().value().text;
  EditorTextField &field = editor.textField();
  const std::optional<QRectF> lineStart = field.caretRectFor({text.indexOf(line)});
  const std::optional<QRectF> wordsStart = field.caretRectFor({text.indexOf(words, text.indexOf(line))});
  if (!layer || !lineStart || !wordsStart) return -1;
  const QPoint top = layer->mapFromGlobal(field.viewport()->mapToGlobal(lineStart->topLeft().toPoint()));
  const QPoint end = layer->mapFromGlobal(field.viewport()->mapToGlobal(wordsStart->bottomLeft().toPoint()));
  const QImage shown = paintedAtFour(*layer);
  const QRect ink = inkIn(shown, QRect(QPoint(0, top.y() * 4), QPoint(end.x() * 4 - 1, end.y() * 4 - 1)), 200);
  return ink.isEmpty() ? -1 : ink.width();
}

// Each of the note's own views measured at 100 % and again after the zoom went to 125 %: its
// lengths grow with the zoom as everything around the note does, neither less nor twice.
TEST_F(AppEditorZoomTest, TheViewsInsideAnOpenNoteFollowAZoomChange) {
  struct Row {
    const char *name;
    // The summed lengths of the view; -1 when it is not there.
    std::function<int(NoteEditor &)> measure;
  };
  const Row rows[] = {
      {"the margins around the note's text",
       [](NoteEditor &editor) {
         const EditorPadding &padding = editor.bodyState().padding;
         return int(std::lround(padding.left + padding.top + padding.bottom));
       }},
      // The window is wide enough for the widest column at both zooms.
      {"the widest text column",
       [](NoteEditor &editor) { return int(std::lround(editor.bodyState().geometry.columnWidth)); }},
      {"the list's bullet, as painted",
       [](NoteEditor &editor) { return paintedMarkerWidth(editor, u"- eggs"_s, u"eggs"_s); }},
      {"the checklist's circle, as painted",
       [](NoteEditor &editor) { return paintedMarkerWidth(editor, u"- [ ] buy milk"_s, u"buy milk"_s); }},
      {"the calculation's result chip",
       [](NoteEditor &editor) {
         const CalcResultChip *chip = shownChild<CalcResultChip>(editor);
         return chip ? chip->width() + chip->height() : -1;
       }},
      {"the code block's header: its copy control",
       [](NoteEditor &editor) {
         const auto *bar = static_cast<CodeBlockHeaderBar *>(editor.findChild<QWidget *>(u"code-block-header"_s));
         return bar && bar->isVisible() ? bar->copyControl()->width() + bar->copyControl()->height() : -1;
       }},
      {"the fold chevron beside a task with details",
       [](NoteEditor &editor) {
         const TaskFoldChevron *chevron = shownChild<TaskFoldChevron>(editor);
         return chevron ? chevron->width() + chevron->height() : -1;
       }},
      {"the plus button beside the empty line",
       [this](NoteEditor &editor) {
         caretOnTheEmptyLine(editor);
         const LineCommandButton *button = shownChild<LineCommandButton>(editor);
         return button ? button->width() + button->height() : -1;
       }},
      {"the voice card: its height, play button, waveform and remove button",
       [](NoteEditor &editor) {
         const VoiceNoteTile *tile = shownChild<VoiceNoteTile>(editor);
         if (!tile || !tile->removeButton()) return -1;
         const VoiceNoteCard *card = tile->card();
         return card->height() + tile->playButton()->width() + tile->waveform()->height() +
                tile->removeButton()->width();
       }},
      {"the voice card's play button lies inside its padding",
       [](NoteEditor &editor) {
         const VoiceNoteTile *tile = shownChild<VoiceNoteTile>(editor);
         return tile ? tile->playButton()->x() + tile->playButton()->y() : -1;
       }},
      {"the picture's remove button and its inset",
       [](NoteEditor &editor) {
         const ImageBlock *block = shownChild<ImageBlock>(editor);
         const QAbstractButton *remove = block ? block->removeButton() : nullptr;
         return remove ? remove->width() + remove->y() + (block->width() - remove->geometry().right()) : -1;
       }},
      {"the file card's remove button and its insets",
       [](NoteEditor &editor) {
         const FileBlock *block = shownChild<FileBlock>(editor);
         const QAbstractButton *remove = block ? block->removeButton() : nullptr;
         return remove ? remove->width() + remove->y() + (block->width() - remove->geometry().right()) : -1;
       }},
      {"the video's remove button and its inset",
       [](NoteEditor &editor) {
         const VideoBlock *block = shownChild<VideoBlock>(editor);
         const QAbstractButton *remove = block ? block->findChild<QAbstractButton *>() : nullptr;
         return remove ? remove->width() + remove->y() + (block->width() - remove->geometry().right()) : -1;
       }},
      {"the newer version's tile: its box",
       [](NoteEditor &editor) {
         const NewerVersionBlock *block = shownChild<NewerVersionBlock>(editor);
         return block ? block->height() : -1;
       }},
      // Its buttons take the window's text; the glyph and the line above them, and the gaps
      // between, are drawn at the note's zoom: the buttons sit that much lower in the tile.
      {"the linked picture's failed download: its glyph, line and gaps over the buttons",
       [](NoteEditor &editor) {
         const AttachmentDownloadBadge *badge = shownChild<AttachmentDownloadBadge>(editor);
         const QAbstractButton *button = badge ? badge->retryButton() : nullptr;
         if (badge && !button) button = badge->openButton();
         return button ? 2 * button->y() + button->height() - badge->height() : -1;
       }},
      {"the location strip's height",
       [](NoteEditor &editor) {
         const NoteLocationStrip *strip = shownChild<NoteLocationStrip>(editor);
         return strip ? strip->height() : -1;
       }},
      {"the location strip's crumbs: their text",
       [](NoteEditor &editor) {
         const QList<PathCrumb *> crumbs = locationCrumbs(editor);
         int sum = 0;
         for (const PathCrumb *crumb : crumbs) sum += crumb->width() + QFontMetrics(crumb->font()).height();
         return crumbs.size() == 2 ? sum : -1;
       }},
      {"the location strip's chevron and its gaps between the crumbs",
       [](NoteEditor &editor) {
         const QList<PathCrumb *> crumbs = locationCrumbs(editor);
         return crumbs.size() == 2 ? crumbs[1]->x() - crumbs[0]->geometry().right() : -1;
       }},
      {"the linked picture's failed download: its buttons",
       [](NoteEditor &editor) {
         const AttachmentDownloadBadge *badge = shownChild<AttachmentDownloadBadge>(editor);
         const QAbstractButton *retry = badge ? badge->retryButton() : nullptr;
         const QAbstractButton *open = badge ? badge->openButton() : nullptr;
         if (!retry || !open) return -1;
         return retry->width() + retry->height() + open->width() + (open->x() - retry->geometry().right());
       }},
      {"the table's row and column grips",
       [](NoteEditor &editor) {
         // Without a meta-object of its own it is found by its name.
         auto *grips = static_cast<TableGrips *>(editor.findChild<QWidget *>(u"table-grips"_s));
         const markdown::TableSpan table =
             editor.controller().parsedNote(editor.core().value().text)->spans().tables.value(0);
         const std::optional<QRectF> cell = editor.cellRect(table, 1, 0);
         if (!grips || !cell) return -1;
         const QWidget *viewport = editor.textField().viewport();
         const QPointF near =
             grips->mapFromGlobal(viewport->mapToGlobal(QPointF(cell->left() + 2, cell->center().y())));
         grips->setHover(near);
         const std::optional<TableGripItem> row = grips->item(u"table-row-grip-1"_s);
         const std::optional<TableGripItem> column = grips->item(u"table-column-grip-0"_s);
         const std::optional<TableGripItem> add = grips->item(u"table-add-row"_s);
         grips->setHover(std::nullopt);
         if (!row || !column || !add) return -1;
         return int(std::lround(row->rect.width() + column->rect.height() + add->rect.height()));
       }},
  };
  NoteEditor *editor = openFullNote();
  ASSERT_NE(editor, nullptr);
  int before[std::size(rows)];
  app->settings().setZoom(1.0);
  spinEvents(300);
  for (std::size_t i = 0; i < std::size(rows); ++i) before[i] = rows[i].measure(*editor);
  app->settings().setZoom(1.25);
  spinEvents(500);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    expectGrownOnce(before[i], rows[i].measure(*editor));
  }
  app->settings().setZoom(1.0);
}

// The pixels of the glyph a list row paints before its title, across plus down, at four times
// the size: the title starts further right than the row is high.
int paintedRowIconSize(SlashCommandRow &row) {
  const QImage shown = paintedAtFour(row);
  const QRect ink = inkIn(shown, QRect(0, 0, row.height() * 4, shown.height()), 200);
  return ink.isEmpty() ? -1 : ink.width() + ink.height();
}

// The slash menu as typed into a note at each zoom, and again when the zoom changes while it
// shows: its rows, its width and its icons are the size of everything around them.
TEST_F(AppEditorZoomTest, TheSlashMenuIsTheSizeOfTheZoomItOpensAtAndFollowsAChange) {
  struct Measures {
    int rowHeight = -1;
    int width = -1;
    int icon = -1;
    int tileHeight = -1;
  };
  NoteEditor *editor = openNote(u"Weekend\n"_s);
  ASSERT_NE(editor, nullptr);
  const auto menu = [&]() -> SlashMenuFrame * {
    for (auto *frame : app->window()->findChildren<SlashMenuFrame *>())
      if (frame->isVisible()) return frame;
    return nullptr;
  };
  const auto measure = [&] {
    Measures m;
    SlashMenuFrame *frame = menu();
    if (!frame) return m;
    m.width = frame->width();
    for (SlashCommandRow *row : frame->findChildren<SlashCommandRow *>()) {
      if (!row->isVisible() || row->selected()) continue;
      m.rowHeight = row->height();
      m.icon = paintedRowIconSize(*row);
      break;
    }
    if (auto *tile = frame->findChild<SlashCommandTile *>()) m.tileHeight = tile->height();
    return m;
  };
  const auto openMenu = [&](double zoom) {
    app->settings().setZoom(zoom);
    spinEvents(300);
    editor->textField().setFocus(Qt::OtherFocusReason);
    editor->core().setSelection(markdown::EditorSelection::caret(8));
    spinEvents(100);
    typeSlowly(u"/"_s, 100);
    waitUntil([&] { return menu() != nullptr; });
    spinEvents(300);
    return measure();
  };
  const auto expectGrown = [](const Measures &before, const Measures &after) {
    const std::pair<const char *, std::pair<int, int>> rows[] = {
        {"a row's height", {before.rowHeight, after.rowHeight}},
        {"the card's width", {before.width, after.width}},
        {"a row's icon, as painted", {before.icon, after.icon}},
        {"an insert tile's height", {before.tileHeight, after.tileHeight}},
    };
    for (const auto &row : rows) {
      SCOPED_TRACE(row.first);
      expectGrownOnce(row.second.first, row.second.second);
    }
  };

  const Measures atNormal = openMenu(1.0);
  pressKey(Qt::Key_Escape);
  waitUntil([&] { return menu() == nullptr; });
  editor->core().setSelection(markdown::EditorSelection::caret(8));
  QTest::keyClick(&editor->textField(), Qt::Key_Backspace);
  spinEvents(200);
  ASSERT_EQ(stored().toStdString(), "Weekend\n");
  {
    SCOPED_TRACE("opened at 125 %");
    expectGrown(atNormal, openMenu(1.25));
  }
  // Open while the zoom goes back: the card is built again at its size.
  app->settings().setZoom(1.0);
  spinEvents(500);
  ASSERT_NE(menu(), nullptr);
  const Measures back = measure();
  EXPECT_EQ(back.rowHeight, atNormal.rowHeight);
  EXPECT_EQ(back.width, atNormal.width);
  EXPECT_EQ(back.icon, atNormal.icon);
  EXPECT_EQ(back.tileHeight, atNormal.tileHeight);
}

// The paste options after a formatted paste, with their menu open, measured at 100 % and again
// after the zoom went to 125 % while they show.
TEST_F(AppEditorZoomTest, ThePasteOptionsFollowAZoomChangeWhileTheyShow) {
  NoteEditor *editor = openNote(u"Shopping\n"_s);
  ASSERT_NE(editor, nullptr);
  app->settings().setZoom(1.0);
  spinEvents(300);
  editor->textField().setFocus(Qt::OtherFocusReason);
  editor->core().setSelection(markdown::EditorSelection::caret(9));
  spinEvents(100);
  pasteFormatted(editor->textField(), u"<p>Buy <b>milk</b> today</p>"_s, u"Buy milk today"_s);
  PasteOptionsChip *chip = nullptr;
  waitUntil([&] { return (chip = editor->findChild<PasteOptionsChip *>(u"paste-chip"_s)) && chip->isVisible(); });
  ASSERT_NE(chip, nullptr);
  QTest::mouseClick(chip, Qt::LeftButton);
  PasteOptionsMenu *menu = nullptr;
  waitUntil([&] { return (menu = editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s)) != nullptr; });
  ASSERT_NE(menu, nullptr);
  spinEvents(200);

  struct Row {
    const char *name;
    std::function<int()> measure;
  };
  const Row rows[] = {
      {"the chip", [&] { return chip->width() + chip->height(); }},
      {"the menu's width", [&] { return menu->width(); }},
      {"the menu's height", [&] { return menu->height(); }},
      {"a row and the menu's padding around it",
       [&] { return menu->keepRow()->height() + menu->keepRow()->x() + menu->keepRow()->y(); }},
      {"the menu's gap under the chip", [&] { return menu->y() - chip->geometry().bottom(); }},
      {"the key cap in the menu's footer",
       [&] {
         const KeyCapLabel *cap = menu->findChild<KeyCapLabel *>();
         return cap ? cap->width() + cap->height() : -1;
       }},
  };
  int before[std::size(rows)];
  for (std::size_t i = 0; i < std::size(rows); ++i) before[i] = rows[i].measure();
  app->settings().setZoom(1.25);
  spinEvents(500);
  ASSERT_EQ(editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s), menu) << "the zoom leaves the menu open";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    expectGrownOnce(before[i], rows[i].measure());
  }
  app->settings().setZoom(1.0);
}

// A linked picture while it is fetched again: the ring and words of its badge, as painted, at
// 100 % and again after the zoom went to 125 % while it shows.
TEST_F(AppEditorZoomTest, TheLinkedPicturesFetchingBadgeFollowsAZoomChange) {
  NoteEditor *editor = openFullNote();
  ASSERT_NE(editor, nullptr);
  app->settings().setZoom(1.0);
  spinEvents(300);
  // What Retry marks before it asks for the picture again, without asking the network.
  QList<Attachment> attachments = editor->core().attachments();
  for (Attachment &a : attachments)
    if (const ImageAttachment *image = a.image(); image && image->src) a = a.withPreparing(true, std::nullopt);
  editor->core().applyAttachments(attachments);
  const auto fetching = [&]() -> AttachmentDownloadBadge * {
    auto *badge = editor->findChild<AttachmentDownloadBadge *>(u"image-downloading"_s);
    return badge && badge->isVisible() ? badge : nullptr;
  };
  waitUntil([&] { return fetching() != nullptr; });
  ASSERT_NE(fetching(), nullptr) << "the badge shows the fetch, not the failure before it";
  const auto *failed = editor->findChild<AttachmentDownloadBadge *>(u"image-download-failed"_s);
  EXPECT_FALSE(failed && failed->isVisible());
  spinEvents(200);
  const auto painted = [&] {
    AttachmentDownloadBadge *badge = fetching();
    if (!badge) return -1;
    const QImage shown = paintedAtFour(*badge);
    const QRect ink = inkIn(shown, shown.rect(), 160);
    return ink.isEmpty() ? -1 : ink.width() + ink.height();
  };
  const int small = painted();
  app->settings().setZoom(1.25);
  spinEvents(500);
  expectGrownOnce(small, painted());
  app->settings().setZoom(1.0);
}

// The slash menu opened by the plus button beside an empty line has a search field: its text
// is the size of the menu's rows at each zoom, and follows a change while it shows.
TEST_F(AppEditorZoomTest, TheSlashMenusSearchFieldFollowsTheZoom) {
  NoteEditor *editor = openFullNote();
  ASSERT_NE(editor, nullptr);
  app->settings().setZoom(1.0);
  spinEvents(300);
  caretOnTheEmptyLine(*editor);
  LineCommandButton *plus = shownChild<LineCommandButton>(*editor);
  ASSERT_NE(plus, nullptr);
  QTest::mouseClick(plus, Qt::LeftButton, {}, plus->rect().center());
  QLineEdit *search = nullptr;
  waitUntil([&] {
    for (auto *frame : app->window()->findChildren<SlashMenuFrame *>())
      if (frame->isVisible() && frame->panel() && frame->panel()->searchField()) search = frame->panel()->searchField();
    return search != nullptr;
  });
  ASSERT_NE(search, nullptr);
  spinEvents(300);
  const int small = QFontMetrics(search->font()).height();
  app->settings().setZoom(1.25);
  spinEvents(500);
  QLineEdit *shown = nullptr;
  for (auto *frame : app->window()->findChildren<SlashMenuFrame *>())
    if (frame->isVisible() && frame->panel() && frame->panel()->searchField()) shown = frame->panel()->searchField();
  ASSERT_NE(shown, nullptr);
  expectGrownOnce(small, QFontMetrics(shown->font()).height());
  app->settings().setZoom(1.0);
}

// The ring that grows at a resting caret, made while the window is at 125 %.
TEST_F(AppEditorZoomTest, TheCaretMarkerIsMadeAtTheWindowsZoom) {
  NoteEditor *editor = openNote(u"Weekend\nPack the car\n"_s);
  ASSERT_NE(editor, nullptr);
  app->settings().setZoom(1.25);
  spinEvents(300);
  editor->textField().setFocus(Qt::OtherFocusReason);
  editor->core().setSelection(markdown::EditorSelection::caret(12));
  CaretMarkerView *marker = nullptr;
  // It shows after five seconds without a key, a move of the caret or a scroll.
  waitUntil([&] { return (marker = app->window()->findChild<CaretMarkerView *>()) != nullptr; });
  ASSERT_NE(marker, nullptr);
  EXPECT_GE(marker->width(), CaretMarkerView::kSize * 1.15);
  EXPECT_LE(marker->width(), CaretMarkerView::kSize * 1.35);
  app->settings().setZoom(1.0);
}

class AppEditorZoomCoEditorsTest : public AppCoEditorsTest {};

// In a shared note, Bo's caret with his name over it and the line naming who is in the note,
// measured at 100 % and again after the zoom went to 125 %.
TEST_F(AppEditorZoomCoEditorsTest, AnotherPersonsCaretAndNameFollowAZoomChange) {
  const QString text = u"Together\nBuy bread and milk\nCall the plumber\n"_s;
  const QString noteId = app->notes().createNote(text)->id;
  const BoInSpace bo = boJoins(noteId);
  app->settings().setZoom(1.0);
  app->home()->openNote(noteId);
  waitUntil([&] { return editorOf(noteId) != nullptr; });
  NoteEditor *editor = editorOf(noteId);
  ASSERT_TRUE(editor && editor->presence());
  const qsizetype boAt = text.indexOf(u"milk"_s);
  // Bo types, so his name shows at his caret; said again until it does.
  const auto namedCaret = [&]() -> std::optional<PresencePaintPlan> {
    for (int i = 0; i < 30; ++i) {
      const PresencePaintPlan plan = editor->presence()->layer()->currentPlan();
      auto *line = editor->findChild<PresenceLine *>();
      if (plan.carets.size() == 1 && plan.labels.size() == 1 && line && line->isVisible()) return plan;
      boIsIn(bo, noteId, boAt, text);
      spinEvents(100);
    }
    return std::nullopt;
  };
  struct Row {
    const char *name;
    // Hundredths of a pixel, for the bar two pixels wide.
    std::function<int(const PresencePaintPlan &)> measure;
  };
  const Row rows[] = {
      {"the caret's bar",
       [](const PresencePaintPlan &plan) { return int(std::lround(plan.carets[0].rect.width() * 100)); }},
      {"the name's box",
       [](const PresencePaintPlan &plan) {
         const QRectF box = plan.labels[0].box;
         return int(std::lround((box.width() + box.height()) * 100));
       }},
      {"the name's inset in its box",
       [](const PresencePaintPlan &plan) {
         const PresencePaintPlan::Label &label = plan.labels[0];
         return int(std::lround((label.textAt.x() - label.box.left() + label.textAt.y() - label.box.top()) * 100));
       }},
      {"the line of the people in the note, as painted",
       [editor](const PresencePaintPlan &) {
         auto *line = editor->findChild<PresenceLine *>();
         if (!line) return -1;
         const QImage shown = paintedAtFour(*line);
         return inkIn(shown, shown.rect(), 230).width() * 100;
       }},
  };
  const std::optional<PresencePaintPlan> small = namedCaret();
  ASSERT_TRUE(small);
  int before[std::size(rows)];
  for (std::size_t i = 0; i < std::size(rows); ++i) before[i] = rows[i].measure(*small);
  app->settings().setZoom(1.25);
  spinEvents(500);
  const std::optional<PresencePaintPlan> large = namedCaret();
  ASSERT_TRUE(large);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    expectGrownOnce(before[i], rows[i].measure(*large));
  }
  app->settings().setZoom(1.0);
}

}  // namespace
}  // namespace tuvo
