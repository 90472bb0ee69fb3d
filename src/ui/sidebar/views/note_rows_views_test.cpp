#include "model/records/tag_store.h"
#include "ui/sidebar/paper_layout.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/note_row_painter.h"
#include "ui/sidebar/views/paper_background.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "ui/sidebar/views/tag_chip.h"

#include "testing/model/record_store_fixture.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

Note viewNote(const QString &body, QList<Attachment> attachments = {}) {
  NoteData d;
  d.id = u"n"_s;
  d.body = body;
  d.attachments = std::move(attachments);
  return Note(std::move(d));
}

// Shared pieces such as the colour dot read the installed toolkit theme.
class ToolkitThemeEnvironment : public ::testing::Environment {
public:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
};
[[maybe_unused]] ::testing::Environment *const kToolkitTheme =
    ::testing::AddGlobalTestEnvironment(new ToolkitThemeEnvironment);

int distinctColours(const QImage &image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return int(colours.size());
}

QImage paintRow(const NoteRowPaint &row, const UiTheme &theme, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(theme.surface.toQColor());
  QPainter painter(&image);
  paintNoteRow(painter, QRectF(QPointF(0, 0), QSizeF(size)), row, theme);
  return image;
}

TEST(NoteRowPainterTest, EveryStyleDrawsEveryKindOfNoteInBothThemes) {
  NoteSummary voice;
  voice.attachmentKinds = {NoteMedia::voice};
  struct Kind {
    const char *name;
    QString body;
    NoteSummary summary;
    bool viewOnly;
  };
  const QList<Kind> kinds{
      {"blank", u""_s, {}, false},
      {"voice-only", u"Memo"_s, voice, false},
      {"view-only", u"Shared plan\nsecond line"_s, {}, true},
      {"long", QString(300, u'w'), {}, false},
      {"markup", u"<b>x</b> & y\n<i>literal</i> & more"_s, {}, false},
  };
  const QList<NoteRowStyle> styles{NoteRowStyle::card,  NoteRowStyle::drawingCard, NoteRowStyle::filed,
                                   NoteRowStyle::gridCard, NoteRowStyle::phoneCard, NoteRowStyle::row,
                                   NoteRowStyle::touch};
  const QString shots = qEnvironmentVariable("TUVO_NOTEROWS_SHOTS");
  for (const UiThemePtr &theme : {ThemePalettes::riverbankLight(), ThemePalettes::riverbankDark()}) {
    QImage sheet(int(styles.size()) * 260, int(kinds.size()) * 190, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(theme->background.toQColor());
    QPainter sheetPainter(&sheet);
    for (qsizetype s = 0; s < styles.size(); ++s) {
      for (qsizetype k = 0; k < kinds.size(); ++k) {
        const Kind &kind = kinds[k];
        NoteRowPaint row(viewNote(kind.body), styles[s]);
        row.summary = summarizeNote(row.note);
        row.summary.attachmentKinds = kind.summary.attachmentKinds;
        row.rowText = u"Today, 9:05"_s;
        row.shortRowText = u"Today"_s;
        row.viewOnly = kind.viewOnly;
        row.shared = kind.viewOnly;
        row.tags = {{TagColour::teal, u"Work"_s}, {std::nullopt, u"Home"_s}};
        const QSize size(250, int(noteRowHeight(styles[s]) > 180 ? 180 : noteRowHeight(styles[s])));
        const QImage image = paintRow(row, *theme, size);
        EXPECT_GT(distinctColours(image), 2) << int(s) << " " << kind.name;
        sheetPainter.drawImage(QPointF(double(s) * 260, double(k) * 190), image);
      }
    }
    if (!shots.isEmpty()) sheet.save(QDir(shots).filePath(theme->isDark() ? u"rows-dark.png"_s : u"rows-light.png"_s));
  }
}

TEST(NoteRowPainterTest, DrawingCardsShowTheirThumbnail) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  NoteData d;
  d.id = u"sketch"_s;
  d.body = u"Sketch"_s;
  d.drawing = Drawing::create(
      {DrawingElement(u"e1"_s, DrawKind::rect, {0, 0, 400, 300}, 0, std::nullopt, 6),
       DrawingElement(u"e2"_s, DrawKind::line, {0, 0, 400, 300}, 1, std::nullopt, 6)});
  NoteRowPaint with(Note(std::move(d)), NoteRowStyle::drawingCard);
  NoteRowPaint without(viewNote(u"Sketch"_s), NoteRowStyle::drawingCard);
  for (NoteRowStyle style : {NoteRowStyle::drawingCard, NoteRowStyle::touch}) {
    with.style = style;
    without.style = style;
    EXPECT_NE(paintRow(with, *theme, {250, 180}), paintRow(without, *theme, {250, 180})) << int(style);
  }
}

TEST(NoteRowPainterTest, MarkupInATitleIsDrawnAsItsCharacters) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  NoteRowPaint literal(viewNote(u"<b>x</b> & y"_s));
  NoteRowPaint plain(viewNote(u"x & y"_s));
  const QImage a = paintRow(literal, *theme, {250, 56});
  const QImage b = paintRow(plain, *theme, {250, 56});
  EXPECT_NE(a, b) << "the tags are shown, not interpreted";
}

TEST(PaperViewTest, DarkNotepadDrawsNothingAndLightDrawsSpecks) {
  for (const UiThemePtr &theme : {ThemePalettes::riverbankLight(), ThemePalettes::riverbankDark()}) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPaper(painter, image.size(), PaperStyle::notepad, 24, 18, std::nullopt, *theme);
    painter.end();
    QImage blank(400, 300, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    EXPECT_EQ(image == blank, theme->isDark()) << theme->isDark();
  }
}

TEST(AvatarViewTest, InitialSizesAndMemberRings) {
  EXPECT_EQ(avatarInitialSize(28), 12);
  EXPECT_EQ(avatarInitialSize(64), 28);
  const MemberFace invited{u"a@x.org"_s, u"Ann"_s, std::nullopt, u"Ann"_s, std::nullopt, true};
  const AvatarLook dim = memberAvatarLook(invited, Qt::gray);
  EXPECT_EQ(dim.ringWidth, 1.5);
  EXPECT_EQ(dim.ringColour, QColor(Qt::gray));
  EXPECT_EQ(memberAvatarOpacity(invited), 0.55);
  const MemberFace present{u"u1"_s, u"Bo"_s, std::nullopt, u"Bo"_s, QColor(0x1971C2), false};
  EXPECT_EQ(memberAvatarLook(present, Qt::gray).ringWidth, 2.0);
  EXPECT_EQ(memberAvatarOpacity(present), 1.0);
}

TEST(AvatarViewTest, StackOfFiveShowsTwoFacesAndACount) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  QList<MemberFace> faces;
  for (int i = 0; i < 5; ++i) faces << MemberFace{u"u%1"_s.arg(i), u"Person %1"_s.arg(i), std::nullopt, {}, {}, false};
  AvatarStack stack(faces, {});
  stack.resize(100, 22);
  const AvatarStackLayout layout = stack.layoutFor(100);
  EXPECT_EQ(layout.avatars, 2);
  EXPECT_EQ(layout.overflow, 3);
  EXPECT_EQ(stack.keyAt({2, 10}), u"member-avatar-u0"_s);
  EXPECT_EQ(stack.keyAt({40, 10}), u"member-avatar-more"_s);
  const QImage shot = stack.grab().toImage();
  EXPECT_GT(distinctColours(shot), 2);
}

TEST(CompactButtonTest, WithoutAnActionItIsDisabledAndTheLabelIsPlain) {
  int presses = 0;
  CompactFilledButton retry(u"Save & retry"_s, [&] { ++presses; });
  CompactFilledButton idle(u"Retry"_s, {});
  EXPECT_TRUE(retry.isEnabled());
  EXPECT_FALSE(idle.isEnabled());
  EXPECT_EQ(retry.label(), u"Save & retry"_s);
  EXPECT_TRUE(retry.shortcut().isEmpty()) << "no mnemonic from the ampersand";
  retry.resize(retry.sizeHint());
  QTest::mouseClick(&retry, Qt::LeftButton);
  idle.resize(idle.sizeHint());
  QTest::mouseClick(&idle, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
}

TEST(SmallSidebarViewsTest, CountPillsAndPinnedRows) {
  CountPill seven(7, false);
  CountPill many(120, false);
  EXPECT_EQ(seven.sizeHint().width(), seven.sizeHint().height()) << "one digit: a circle";
  EXPECT_GT(many.sizeHint().width(), many.sizeHint().height());
  EXPECT_EQ(many.sizeHint().height(), seven.sizeHint().height());
  EXPECT_GT(CountPill(7, false, 1.5).sizeHint().height(), seven.sizeHint().height());

  EXPECT_DOUBLE_EQ(PinnedCardRow::rowHeight(2.0), 108 * 1.4);
  EXPECT_DOUBLE_EQ(PinnedCardRow::rowHeight(0.8), 108);
  auto *card = new QWidget;
  PinnedCardRow row(3, {card});
  row.resize(316, row.height());
  row.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(card->geometry(), row.cellRect(0, 316));
  EXPECT_EQ(card->width(), 100) << "a third of the width less the gaps";

  GroupLabel label(QString(200, u'g'));
  label.resize(600, 16);
  EXPECT_TRUE(label.shownText().endsWith(u"…"_s));
}

class TagChipViewTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }
};

TEST_F(TagChipViewTest, LongNamesAreCutAndTheRowVanishesWithItsLastTag) {
  const std::optional<Tag> longTag = store->createTag(QString(30, u'm'));
  const std::optional<Tag> shortTag = store->createTag(u"ok"_s);
  ASSERT_TRUE(longTag && shortTag);
  ASSERT_TRUE(addNoteTag(*store, u"n"_s, longTag->id));
  ASSERT_TRUE(addNoteTag(*store, u"n"_s, shortTag->id));
  QStringList shown;
  NoteTagChips row(store.get(), u"n"_s, [&](const QString &id) { shown << id; });
  ASSERT_EQ(row.chips().size(), 2);
  TagChip *first = row.chips().value(0);
  EXPECT_TRUE(first->nameCut());
  EXPECT_FALSE(first->toolTip().isEmpty());
  EXPECT_FALSE(row.chips().value(1)->nameCut());
  EXPECT_TRUE(row.chips().value(1)->toolTip().isEmpty());
  EXPECT_EQ(first->objectName(), u"tag-chip-"_s + longTag->id);

  removeNoteTag(*store, u"n"_s, longTag->id);
  removeNoteTag(*store, u"n"_s, shortTag->id);
  QCoreApplication::processEvents();
  EXPECT_TRUE(row.isHidden());
  EXPECT_TRUE(row.chips().isEmpty());
}

}  // namespace
}  // namespace tuvo
