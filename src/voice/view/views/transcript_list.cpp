/*
 * Shows a transcript as a scrolling column of paragraph rows and keeps their highlights in step
 * with the page controller. A refresh rebuilds the rows when their build key has changed, then
 * files the wanted look of each row under its index. Rows at or near the viewport take theirs at
 * once; the others wait until a scroll or resize brings them close. A new row has no paragraph
 * text until such a look reaches it, so building must be followed by a refresh. The controller is
 * held weakly and checked before use.
 */
#include "voice/view/views/transcript_list.h"

#include "attachments/voice_helpers.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/speaker_chip.h"
#include "voice/view/views/voice_page_style.h"
#include "voice/view/voice_note_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tuvo {

namespace {

// The column is as wide as the page's layout gives it, or as its time needs once a recording
// runs past an hour.
void fitTimeColumn(QLabel *time, int column) {
  // The width is measured with the label's present font, so set the font first. With a column of
  // 46, a time 50 px wide gets 52 and one 30 px wide gets 46.
  time->setFixedWidth(std::max(column, time->fontMetrics().horizontalAdvance(time->text()) + 2));
}

}  // namespace
namespace {

// Alpha is a fraction from 0 to 1: red 10, green 20, blue 30 at 0.25 gives rgba(10,20,30,0.25).
QString htmlColour(const QColor &c, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace

void ParagraphText::setHtml(const QString &html) {
  // No real width is -1, so the next height request measures the new text. Calling setText()
  // directly would keep the old height.
  m_width = -1;
  setText(html);
}

// Only the last width is remembered; asking for another one measures again and replaces it.
int ParagraphText::heightForWidth(int width) const {
  if (width != m_width) {
    m_width = width;
    m_height = QLabel::heightForWidth(width);
  }
  return m_height;
}

// The index must be valid for the page's paragraphs, as it is used here unchecked. The text label
// stays empty until setLook().
TranscriptRow::TranscriptRow(VoiceNoteController &page, int index, QWidget *parent)
    : QWidget(parent), m_page(&page), m_index(index) {
  setObjectName(QStringLiteral("voice-paragraph-%1").arg(index));
  const TranscriptParagraph &p = page.paragraphs()[index];
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 8, 6, 8, 6);
  setScaledSpacing(*column, 3);
  if (p.showSpeaker && p.speaker && page.voice().transcript) {
    const qint64 speaker = *p.speaker;
    // Left empty when speakers can't be renamed, which makes the chip a plain label instead of a
    // button.
    std::function<void()> rename;
    if (page.canRenameSpeakers()) {
      // The chip may be clicked after the controller is gone, so the action holds a weak pointer
      // and then does nothing.
      QPointer<VoiceNoteController> guard(&page);
      rename = [guard, speaker] {
        if (VoiceNoteController *c = guard.data()) c->renameSpeaker(speaker);
      };
    }
    m_chip = new SpeakerChip(speakerDisplayName(*page.voice().transcript, speaker), speakerChipColour(this, speaker),
                             false, rename, this);
    auto *chipLine = new QHBoxLayout;
    // 46 is also the base width of the time column, so the chip starts above the text and not
    // above the time.
    setScaledMargins(*chipLine, 46, 0, 0, 0);
    chipLine->addWidget(m_chip);
    chipLine->addStretch(1);
    column->addLayout(chipLine);
  }
  auto *line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  m_timeSpacer = new QWidget(this);
  m_timeSpacer->setFixedWidth(0);
  m_time = new QLabel(formatDurationMs(p.start), this);
  setVoicePageFont(*m_time, 12, 400, true);
  fitTimeColumn(m_time, 46);
  m_time->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledMargins(*m_time, 0, 2, 0, 0);
  m_text = new ParagraphText(this);
  m_text->setTextFormat(Qt::RichText);
  m_text->setWordWrap(true);
  setVoicePageFont(*m_text, 13.5);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_text->setCursor(Qt::PointingHandCursor);
  // A label with selectable text handles the mouse itself, so the row watches the label's events
  // to notice a tap.
  m_text->installEventFilter(this);
  setLabelColour(m_text, currentUiTheme(this).text.toQColor());
  line->addWidget(m_timeSpacer);
  line->addWidget(m_time);
  line->addWidget(m_text, 1);
  column->addLayout(line);
}

// Text and look are compared separately: a new search match replaces the text without restyling
// the time, and a new current paragraph restyles without setting the text again.
void TranscriptRow::setLook(Look look, const QString &html) {
  if (html != m_html) {
    m_html = html;
    m_text->setHtml(html);
  }
  // The look starts as plain, so a first call with plain would match it and leave the time
  // uncoloured. The empty style sheet tells that first call apart.
  if (look == m_look && !m_time->styleSheet().isEmpty()) return;
  m_look = look;
  const UiTheme &theme = currentUiTheme(this);
  const bool current = look == Look::current || look == Look::currentMoment;
  const bool moment = look == Look::moment || look == Look::currentMoment;
  m_timeSpacer->setFixedWidth(moment ? 10 : 0);  // the 2 px bar and 8 px after it
  // The font comes before the width, since the heavier digits of the current row can need more
  // room.
  setVoicePageFont(*m_time, 12, current ? 600 : 400, true);
  // The spacer's 10 and this 36 add up to the usual 46, so the text doesn't shift sideways when a
  // row becomes a moment.
  fitTimeColumn(m_time, moment ? 36 : 46);
  const QColor ink = (current || moment) ? theme.accentText.toQColor() : theme.textMuted.toQColor();
  m_time->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
  update();
}

void TranscriptRow::paintEvent(QPaintEvent *) {
  if (m_look == Look::plain) return;
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const bool current = m_look == Look::current || m_look == Look::currentMoment;
  // The current paragraph has the stronger tint, also when it is a moment; the bar below still
  // marks it as one.
  p.setBrush(theme.accent.withAlpha(current ? 0.13 : 0.06).toQColor());
  p.drawRoundedRect(QRectF(rect()), 8, 8);
  if (m_look == Look::moment || m_look == Look::currentMoment) {
    p.setBrush(theme.accent.toQColor());
    // The bar stops 6 px short of both ends: in a row 40 px high it runs from 6 to 34.
    p.drawRect(QRectF(8, 6, 2, height() - 12));
  }
}

// A release that ends a drag over the text leaves a selection and so doesn't start playback. The
// event is still passed on, which keeps selecting text working.
bool TranscriptRow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_text && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_text->hasSelectedText()) {
    VoiceNoteController *page = m_page.data();
    // The start is looked up at the time of the tap, and the index is checked because the
    // paragraphs may have become fewer since the row was built.
    if (page && m_index < page->paragraphs().size()) page->playFrom(page->paragraphs()[m_index].start);
  }
  return QWidget::eventFilter(watched, event);
}

TranscriptList::TranscriptList(VoiceNoteController &page, QWidget *parent) : QScrollArea(parent), m_page(&page) {
  setObjectName(QStringLiteral("voice-transcript-list"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_content = new QWidget;
  m_layout = new QVBoxLayout(m_content);
  setScaledMargins(*m_layout, 14, 6, 14, 20);
  m_layout->setSpacing(0);
  m_footer = new QLabel(m_content);
  m_footer->setObjectName(QStringLiteral("voice-transcript-footer"));
  setVoicePageFont(*m_footer, 12);
  setScaledMargins(*m_footer, 8, 12, 8, 0);
  setLabelColour(m_footer, currentUiTheme(this).textMuted.toQColor());
  setWidget(m_content);
  m_scroll = new QVariantAnimation(this);
  m_scroll->setDuration(220);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  m_scroll->setEasingCurve(curve);
  // The animation only moves the scroll bar. The bar's own signal, connected next, then fills the
  // rows that come near, whether the animation or the user moved it.
  connect(m_scroll, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &v) { verticalScrollBar()->setValue(v.toInt()); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { applyVisible(); });
  rebuild();
}

void TranscriptList::rebuild() {
  VoiceNoteController *page = m_page.data();
  if (!page) return;
  // Deletion waits for the event loop, so a row whose own event led here can finish handling it.
  for (auto *row : m_rows) row->deleteLater();
  m_rows.clear();
  // Pending looks are keyed by row index and would otherwise land on the new rows.
  m_pending.clear();
  // The one footer label serves every build; it is taken out here and added again after the new
  // rows.
  m_layout->removeWidget(m_footer);
  const auto &paragraphs = page->paragraphs();
  for (int i = 0; i < paragraphs.size(); ++i) {
    auto *row = new TranscriptRow(*page, i, m_content);
    if (paragraphs[i].showSpeaker && i > 0) m_layout->addSpacing(4);
    m_layout->addWidget(row);
    addScaledSpacing(*m_layout, 4);
    m_rows.append(row);
  }
  const auto &transcript = page->voice().transcript;
  m_footer->setText(QStringLiteral("Transcribed · ") + transcriptLanguageName(transcript ? transcript->lang : QString()));
  m_layout->addWidget(m_footer);
  m_layout->addStretch(1);
  // Stored last, so that the next refresh() finds the same key and keeps these rows.
  m_builtFor = buildKey();
}

// Matches must be in ascending order, with offsets into the raw text. Each piece is escaped on its
// own, since escaping first would shift the offsets. For "banana" with matches at 1 and 3 and
// length 3, "b" is copied, "ana" is marked and the position becomes 4; the match at 3 is skipped
// and "na" follows.
QString TranscriptList::highlightedHtml(const QString &text, const QList<std::pair<qsizetype, bool>> &matches,
                                        qsizetype length, const QColor &accent) {
  QString html;
  qsizetype at = 0;
  for (const auto &[start, current] : matches) {
    if (start < at || length <= 0) continue;  // inside the previous highlight
    html += text.mid(at, start - at).toHtmlEscaped();
    html += QStringLiteral("<span style=\"background-color:%1\">").arg(htmlColour(accent, current ? 0.55 : 0.25));
    html += text.mid(start, length).toHtmlEscaped() + QStringLiteral("</span>");
    at = start + length;
  }
  html += text.mid(at).toHtmlEscaped();
  return html;
}

// Twelve paragraphs with speakers 1 and 2 give a key like 12|1=Ann|2=Bob. Paragraph text isn't
// part of it, because applyVisible() reads the text afresh.
QString TranscriptList::buildKey() const {
  const VoiceNoteController *page = m_page.data();
  if (!page) return {};
  QString key = QString::number(page->paragraphs().size());
  if (const auto &t = page->voice().transcript) {
    for (auto it = t->speakers.cbegin(); it != t->speakers.cend(); ++it) key += u'|' + QString::number(it.key()) + u'=' + *it;
  }
  return key;
}

void TranscriptList::refresh() {
  VoiceNoteController *page = m_page.data();
  if (!page) return;
  // This must come before the looks are filed, because rebuild() empties the pending table and
  // changes the number of rows.
  if (m_builtFor != buildKey()) rebuild();
  QHash<int, QList<std::pair<qsizetype, bool>>> perRow;
  const auto &matches = page->matches();
  for (int i = 0; i < matches.size(); ++i) {
    perRow[matches[i].paragraph].append({matches[i].offset, i == page->currentMatch()});
  }
  const auto current = page->currentParagraph();
  for (int i = 0; i < m_rows.size(); ++i) {
    const bool isCurrent = current == i;
    const bool isMoment = page->momentParagraphs().contains(i);
    const auto look = isCurrent && isMoment ? TranscriptRow::Look::currentMoment
                      : isCurrent           ? TranscriptRow::Look::current
                      : isMoment            ? TranscriptRow::Look::moment
                                            : TranscriptRow::Look::plain;
    // A newer look replaces one still waiting, so a row that scrolls in late takes only the latest
    // state. Rows without matches get an empty list.
    m_pending.insert(i, {static_cast<int>(look), perRow.value(i), page->queryLength()});
  }
  applyVisible();
}

void TranscriptList::applyVisible() {
  VoiceNoteController *page = m_page.data();
  if (m_pending.isEmpty() || !page) return;
  const QColor accent = currentUiTheme(this).accent.toQColor();
  // The range reaches 40 px past both edges: at scroll value 500 with a viewport 600 high, rows
  // touching 460 to 1140 are filled.
  const int top = verticalScrollBar()->value() - 40;
  const int bottom = verticalScrollBar()->value() + viewport()->height() + 40;
  // Before the first layout the positions mean nothing. A last row below y 0 shows that they are
  // set; until then, or while the list is hidden, every pending row is filled.
  const bool laidOut = !m_rows.isEmpty() && m_rows.last()->geometry().isValid() && m_rows.last()->y() > 0;
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    TranscriptRow *row = it.key() < m_rows.size() ? m_rows[it.key()] : nullptr;
    const bool near = !laidOut || !isVisible() || (row && row->y() + row->height() >= top && row->y() <= bottom);
    if (row && near) {
      // The text of the row is made only when it shows: a keystroke costs the visible rows.
      const QString &text = page->paragraphs()[it.key()].text;
      row->setLook(static_cast<TranscriptRow::Look>(it->look),
                   it->matches.isEmpty() ? text.toHtmlEscaped()
                                         : highlightedHtml(text, it->matches, it->length, accent));
      it = m_pending.erase(it);
    } else if (!row) {
      // No row has this index any more, so the entry could never be applied.
      it = m_pending.erase(it);
    } else {
      ++it;
    }
  }
}

void TranscriptList::resizeEvent(QResizeEvent *event) {
  // The base class goes first so that the viewport has its new height. A taller one can uncover
  // rows without moving the scroll bar.
  QScrollArea::resizeEvent(event);
  applyVisible();
}

void TranscriptList::reveal(int index) {
  QPointer<TranscriptList> self(this);
  QTimer::singleShot(0, this, [self, index] {
    if (TranscriptList *list = self.data()) list->revealNow(index, false);
  });
}

void TranscriptList::revealNow(int index, bool retry) {
  if (index < 0 || index >= m_rows.size()) return;
  // Pending layout work is done now, so the positions below count any rows or texts that have just
  // changed.
  m_content->layout()->activate();
  TranscriptRow *row = m_rows[index];
  const int viewport = this->viewport()->height();
  QScrollBar *bar = verticalScrollBar();
  if (row->height() <= 0 || row->geometry().isEmpty()) {
    if (retry) return;
    // A row without a size has no position yet, so the list jumps to an estimate and tries once
    // more. Row 50 of 200 with a maximum of 8000 goes to 2000. The retry flag prevents an endless
    // loop.
    bar->setValue(std::clamp(bar->maximum() * index / std::max<int>(1, int(m_rows.size())), 0, bar->maximum()));
    QPointer<TranscriptList> self(this);
    QTimer::singleShot(0, this, [self, index] {
      if (TranscriptList *list = self.data()) list->revealNow(index, true);
    });
    return;
  }
  const int top = row->y();
  const int alignBottom = row->y() + row->height() - viewport;
  const int now = bar->value();
  // A row at 1000, 100 high, in a viewport of 600 is fully visible for scroll values from 500 to
  // 1000, and then nothing moves. A row taller than the viewport is always scrolled to.
  if (now >= std::min(top, alignBottom) && now <= std::max(top, alignBottom) && row->height() <= viewport) return;
  // The row's top lands a fifth of the way down the viewport: 1000 - 120 = 880, kept within the
  // bar's range.
  const int target = std::clamp(top - int(viewport * 0.2), bar->minimum(), bar->maximum());
  m_scroll->stop();
  m_scroll->setStartValue(now);
  m_scroll->setEndValue(target);
  m_scroll->start();
}

}  // namespace tuvo
