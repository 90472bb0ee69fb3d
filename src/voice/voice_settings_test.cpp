/*
 * Runs VoiceSettings over a real JsonFileStore in a temporary directory. open() writes the JSON a
 * test starts from, then loads the store and the settings. The tests call setters and compare the
 * getters, the store's values as JSON through stored(), and the number of changed signals.
 * describeVoiceSettings() folds the getters into one line, so a reading of the whole file is
 * compared as text.
 */
#include "voice/voice_settings.h"

#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class VoiceSettingsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  // Declared before the store, which gets a pointer to it, and so destroyed after it.
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;

  // May be called again within a test. It replaces the store and the settings, so a reference
  // returned earlier is no longer valid.
  VoiceSettings &open(const QByteArray &text) {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing writes out the buffered text before the store reads the file.
    f.close();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    waitFor(file->load());
    settings = std::make_unique<VoiceSettings>(*file);
    // The store has to be loaded by now, because the settings take their values from it here.
    settings->load();
    return *settings;
  }
  // Gives the value in JSON form, so a text keeps its quotes and a cleared setting shows as null.
  QString stored(const QString &key) const { return json::encode(file->get(key)); }

  // Declared last, so it is destroyed before the store it refers to.
  std::unique_ptr<VoiceSettings> settings;
};

// Every field as a short text, so one table covers the readings of each key.
QString describeVoiceSettings(const VoiceSettings &s) {
  QStringList parts;
  // A dash stands for none, so a field that wrongly holds an empty text shows up as a difference.
  parts << u"lang="_s + s.language().value_or(u"-"_s);
  parts << u"sum="_s + (s.summarize() ? u"1"_s : u"0"_s);
  parts << u"declined="_s + (s.transcriptionDeclinedVersion() ? QString::number(*s.transcriptionDeclinedVersion()) : u"-"_s);
  parts << u"sumEngine="_s + summaryEngineName(s.summaryEngine());
  parts << u"trEngine="_s + transcriptEngineName(s.transcriptEngine());
  parts << u"instr="_s + s.summaryInstruction().value_or(u"-"_s);
  parts << u"live="_s + (s.liveTranslation() ? u"1"_s : u"0"_s);
  parts << u"to="_s + s.liveTranslateTo().value_or(u"-"_s);
  parts << u"lock="_s + (s.liveOnLockScreen() ? u"1"_s : u"0"_s);
  parts << u"noise="_s + (s.removeNoise() ? u"1"_s : u"0"_s);
  // Set order is not fixed, so the keys are sorted to give the same text on each run.
  QStringList off(s.noiseOff().begin(), s.noiseOff().end());
  off.sort();
  parts << u"off="_s + off.join(u',');
  QStringList pending(s.noisePending().begin(), s.noisePending().end());
  pending.sort();
  parts << u"pending="_s + pending.join(u',');
  return parts.join(u' ');
}

const QString kDefaults =
    u"lang=- sum=1 declined=- sumEngine=cloud trEngine=cloud instr=- live=0 to=- lock=0 noise=0 off= pending="_s;

TEST_F(VoiceSettingsTest, MissingAndMistypedValuesReadAsTheirDefaults) {
  struct Case {
    const char *file;
    QString expected;
  };
  // The second case gives the keys a wrong type, an unknown engine name, or an empty or blank
  // text; "Device" fails because case counts. The third shows that 2.0 is not taken as an integer,
  // while the 2 in the last case is. The last also keeps the instruction's outer spaces and drops
  // the 3 from the off set.
  const Case cases[] = {
      {"{}", kDefaults},
      {R"({"voice.language.v1":"","voice.summarize.v1":"false","voice.transcriptionDeclinedVersion.v1":"2",
           "voice.summaryEngine.v1":"Device","voice.transcriptEngine.v1":1,"voice.summaryInstruction.v1":"   ",
           "voice.liveTranslation.v1":"true","voice.liveTranslateTo.v1":"","voice.liveOnLockScreen.v1":1,
           "voice.removeNoise.v1":"true","voice.noiseOff.v1":"abc","voice.noisePending.v1":{"a":1}})",
       kDefaults},
      {R"({"voice.transcriptionDeclinedVersion.v1":2.0})", kDefaults},
      {R"({"voice.language.v1":"de","voice.summarize.v1":false,"voice.transcriptionDeclinedVersion.v1":2,
           "voice.summaryEngine.v1":"device","voice.transcriptEngine.v1":"device",
           "voice.summaryInstruction.v1":"  Short.  ","voice.liveTranslation.v1":true,
           "voice.liveTranslateTo.v1":"fr","voice.liveOnLockScreen.v1":true,"voice.removeNoise.v1":true,
           "voice.noiseOff.v1":["h1",3,"h2"],"voice.noisePending.v1":["h3"]})",
       u"lang=de sum=0 declined=2 sumEngine=device trEngine=device instr=  Short.   live=1 to=fr lock=1 noise=1 "
       u"off=h1,h2 pending=h3"_s},
  };
  for (const Case &c : cases) {
    // Names the JSON of the failing case in the test output.
    SCOPED_TRACE(c.file);
    EXPECT_EQ(describeVoiceSettings(open(c.file)), c.expected);
  }
}

TEST_F(VoiceSettingsTest, SettersWriteAtOnceAndNotifyOnlyOnChange) {
  VoiceSettings &s = open("{}");
  // Attached after open(), so the signal from load() is not counted.
  QSignalSpy spy(&s, &Observable::changed);

  s.setSummarize(true);  // the default: nothing to write
  s.setLanguage(u""_s);
  s.setDeclinedVersion(std::nullopt);
  s.setTranscriptEngine(TranscriptEngine::cloud);
  // The empty language became none before it was compared, so all four calls matched the defaults.
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(file->isDirty());
  EXPECT_FALSE(file->data().contains(u"voice.summarize.v1"));

  s.setSummarize(false);
  s.setRemoveNoise(true);
  s.setLanguage(u"es"_s);
  s.setDeclinedVersion(2);
  s.setTranscriptEngine(TranscriptEngine::device);
  s.setSummaryEngine(SummaryEngine::device);
  // Six real changes, one signal each.
  EXPECT_EQ(spy.count(), 6);
  EXPECT_EQ(stored(u"voice.summarize.v1"_s), u"false"_s);
  EXPECT_EQ(stored(u"voice.removeNoise.v1"_s), u"true"_s);
  EXPECT_EQ(stored(u"voice.language.v1"_s), uR"("es")"_s);
  EXPECT_EQ(stored(u"voice.transcriptionDeclinedVersion.v1"_s), u"2"_s);
  EXPECT_EQ(stored(u"voice.transcriptEngine.v1"_s), uR"("device")"_s);
  EXPECT_EQ(stored(u"voice.summaryEngine.v1"_s), uR"("device")"_s);

  // Both go from a value to none, which brings the count from 6 to 8.
  s.setLanguage(u""_s);
  s.setDeclinedVersion(std::nullopt);
  EXPECT_EQ(stored(u"voice.language.v1"_s), u"null"_s);
  EXPECT_EQ(stored(u"voice.transcriptionDeclinedVersion.v1"_s), u"null"_s);
  EXPECT_EQ(spy.count(), 8);

  // What was written reads back the same.
  VoiceSettings again(*file);
  // Reads from the same store object, so this checks that load() understands what the setters
  // wrote, not what is on disk.
  again.load();
  EXPECT_EQ(describeVoiceSettings(again), describeVoiceSettings(s));
}

TEST_F(VoiceSettingsTest, SummaryInstructionIsTrimmedCutAndDroppedWhenDefault) {
  VoiceSettings &s = open("{}");
  const QString def = u"Default text."_s;
  s.setSummaryInstruction(u"  Be brief.  "_s, def);
  EXPECT_EQ(s.summaryInstruction(), u"Be brief."_s);
  // 2500 characters are cut to 2000.
  s.setSummaryInstruction(QString(2500, u'x'), def);
  EXPECT_EQ(s.summaryInstruction()->size(), VoiceSettings::kMaxInstructionLength);
  // Equals the default only after trimming; the long text set before gives way to null.
  s.setSummaryInstruction(u" Default text. "_s, def);
  EXPECT_EQ(s.summaryInstruction(), std::nullopt);
  EXPECT_EQ(stored(u"voice.summaryInstruction.v1"_s), u"null"_s);
  // Sets a text again, so that the blank one after it has something to clear.
  s.setSummaryInstruction(u"Keep it."_s, def);
  s.setSummaryInstruction(u"   "_s, def);
  EXPECT_EQ(s.summaryInstruction(), std::nullopt);
}

TEST_F(VoiceSettingsTest, NoiseSetsChangeByCopyAndOnlyTheOffSetNotifies) {
  VoiceSettings &s = open(R"({"voice.noiseOff.v1":["a"]})");
  QSignalSpy spy(&s, &Observable::changed);
  // A copy, not the reference the getter returns, so it can show that a set taken earlier stays as
  // it was.
  const QSet<QString> before = s.noiseOff();
  // The file already holds this key, so nothing changes.
  s.setNoiseOff(u"a"_s, true);
  EXPECT_EQ(spy.count(), 0);
  s.setNoiseOff(u"b"_s, true);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(before, QSet<QString>{u"a"_s});
  EXPECT_TRUE(s.isNoiseOff(u"b"_s));
  EXPECT_EQ(stored(u"voice.noiseOff.v1"_s), uR"(["a","b"])"_s);
  s.setNoiseOff(u"a"_s, false);
  EXPECT_EQ(stored(u"voice.noiseOff.v1"_s), uR"(["b"])"_s);

  s.setNoisePending(u"c"_s, true);
  s.setNoisePending(u"c"_s, true);
  EXPECT_EQ(stored(u"voice.noisePending.v1"_s), uR"(["c"])"_s);
  s.setNoisePending(u"c"_s, false);
  EXPECT_EQ(stored(u"voice.noisePending.v1"_s), u"[]"_s);
  // Adding b and removing a gave one signal each; the pending calls gave none.
  EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace tuvo
