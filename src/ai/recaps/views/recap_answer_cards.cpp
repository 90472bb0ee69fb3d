/*
 * Builds the cards that show a recap's answer and stored facts: highlights, topics, tasks, a voice
 * quote, moments and the line of the year. Each builder reads a finished RecapStory, fills a new
 * RecapCardFrame and returns it without a parent, so the caller has to place it in a widget tree.
 * Answer text is passed through `clean` for display, while taps hand the stored highlight or quote
 * back through RecapDeckActions. Optional parts that are absent are left out rather than shown as
 * placeholders.
 */
#include "ai/recaps/views/recap_answer_cards.h"

#include "ai/recaps/recap_cards.h"
#include "ai/recaps/recap_note_text.h"
#include "ai/recaps/recap_text.h"
#include "ai/recaps/views/recap_deck.h"
#include "core/time/date_names.h"
#include "kit/icon_set.h"
#include "kit/tag_filter_menu_model.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

RecapWaveform::RecapWaveform(PeakBarsPainter::Input input, QWidget *parent) : QWidget(parent) {
  setObjectName(u"recap-waveform"_s);
  setFixedSize(220, 30);
  // Clicks pass through the waveform to the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  m_painter.setInput(std::move(input));
}

void RecapWaveform::paintEvent(QPaintEvent *) {
  QPainter p(this);
  m_painter.paint(p, QRectF(rect()));
}

namespace {

// Titles and model text may hold line breaks or direction marks; turned into blanks, they cannot
// break up a row or reverse its reading order.
QString clean(const QString &text) { return normalizeRecapWhitespace(text); }

// A thin bar in the track colour, filled from the left by a share.
class RecapShareBar final : public QWidget {
public:
  // The share is held between 0 and 1, so the fill never runs past the track.
  RecapShareBar(double share, QColor track, QColor fill)
      : m_share(std::clamp(share, 0.0, 1.0)), m_track(std::move(track)), m_fill(std::move(fill)) {
    setFixedHeight(6);
    setObjectName(u"recap-topic-bar"_s);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_track);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    // With a share of zero only the track is drawn.
    if (m_share <= 0) return;
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), 3, 3);
  }

private:
  double m_share;
  QColor m_track;
  QColor m_fill;
};

// The tasks bar: equal parts, the first ones filled.
class RecapSegmentBar final : public QWidget {
public:
  // The two colours are copied, so the bar does not depend on the palette living on. The
  // accessible name, such as "3 of 5", says in words what is otherwise only painted.
  RecapSegmentBar(RecapTaskSegments segments, const RecapPalette &palette)
      : m_segments(segments), m_on(palette.textPrimary), m_off(palette.track) {
    setObjectName(u"recap-task-segments"_s);
    setFixedHeight(6);
    setAccessibleName(u"%1 of %2"_s.arg(segments.filled).arg(segments.segments));
  }
  [[nodiscard]] RecapTaskSegments segments() const { return m_segments; }

protected:
  void paintEvent(QPaintEvent *) override {
    // Guards the division below: with no segments there is no width to share out.
    if (m_segments.segments <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double gap = 4;
    // The gaps are taken off before the width is divided. At 220 pixels and 5 segments, four gaps
    // take 16 and each part is 40.8 wide, so the third starts at 89.6.
    const double w = (width() - gap * (m_segments.segments - 1)) / m_segments.segments;
    for (int i = 0; i < m_segments.segments; ++i) {
      p.setBrush(i < m_segments.filled ? m_on : m_off);
      p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 3, 3);
    }
  }

private:
  RecapTaskSegments m_segments;
  QColor m_on;
  QColor m_off;
};

// Wraps a title, up to three lines of text and a chevron in a tile, then makes the whole tile one
// tap target whose spoken label joins title and text.
QWidget *highlightRow(const RecapHighlight &highlight, const RecapPalette &palette,
                      const std::function<void(const RecapHighlight &)> &onOpen) {
  auto *content = new QWidget;
  auto *line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new RecapText(clean(highlight.title), recapFont(15, 20, 500), 20, palette.textPrimary, 1));
  texts->addWidget(recapcards::body(clean(highlight.text), palette, 3));
  line->addLayout(texts, 1);
  auto *chevron = new RecapGlyphCircle(16, Qt::transparent, iconChevronRight(), 16, palette.textMuted);
  line->addWidget(chevron, 0, Qt::AlignVCenter);
  QWidget *box = recapcards::tile(palette, content, 20, QMargins(16, 14, 14, 14));
  // The callback and the highlight are captured by copy, since the row lives on after the
  // builder's references are gone. The highlight passed on is the stored one, not its cleaned
  // text, and an unset callback makes the tap do nothing.
  auto *target = new RecapTapTarget(u"Open "_s + clean(highlight.title) + u". "_s + clean(highlight.text),
                                    [onOpen, highlight] {
                                      if (onOpen) onOpen(highlight);
                                    },
                                    box);
  target->setObjectName(u"recap-highlight-"_s + highlight.noteId);
  return target;
}

// `largest` is the count that fills a whole bar. Without it, or for a topic that has no count, the
// row has no bar.
QWidget *topicRow(const StoryTopic &topic, const RecapPalette &palette, std::optional<qint64> largest) {
  auto *row = new QWidget;
  row->setObjectName(u"recap-topic-row"_s);
  auto *column = new QVBoxLayout(row);
  column->setContentsMargins(0, 10, 0, 10);
  column->setSpacing(6);
  auto *first = new QHBoxLayout;
  first->setSpacing(8);
  if (topic.colour) {
    // A colour name that tagColourNamed does not know leaves `fill` empty, and the dot is still
    // added, so the row keeps its layout.
    std::optional<QColor> fill;
    if (const std::optional<TagColour> tag = tagColourNamed(*topic.colour))
      fill = currentUiTheme().tagColour(*tag).toQColor();
    auto *dot = new ColourDot(fill, 8);
    dot->setObjectName(u"recap-topic-dot"_s);
    first->addWidget(dot, 0, Qt::AlignVCenter);
  }
  first->addWidget(new RecapText(clean(topic.name), recapFont(17, 22, 500), 22, palette.textPrimary, 2), 1);
  if (topic.count) {
    auto *count = new RecapText(recapCountText(*topic.count, u"note", u"notes"), recapFont(14, 18, 400, true), 18,
                                palette.textMuted, 1);
    count->setObjectName(u"recap-topic-count"_s);
    first->addWidget(count, 0, Qt::AlignVCenter);
  }
  column->addLayout(first);
  if (topic.text && !topic.text->isEmpty()) column->addWidget(recapcards::body(clean(*topic.text), palette, 2));
  // The check on `largest` prevents a division by zero. With counts of 2 and 1 the first bar is
  // full and the second half filled.
  if (largest && *largest > 0 && topic.count)
    column->addWidget(new RecapShareBar(double(*topic.count) / double(*largest), palette.track, palette.textSecondary));
  // The hairline sits outside the padded row, so it closes the topic off below the 10-pixel
  // margin.
  auto *outer = new QWidget;
  outer->setObjectName(u"recap-topic"_s);
  outer->setAccessibleName(clean(topic.name));
  auto *stack = new QVBoxLayout(outer);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(row);
  stack->addWidget(recapcards::hairline(palette));
  return outer;
}

}  // namespace

namespace recapcards {

QWidget *highlightsCard(const RecapStory &story, const RecapPalette &palette, const RecapDeckActions &actions) {
  const bool week = story.recap.period.kind == RecapKind::week;
  const QList<RecapHighlight> &highlights = story.answer.highlights;
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-highlights"_s);
  frame->top()->addWidget(caption(u"Highlights"_s, palette));
  // A week's title gives no number because stored topics alone can bring this card, with no
  // highlights at all. For other kinds the number comes from the highlights the story still has.
  QString title;
  if (week) title = u"What the week was about"_s;
  else if (highlights.size() == 1) title = u"One note stood out"_s;
  else title = QString::number(highlights.size()) + u" notes stood out"_s;
  frame->top()->addWidget(headline(title, palette));
  if (week) {
    auto *topics = new QVBoxLayout;
    topics->setSpacing(0);
    // Topics are listed here for a week only, and without a largest count, so they show figures
    // but no bars.
    for (const StoryTopic &topic : story.storyTopics()) topics->addWidget(topicRow(topic, palette, std::nullopt));
    frame->top()->addLayout(topics);
  }
  for (const RecapHighlight &h : highlights) frame->top()->addWidget(highlightRow(h, palette, actions.onOpenHighlight));
  // The hint promises something to tap, so it is left out when only topics are listed.
  if (!highlights.isEmpty()) {
    auto *hint = new RecapText(u"Tap a note to open it"_s, recapFont(13, 18, 400), 18, palette.textMuted, 1);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setObjectName(u"recap-highlights-hint"_s);
    frame->bottom()->addWidget(hint);
  }
  return frame;
}

QWidget *topicsCard(const RecapStory &story, const RecapPalette &palette) {
  const Recap &recap = story.recap;
  const bool month = recap.period.kind == RecapKind::month;
  // Starts at zero and runs over the stored counts, so without stored topics topicRow gets 0 and
  // draws no bar. With Work at 2 and Home at 1 the scale is 2.
  qint64 largest = 0;
  QStringList names;
  for (const RecapTopicCount &t : recap.facts.topics) {
    largest = std::max(largest, t.count);
    names.append(clean(t.name));
  }
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-topics"_s);
  frame->top()->addWidget(
      caption(month ? u"In "_s + monthName(recap.period.first) : u"What your year was about"_s, palette));
  // A month can have this card with no topics stored. It then goes without the joined names and
  // the list, but still shows the stat tiles.
  if (!names.isEmpty()) frame->top()->addWidget(headline(joinWithAnd(names), palette));
  if (month) frame->top()->addWidget(statTiles(story, palette));
  const QList<StoryTopic> topics = story.storyTopics();
  if (!topics.isEmpty()) {
    auto *list = new QVBoxLayout;
    list->setSpacing(0);
    if (month) list->addWidget(smallHeading(u"Most written about"_s, palette.textMuted));
    for (const StoryTopic &topic : topics) list->addWidget(topicRow(topic, palette, largest));
    frame->top()->addLayout(list);
  }
  return frame;
}

QWidget *tasksCard(const RecapStory &story, const RecapPalette &palette) {
  // The figures come from the stored facts, while the titles further down are the tasks as they
  // read now. A task reopened since then still counts here but is missing from the Done list, so
  // the two need not agree.
  const qint64 done = story.recap.facts.counts.done;
  const qint64 total = done + story.recap.facts.open;
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-tasks"_s);
  frame->top()->addWidget(caption(u"Tasks"_s, palette));
  auto *figures = new QHBoxLayout;
  figures->setSpacing(10);
  figures->addWidget(new RecapText(groupThousands(done), recapFont(76, 80, 600, true, -3), 80, palette.textPrimary, 1),
                     0, Qt::AlignBottom);
  auto *ofTotal = new RecapText(u"of "_s + groupThousands(total) + u" done"_s, recapFont(22, 28, 500, true), 28,
                                palette.textSecondary, 2);
  // The stretch and the 12-pixel bottom margin raise the small text from the row's bottom edge, so
  // it sits nearer the foot of the large digits.
  auto *lifted = new QVBoxLayout;
  lifted->setContentsMargins(0, 0, 0, 12);
  lifted->addStretch(1);
  lifted->addWidget(ofTotal);
  figures->addLayout(lifted, 1);
  frame->top()->addLayout(figures);
  frame->top()->addWidget(new RecapSegmentBar(recapTaskSegments(done, story.recap.facts.open), palette));
  if (!story.doneTitles.isEmpty())
    frame->top()->addWidget(taskList(u"Done"_s, story.doneTitles, true, palette, palette.textMuted));
  if (!story.openTitles.isEmpty())
    frame->top()->addWidget(taskList(u"Still open"_s, story.openTitles, false, palette, palette.textMuted));
  return frame;
}

QWidget *voiceCard(const RecapStory &story, const RecapPalette &palette, const RecapDeckActions &actions) {
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-voice"_s);
  // Without a quote the frame is returned empty rather than null, so callers always get a widget.
  if (!story.answer.quote) return frame;
  // This copy has its title cleaned for the place text only. The play callback further down
  // captures the story's own quote, so the receiver gets the title as it was stored.
  RecapQuote quote = *story.answer.quote;
  quote.title = clean(quote.title);
  const QString place = recapVoicePlace(quote);
  auto *head = new QHBoxLayout;
  head->setSpacing(10);
  head->addWidget(new RecapGlyphCircle(30, palette.coverSurface, iconMic(), 16, palette.accent));
  head->addWidget(caption(u"From a voice note"_s, palette), 1, Qt::AlignVCenter);
  frame->top()->addLayout(head);
  auto *text = new RecapText(clean(quote.text), recapFont(29, 38, 500, false, -0.5), 38, palette.textPrimary, 7);
  text->setObjectName(u"recap-quote"_s);
  frame->top()->addWidget(text);

  // The waveform needs the recording itself. When the attachment is absent or is not a voice note,
  // the quote and its play row are still shown.
  if (story.quoteVoice) {
    if (const VoiceAttachment *voice = story.quoteVoice->voice()) {
      PeakBarsPainter::Input in;
      // A recording without peaks passes an empty array on to the painter.
      in.peaks = voice->peaks.value_or(QByteArray());
      in.fraction = recapVoiceProgress(quote, voice->durationMs);
      in.played = palette.textPrimary;
      in.second = palette.bar;
      in.bars = 44;
      frame->bottom()->addWidget(new RecapWaveform(std::move(in)), 0, Qt::AlignLeft);
    }
  }
  auto *content = new QWidget;
  auto *line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(new RecapGlyphCircle(48, palette.playFill, iconPlay(), 20, palette.playGlyph));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(new RecapText(u"Play this part"_s, recapFont(15, 20, 500), 20, palette.textPrimary, 1));
  auto *placeText = new RecapText(place, recapFont(13, 18, 400, true), 18, palette.textMuted, 1);
  placeText->setObjectName(u"recap-voice-place"_s);
  texts->addWidget(placeText);
  line->addLayout(texts, 1);
  line->setAlignment(texts, Qt::AlignVCenter);
  auto *play = new RecapTapTarget(u"Play this part, "_s + place,
                                  [onPlay = actions.onPlayQuote, quote = *story.answer.quote] {
                                    if (onPlay) onPlay(quote);
                                  },
                                  content);
  play->setObjectName(u"recap-play-quote"_s);
  frame->bottom()->addWidget(play);
  return frame;
}

QWidget *momentsCard(const RecapStory &story, const RecapPalette &palette) {
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-moments"_s);
  frame->top()->addWidget(caption(u"A few moments"_s, palette));
  frame->top()->addWidget(headline(u"The days you’ll remember"_s, palette));
  auto *list = new QVBoxLayout;
  list->setSpacing(0);
  for (const RecapMoment &moment : story.answer.moments) {
    auto *row = new QWidget;
    row->setObjectName(u"recap-moment"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(0);
    // The month comes from the answer, so it is held to 1–12 before the name is looked up: 0 would
    // show "Jan" and 13 "Dec".
    auto *month = new RecapText(longMonthName(std::clamp(moment.month, 1, 12)).left(3), recapFont(13, 18, 400, false, 0.1),
                                18, palette.textMuted, 1);
    // One fixed width for the month column makes the moment texts start at the same place in every
    // row.
    month->setFixedWidth(36);
    line->addWidget(month, 0, Qt::AlignTop);
    line->addWidget(new RecapText(clean(moment.text), recapFont(16, 22, 500, false, -0.1), 22, palette.textPrimary, 2),
                    1, Qt::AlignTop);
    list->addWidget(row);
    list->addWidget(hairline(palette));
  }
  frame->top()->addLayout(list);
  return frame;
}

QWidget *lineCard(const RecapStory &story, const RecapPalette &palette) {
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-line"_s);
  frame->top()->addWidget(caption(u"Your line of the year"_s, palette));
  // Without a line the card keeps its caption alone.
  if (story.answer.line)
    frame->top()->addWidget(
        new RecapText(clean(*story.answer.line), recapFont(32, 40, 500, false, -0.5), 40, palette.textPrimary, 7));
  return frame;
}

}  // namespace recapcards

}  // namespace tuvo
