/*
 * Checks voiceNoteText by building a voice attachment from JSON and comparing the documents and
 * cut time that come back. The helpers segment(), transcript() and summary() build the optional
 * parts, and voice() merges them over a fixed base object. The note stays the same throughout, so
 * differences in the result come from the attachment and the budget. Sizes are chosen to land just
 * over a limit, which makes the expected cut exact.
 */
#include "model/voice_note_text.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/model/attachment_keys.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using testing::key32;

// The extra keys go in after the base ones, so a key present in both takes the value from extra.
// The parsed result is dereferenced unchecked, so the merged object has to be one that
// Attachment::fromJson accepts.
Attachment voice(const json::Object &extra) {
  json::Object o = json::parse(uR"({"kind":"voice","offset":0,"hash":"h","key":")"_s + key32() +
                               uR"(","mime":"audio/mp4","durationMs":5})"_s)
                       .toObject();
  for (const auto &[k, v] : extra) o.insert(k, v);
  return *Attachment::fromJson(o);
}

// Times are in milliseconds and a segment lasts one second. Without a speaker the "sp" key is left
// out altogether rather than written as null.
json::Object segment(qint64 s, const QString &t, std::optional<qint64> sp = std::nullopt) {
  json::Object o{{u"s"_s, s}, {u"e"_s, s + 1000}, {u"t"_s, t}};
  if (sp) o.insert(u"sp"_s, *sp);
  return o;
}

json::Object transcript(const json::Array &segments, const json::Object &speakers = {}) {
  json::Object o{{u"lang"_s, u"en"_s}, {u"engine"_s, u"e"_s}, {u"at"_s, 1}, {u"segments"_s, segments}};
  if (!speakers.isEmpty()) o.insert(u"speakers"_s, speakers);
  return o;
}

json::Object summary(const QString &title) {
  return json::Object{
      {u"engine"_s, u"e"_s}, {u"at"_s, 1}, {u"title"_s, title}, {u"points"_s, json::Array{u"one"_s, u"two"_s}}};
}

// The first body line, "Meeting notes", is the title expected when the attachment has no summary
// title to offer.
Note note() {
  NoteData d;
  d.id = u"n"_s;
  d.body = u"Meeting notes\n▣"_att;
  d.updatedAt = Instant::fromMillis(77);
  return Note(std::move(d));
}

TEST(VoiceNoteText, NothingToSay) {
  const auto out = voiceNoteText(note(), voice({}), {});
  EXPECT_TRUE(out.documents.isEmpty());
  EXPECT_FALSE(out.cutAt);
}

// The document title is trimmed, while the "Summary:" line keeps the spaces around the same words.
TEST(VoiceNoteText, SummaryWithoutTranscriptEndsWithTheTranscriptLine) {
  const auto out = voiceNoteText(note(), voice({{u"summary"_s, summary(u" Weekly sync "_s)}}), {});
  ASSERT_EQ(out.documents.size(), 1);
  EXPECT_EQ(out.documents[0],
            (ContextNote{u"n"_s, u"Weekly sync"_s, u"Summary:  Weekly sync \n- one\n- two\nTranscript:"_s,
                         Instant::fromMillis(77)}));
}

// With a single speaker the two segments join into one paragraph under the first start time, with
// no label.
TEST(VoiceNoteText, SpeakerLabels) {
  const auto one = voiceNoteText(
      note(), voice({{u"transcript"_s, transcript({segment(0, u"hi"_s, 0), segment(500, u"there"_s, 0)})}}), {});
  EXPECT_EQ(one.documents[0].text, u"[0:00] hi there"_s);
  EXPECT_EQ(one.documents[0].title, u"Meeting notes"_s);

  // Labels appear once several speakers are present. Speaker 1 has a blank name and falls back to
  // its index plus one, "Speaker 2"; the name of speaker 2 is trimmed to "Kim".
  const json::Array segs{segment(0, u"hello"_s, 0), segment(5000, u"yes"_s, 1), segment(65000, u"bye"_s, 2)};
  const auto three = voiceNoteText(
      note(), voice({{u"transcript"_s, transcript(segs, {{u"1"_s, u"  "_s}, {u"2"_s, u" Kim "_s}})}}), {});
  EXPECT_EQ(three.documents[0].text, u"[0:00] Speaker 1: hello\n[0:05] Speaker 2: yes\n[1:05] Kim: bye"_s);
}

// A line is 7 characters of time plus 100 of text. Three lines and two line feeds make 323, a
// fourth would make 431, over 350, so cutAt is the start of the fourth segment, 3 * 10000 ms.
TEST(VoiceNoteText, BudgetCutsAtTheFirstParagraphThatDoesNotFit) {
  json::Array segs;
  for (int i = 0; i < 10; ++i) segs.append(segment(i * 10000, QString(100, QChar(u'a' + i))));
  const auto out = voiceNoteText(note(), voice({{u"transcript"_s, transcript(segs)}}), {1, 350, 12000});
  ASSERT_EQ(out.documents.size(), 1);
  EXPECT_EQ(out.documents[0].text.count(u'\n'), 2);  // three lines of 107 characters fit in 350
  EXPECT_EQ(out.cutAt, 30000ms);
}

// Six paragraphs of 907 characters exceed the 3000 allowed in all, hence a cutAt. The
// 200-character title is shortened to 180 before the 14-character part suffix, so the whole stays
// below 200.
TEST(VoiceNoteText, PartsAreNumberedAndLongLinesCut) {
  json::Array segs;
  for (int i = 0; i < 6; ++i) segs.append(segment(i * 10000, QString(900, u'x')));
  const auto out =
      voiceNoteText(note(), voice({{u"transcript"_s, transcript(segs)}, {u"summary"_s, summary(QString(200, u't'))}}),
                    {3, 3000, 1000});
  ASSERT_EQ(out.documents.size(), 3);
  EXPECT_EQ(out.documents[1].title, QString(180, u't') + u" (part 2 of 3)"_s);
  for (const auto &d : out.documents) EXPECT_LE(d.text.size(), 1000);
  EXPECT_TRUE(out.cutAt);

  // A lone paragraph over the budget is shortened instead of dropped: 7 characters of time and 13
  // of text fill the 20, and cutAt stays empty.
  const auto single =
      voiceNoteText(note(), voice({{u"transcript"_s, transcript({segment(0, QString(50, u'y'))})}}), {1, 20, 20});
  ASSERT_EQ(single.documents.size(), 1);
  EXPECT_EQ(single.documents[0].text, u"[0:00] "_s + QString(13, u'y'));
  EXPECT_FALSE(single.cutAt);
}

// The emoji takes two UTF-16 units. In the title it sits at units 180 and 181, across the 180
// limit, and in the transcript at 20 and 21, across the part limit of 20, so a plain cut would
// split it in both places.
TEST(VoiceNoteText, CutsKeepSurrogatePairsWhole) {
  const QString emoji = u"\U0001F3A4"_s;
  const auto out = voiceNoteText(
      note(), voice({{u"transcript"_s, transcript({segment(0, QString(12, u'y') + emoji)})},
                     {u"summary"_s, summary(QString(179, u't') + emoji)}}),
      {4, 200, 20});
  ASSERT_FALSE(out.documents.isEmpty());
  EXPECT_EQ(out.documents[0].title, QString(179, u't') + u" (part 1 of 4)"_s);
  for (const auto &d : out.documents)
    for (qsizetype i = 0; i < d.text.size(); ++i)
      EXPECT_FALSE(d.text[i].isHighSurrogate() && (i + 1 == d.text.size() || !d.text[i + 1].isLowSurrogate()))
          << "a lone half in " << d.text.toStdString();
}

}  // namespace
}  // namespace tuvo
