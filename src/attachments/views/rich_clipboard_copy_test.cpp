/*
 * Writes a clipboard with images and attachments to the system clipboard and reads it back as
 * text, HTML, PNG and the private format. The private JSON and the marker inside the HTML are then
 * each parsed on their own, to show that either one brings the images back.
 */
#include "formats/clipboard/rich_clipboard.h"
#include "platform/rich_clipboard_channel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "formats/clipboard/testdata/rich_clipboard_fixtures.h"
#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(RichClipboard, TheSystemClipboardGivesAllThreeFlavoursBack) {
  const RichClipboard clip = testing::fourThings();
  const RichClipboardMap map = clip.toPlatformMap();
  QtRichClipboardChannel channel;
  channel.write(map);
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  // Stops the test here, as the lines below dereference the pointer.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), map.text);
  EXPECT_EQ(data->html(), map.html);
  const QString tuvo = QString::fromUtf8(data->data(QString::fromLatin1(kRichClipboardMime)));
  EXPECT_EQ(tuvo, map.tuvo);
  // The map's image is optional and is dereferenced, so the fixture has to supply one.
  EXPECT_EQ(data->data(u"image/png"_s), *map.image);
  const std::optional<RichClipboard> fromPrivate = RichClipboard::fromPrivateJson(tuvo);
  ASSERT_TRUE(fromPrivate);
  EXPECT_EQ(fromPrivate->images, clip.images);
  testing::expectSameAttachments(fromPrivate->attachments, clip.attachments);
  const std::optional<RichClipboard> fromHtml = RichClipboard::fromHtmlMarker(data->html());
  ASSERT_TRUE(fromHtml);
  EXPECT_EQ(fromHtml->images.size(), 2);
}

}  // namespace
}  // namespace tuvo
