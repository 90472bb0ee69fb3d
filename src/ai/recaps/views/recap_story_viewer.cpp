/*
 * Plays a made recap as a run of timed cards over a dimmed window. `showRecapStory` puts a viewer
 * of fixed size on a stage, which scales it down to fit, paints the dim and fades both. Moving to
 * another card goes through `goTo`, which resets the progress and has `showCard` build the card.
 * Clock frames arrive in `onFrame`, which drives the cross-fade and the progress and moves on when
 * a card is full. Whatever changes whether time runs must call `updateTimer` afterwards. Closing
 * marks the viewer first and then runs the route's callback, which may destroy it.
 */
#include "ai/recaps/views/recap_story_viewer.h"

#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_note_text.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_deck.h"
#include "ai/recaps/views/recap_motion.h"
#include "core/log.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBuffer>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QVariantAnimation>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kFrameWidth = 393;
constexpr int kFrameHeight = 740;
constexpr int kStepSide = 40;
constexpr int kGap = 24;
constexpr int kHintGap = 22;
constexpr int kHintLine = 16;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kCrossFadeMs = 160;
constexpr int kDialogFadeMs = 180;
// Of 255, so the full dim covers about 74 percent.
constexpr int kDimAlpha = 189;

// The card before a change, laid over the new one while it fades out.
class RecapFadingCard final : public QWidget {
public:
  RecapFadingCard(QPixmap picture, QWidget *parent) : QWidget(parent), m_picture(std::move(picture)) {
    // Taps during the fade must reach the card area underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
  }
  void setOpacity(double opacity) {
    m_opacity = opacity;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.drawPixmap(rect(), m_picture);
  }

private:
  QPixmap m_picture;
  double m_opacity = 1;
};

// The face of an end action: a pill holding the glyph and the label.
class RecapPillFace final : public QWidget {
public:
  // Only the glyph's address is kept, so the glyph must outlive the face.
  RecapPillFace(QString label, const IconGlyph &glyph, QColor fill, QColor text)
      : m_label(std::move(label)), m_glyph(&glyph), m_fill(std::move(fill)), m_text(std::move(text)) {
    setMinimumHeight(50);
  }
  [[nodiscard]] QSize sizeHint() const override {
    // Padding, glyph, gap, label and padding: a label 100 px wide gives 18 + 18 + 8 + 100 + 18 =
    // 162.
    return {int(std::ceil(18 + 18 + 8 + textWidth(m_label, recapFont(15, 20, 600)) + 18)), 50};
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(rect()), 25, 25);
    const QFont font = recapFont(15, 20, 600);
    const double labelWidth = textWidth(m_label, font);
    const double total = 18 + 8 + labelWidth;
    // The face may be wider than its hint, as when two stacked pills share a width, so glyph and
    // label are centred together as one block.
    const double x = (width() - total) / 2;
    paintGlyph(p, *m_glyph, QRectF(x, (height() - 18) / 2.0, 18, 18), m_text);
    p.setFont(font);
    p.setPen(m_text);
    // The label starts after the 18 px glyph and the 8 px gap. The 2 px extra keeps a fractional
    // text width from clipping the last letter.
    p.drawText(QRectF(x + 26, 0, labelWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
  }

private:
  QString m_label;
  const IconGlyph *m_glyph;
  QColor m_fill;
  QColor m_text;
};

RecapTapTarget *pillButton(const QString &key, const QString &label, const IconGlyph &glyph, QColor fill, QColor text,
                           std::function<void()> onPress) {
  auto *button = new RecapTapTarget(label, std::move(onPress), new RecapPillFace(label, glyph, fill, text));
  button->setObjectName(key);
  return button;
}

}  // namespace

// The row of marks, one per card; only it repaints as the timer runs.
class RecapProgressMarks final : public QWidget {
public:
  explicit RecapProgressMarks(const RecapStoryViewer &viewer, QWidget *parent) : QWidget(parent), m_viewer(viewer) {
    setObjectName(u"recap-progress"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(3);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QList<double> values = m_viewer.markValues();
    // At least one, so that an empty story does not divide by zero. Five marks on 365 px are (365
    // - 16) / 5 = 69.8 px wide each, with 4 px between them.
    const qsizetype n = std::max<qsizetype>(1, values.size());
    const double w = (width() - 4.0 * double(n - 1)) / double(n);
    for (qsizetype i = 0; i < values.size(); ++i) {
      const QRectF bar(double(i) * (w + 4), 0, w, 3);
      p.setBrush(m_viewer.palette().progressTrack);
      p.drawRoundedRect(bar, 2, 2);
      // A card not yet begun shows its track alone.
      if (values[i] <= 0) continue;
      p.setBrush(m_viewer.palette().textPrimary);
      p.drawRoundedRect(QRectF(bar.left(), 0, bar.width() * values[i], 3), 2, 2);
    }
  }

private:
  const RecapStoryViewer &m_viewer;
};

// The card shown, on its surface, with the taps and the long press of the story.
class RecapCardArea final : public QWidget {
public:
  RecapCardArea(RecapStoryViewer &viewer, QWidget *parent) : QWidget(parent), m_viewer(viewer) {
    setObjectName(u"recap-card-area"_s);
    m_hold.setSingleShot(true);
    m_hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // Firing turns the press into a hold, which stops the progress. The release then finds
    // `held()` set and ends the hold instead of turning the card.
    QObject::connect(&m_hold, &QTimer::timeout, this, [this] { m_viewer.setHeld(true); });
  }

  [[nodiscard]] RecapStoryViewer &viewer() const { return m_viewer; }
  // Takes ownership of `card` and deletes the one before it. A null card leaves the bare surface.
  void setCard(QWidget *card, QColor surface) {
    delete m_card.data();
    m_card = card;
    m_surface = std::move(surface);
    if (card) {
      card->setParent(this);
      // In the 393 by 740 frame this leaves 337 by 610 px, clear of the marks and the title row
      // above. `resizeEvent` must use the same margins.
      card->setGeometry(rect().adjusted(28, 86, -28, -44));
      card->show();
    }
    update();
  }
  [[nodiscard]] QWidget *card() const { return m_card.data(); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 22, 22);
    p.fillPath(shape, m_surface);
  }
  void resizeEvent(QResizeEvent *) override {
    if (m_card) m_card->setGeometry(rect().adjusted(28, 86, -28, -44));
  }
  void mousePressEvent(QMouseEvent *event) override {
    // A left press decides nothing yet: it arms the timer, and the release tells a tap from a
    // hold.
    if (event->button() != Qt::LeftButton) return;
    m_pressed = true;
    m_hold.start();
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // A press that was taken away has cleared `m_pressed`, so a release arriving after it turns no
    // card.
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    if (m_viewer.held()) {
      m_viewer.setHeld(false);
      return;
    }
    m_hold.stop();
    m_viewer.tapAt(event->position().x());
  }
  bool event(QEvent *e) override {
    // A press taken away (a grab elsewhere) ends the long press too.
    if (e->type() == QEvent::UngrabMouse || e->type() == QEvent::Hide) {
      m_pressed = false;
      m_hold.stop();
      if (m_viewer.held()) m_viewer.setHeld(false);
    }
    return QWidget::event(e);
  }

private:
  RecapStoryViewer &m_viewer;
  QPointer<QWidget> m_card;
  QColor m_surface;
  QTimer m_hold;
  bool m_pressed = false;
};

namespace {

// The card area to assistive technology: one element, "Card 2 of 5", stepping by its actions.
class AccessibleRecapCard final : public QAccessibleWidget {
public:
  explicit AccessibleRecapCard(RecapCardArea *area) : QAccessibleWidget(area, QAccessible::Grouping) {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const RecapStoryViewer &v = area()->viewer();
      // The index counts from 0 and the spoken number from 1: index 1 of five cards reads "Card 2
      // of 5".
      return u"Card %1 of %2"_s.arg(v.index() + 1).arg(v.cards().size());
    }
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QStringList actionNames() const override { return {u"Next card"_s, u"Previous card"_s}; }
  void doAction(const QString &name) override {
    if (name == u"Next card"_s) area()->viewer().next();
    else if (name == u"Previous card"_s) area()->viewer().previous();
  }
  [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  [[nodiscard]] RecapCardArea *area() const { return static_cast<RecapCardArea *>(widget()); }
};

// Qt asks the factory about objects of many kinds. Null means that this one does not answer for
// the object, and Qt looks further.
QAccessibleInterface *recapCardAccessible(const QString &, QObject *object) {
  auto *w = qobject_cast<QWidget *>(object);
  if (!w) return nullptr;
  // The name is compared first as the cheap test. The cast is a `dynamic_cast` because the card
  // area declares no Q_OBJECT, which `qobject_cast` to it would need.
  if (w->objectName() == u"recap-card-area"_s)
    if (auto *area = dynamic_cast<RecapCardArea *>(w)) return new AccessibleRecapCard(area);
  // The period's title over the card, which screen readers list among the headings.
  if (w->objectName() == u"recap-story-header"_s) return new QAccessibleWidget(w, QAccessible::Heading);
  return nullptr;
}

// The title row over the card: the recap badge, the period's title and "Tuvo AI".
class RecapStoryHeader final : public QWidget {
public:
  RecapStoryHeader(QString title, const RecapPalette &palette, QWidget *parent)
      : QWidget(parent), m_title(std::move(title)), m_palette(palette) {
    setObjectName(u"recap-story-header"_s);
    // Presses on the title fall through to the card area, so they turn or hold the card like those
    // elsewhere on it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_title);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(0, (height() - 28) / 2.0, 28, 28);
    p.setPen(QPen(m_palette.tileBorder, 1));
    p.setBrush(m_palette.coverSurface);
    // Drawn in by half the pen's width, so that the 1 px border stays whole inside the 28 px box.
    p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    paintGlyph(p, iconLayers(), QRectF(badge.left() + 6, badge.top() + 6, 16, 16), m_palette.accent);
    const double x = 28 + 9;
    // The 40 is the close button, which overlaps this header's right end. At a width of 373 the
    // text may use 373 - 37 - 49 = 287 px and ends 9 px before the button.
    const double room = width() - x - 40 - 9;
    const QFont by = recapFont(13, 18, 400);
    const double byWidth = textWidth(u"Tuvo AI"_s, by);
    const QFont titleFont = recapFont(14, 18, 600);
    // Only the title gives way: the room for "Tuvo AI" and its gap is taken off first. The floor
    // of 0 keeps a very narrow header from asking for a negative width.
    const QString shown = QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, std::max(0.0, room - byWidth - 9));
    p.setFont(titleFont);
    p.setPen(m_palette.textPrimary);
    const double titleWidth = textWidth(shown, titleFont);
    p.drawText(QRectF(x, 0, titleWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setFont(by);
    p.setPen(m_palette.textSecondary);
    p.drawText(QRectF(x + titleWidth + 9, 0, byWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, u"Tuvo AI"_s);
  }

private:
  QString m_title;
  RecapPalette m_palette;
};

}  // namespace

// ---- clock

RecapDisplayClock::RecapDisplayClock(QObject *parent) : RecapFrameClock(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  // Truncated to 16 ms. The story's speed does not depend on it, since each frame carries the time
  // measured.
  m_timer.setInterval(int(kFrameMs));
  connect(&m_timer, &QTimer::timeout, this, [this] {
    // Reading and resetting in one step means that a late frame carries its whole delay and no
    // time is counted twice.
    const double elapsed = double(m_since.restart());
    emit frame(elapsed);
  });
}

void RecapDisplayClock::setRunning(bool running) {
  // `updateTimer` calls this often with the state unchanged. Starting again would reset `m_since`
  // and lose the time since the last frame.
  if (running == m_timer.isActive()) return;
  if (running) {
    // Started afresh, so that the first frame after a pause does not include the pause.
    m_since.start();
    m_timer.start();
  } else {
    m_timer.stop();
  }
}

// ---- viewer

RecapStoryViewer::RecapStoryViewer(RecapStory story, RecapStoryActions actions, RecapStoryViewerOptions options,
                                   QWidget *parent)
    : QWidget(parent), m_story(std::move(story)), m_actions(std::move(actions)), m_options(std::move(options)),
      m_palette(RecapPalette::current(this)), m_cards(m_story.cards()) {
  // A static local runs once in the process, so opening many stories still installs a single
  // factory.
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(recapCardAccessible);
    return true;
  }();
  (void)accessibleInstalled;
  setObjectName(u"recap-story"_s);
  setAccessibleName(u"Recap story"_s);
  // Only the frame, the buttons and the hint are drawn; the dimmed window shows around them.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  // A clock from the options is used but not owned; otherwise the viewer makes and keeps its own.
  if (m_options.clock) {
    m_clock = m_options.clock;
  } else {
    m_ownClock = std::make_unique<RecapDisplayClock>();
    m_clock = m_ownClock.get();
  }
  connect(m_clock, &RecapFrameClock::frame, this, &RecapStoryViewer::onFrame);
  connect(&AccessibleNavigation::instance(), &AccessibleNavigation::changed, this, [this] { updateTimer(); });

  // The chat with the answer put back is prepared here but not stored: `writeBackOnce` hands it
  // over after the first paint. An answer without text falls back on the period's title.
  if (m_story.trimmed) {
    const QString text = m_story.answer.toText();
    const Instant at = m_options.now ? m_options.now() : Instant::fromDateTime(QDateTime::currentDateTimeUtc());
    m_writeBack = Chat::withRecapAnswer(m_story.chat, text.isEmpty() ? m_story.recap.period.title() : text,
                                        m_story.chat.model, at, m_story.recap.toJson(), m_story.recap.period);
  }

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout;
  row->setSpacing(kGap);
  const auto stepSlot = [this](const QString &label, const IconGlyph &glyph, std::function<void()> onPress,
                               QAbstractButton **button) {
    // The slot holds the place and the button only sits in it. Hiding the button on the first or
    // last card therefore does not shift the frame.
    auto *slot = new QWidget(this);
    slot->setFixedSize(kStepSide, kStepSide);
    auto *target = new RecapTapTarget(label, std::move(onPress),
                                      new RecapGlyphCircle(kStepSide, QColor(255, 255, 255, 31), glyph, 20, Qt::white),
                                      slot);
    target->setGeometry(0, 0, kStepSide, kStepSide);
    *button = target;
    return slot;
  };
  m_previousSlot = stepSlot(u"Previous card"_s, iconChevronLeft(), [this] { previous(); }, &m_previousButton);
  m_previousButton->setObjectName(u"recap-previous"_s);
  m_nextSlot = stepSlot(u"Next card"_s, iconChevronRight(), [this] { next(); }, &m_nextButton);
  m_nextButton->setObjectName(u"recap-next"_s);
  row->addWidget(m_previousSlot, 0, Qt::AlignVCenter);

  m_frame = new QWidget(this);
  m_frame->setObjectName(u"recap-story-frame"_s);
  m_frame->setFixedSize(kFrameWidth, kFrameHeight);
  // Made before the marks, the header and the close button, so that these siblings lie above it.
  m_area = new RecapCardArea(*this, m_frame);
  m_area->setGeometry(0, 0, kFrameWidth, kFrameHeight);
  m_marks = new RecapProgressMarks(*this, m_frame);
  m_marks->setGeometry(14, 14, kFrameWidth - 28, 3);
  auto *header = new RecapStoryHeader(m_story.recap.period.title(), m_palette, m_frame);
  header->setGeometry(14, 26, kFrameWidth - 14 - 6, 40);
  auto *closeButton = new RecapTapTarget(u"Close recap"_s, [this] { close(); },
                                         new RecapGlyphCircle(40, Qt::transparent, iconClose(), 22, m_palette.textPrimary),
                                         m_frame);
  closeButton->setObjectName(u"recap-story-close"_s);
  closeButton->setGeometry(kFrameWidth - 6 - 40, 26, 40, 40);
  row->addWidget(m_frame);
  row->addWidget(m_nextSlot, 0, Qt::AlignVCenter);
  column->addLayout(row);
  column->addSpacing(kHintGap);
  auto *hint = new RecapText(u"← and → to move · Space to pause · Esc to close"_s, recapFont(12.5, kHintLine, 400),
                             kHintLine, QColor(255, 255, 255, 140), 1);
  hint->setAlignment(Qt::AlignHCenter);
  hint->setObjectName(u"recap-story-hint"_s);
  column->addWidget(hint);
  // Comes to 521 by 778 px. The stage takes its scene and its scale from this size, so it must be
  // settled before the stage is built.
  setFixedSize(kStepSide * 2 + kGap * 2 + kFrameWidth, kFrameHeight + kHintGap + kHintLine);

  // On the application, so that the story's keys work whichever of its controls has the focus;
  // `eventFilter` lets everything else pass.
  qApp->installEventFilter(this);
  // The first card comes without `goTo`, as there is nothing to fade from. Its time starts with
  // the first paint.
  showCard();
}

RecapStoryViewer::~RecapStoryViewer() {
  // With the mark set, `updateTimer` and `onFrame` do nothing from here on. A clock that came from
  // outside lives on, so it has to be stopped by hand.
  m_closed = true;
  if (m_clock) m_clock->setRunning(false);
}

bool RecapStoryViewer::motionAllowed() const { return recapMotionAllowed(this); }

// On the third of five cards, 40 percent through, this gives 1, 1, 0.4, 0, 0. Without motion no
// time runs, so the current mark is shown full.
QList<double> RecapStoryViewer::markValues() const {
  QList<double> out;
  for (int i = 0; i < int(m_cards.size()); ++i) {
    if (i < m_index) out.append(1);
    else if (i > m_index) out.append(0);
    else out.append(motionAllowed() ? m_value : 1.0);
  }
  return out;
}

QWidget *RecapStoryViewer::cardArea() const { return m_area; }
QWidget *RecapStoryViewer::shownCard() const { return m_area ? m_area->card() : nullptr; }

void RecapStoryViewer::showCard() {
  // An index outside the list falls back to the closing card.
  const RecapCard kind = m_cards.value(m_index, RecapCard::closing);
  RecapDeckActions deck;
  deck.onOpenHighlight = [this](const RecapHighlight &highlight) {
    // Copied before `close()`, which may destroy the viewer and with it the card that holds
    // `highlight` and this callback.
    const QString noteId = highlight.noteId;
    const auto open = m_actions.openNote;
    close();
    if (open) open(noteId);
  };
  deck.onPlayQuote = [this](const RecapQuote &quote) {
    // The pause outlasts the card: moving on does not clear it, only `togglePause` does.
    m_paused = true;
    updateTimer();
    if (m_actions.playQuote) m_actions.playQuote(quote);
  };
  m_area->setCard(RecapDeck::build(m_story, kind, m_palette, deck), recapCardSurface(m_palette, kind));

  // The actions belong to the frame, not to the card, so replacing the card does not remove them.
  delete m_endActions;
  m_endActions = nullptr;
  if (kind == RecapCard::closing) {
    m_endActions = new QWidget(m_frame);
    m_endActions->setObjectName(u"recap-end-actions"_s);
    const int width = kFrameWidth - 56;
    // A recap taken out offers Remake in the play colours as its main action and has no Save as
    // note. Sharing then steps back to the quieter colours that saving has otherwise.
    if (m_story.takenOut) {
      auto *stack = new QVBoxLayout(m_endActions);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(10);
      RecapTapTarget *remakeButton = pillButton(u"recap-remake"_s, u"Remake"_s, iconRefresh(), m_palette.playFill,
                                                m_palette.playGlyph, [this] { remake(); });
      RecapTapTarget *share = pillButton(u"recap-share-image"_s, u"Share as image"_s, iconShare(), m_palette.actionFill,
                                         m_palette.actionText, [this] { saveImage(); });
      // Both pills take the width of the wider label, so that the stacked pair lines up on both
      // sides.
      const int wide = std::max(remakeButton->sizeHint().width(), share->sizeHint().width());
      remakeButton->setFixedWidth(wide);
      share->setFixedWidth(wide);
      stack->addWidget(remakeButton, 0, Qt::AlignLeft);
      stack->addWidget(share, 0, Qt::AlignLeft);
    } else {
      auto *line = new QHBoxLayout(m_endActions);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(10);
      line->addWidget(pillButton(u"recap-save-note"_s, u"Save as note"_s, iconNoteAdd(), m_palette.actionFill,
                                 m_palette.actionText, [this] { saveAsNote(); }));
      line->addWidget(pillButton(u"recap-share-image"_s, u"Share as image"_s, iconShare(), m_palette.playFill,
                                 m_palette.playGlyph, [this] { saveImage(); }));
      line->addStretch(1);
    }
    const QSize wanted = m_endActions->sizeHint();
    // The lower edge stays 44 px above the frame's. One row of 50 px starts at 740 - 44 - 50 =
    // 646, and the stack of two, 110 px high, at 586.
    m_endActions->setGeometry(28, kFrameHeight - 44 - wanted.height(), width, wanted.height());
    m_endActions->show();
    m_endActions->raise();
  }
  m_previousButton->setVisible(m_index > 0);
  m_nextButton->setVisible(m_index + 1 < int(m_cards.size()));
  m_marks->raise();
  m_marks->update();
  if (QAccessible::isActive()) {
    // The area object stays the same from card to card, so a screen reader has to be told that its
    // "Card 2 of 5" has changed.
    QAccessibleEvent changed(m_area, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

void RecapStoryViewer::goTo(int i) {
  // An index past either end changes nothing, so `next` on the last card leaves it standing.
  if (i < 0 || i >= int(m_cards.size()) || m_closed) return;
  // A fade still under way goes first, or it would be caught in the picture taken next.
  delete m_fade.data();
  if (motionAllowed() && isVisible()) {
    // Taken before `showCard`, which deletes the old card. The overlay stays hidden until the new
    // card is in place.
    auto *fade = new RecapFadingCard(m_area->grab(), m_area);
    m_fade = fade;
    m_fadeLeft = 1;
  }
  m_index = i;
  m_value = 0;
  // `updateTimer` starts the clock again, and that start resets its time. Left running, its next
  // frame would charge the new card for time before the change.
  m_clock->setRunning(false);
  showCard();
  if (QWidget *fade = m_fade.data()) {
    fade->show();
    // The new card became a child of the area after the overlay and so lies above it until this.
    fade->raise();
  }
  updateTimer();
}

bool RecapStoryViewer::crossFading() const { return !m_fade.isNull(); }

void RecapStoryViewer::next() { goTo(m_index + 1); }
void RecapStoryViewer::previous() { goTo(m_index - 1); }

void RecapStoryViewer::togglePause() {
  m_paused = !m_paused;
  updateTimer();
}

void RecapStoryViewer::setHeld(bool held) {
  m_held = held;
  updateTimer();
}

void RecapStoryViewer::tapAt(double x) {
  // On the 393 px area a tap left of 131 goes back, and any other goes on.
  if (x < m_area->width() / 3.0) previous();
  else next();
}

// The test of `m_value` stops time on the last card once its mark is full.
bool RecapStoryViewer::timerRuns() const { return motionAllowed() && !m_held && !m_paused && !m_busy && m_value < 1; }

void RecapStoryViewer::updateTimer() {
  if (m_closed) return;
  // The clock also runs while the card before fades out.
  m_clock->setRunning(timerRuns() || crossFading());
  m_marks->update();
}

void RecapStoryViewer::onFrame(double elapsedMs) {
  // A frame that arrives while the clock counts as stopped must not move the progress.
  if (m_closed || !m_clock->running()) return;
  if (auto *fade = static_cast<RecapFadingCard *>(m_fade.data())) {
    // A frame of 16 ms takes a tenth off the overlay, 16 / 160. This comes before the `timerRuns`
    // test, so a fade also finishes in a paused or held story.
    m_fadeLeft -= elapsedMs / kCrossFadeMs;
    if (m_fadeLeft <= 0) {
      // Deleting it clears `m_fade`, so `updateTimer` sees no cross-fade and can stop the clock if
      // nothing else needs it.
      delete fade;
      updateTimer();
    } else {
      fade->setOpacity(m_fadeLeft);
    }
  }
  if (!timerRuns()) return;
  // At least 1 ms, against a division by zero. With cards of 5000 ms a frame of 16 ms adds 0.0032.
  const double duration = std::max<double>(1, double(m_options.cardDuration.count()));
  m_value = std::min(1.0, m_value + elapsedMs / duration);
  m_marks->update();
  if (m_value >= 1) {
    // On the last card `next` returns without effect, so the call after it is what stops the
    // clock.
    next();
    updateTimer();
  }
}

void RecapStoryViewer::close() {
  // The button, the keys, the dim and several actions can all lead here; the callback still runs
  // once.
  if (m_closed) return;
  m_closed = true;
  m_clock->setRunning(false);
  if (m_options.close) m_options.close();
}

void RecapStoryViewer::saveAsNote() {
  if (m_actions.saveAsNote) m_actions.saveAsNote(buildRecapNoteText(m_story).text);
  // The new note opens behind the story, which keeps the keys.
  QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void RecapStoryViewer::takeFocus() {
  if (m_closed) return;
  // Inside the stage three things must agree: the view has the window's focus, the proxy has the
  // scene's, and the viewer has its own. Outside a scene the last step alone is enough.
  if (QGraphicsProxyWidget *proxy = graphicsProxyWidget()) {
    if (QGraphicsScene *scene = proxy->scene()) {
      for (QGraphicsView *view : scene->views()) view->setFocus(Qt::OtherFocusReason);
      scene->setFocusItem(proxy);
    }
  }
  setFocus(Qt::OtherFocusReason);
}

void RecapStoryViewer::remake() {
  // Copied out first, since `close()` may destroy the viewer and its actions.
  const auto remakeAction = m_actions.remake;
  close();
  if (remakeAction) remakeAction();
}

QImage RecapStoryViewer::captureCard(double pixelRatio) const {
  // The card as it stands, without the one fading out.
  delete m_fade.data();
  // At a ratio of 2 the 393 by 740 area gives a picture of 786 by 1480 pixels, which still
  // measures 393 by 740 to the painter.
  QImage picture(m_area->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(Qt::transparent);
  // Drawn without a window background, so the area's rounded corners stay transparent. The marks,
  // title, close button and end actions are siblings of the area and do not appear.
  m_area->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  return picture;
}

QCoro::Task<void> RecapStoryViewer::saveImage() { return saveImageOf(QPointer<RecapStoryViewer>(this)); }

// Static, with a guarded pointer, because the viewer may be destroyed while the coroutine waits.
// After the wait `self` has to be tested before use.
QCoro::Task<void> RecapStoryViewer::saveImageOf(QPointer<RecapStoryViewer> self) {
  // A second press during a save is dropped. The busy mark also keeps the story from moving on
  // meanwhile.
  if (!self || self->m_busy) co_return;
  self->m_busy = true;
  self->updateTimer();
  // Copied here: the viewer may close while the picture is being saved.
  const auto save = self->m_actions.saveImage;
  const QString name = self->m_story.recap.period.title() + u".png"_s;
  try {
    QByteArray png;
    {
      // At least double density, so the picture stays sharp when it was made on a plain screen.
      const double ratio = std::max(2.0, self->devicePixelRatioF());
      const QImage picture = self->captureCard(ratio);
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      // Thrown to reach the handler below, so a failed encoding is logged like a failed save.
      if (!picture.save(&buffer, "PNG")) throw std::runtime_error("the card could not be encoded as PNG");
    }
    if (save) co_await save(std::move(png), name);
  } catch (const std::exception &e) {
    // The failure ends here, so the coroutine carries on and still clears the busy mark below.
    logFailure(u"could not save the recap picture: "_s, QString::fromUtf8(e.what()));
  } catch (...) {
    logFailure(u"could not save the recap picture: "_s, u"unknown error"_s);
  }
  if (!self || self->m_closed) co_return;
  self->m_busy = false;
  self->updateTimer();
}

void RecapStoryViewer::writeBackOnce() {
  if (!m_writeBack) return;
  // Emptied before the chat is handed over, so another call finds nothing and the chat is stored
  // at most once.
  const Chat chat = *std::exchange(m_writeBack, std::nullopt);
  if (m_actions.storeChat) m_actions.storeChat(chat);
}

void RecapStoryViewer::paintEvent(QPaintEvent *) {
  // The frame's shadow, black at half strength 24 px below it, softened over 60 px in rings.
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF frame = QRectF(m_frame->geometry()).translated(0, 24);
    constexpr int kRings = 15;
    for (int i = kRings; i >= 1; --i) {
      // The outermost ring has a spread of 30 and reaches 15 px beyond the shifted frame; the
      // innermost, with 2, lies 13 px within it. Each has an alpha of 128 / 15 = 8, and where all
      // overlap they add up towards half strength.
      const double spread = 30.0 * i / kRings;
      p.setBrush(QColor(0, 0, 0, 128 / kRings));
      p.drawRoundedRect(frame.adjusted(-spread + 15, -spread + 15, spread - 15, spread - 15), 22 + spread, 22 + spread);
    }
  }
  // The rest belongs to the first paint alone. Time starts here, so a card loses none of it before
  // it is seen.
  if (m_drawn) return;
  m_drawn = true;
  // Put off until the painting is over, as storing the chat may set off other updates.
  if (m_writeBack) QTimer::singleShot(0, this, [this] { writeBackOnce(); });
  updateTimer();
}

void RecapStoryViewer::changeEvent(QEvent *event) {
  // Whether motion is allowed may have changed with the style, so the clock is decided anew.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) updateTimer();
  QWidget::changeEvent(event);
}

bool RecapStoryViewer::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress || m_closed) return false;
  auto *target = qobject_cast<QWidget *>(watched);
  // The filter sees key presses for the whole application; those for widgets outside the story
  // pass untouched.
  if (!target || (target != this && !isAncestorOf(target))) return false;
  return handleKey(static_cast<QKeyEvent *>(event));
}

bool RecapStoryViewer::handleKey(QKeyEvent *event) {
  QWidget *focused = QApplication::focusWidget();
  // On the stage that scales it the application's focus is the stage's: the story's own focus
  // child tells whether one of its controls has it.
  const QGraphicsProxyWidget *proxy = graphicsProxyWidget();
  if (auto *view = qobject_cast<QGraphicsView *>(focused); view && proxy && proxy->scene() == view->scene())
    focused = focusWidget();
  const bool ownNode = !focused || focused == this;
  switch (event->key()) {
    case Qt::Key_Right: next(); return true;
    case Qt::Key_Left: previous(); return true;
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Space:
      // With a control focused, Space is left to that control, which it presses.
      if (!ownNode) return false;
      // Repeats from a key held down are taken but do nothing, or the pause would flicker on and
      // off.
      if (!event->isAutoRepeat()) togglePause();
      return true;
    default: return false;
  }
}

// ---- stage

RecapStoryStage::RecapStoryStage(RecapStoryViewer *viewer, QWidget *parent) : QGraphicsView(parent), m_viewer(viewer) {
  setObjectName(u"recap-story-stage"_s);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  setBackgroundBrush(Qt::NoBrush);
  QPalette clear = palette();
  // Clear base and window colours let the window behind show through the dim, which
  // `drawBackground` paints.
  clear.setColor(QPalette::Base, Qt::transparent);
  clear.setColor(QPalette::Window, Qt::transparent);
  setPalette(clear);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  // The scene's proxy takes ownership of the viewer, which must come without a parent.
  m_proxy = m_scene.addWidget(viewer);
  setScene(&m_scene);
  setSceneRect(QRectF(QPointF(0, 0), QSizeF(viewer->size())));
}

QSize RecapStoryStage::sizeHint() const {
  return m_viewer ? m_viewer->size() + QSize(2 * kGap, 2 * kGap) : QSize();
}

void RecapStoryStage::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  if (!m_viewer) return;
  const QSizeF natural(m_viewer->size());
  // Shrinks but never enlarges. In a window of 900 by 700 the height decides: (700 - 48) / 778
  // gives about 0.84, while the width alone would allow 1.
  m_scale = std::min({1.0, (width() - 2.0 * kGap) / natural.width(), (height() - 2.0 * kGap) / natural.height()});
  // Keeps a stage smaller than its margins from getting a zero or negative scale.
  m_scale = std::max(0.1, m_scale);
  setTransform(QTransform::fromScale(m_scale, m_scale));
  centerOn(m_proxy);
}

double RecapStoryStage::opacity() const { return m_proxy ? m_proxy->opacity() : 1; }

// Follows the fade: at a level of 0.5 it is 94.5, rounded to 95.
int RecapStoryStage::dimAlpha() const { return int(std::lround(kDimAlpha * m_level)); }

void RecapStoryStage::setLevel(double level) {
  m_level = std::clamp(level, 0.0, 1.0);
  m_proxy->setOpacity(m_level);
  // The dim reaches beyond the story, so the whole viewport has to be painted again, not just the
  // proxy's part.
  viewport()->update();
}

void RecapStoryStage::drawBackground(QPainter *painter, const QRectF &rect) {
  if (dimAlpha() > 0) painter->fillRect(rect, QColor(0, 0, 0, dimAlpha()));
}

void RecapStoryStage::coverParent() {
  m_coversParent = true;
  if (QWidget *parent = parentWidget()) {
    // No layout keeps the stage at its parent's size, so it watches the parent for resizes and
    // follows them.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
}

bool RecapStoryStage::eventFilter(QObject *watched, QEvent *event) {
  if (m_coversParent && watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QGraphicsView::eventFilter(watched, event);
}

void RecapStoryStage::mousePressEvent(QMouseEvent *event) {
  // Beside the story lies the dim, which a click dismisses.
  if (m_coversParent && !itemAt(event->position().toPoint())) {
    event->accept();
    if (m_viewer) m_viewer->close();
    return;
  }
  QGraphicsView::mousePressEvent(event);
}

void RecapStoryStage::fade(double from, double to, std::function<void()> done) {
  // A fade cut short never reports that it finished, so its `done` does not run; only the latest
  // fade's does.
  delete m_fade.data();
  // Without animations `done` runs before this call returns, so callers cannot count on a delay.
  if (animationsDisabled(this)) {
    setLevel(to);
    if (done) done();
    return;
  }
  auto *animation = new QVariantAnimation(this);
  m_fade = animation;
  animation->setDuration(kDialogFadeMs);
  animation->setStartValue(from);
  animation->setEndValue(to);
  connect(animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &value) { setLevel(value.toDouble()); });
  connect(animation, &QVariantAnimation::finished, this, [this, to, done = std::move(done)] {
    setLevel(to);
    if (done) done();
  });
  // The animation deletes itself at its end, which also clears the guarded `m_fade`.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RecapStoryStage::keyPressEvent(QKeyEvent *event) {
  // Without a focused item in the scene the story still answers its keys.
  if (!m_scene.focusItem() && m_viewer) {
    event->ignore();
    QCoreApplication::sendEvent(m_viewer, event);
    if (event->isAccepted()) return;
  }
  QGraphicsView::keyPressEvent(event);
}

// Starts from the opacity reached so far, so closing during the fade-in does not jump to full
// strength first.
void RecapStoryStage::fadeOut(std::function<void()> done) { fade(opacity(), 0, std::move(done)); }

void RecapStoryStage::showEvent(QShowEvent *event) {
  // The route sizes its panel to its wish before showing it.
  if (m_coversParent && parentWidget()) setGeometry(parentWidget()->rect());
  QGraphicsView::showEvent(event);
  // Only the first show fades in; a stage hidden and shown again appears at once at its current
  // level.
  if (!std::exchange(m_shown, true)) fade(0, 1, {});
  setFocus(Qt::OtherFocusReason);
  m_scene.setFocusItem(m_proxy);
  if (m_viewer) m_viewer->setFocus(Qt::OtherFocusReason);
}

// Closing runs through several hands: the viewer's `close` calls the option set here, the stage
// fades out, the route closes and `onClosed` follows last.
QPointer<PopoverRoute> showRecapStory(QWidget *context, const RecapStory &story, RecapStoryActions actions,
                                      std::function<void()> onClosed) {
  AppModalConfig config;
  // The stage paints the dim itself, so that it fades with the story.
  config.barrierColour = QColor(0, 0, 0, 0);
  config.placesItself = true;
  config.barrierLabel = u"Close recap"_s;
  config.routeName = u"recap-story"_s;
  config.onClosed = [onClosed = std::move(onClosed)](const std::optional<QVariant> &) {
    if (onClosed) onClosed();
  };
  config.builder = [story, actions = std::move(actions)](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    // The viewer needs its close callback before the stage that will hold it exists. The shared
    // holder is filled once the stage is built, and reads null if the stage has since been
    // destroyed.
    auto stageOf = std::make_shared<QPointer<RecapStoryStage>>();
    RecapStoryViewerOptions options;
    options.close = [weak, stageOf] {
      // The fade may outlast the route, so the route is looked up again when the fade is done.
      const auto pop = [weak] {
        if (PopoverRoute *r = weak.data()) r->close();
      };
      if (RecapStoryStage *stage = stageOf->data()) stage->fadeOut(pop);
      else pop();
    };
    auto *stage = new RecapStoryStage(new RecapStoryViewer(story, actions, std::move(options)), route.barrier());
    stage->coverParent();
    *stageOf = stage;
    return stage;
  };
  return showAppModal(context, std::move(config));
}

// Opens nothing and returns null when the period has no recap or its story cannot be had.
QPointer<PopoverRoute> openRecapStory(QWidget *context, const RecapPeriod &period, const RecapStoryActions &workspace,
                                      RecapStore &store) {
  if (!store.hasRecap(period)) return nullptr;
  // Taken now, so that a remake asked for later makes this period again; first, so that the
  // story reads the material the job keeps instead of gathering it once more.
  RecapJob job = store.newJob(period);
  const std::optional<RecapStory> story = store.storyFor(period);
  if (!story) return nullptr;
  RecapStoryActions actions = workspace;
  // Replaces the workspace's own remake; apart from `storeChat` the other actions stay as given.
  // The store is held by address, so it must outlive the open story.
  actions.remake = [recaps = &store, job = std::move(job)] { (void)recaps->make(job); };
  // Receives the chat that the viewer prepared for a trimmed story; without a chat store it is
  // dropped.
  actions.storeChat = [chats = store.chats()](const Chat &chat) {
    if (chats) chats->putChat(chat);
  };
  return showRecapStory(context, *story, std::move(actions));
}

}  // namespace tuvo
