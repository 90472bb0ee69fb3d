/*
 * Checks that a box given a masked snippet does not hold the full token while the clipboard keeps
 * the unmasked text.
 */
#include "ai/views/snippet_box.h"

#include "ai/connector/connector_installer.h"

#include <QApplication>
#include <QLabel>
#include <QClipboard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(SnippetBox, ShowsTheMaskedTextWhileTheClipboardHoldsItWhole) {
  const QString token = u"tuvo_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG"_s;
  const ConnectorInstaller installer{u"http://127.0.0.1:40001/mcp"_s, token};
  const QString snippet = installer.codexSnippet();
  QApplication::clipboard()->setText(snippet);
  SnippetBox box(maskedSnippet(snippet, token));
  EXPECT_FALSE(box.text().contains(token));
  // The mask is expected to leave the prefix tuvo_ and the token's last three characters, EFG,
  // readable.
  EXPECT_TRUE(box.text().contains(u"tuvo_••••••••••••EFG"_s));
  EXPECT_EQ(QApplication::clipboard()->text(), snippet);
  // The monospaced face is set on the child label and not on the box, so it is the label's
  // families that are searched.
  EXPECT_TRUE(box.font().family().isEmpty() || box.findChild<QLabel *>()->font().families().contains(u"Geist Mono"_s));
}

}  // namespace
}  // namespace tuvo
