// What the "Voice & AI" section shows for the languages and a model's download.
#include "ui/settings/voice_section_inputs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Sizes are decimal: the expected texts divide by a million or a billion, not by powers of 1024.
TEST(VoiceSectionTexts, DownloadSizesAndLanguageNames) {
  // The unit is chosen from the raw byte count before rounding, so one byte short of a billion
  // stays in megabytes and reads 1000 MB, while exactly a billion reads 1.0 GB. 2'588'147'712 pins
  // the single decimal: 2.588 becomes 2.6.
  const struct {
    qint64 bytes;
    QString text;
  } sizes[] = {{670'478'772, u"670 MB"_s},       {2'588'147'712, u"2.6 GB"_s},   {1'000'000'000, u"1.0 GB"_s},
               {999'999'999, u"1000 MB"_s},      {335'239'386, u"335 MB"_s},     {0, u"0 MB"_s}};
  for (const auto &c : sizes) EXPECT_EQ(formatDownloadSize(c.bytes), c.text) << c.bytes;

  EXPECT_EQ(voiceLanguageName(u"de"_s), u"German"_s);
  EXPECT_EQ(voiceLanguageName(u"sv"_s), u"Detect automatically"_s);  // not offered
  EXPECT_EQ(voiceLanguageName(std::nullopt), u"Detect automatically"_s);
  // Asserted rather than expected because first() and last() below need a list that is not empty;
  // a wrong count ends the test here.
  ASSERT_EQ(voiceLanguages().size(), 10);
  EXPECT_EQ(voiceLanguages().first().first, u"en"_s);
  EXPECT_EQ(voiceLanguages().last().second, u"Chinese"_s);
}

// Each row pairs one status with the line it must produce. Rows that share a state but differ in
// byte counts, such as the two for fetchingRuntime and the two for absent, pin the choices made
// inside that state.
TEST(VoiceSectionTexts, AModelsLineFollowsItsStatus) {
  LocalModel model;
  model.id = u"speech"_s;
  model.label = u"Speech model"_s;
  // This one file's byte count is what the download labels show as 670 MB.
  model.files = {ModelFile{u"a"_s, {}, 670'478'772, QString(64, u'0')}};
  using S = LocalModelStatus;
  using A = LocalModelLine::Action;
  const struct {
    ModelStatus status;
    QString label;
    std::optional<QString> button;
    QString key;
    A action;
    bool progress;
    QString progressLine;
    std::optional<QString> error;
  } cases[] = {
      {{S::ready, 0, 0, {}}, u"Speech model · on this device"_s, u"Remove"_s, u"local-remove-speech"_s, A::remove,
       false, {}, {}},
      {{S::downloading, 335'239'386, 670'478'772, {}}, u"Speech model · 670 MB download"_s, u"Cancel"_s,
       u"local-cancel-speech"_s, A::cancel, true, u"335 MB of 670 MB"_s, {}},
      {{S::fetchingRuntime, 0, 0, {}}, u"Speech model · 670 MB download"_s, u"Cancel"_s, u"local-cancel-speech"_s,
       A::cancel, true, u"Getting this computer ready"_s, {}},
      {{S::fetchingRuntime, 5'000'000, 20'000'000, {}}, u"Speech model · 670 MB download"_s, u"Cancel"_s,
       u"local-cancel-speech"_s, A::cancel, true, u"Getting this computer ready: 5 MB of 20 MB"_s, {}},
      {{S::waitingForWifi, 0, 0, {}}, u"Speech model · waiting for Wi-Fi"_s, u"Cancel"_s, u"local-cancel-speech"_s,
       A::cancel, false, {}, {}},
      {{S::verifying, 10, 10, {}}, u"Speech model · 670 MB download"_s, std::nullopt, {}, A::none, true,
       u"Checking the download"_s, {}},
      {{S::failed, 5, 10, u"The download stopped."_s}, u"Speech model · 670 MB download"_s, u"Try again"_s,
       u"local-download-speech"_s, A::download, false, u"0 MB of 0 MB"_s, u"The download stopped."_s},
      {{S::absent, 0, 0, {}}, u"Speech model · 670 MB download"_s, u"Download"_s, u"local-download-speech"_s,
       A::download, false, {}, {}},
      {{S::absent, 1, 0, {}}, u"Speech model · 670 MB download"_s, u"Resume"_s, u"local-download-speech"_s,
       A::download, false, {}, {}},
  };
  for (const auto &c : cases) {
    // Puts the row's state into a failure message, since the rows share the expectations below.
    SCOPED_TRACE(localModelStatusText(c.status.state).toStdString());
    const LocalModelLine line = localModelLine(model, c.status);
    EXPECT_EQ(line.label, c.label);
    EXPECT_EQ(line.button, c.button);
    EXPECT_EQ(line.buttonKey, c.key);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.showsProgress, c.progress);
    // The progress text is compared just for rows with a bar. For the failed row localModelLine
    // also fills it in, 5 and 10 bytes rounding to 0 MB of 0 MB, but it is not compared here.
    if (c.progress) {
      EXPECT_EQ(line.progressLine, c.progressLine);
    }
    EXPECT_EQ(line.error, c.error);
  }
  // Without a known digest the model could never verify: no button, and no word of a connection.
  model.files[0].digest.clear();
  // The status carries a message, yet the unavailable branch returns before messages are read, so
  // the error stays empty.
  const LocalModelLine unavailable = localModelLine(model, {S::failed, 0, 0, u"anything"_s});
  EXPECT_EQ(unavailable.label, u"Speech model · not available in this build"_s);
  EXPECT_FALSE(unavailable.button);
  EXPECT_FALSE(unavailable.error);
}

}  // namespace
}  // namespace tuvo
