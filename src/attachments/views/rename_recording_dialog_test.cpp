/*
 * Checks the rename dialog through its real controls, and the rule that decides whether a
 * confirmed text renames a recording. The first test opens the dialog once for each way of
 * answering and compares what the callback receives. The second gives renamedRecording the kind of
 * optional text that the dialog yields.
 */
#include "attachments/views/rename_recording_dialog.h"

#include "attachments/voice_helpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(RenameRecordingDialogTest, EnterAndSaveGiveTheTextAndCancelGivesNothing) {
  struct Case {
    const char *name;
    std::function<void(RenameRecordingDialog &)> act;
    std::optional<QString> result;
  } cases[] = {
      {"enter", [](RenameRecordingDialog &d) { QTest::keyClick(d.field(), Qt::Key_Return); }, u"Standup"_s},
      {"save", [](RenameRecordingDialog &d) {
         d.findChild<QPushButton *>(u"rename-recording-save"_s)->click();
       }, u"Standup"_s},
      {"cancel", [](RenameRecordingDialog &d) {
         d.findChild<QPushButton *>(u"rename-recording-cancel"_s)->click();
       }, std::nullopt},
  };
  for (const Case &c : cases) {
    // The outer optional tells whether the callback ran, the inner one what it gave; a cancel
    // therefore leaves an outer value that holds nothing.
    std::optional<std::optional<QString>> got;
    showRenameRecordingDialog(nullptr, u"Standup"_s, [&got](std::optional<QString> text) { got = text; });
    // The function does not return the dialog, so it is looked up as the active modal widget, or
    // else among the top-level ones. The visibility test there passes over a closed dialog that is
    // not deleted yet.
    auto *dialog = dynamic_cast<RenameRecordingDialog *>(QApplication::activeModalWidget());
    if (!dialog) {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<RenameRecordingDialog *>(w); d && d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_EQ(dialog->windowTitle(), u"Rename recording"_s);
    EXPECT_EQ(dialog->field()->selectedText(), u"Standup"_s);
    EXPECT_EQ(dialog->field()->maxLength(), 80);
    c.act(*dialog);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.result) << c.name;
    QApplication::processEvents();
  }
}

TEST(RenameRecordingDialogTest, OnlyANewNonBlankTitleRenames) {
  VoiceAttachment v;
  v.summary = VoiceSummary{u"e"_s, 1, u"Standup"_s, {}, false};
  const Attachment voice(0, QString(64, u'a'), QByteArray(32, 'k'), u"audio/mp4"_s, 1, std::nullopt, v);
  // The current title, blanks and a cancelled dialog each give no renamed attachment.
  EXPECT_FALSE(renamedRecording(voice, u"Standup"_s));
  EXPECT_FALSE(renamedRecording(voice, u"   "_s));
  EXPECT_FALSE(renamedRecording(voice, std::nullopt));
  const auto renamed = renamedRecording(voice, u"  Retro "_s);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->voice()->summary->title, u"Retro"_s);
  EXPECT_TRUE(renamed->voice()->summary->named);
}

}  // namespace
}  // namespace tuvo
