/*
 * Builds the cards of a recap as widget trees. RecapDeck::build picks one builder by card kind;
 * the builders shown here fill the top and bottom columns of a scrolling frame with small widgets
 * that paint themselves from the palette. Text widgets measure and paint through the same layout
 * call, so the height a layout reserves matches what is drawn. Builders return widgets without a
 * parent, and whoever adds them to a layout or parent takes them over. The thumbnail runs the same
 * cover builder off screen once and keeps only the picture.
 */
#include "ai/recaps/views/recap_deck.h"

#include "kit/theme/interface_scale.h"

#include "ai/recaps/recap_cards.h"
#include "ai/recaps/recap_text.h"
#include "ai/recaps/views/recap_cover_card.h"
#include "kit/icon_set.h"
#include "kit/theme/text_style.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/mascot_image.h"
#include "kit/views/palette_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Used between the items of a frame's columns and as the least distance between its top and bottom
// columns.
constexpr int kItemGap = 16;

// An 18 px circle: filled with a tick when done, a ring when open.
class RecapTaskCircle final : public QWidget {
public:
  RecapTaskCircle(bool done, const RecapPalette &palette, QWidget *parent = nullptr)
      : QWidget(parent), m_done(done), m_palette(palette) {
    setFixedSize(18, 18);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 px pen, so the ring's outer edge runs from 0 to 18 and is not
    // clipped by the widget.
    const QRectF box(0.75, 0.75, 16.5, 16.5);
    if (m_done) {
      p.setPen(Qt::NoPen);
      p.setBrush(m_palette.textMuted);
      p.drawEllipse(box);
      // The tick takes the card's own colour, so it looks cut out of the disc; (18 - 12) / 2 = 3
      // centres it.
      paintGlyph(p, iconTick(), QRectF(3, 3, 12, 12), m_palette.cardSurface);
    } else {
      p.setPen(QPen(m_palette.ring, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(box);
    }
  }

private:
  bool m_done;
  RecapPalette m_palette;
};

// A box filled and bordered, behind its layout's content.
class RecapTileBox final : public QWidget {
public:
  RecapTileBox(const RecapPalette &palette, double radius, QWidget *parent = nullptr)
      : QWidget(parent), m_fill(palette.raisedSurface), m_border(palette.tileBorder), m_radius(radius) {}

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_border, 0.5));
    p.setBrush(m_fill);
    // Half of the 0.5 px pen, so that the border stays inside the widget on all four sides.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), m_radius, m_radius);
  }

private:
  QColor m_fill;
  QColor m_border;
  double m_radius;
};

// A 0.5 px line through the middle of a strip 1 px high, as wide as the layout makes it.
class RecapHairline final : public QWidget {
public:
  explicit RecapHairline(QColor colour) : m_colour(std::move(colour)) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(QPen(m_colour, 0.5));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  }

private:
  QColor m_colour;
};

// A picture fitted inside its box, hidden from assistive technology.
class RecapPicture final : public QWidget {
public:
  RecapPicture(QImage image, QSize size, QWidget *parent = nullptr) : QWidget(parent), m_image(std::move(image)) {
    setFixedSize(size);
    // The peeking mascot overlaps the closing card, so clicks on it must reach what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
  }
  [[nodiscard]] bool hasPicture() const { return !m_image.isNull(); }

protected:
  void paintEvent(QPaintEvent *) override {
    if (m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    // Centred across but set on the bottom edge, so a picture flatter than its box leaves the
    // spare height above it and still stands on the ground.
    p.drawImage(QRect(QPoint((width() - fitted.width()) / 2, height() - fitted.height()), fitted), m_image);
  }

private:
  QImage m_image;
};

// The closing card: its frame, with the peeking mascot standing over the card's right edge,
// a sibling of the card so that the card's bounds do not cut it.
class RecapClosingCard final : public QWidget {
public:
  explicit RecapClosingCard(QWidget *frame) {
    setObjectName(u"recap-card-closing"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame);
  }
  // The mascot is a child of the card's parent, so it would outlive the card if not deleted here.
  // If the parent has already deleted it, the QPointer is null and the delete does nothing.
  ~RecapClosingCard() override { delete m_mascot.data(); }

protected:
  // As a sibling the mascot does not move with the card, so each of these events places it again.
  // A change of parent matters too, because the mascot has to follow the card to the new one.
  bool event(QEvent *e) override {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Move ||
        e->type() == QEvent::Resize)
      placeMascot();
    return QWidget::event(e);
  }

private:
  void placeMascot() {
    QWidget *owner = parentWidget();
    if (!owner) return;
    QWidget *mascot = m_mascot.data();
    // Covers both the first placement and a card that has moved to another parent, where the old
    // picture is dropped and a new one made for the new owner.
    if (!mascot || mascot->parentWidget() != owner) {
      delete mascot;
      mascot = new RecapPicture(loadMascot(kCursorPeekMascotAsset), QSize(84, 158), owner);
      mascot->setObjectName(u"recap-peeking-mascot"_s);
      m_mascot = mascot;
    }
    const QRect g = geometry();
    // The + 1 turns QRect's last pixel into the outer edge. The 84 px wide box sticks out 28 px to
    // the right and ends 106 px above the card's bottom: a card of 393 × 596 at (0, 0) puts it at
    // (337, 332).
    mascot->move(g.right() + 1 + 28 - 84, g.bottom() + 1 - 106 - 158);
    mascot->setVisible(isVisible());
    // Siblings stack in order, so without this the card could cover the part of the mascot that
    // overlaps it.
    mascot->raise();
  }

  QPointer<QWidget> m_mascot;
};

}  // namespace

// The floor keeps anything sized by this scale at no less than half its size, however small the
// interface's text factor is.
double recapTextScale() { return std::max(0.5, interfaceScale().textFactor()); }

QFont recapFont(double size, double line, int weight, bool tabular, std::optional<double> spacing) {
  // The style needs a colour but the QFont made from it carries none, so black is a filler; the
  // widgets pass their real colour when painting.
  return fontOf(makeDisplayTextStyle(Colour::rgb(0), size, line, weight, tabular, spacing));
}

QFont recapHandFont(double size, double line, int weight, double spacing) {
  return fontOf(makeHandwrittenTextStyle(Colour::rgb(0), size, line, weight, spacing));
}

// ---- text

RecapText::RecapText(QString text, QFont font, double lineHeight, QColor colour, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_line(lineHeight), m_colour(std::move(colour)),
      m_maxLines(maxLines) {
  // The whole text, even when the painted one is cut after m_maxLines.
  setAccessibleName(m_text);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QSizePolicy policy = sizePolicy();
  // Layouts call heightForWidth only with this flag set; without it, wrapped text would get the
  // height of its size hint whatever width it ends up with.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString RecapText::shown() const { return layoutText(m_text, m_font, std::max(1, width()), m_maxLines, m_line).shown; }

int RecapText::heightForWidth(int width) const {
  if (m_text.isEmpty()) return 0;
  return int(std::ceil(layoutText(m_text, m_font, std::max(1, width), m_maxLines, m_line).size().height()));
}

QSize RecapText::sizeHint() const {
  // Rounded up plus 1 px, so that a text given its own natural width does not wrap by a rounding
  // error: 200.3 gives 202. Anything wider than 337 is hinted at 337, with the height it needs
  // when wrapped there.
  const int natural = int(std::ceil(textWidth(m_text, m_font))) + 1;
  const int w = std::min(natural, 337);
  return {w, heightForWidth(w)};
}

// Lets a row squeeze the text down to 40 px, or to its hint if that is narrower.
QSize RecapText::minimumSizeHint() const { return {std::min(40, sizeHint().width()), int(m_line)}; }

void RecapText::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const TextBlock block = layoutText(m_text, m_font, std::max(1, width()), m_maxLines, m_line);
  double x = 0;
  if (m_alignment & Qt::AlignHCenter) x = (width() - block.size().width()) / 2;
  else if (m_alignment & Qt::AlignRight) x = width() - block.size().width();
  // A block wider than the widget would give a negative x when centred or right-aligned; it then
  // starts at the left edge so that its beginning stays visible.
  block.paint(p, QPointF(std::max(0.0, x), 0), m_colour);
}

// ---- glyph

RecapGlyphCircle::RecapGlyphCircle(int side, QColor fill, const IconGlyph &glyph, int glyphSize, QColor colour,
                                   QWidget *parent)
    : QWidget(parent), m_fill(std::move(fill)), m_glyph(&glyph), m_glyphSize(glyphSize), m_colour(std::move(colour)) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecapGlyphCircle::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A fully transparent fill means a bare glyph without a disc.
  if (m_fill.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(QRectF(rect()));
  }
  // Dividing by 2.0 keeps the half pixel of an odd difference: side 33 with glyph 18 gives 7.5.
  // The glyph is held by pointer, so the one passed to the constructor must outlive this widget.
  const double inset = (width() - m_glyphSize) / 2.0;
  paintGlyph(p, *m_glyph, QRectF(inset, inset, m_glyphSize, m_glyphSize), m_colour);
}

// ---- tap target

RecapTapTarget::RecapTapTarget(const QString &label, std::function<void()> onPress, QWidget *content, QWidget *parent)
    : QAbstractButton(parent) {
  setAccessibleName(label);
  // The text is not painted, since paintEvent draws nothing but the focus ring; what is seen comes
  // from the content widget.
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (content) {
    // Otherwise the content would take the press and the button would not be clicked.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(content);
  }
  connect(this, &QAbstractButton::clicked, this, [onPress = std::move(onPress)] {
    if (onPress) onPress();
  });
}

void RecapTapTarget::paintEvent(QPaintEvent *) {
  // Content is a child and paints over this, so the ring shows only where the content leaves the
  // button's edge uncovered.
  if (!hasFocus() || focusPolicy() == Qt::NoFocus) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor ring = palette().color(QPalette::Highlight);
  p.setPen(QPen(ring, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

void RecapTapTarget::keyPressEvent(QKeyEvent *event) {
  // QAbstractButton does not click on Return or Enter by itself. Repeats of a held key are passed
  // on to the base class, so holding it presses once.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// ---- frame

RecapCardFrame::RecapCardFrame(QWidget *parent) : QScrollArea(parent) {
  // The card's surface is its owner's, whatever the toolkit's palette.
  QPalette clear = palette();
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
    clear.setColor(role, Qt::transparent);
  setPalette(clear);
  // The three selectors reach the scroll area, its viewport and the inner widget; the child steps
  // stop there, so the cards' own widgets deeper down are not matched.
  setStyleSheet(u"QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                u"{ background: transparent; border: none; }"_s);
  setFrameShape(QFrame::NoFrame);
  // The inner widget grows to the viewport's height, which gives the stretch below room to work;
  // content taller than that scrolls.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  auto *inner = new QWidget;
  inner->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_top = new QVBoxLayout;
  m_top->setSpacing(kItemGap);
  m_bottom = new QVBoxLayout;
  m_bottom->setSpacing(kItemGap);
  column->addLayout(m_top);
  // The stretch pushes the bottom column to the lower edge. When the content fills the frame it
  // shrinks to 0, and the fixed spacing after it still keeps the two columns 16 px apart.
  column->addStretch(1);
  column->addSpacing(kItemGap);
  column->addLayout(m_bottom);
  setWidget(inner);
}

// ---- what the cards share

namespace recapcards {

QWidget *caption(const QString &text, const RecapPalette &palette) {
  auto *w = new RecapText(text, recapFont(15, 20, 500), 20, palette.textSecondary, 2);
  w->setObjectName(u"recap-caption"_s);
  return w;
}

QWidget *headline(const QString &text, const RecapPalette &palette) {
  auto *w = new RecapText(text, recapFont(28, 34, 600, false, -0.4), 34, palette.textPrimary, 3);
  w->setObjectName(u"recap-headline"_s);
  w->setAccessibleDescription(u"heading"_s);
  return w;
}

QWidget *smallHeading(const QString &text, const QColor &colour) {
  return new RecapText(text, recapFont(13, 16, 500), 16, colour, 1);
}

QWidget *body(const QString &text, const RecapPalette &palette, int maxLines) {
  return new RecapText(text, recapFont(14, 20, 400, true), 20, palette.textSecondary, maxLines);
}

QWidget *tile(const RecapPalette &palette, QWidget *content, double radius, QMargins padding) {
  auto *box = new RecapTileBox(palette, radius);
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(padding);
  column->addWidget(content);
  return box;
}

QWidget *hairline(const RecapPalette &palette) { return new RecapHairline(palette.hairline); }

QWidget *taskList(const QString &heading, const QStringList &texts, bool done, const RecapPalette &palette,
                  const QColor &headingColour) {
  auto *list = new QWidget;
  list->setObjectName(done ? u"recap-tasks-done"_s : u"recap-tasks-open"_s);
  auto *column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(smallHeading(heading, headingColour));
  for (const QString &text : texts) {
    auto *row = new QWidget;
    // The circle is only painted, so the row's name is what tells assistive technology whether the
    // task is done.
    row->setAccessibleName(normalizeRecapWhitespace(text) + (done ? u", done"_s : u", open"_s));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new RecapTaskCircle(done, palette), 0, Qt::AlignVCenter);
    // Stretch 1 gives the text all the width the fixed circle leaves, so long tasks wrap in a
    // straight column, up to two lines.
    line->addWidget(new RecapText(normalizeRecapWhitespace(text), recapFont(16, 22, 400, false, -0.1), 22,
                                  done ? palette.textSecondary : palette.textPrimary, 2),
                    1, Qt::AlignVCenter);
    column->addWidget(row);
  }
  return list;
}

QWidget *coverCard(const RecapStory &story, const RecapPalette &palette) {
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-cover"_s);
  const RecapCoverStory cover = recapCoverStory(story);
  frame->top()->addWidget(new RecapCoverTop(cover, palette.textPrimary, palette.textSecondary));
  frame->bottom()->addWidget(new RecapCoverBottom(cover, palette.textSecondary, loadMascot(kStandingMascotAsset)));
  return frame;
}

QWidget *closingCard(const RecapStory &story, const RecapPalette &palette) {
  auto *frame = new RecapCardFrame;
  frame->top()->addWidget(caption(story.takenOut ? u"This recap"_s : normalizeRecapWhitespace(story.nextHeading()),
                                  palette));
  // A story that was taken out shows this notice instead of the next line, even if its answer
  // still has one. With neither, the caption stands alone.
  if (story.takenOut) {
    frame->top()->addWidget(new RecapText(
        u"Some notes this recap used are now hidden or deleted, so what Tuvo AI wrote from them was taken out. "
        u"Remake it from your notes as they are now."_s,
        recapFont(22, 30, 500), 30, palette.textPrimary, 12));
  } else if (story.answer.next) {
    auto *next = new RecapText(normalizeRecapWhitespace(*story.answer.next), recapHandFont(36, 44, 500), 44,
                               palette.textPrimary, 5);
    next->setObjectName(u"recap-next-line"_s);
    frame->top()->addWidget(next);
  }
  // At most the first four titles are listed; with none, the heading is left out as well.
  if (!story.openTitles.isEmpty())
    frame->top()->addWidget(taskList(u"Still open"_s, story.openTitles.mid(0, 4), false, palette, palette.textSecondary));
  // The band the viewer lays its end actions over.
  auto *band = new QWidget;
  band->setObjectName(u"recap-closing-band"_s);
  // The 50 grows with the text and the 16 does not: 66 px at scale 1, 63 + 16 = 79 at 1.25, and
  // never under 25 + 16 = 41.
  band->setFixedHeight(int(std::ceil(50 * recapTextScale())) + 16);
  frame->bottom()->addWidget(band);
  return new RecapClosingCard(frame);
}

}  // namespace recapcards

// ---- deck

QWidget *RecapDeck::build(const RecapStory &story, RecapCard kind, const RecapPalette &palette,
                          const RecapDeckActions &actions, QWidget *parent) {
  using namespace recapcards;
  // The switch has no default, so a kind it does not list leaves this null, and null is returned.
  QWidget *card = nullptr;
  switch (kind) {
    case RecapCard::cover: card = coverCard(story, palette); break;
    case RecapCard::numbers: card = numbersCard(story, palette); break;
    case RecapCard::week: card = weekCard(story, palette); break;
    case RecapCard::calendar: card = calendarCard(story, palette); break;
    case RecapCard::highlights: card = highlightsCard(story, palette, actions); break;
    case RecapCard::topics: card = topicsCard(story, palette); break;
    case RecapCard::tasks: card = tasksCard(story, palette); break;
    case RecapCard::voice: card = voiceCard(story, palette, actions); break;
    case RecapCard::months: card = monthsCard(story, palette); break;
    case RecapCard::moments: card = momentsCard(story, palette); break;
    case RecapCard::line: card = lineCard(story, palette); break;
    case RecapCard::closing: card = closingCard(story, palette); break;
  }
  // Parenting comes last, when the card is complete; for the closing card this is also the event
  // that first places its mascot. Without a parent the caller owns the card.
  if (card && parent) card->setParent(parent);
  return card;
}

// ---- thumbnail

RecapCoverThumbnail::RecapCoverThumbnail(const RecapStory &story, const RecapPalette &palette, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"recap-cover-thumbnail"_s);
  setFixedSize(58, 88);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QString());
  QWidget box;
  // The box has to be shown to be laid out and polished like a real card, but must not appear as a
  // window.
  box.setAttribute(Qt::WA_DontShowOnScreen);
  box.setAutoFillBackground(true);
  QPalette fill = box.palette();
  fill.setColor(QPalette::Window, palette.coverSurface);
  box.setPalette(fill);
  auto *column = new QVBoxLayout(&box);
  column->setContentsMargins(24, 40, 24, 24);
  column->addWidget(RecapDeck::build(story, RecapCard::cover, palette, {}));
  box.setFixedSize(393, 596);
  box.show();
  // Runs the layout now; otherwise it could wait for the event loop, which does not run before the
  // grab below.
  column->activate();
  // The larger ratio covers the thumbnail completely: 88 / 596 is slightly above 58 / 393, so the
  // card is drawn 88 px high and about 58.03 wide, with the excess cut evenly at both sides.
  const double scale = std::max(58.0 / 393.0, 88.0 / 596.0);
  // Twice the pixels at a device pixel ratio of 2, so drawing still uses 58 × 88 coordinates while
  // dense screens get a sharp picture.
  m_picture = QImage(QSize(58, 88) * 2, QImage::Format_ARGB32_Premultiplied);
  m_picture.setDevicePixelRatio(2);
  m_picture.fill(palette.coverSurface);
  {
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage full = box.grab().toImage();
    const double shownWidth = 393 * scale;
    p.drawImage(QRectF((58 - shownWidth) / 2, 0, shownWidth, 596 * scale), full);
  }
  box.hide();
}

// Repaints reuse the picture made in the constructor, so a changed story or palette needs a new
// thumbnail. The clip rounds its corners.
void RecapCoverThumbnail::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 8, 8);
  p.setClipPath(clip);
  p.drawImage(QRectF(rect()), m_picture);
}

}  // namespace tuvo
