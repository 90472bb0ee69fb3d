/*
 * Shows the asking half of the voice page: the page's content with a drawer that slides over its
 * lower edge, a row of starter chips and the question field. State lives in the model; clicks call
 * into it, and its changed signal leads back to refresh(), which brings the widgets in line. The
 * starter row and the drawer are each rebuilt only when a text key made from the model's state
 * differs from the last one, so typing in the field does not disturb them. The content, the fade
 * and the drawer overlap and therefore have no layout; placeDrawer() positions them after each
 * refresh and whenever the area is resized. Widgets that are replaced are hidden at once and
 * deleted later, since the click that caused the rebuild may still be running inside one of them.
 */
#include "voice/view/views/voice_ai_panel.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/views/answer_failure_card.h"
#include "ai/views/model_picker.h"
#include "kit/icon_set.h"
#include "kit/views/scroll_across.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/small_icon_button.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/voice_note_controller.h"
#include "voice/view/views/translate_language_picker.h"
#include "voice/view/views/voice_answer_block.h"
#include "voice/view/views/voice_page_style.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tuvo {
namespace {

constexpr int kStarterRowHeight = 34;
// Serves both as the width of the fade and as the row's right margin, so the last chip can be
// scrolled clear of the fade. Change the two together.
constexpr int kStarterFade = 44;
// The least height of content that stays uncovered above a tall drawer.
constexpr int kDrawerGap = 16;
constexpr int kFadeBand = 24;

// Callers keep the address of the result, and VoiceAskChip stores it, so the glyph returned must
// outlive the widgets. The switch has no default, which lets a compiler's switch warning point out
// a new kind.
const IconGlyph &takeGlyph(VoiceTakeKind kind) {
  switch (kind) {
    case VoiceTakeKind::x: return iconBrandX();
    case VoiceTakeKind::linkedin: return iconBrandLinkedIn();
    case VoiceTakeKind::custom: break;
  }
  return iconPen();
}

QLabel *panelLabel(const QString &text, double size, const QColor &colour, QWidget *parent, double weight = 400) {
  auto *label = new QLabel(text, parent);
  setVoicePageFont(*label, size, weight);
  setLabelColour(label, colour);
  return label;
}

// The colour comes from the palette's Window role, which a plain widget paints only with
// autoFillBackground on.
QWidget *thinDivider(QWidget *parent) {
  auto *line = new QWidget(parent);
  setScaledFixedSize(*line, 1, 18);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, currentUiTheme(parent).divider.toQColor());
  line->setPalette(pal);
  return line;
}

// The round send button: accent-filled while sending is possible.
class VoiceSendButton final : public QAbstractButton {
public:
  explicit VoiceSendButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("voice-ask-send"));
    setToolTip(QStringLiteral("Ask"));
    setAccessibleName(QStringLiteral("Ask"));
    setScaledFixedSize(*this, 32, 32);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  // Drawn from isEnabled(), so refreshOnce() changes the look just by enabling or disabling the
  // button.
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? theme.accent.toQColor() : theme.fill.toQColor());
    // The half-pixel inset keeps the smoothed edge inside the widget, where it would otherwise be
    // clipped flat.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // A 16 unit glyph in a 32 unit button leaves (32 - 16) / 2 = 8 on each side.
    paintGlyph(p, iconArrowUp(), QRectF(8, 8, 16, 16),
               isEnabled() ? theme.onAccent.toQColor() : theme.textMuted.toQColor());
  }
};

// Fades the starter row's last pixels into the panel's background.
class VoiceStarterFade final : public QWidget {
public:
  explicit VoiceStarterFade(QWidget *parent) : QWidget(parent) {
    // The fade lies on top of the chips, so without this it would swallow clicks on the one
    // beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setScaledFixedWidth(*this, kStarterFade);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QColor solid = currentUiTheme(this).surface.toQColor();
    // Both stops use the same colour and differ only in alpha, so the blend changes opacity and
    // not hue.
    QColor clear = solid;
    clear.setAlpha(0);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, clear);
    g.setColorAt(1, solid);
    p.fillRect(rect(), g);
  }
};

// The band over the content right above the drawer.
class VoiceDrawerFade final : public QWidget {
public:
  // Lets clicks and scrolling through to the content under the band.
  explicit VoiceDrawerFade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QColor solid = currentUiTheme(this).surface.toQColor();
    QColor clear = solid;
    clear.setAlpha(0);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, clear);
    g.setColorAt(1, solid);
    p.fillRect(rect(), g);
  }
};

// The drawer's card: rounded, bordered, with a soft shadow under it.
class VoiceDrawerCard final : public QWidget {
public:
  explicit VoiceDrawerCard(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voice-ask-drawer"));
    setAttribute(Qt::WA_StyledBackground, false);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card is inset to leave room for the shadow, which is drawn up to 4 pixels lower. The
    // bottom edge sits 4.5 pixels above the widget's, so the lowest outline ends half a pixel
    // inside it. The drawer's layout margins carry the same 4 on the left, right and bottom.
    const QRectF box = QRectF(rect()).adjusted(4.5, 0.5, -4.5, -4.5);
    for (int i = 1; i <= 4; ++i) {
      // The outlines get fainter as they move down: alpha 10, 8, 6 and 4 in a light theme, 18, 14,
      // 10 and 6 in a dark one.
      QColor shade(0, 0, 0, theme.isDark() ? 22 - i * 4 : 12 - i * 2);
      p.setPen(QPen(shade, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box.translated(0, i), 14, 14);
    }
    p.setPen(QPen(theme.border.toQColor(), 1));
    // The card is filled last, so it covers the parts of the shadow outlines that cross its
    // inside.
    p.setBrush(theme.surface.toQColor());
    p.drawRoundedRect(box, 14, 14);
  }
};

// One row of the Earlier list: icon, title, preview and time, one tap target.
class VoiceEarlierRow final : public QAbstractButton {
public:
  VoiceEarlierRow(const EarlierItem &item, QWidget *parent) : QAbstractButton(parent) {
    // A chat is named by its id and a written post, which has none, by its time.
    setObjectName(item.chatId ? u"voice-ask-earlier-"_qs + *item.chatId
                              : QStringLiteral("voice-ask-earlier-take-%1").arg(item.at));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item.title);
    const UiTheme &theme = currentUiTheme(parent);
    auto *row = new QHBoxLayout(this);
    setScaledMargins(*row, 10, 7, 10, 7);
    setScaledSpacing(*row, 10);
    // The missing chat id is tested first: an item without one is a post and takes its kind's
    // glyph, whatever the translation flag says.
    const IconGlyph &glyph = !item.chatId      ? takeGlyph(item.post.kind)
                             : item.translation ? iconTranslate()
                                                : iconQuestionBubble();
    auto *icon = new GlyphIcon(glyph, 16, theme.textSecondary.toQColor(), this);
    icon->setObjectName(item.translation ? QStringLiteral("voice-ask-earlier-icon-translate")
                                         : QStringLiteral("voice-ask-earlier-icon"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    setScaledSpacing(*texts, 2);
    m_title = panelLabel(item.title, 13.5, theme.text.toQColor(), this, 500);
    texts->addWidget(m_title);
    if (!item.preview.isEmpty()) {
      m_preview = panelLabel(item.preview, 12.5, theme.textMuted.toQColor(), this);
      texts->addWidget(m_preview);
    }
    row->addLayout(texts, 1);
    const QString time = earlierTimeLabel(QDateTime::fromMSecsSinceEpoch(item.at), QDateTime::currentDateTime());
    auto *when = panelLabel(time, 12, theme.textMuted.toQColor(), this);
    when->setObjectName(QStringLiteral("voice-ask-earlier-time"));
    row->addWidget(when, 0, Qt::AlignTop);
    // Labels let the mouse through so that the whole row is one button. The Ignored width stops a
    // long title from forcing the row wider than the list; the text is cut to fit instead.
    for (QLabel *label : findChildren<QLabel *>()) {
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      setScaledMinimumWidth(*label, 20);
    }
    // Must follow the loop, which has just set the time label to Ignored as well. Fixed keeps the
    // time at its full width while title and preview give way.
    when->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The full texts are kept because resizeEvent() overwrites the labels with shortened ones.
    // Cutting the label's own text again would never bring back the lost words when the row grows.
    m_titleText = item.title;
    m_previewText = item.preview;
  }

protected:
  void paintEvent(QPaintEvent *) override {
    // A row at rest paints nothing, so the drawer's surface shows through.
    if (!underMouse() && !isDown()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentUiTheme(this).hoverTint().toQColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
  }
  void resizeEvent(QResizeEvent *event) override {
    QAbstractButton::resizeEvent(event);
    // One line each, cut with an ellipsis.
    if (m_title) m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, m_title->width()));
    if (m_preview)
      m_preview->setText(m_preview->fontMetrics().elidedText(m_previewText, Qt::ElideRight, m_preview->width()));
  }
  // paintEvent() reads underMouse(), so entering and leaving each have to ask for a repaint.
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }

private:
  QLabel *m_title = nullptr;
  QLabel *m_preview = nullptr;
  QString m_titleText;
  QString m_previewText;
};

// The split translate chip: one outlined pill of two tap targets divided by a thin line.
class VoiceSplitChip final : public QWidget {
public:
  explicit VoiceSplitChip(QWidget *parent) : QWidget(parent) { setFixedHeight(32); }
  // Takes the x position of the line in the chip's own coordinates. It does not repaint, so set it
  // while the chip is being built.
  void setDivider(int x) { m_divider = x; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.border.toQColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    // The extra half pixel puts a one pixel pen on a whole pixel column; the line stops 7 pixels
    // short of the top and bottom.
    p.drawLine(QPointF(m_divider + 0.5, 7), QPointF(m_divider + 0.5, height() - 7));
  }

private:
  int m_divider = 0;
};

}  // namespace

// The glyph is kept as a pointer and may be null for a chip with text only. It is not owned and
// must outlive the chip.
VoiceAskChip::VoiceAskChip(const IconGlyph *glyph, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph) {
  setText(label);
  setAccessibleName(label);
  setVoicePageFont(*this, 13);
  setCursor(Qt::PointingHandCursor);
  setScaledFixedHeight(*this, 32);
}

// Padding of 12 on both sides, plus 20 for the icon and its gap. A 50 pixel label needs 74 without
// an icon and 94 with one.
QSize VoiceAskChip::sizeHint() const {
  const int icon = m_glyph ? 14 + 6 : 0;
  return {12 + icon + fontMetrics().horizontalAdvance(text()) + 12, 32};
}

void VoiceAskChip::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(m_outlined ? QPen(theme.border.toQColor(), 1) : QPen(Qt::NoPen));
  p.setBrush(isEnabled() && (underMouse() || isDown()) ? theme.hoverTint().toQColor() : QColor(Qt::transparent));
  p.drawRoundedRect(box, height() / 2.0, height() / 2.0);
  const QColor ink = isEnabled() ? theme.text.toQColor() : theme.textMuted.toQColor();
  // A chip with only an icon centres it: at a width of 30 it starts at (30 - 14) / 2 = 8.
  // Otherwise the content starts at the left padding of 12.
  int x = text().isEmpty() && m_glyph ? (width() - 14) / 2 : 12;
  if (m_glyph) {
    paintGlyph(p, *m_glyph, QRectF(x, (height() - 14) / 2.0, 14, 14), isEnabled() ? theme.textSecondary.toQColor() : ink);
    x += 14 + 6;
  }
  p.setPen(ink);
  p.setFont(font());
  // The text stops 10 from the right edge while sizeHint() reserves 12. At its hinted width a chip
  // so has 2 pixels to spare, and its label is not cut for a rounding difference.
  p.drawText(QRectF(x, 0, width() - x - 10, height()), Qt::AlignVCenter | Qt::AlignLeft,
             fontMetrics().elidedText(text(), Qt::ElideRight, width() - x - 10));
}

// The hover tint depends on underMouse(), which does not repaint the chip by itself.
void VoiceAskChip::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  update();
}

void VoiceAskChip::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  update();
}

// Takes `mainContent` over as a child and dereferences it, so it must not be null. The model is
// held by reference and must outlive the panel.
VoiceAiPanel::VoiceAiPanel(VoiceAiPanelModel &model, QWidget *mainContent, QWidget *parent)
    : QWidget(parent), m_model(model), m_main(mainContent) {
  setObjectName(QStringLiteral("voice-ai-panel"));
  const UiTheme &theme = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_area = new QWidget(this);
  m_area->setObjectName(QStringLiteral("voice-ask-content"));
  // The area has no layout to react to its size, so eventFilter() watches it and calls
  // placeDrawer().
  m_area->installEventFilter(this);
  m_main->setParent(m_area);
  m_fade = new VoiceDrawerFade(m_area);
  m_fade->hide();
  m_drawer = new VoiceDrawerCard(m_area);
  m_drawerColumn = new QVBoxLayout(m_drawer);
  // The 4 in the left, right and bottom margins is the strip the card leaves for its shadow.
  // placeDrawer() repeats these numbers when it works out the height; change both places together.
  setScaledMargins(*m_drawerColumn, 4 + 14, 10, 4 + 10, 4 + 12);
  setScaledSpacing(*m_drawerColumn, 8);
  m_drawer->hide();
  column->addWidget(m_area, 1);

  m_askArea = new QWidget(this);
  m_askArea->setObjectName(QStringLiteral("voice-ask-area"));
  auto *ask = new QVBoxLayout(m_askArea);
  setScaledMargins(*ask, 16, 8, 16, 12);
  setScaledSpacing(*ask, 8);

  m_starterScroll = new QScrollArea(m_askArea);
  m_starterScroll->setObjectName(QStringLiteral("voice-ask-starters"));
  m_starterScroll->setFrameShape(QFrame::NoFrame);
  m_starterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_starterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_starterScroll->setWidgetResizable(true);
  setScaledFixedHeight(*m_starterScroll, kStarterRowHeight);
  scrollAcrossWithoutBar(*m_starterScroll);
  m_starterScroll->viewport()->setAutoFillBackground(false);
  m_starterFadeMask = new VoiceStarterFade(m_starterScroll);
  m_starterScroll->installEventFilter(this);
  ask->addWidget(m_starterScroll);

  m_fieldBox = new QWidget(m_askArea);
  m_fieldBox->setObjectName(QStringLiteral("voice-ask-box"));
  setScaledMinimumHeight(*m_fieldBox, 44);
  // Lets this plain widget draw the background and border of its style sheet.
  m_fieldBox->setAttribute(Qt::WA_StyledBackground, true);
  setScaledStyleSheet(*m_fieldBox,
                      QStringLiteral("#voice-ask-box { border: 1px solid %1; border-radius: 12px; background: %2; }")
                          .arg(theme.border.toQColor().name(), theme.surface.toQColor().name()));
  auto *row = new QHBoxLayout(m_fieldBox);
  setScaledMargins(*row, 12, 6, 6, 6);
  setScaledSpacing(*row, 8);
  row->addWidget(new GlyphIcon(iconSparkle(), 16, theme.textSecondary.toQColor(), m_fieldBox));
  m_field = new QLineEdit(m_fieldBox);
  m_field->setObjectName(QStringLiteral("voice-ask-field"));
  // Typed and pasted text alike are cut at this length by the line edit itself.
  m_field->setMaxLength(static_cast<int>(VoiceAiPanelModel::kFieldLimit));
  m_field->setFrame(false);
  setVoicePageFont(*m_field, 14);
  m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  row->addWidget(m_field, 1);
  m_send = new VoiceSendButton(m_fieldBox);
  row->addWidget(m_send);
  ask->addWidget(m_fieldBox);
  column->addWidget(m_askArea);

  // Each keystroke runs a whole refresh to update the send button. That stays cheap because
  // unchanged keys skip both rebuilds.
  connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(m_field, &QLineEdit::returnPressed, this, [this] { sendField(); });
  connect(m_send, &QAbstractButton::clicked, this, [this] { sendField(); });
  connect(&m_model, &VoiceAiPanelModel::changed, this, &VoiceAiPanel::refresh);
  // The field is emptied when the model asks for it, not by sendField(), so the decision stays
  // with the model. Clearing changes the text and so leads to another refresh.
  connect(&m_model, &VoiceAiPanelModel::clearFieldRequested, m_field, &QLineEdit::clear);
  connect(&m_model, &VoiceAiPanelModel::focusFieldRequested, m_field, [this] { m_field->setFocus(); });
  // Comes last because it touches the field, the button, the starter row and the drawer, which
  // must all exist.
  refresh();
}

// The Return key arrives here even while the send button is disabled, so the model is asked again
// before sending.
void VoiceAiPanel::sendField() {
  if (!m_model.sendEnabled(m_field->text())) return;
  m_model.send(m_field->text());
}

// Several notices during one pass are gathered into a single further pass. The flag is cleared
// before the pass, not after it, so that a notice arriving midway is not lost. The loop ends with
// the first pass that brings no new notice, so nothing called from refreshOnce() may tell a change
// unconditionally.
void VoiceAiPanel::refresh() {
  // A change told while the panel is being built (the assistant's notices) builds it again
  // once this build is done, never in the middle of it.
  if (m_refreshing) {
    m_refreshAgain = true;
    return;
  }
  m_refreshing = true;
  do {
    m_refreshAgain = false;
    refreshOnce();
  } while (m_refreshAgain);
  m_refreshing = false;
}

// The order counts. The starter key must be current before the row's visibility is decided, and
// the drawer must have its new content before placeDrawer() measures it.
void VoiceAiPanel::refreshOnce() {
  m_field->setPlaceholderText(m_model.hint());
  m_field->setEnabled(m_model.fieldEnabled());
  m_send->setEnabled(m_model.sendEnabled(m_field->text()));
  rebuildStarters();
  const bool shown = m_model.drawerShown();
  m_starterScroll->setVisible(!shown && !m_startersKey.isEmpty());
  // The border stays one pixel wide and merely turns transparent under the drawer, so the field
  // does not jump. The colour is written with its alpha, since the short form would turn
  // transparent into solid black.
  const QColor line = shown ? QColor(Qt::transparent) : currentUiTheme(this).divider.toQColor();
  m_askArea->setAttribute(Qt::WA_StyledBackground, true);
  m_askArea->setStyleSheet(QStringLiteral("#voice-ask-area { border-top: 1px solid %1; }").arg(line.name(QColor::HexArgb)));
  rebuildDrawer();
  m_drawer->setVisible(shown);
  m_fade->setVisible(shown);
  placeDrawer();
  // Runs on each refresh, so the tints in the transcript are brought up to date when the drawer
  // opens, changes or is hidden.
  m_model.showAnswerMoments(m_model.momentsAnswer());
}

// Builds a key from what the row shows and returns early if it is unchanged, which keeps the
// scroll position and the chip under the mouse. Earlier with one enabled chip gives "|earlier|",
// the chip's key, "+" and its label; disabling the chip turns the "+" into "-" and forces a
// rebuild.
void VoiceAiPanel::rebuildStarters() {
  const QList<VoiceStarterChip> chips = m_model.starterChips();
  const bool earlier = !m_model.earlier().isEmpty();
  QString key;
  if (m_model.ownWords()) key = QStringLiteral("own");
  if (earlier) key += QStringLiteral("|earlier");
  for (const VoiceStarterChip &chip : chips) key += u'|' + chip.key + (chip.enabled ? u'+' : u'-') + chip.label;
  if (key == m_startersKey) return;
  m_startersKey = key;
  // takeWidget() hands ownership back, so the old row must be deleted here. It is deleted later
  // because one of its chips may be the sender of the click being handled.
  if (QWidget *old = m_starterScroll->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  // With nothing to offer there is no row at all, and refreshOnce() hides the scroll area on the
  // same empty key.
  if (key.isEmpty()) return;

  const UiTheme &theme = currentUiTheme(this);
  auto *content = new QWidget;
  auto *row = new QHBoxLayout(content);
  setScaledMargins(*row, 0, 1, kStarterFade, 1);
  setScaledSpacing(*row, 8);
  if (earlier) {
    auto *button = new VoiceAskChip(&iconHistory(), QStringLiteral("Earlier"), content);
    button->setObjectName(QStringLiteral("voice-ask-earlier"));
    connect(button, &QAbstractButton::clicked, this, [this] { m_model.showEarlier(); });
    row->addWidget(button);
    // The divider appears only when something follows the Earlier chip.
    if (!chips.isEmpty() || m_model.ownWords()) row->addWidget(thinDivider(content));
  }
  // While a post in one's own words is being asked for, this pill takes the place of the chips,
  // and its close button leads back to them.
  if (m_model.ownWords()) {
    auto *bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("voice-ask-own-words"));
    setScaledFixedHeight(*bar, 32);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = theme.accent.toQColor();
    tint.setAlphaF(0.12);
    setScaledStyleSheet(*bar, QStringLiteral("#voice-ask-own-words { background: %1; border-radius: 16px; }")
                                  .arg(tint.name(QColor::HexArgb)));
    auto *inner = new QHBoxLayout(bar);
    setScaledMargins(*inner, 12, 0, 4, 0);
    setScaledSpacing(*inner, 6);
    inner->addWidget(new GlyphIcon(iconPen(), 14, theme.accentText.toQColor(), bar));
    inner->addWidget(panelLabel(QStringLiteral("Your own words"), 13, theme.accentText.toQColor(), bar));
    auto *close =
        new CompactIconButton(iconClose(), QStringLiteral("Ask a question instead"), [this] { m_model.leaveOwnWords(); }, 12, bar);
    inner->addWidget(close);
    row->addWidget(bar);
  } else {
    for (const VoiceStarterChip &chip : chips) row->addWidget(buildStarterChip(chip, content));
  }
  row->addStretch(1);
  m_starterScroll->setWidget(content);
  // The fade is a sibling of the viewport holding the row, so it is raised to stay above it.
  m_starterFadeMask->raise();
  // Pinned to the right edge: at a width of 568 it starts at 524. eventFilter() repeats this when
  // the scroll area is resized.
  m_starterFadeMask->setGeometry(m_starterScroll->width() - kStarterFade, 0, kStarterFade, kStarterRowHeight);
}

// Builds one chip, or the split pair for a translation into a known language. The object name of a
// plain chip is its key from the model.
QWidget *VoiceAiPanel::buildStarterChip(const VoiceStarterChip &chip, QWidget *parent) {
  using Action = VoiceStarterChip::Action;
  // The handlers need a copy, because the reference points into a list that is gone once
  // rebuildStarters() returns.
  const VoiceStarterChip c = chip;
  if (chip.action == Action::translate) {
    auto *split = new VoiceSplitChip(parent);
    split->setObjectName(QStringLiteral("voice-ask-translate-split"));
    auto *inner = new QHBoxLayout(split);
    inner->setContentsMargins(0, 0, 0, 0);
    setScaledSpacing(*inner, 1);
    auto *left = new VoiceAskChip(&iconTranslate(), chip.label, split);
    left->setObjectName(QStringLiteral("voice-ask-translate"));
    left->setOutlined(false);
    left->setEnabled(chip.enabled);
    // The language is fixed when the chip is built, but the scope is asked for at the click, so it
    // follows the model's state at that moment.
    connect(left, &QAbstractButton::clicked, this, [this, c] {
      if (c.language) m_model.translateNow(*c.language, m_model.defaultTranslateScope());
    });
    auto *right = new VoiceAskChip(&iconChevronDown(), QString(), split);
    right->setObjectName(QStringLiteral("voice-ask-translate-more"));
    right->setOutlined(false);
    right->setToolTip(QStringLiteral("Other languages"));
    // The chip's constructor takes its accessible name from the label, which is empty here, so a
    // name has to be given.
    right->setAccessibleName(QStringLiteral("Other languages"));
    setScaledFixedWidth(*right, 30);
    right->setEnabled(chip.enabled);
    connect(right, &QAbstractButton::clicked, this, [this] { openLanguagePicker(); });
    inner->addWidget(left);
    inner->addWidget(right);
    // The line belongs to the parent, which paints beneath its children. It falls at the end of
    // the left chip's hinted width, in the gap that the spacing of 1 leaves between the two.
    split->setDivider(left->sizeHint().width());
    return split;
  }
  const IconGlyph *glyph = nullptr;
  switch (chip.action) {
    case Action::question: glyph = nullptr; break;
    case Action::pickLanguage: glyph = &iconTranslate(); break;
    case Action::post:
    case Action::ownWords: glyph = &takeGlyph(chip.kind); break;
    // Translation has already returned above; the case is listed to keep the switch complete.
    case Action::translate: break;
  }
  auto *button = new VoiceAskChip(glyph, chip.label, parent);
  button->setObjectName(chip.key);
  button->setEnabled(chip.enabled);
  connect(button, &QAbstractButton::clicked, this, [this, c] {
    switch (c.action) {
      case Action::question: m_model.ask(c.question); break;
      case Action::pickLanguage: openLanguagePicker(); break;
      case Action::ownWords: m_model.enterOwnWords(); break;
      case Action::post: m_model.startPost(c.kind, std::nullopt); break;
      case Action::translate: break;
    }
  });
  return button;
}

namespace {

// The picker's answer reaches the panel only while it is still there.
QCoro::Task<void> pickLanguageFor(QPointer<VoiceAiPanel> panel, TranslatePickerConfig config) {
  // The parameters are taken by value because they must live on in the coroutine while the picker
  // is open, long after the caller has returned.
  const std::optional<TranslateChoice> choice = co_await showLanguagePicker(panel.data(), std::move(config));
  // Read after the wait, not before: the panel may have been destroyed while the picker was open,
  // and the guarded pointer is then null.
  VoiceAiPanel *p = panel.data();
  // A dismissed picker, a choice without a language and a panel no longer on screen all end here
  // without a translation.
  if (!p || !choice || !choice->first || !p->isVisible()) co_return;
  p->model().translateNow(*choice->first, choice->second);
}

}  // namespace

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void VoiceAiPanel::openLanguagePicker() { pickLanguageFor(QPointer<VoiceAiPanel>(this), m_model.pickerConfig()); }

// The header is returned without a parent; rebuildDrawer() puts it into the drawer. A null glyph
// leaves the icon out.
QWidget *VoiceAiPanel::buildHeader(const IconGlyph *glyph, const QString &title, bool earlierButton) {
  const UiTheme &theme = currentUiTheme(this);
  auto *header = new QWidget;
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 8);
  if (glyph) row->addWidget(new GlyphIcon(*glyph, 15, theme.textSecondary.toQColor(), header), 0, Qt::AlignTop);
  auto *label = panelLabel(title, 14, theme.text.toQColor(), header, 500);
  label->setObjectName(QStringLiteral("voice-ask-drawer-title"));
  label->setWordWrap(true);
  // Holds a long question to two lines: with a line spacing of 20 the limit is 42. Text beyond
  // that is clipped.
  label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
  row->addWidget(label, 1);
  if (earlierButton) {
    auto *button = new VoiceAskChip(&iconHistory(), QStringLiteral("Earlier"), header);
    // Shares its name with the chip in the starter row. That row is hidden while the drawer is
    // shown, so just one of them is visible at a time.
    button->setObjectName(QStringLiteral("voice-ask-earlier"));
    connect(button, &QAbstractButton::clicked, this, [this] { m_model.showEarlier(); });
    row->addWidget(button);
    row->addWidget(thinDivider(header));
  }
  auto *fold = new VoiceAskChip(&iconChevronDown(), QStringLiteral("Hide"), header);
  fold->setObjectName(QStringLiteral("voice-ask-fold"));
  connect(fold, &QAbstractButton::clicked, this, [this] { m_model.hide(); });
  row->addWidget(fold);
  return header;
}

// An item with a chat id reopens that chat; one without it reopens its post.
QWidget *VoiceAiPanel::buildEarlierList() {
  auto *list = new QWidget;
  auto *column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (const EarlierItem &item : m_model.earlier()) {
    auto *row = new VoiceEarlierRow(item, list);
    if (item.chatId) {
      // Copied for the handler, since the item belongs to a list that lives no longer than this
      // loop.
      const QString id = *item.chatId;
      connect(row, &QAbstractButton::clicked, this, [this, id] { m_model.openChat(id); });
    } else {
      const WrittenPost post = item.post;
      connect(row, &QAbstractButton::clicked, this, [this, post] { m_model.openPost(post); });
    }
    column->addWidget(row);
  }
  column->addStretch(1);
  return list;
}

// Shows the selected post if there is one, else the writing note, else the error with a retry
// button. The post wins over the other two, so it stays readable while a new version is being
// written.
QWidget *VoiceAiPanel::buildPostCard() {
  const UiTheme &theme = currentUiTheme(this);
  VoiceNoteController &page = m_model.page();
  auto *card = new QWidget;
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 10);
  if (const std::optional<WrittenPost> post = m_model.selectedPost()) {
    auto *text = panelLabel(post->text, 14, theme.text.toQColor(), card);
    text->setObjectName(QStringLiteral("voice-ask-post-text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto *actions = new QHBoxLayout;
    setScaledSpacing(*actions, 6);
    const QString body = post->text;
    // The buttons can outlive the page controller, so their handlers hold a guarded pointer and
    // their own copy of the text.
    QPointer<VoiceNoteController> guard(&page);
    // The button is offered only when the page was given a way to insert text.
    if (page.actions().insertText) {
      auto *insert = new QPushButton(QStringLiteral("Insert into note"), card);
      insert->setObjectName(QStringLiteral("voice-ask-insert"));
      insert->setFlat(true);
      insert->setCursor(Qt::PointingHandCursor);
      setVoicePageFont(*insert, 13);
      setScaledStyleSheet(*insert, QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 6px; }")
                                       .arg(theme.accentText.toQColor().name()));
      connect(insert, &QPushButton::clicked, this, [guard, body] {
        if (VoiceNoteController *c = guard.data()) c->insertText(body);
      });
      actions->addWidget(insert);
    }
    auto *copy = new CompactIconButton(iconCopy(), QStringLiteral("Copy"), [guard, body] {
      if (VoiceNoteController *c = guard.data()) c->copyText(body);
    }, std::nullopt, card);
    copy->setObjectName(QStringLiteral("voice-ask-copy"));
    actions->addWidget(copy);
    auto *again = new CompactIconButton(iconRefresh(), QStringLiteral("Try again"), [this] { m_model.tryAgain(); },
                                        std::nullopt, card);
    again->setObjectName(QStringLiteral("voice-ask-again"));
    // Blocks a second request while one is still running; the card is rebuilt when writing ends
    // because the flag is part of the drawer's key.
    again->setEnabled(!m_model.writing());
    actions->addWidget(again);
    actions->addStretch(1);
    if (page.canRemovePost()) {
      auto *remove = new CompactIconButton(iconTrash(), QStringLiteral("Remove"), [this] { m_model.removeSelectedPost(); },
                                           std::nullopt, card);
      remove->setObjectName(QStringLiteral("voice-ask-remove"));
      actions->addWidget(remove);
    }
    column->addLayout(actions);
  } else if (m_model.writing()) {
    auto *writing = panelLabel(QStringLiteral("Writing…"), 13, theme.textMuted.toQColor(), card);
    writing->setObjectName(QStringLiteral("voice-ask-writing"));
    column->addWidget(writing);
  } else {
    auto *error = panelLabel(m_model.writeError().value_or(QString()), 13, theme.text.toQColor(), card);
    error->setObjectName(QStringLiteral("voice-ask-error"));
    error->setWordWrap(true);
    column->addWidget(error);
    auto *retry = new QPushButton(QStringLiteral("Try again"), card);
    retry->setObjectName(QStringLiteral("voice-ask-retry"));
    retry->setDefault(true);
    retry->setCursor(Qt::PointingHandCursor);
    setScaledStyleSheet(*retry,
                        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                       "padding: 6px 14px; }")
                            .arg(theme.primaryButtonFill.toQColor().name(), theme.primaryButtonText.toQColor().name()));
    connect(retry, &QPushButton::clicked, this, [this] { m_model.tryAgain(); });
    column->addWidget(retry, 0, Qt::AlignLeft);
  }
  column->addStretch(1);
  return card;
}

// The model decides which single body is shown. Where the assistant is missing or has no blocker,
// the picker and failure bodies stay empty instead of dereferencing nothing.
QWidget *VoiceAiPanel::buildConversation(const Chat &chat) {
  auto *box = new QWidget;
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  AssistantController *assistant = m_model.assistant();
  const std::optional<VoiceAssistantContext> &context = m_model.page().actions().assistant;
  // The settings callbacks are copied, so the cards do not depend on the page's context staying
  // alive. Without a context they are empty functions.
  const std::function<void()> aiSettings = context ? context->openAiSettings : std::function<void()>();
  const std::function<void()> accountSettings = context ? context->openAccountSettings : std::function<void()>();
  switch (m_model.conversationBody()) {
    case VoiceConversationBody::picker:
      if (assistant) {
        QPointer<VoiceAiPanelModel> model(&m_model);
        auto *picker = new ModelPicker(*assistant, [model](const ModelOption &option) {
          if (model) model->chooseModel(option);
        }, [aiSettings] {
          // Calling an empty std::function throws, so it is tested first.
          if (aiSettings) aiSettings();
        }, box);
        picker->setObjectName(QStringLiteral("voice-ask-picker"));
        column->addWidget(picker, 0, Qt::AlignLeft);
      }
      break;
    case VoiceConversationBody::failure:
      if (assistant && assistant->blocker()) {
        QPointer<VoiceAiPanelModel> model(&m_model);
        AnswerFailureHost host;
        host.pickAnother = [model] {
          if (model) model->showPicker();
        };
        host.openAssistantSettings = aiSettings;
        host.openAccountSettings = accountSettings;
        auto *card = new AnswerFailureCard(*assistant, *assistant->blocker(), host, box);
        card->setObjectName(QStringLiteral("voice-ask-failure"));
        column->addWidget(card);
      }
      break;
    case VoiceConversationBody::answer:
      // Relies on the model to report an answer only for a chat that has messages, since last()
      // must not be called on an empty list.
      column->addWidget(new VoiceAnswerBlock(m_model, chat, chat.messages.last(), box));
      break;
    case VoiceConversationBody::thinking: {
      auto *thinking = panelLabel(QStringLiteral("Reading the transcript…"), 13, currentUiTheme(this).textMuted.toQColor(), box);
      thinking->setObjectName(QStringLiteral("voice-ask-thinking"));
      column->addWidget(thinking);
      break;
    }
    case VoiceConversationBody::progress:
      column->addWidget(translationProgressView(m_model, chat, box));
      break;
  }
  column->addStretch(1);
  return box;
}

// Replaces the drawer's header and body when the key made from the model's state has changed.
// Anything newly shown in the drawer must also go into the key, or the old content stays on
// screen.
void VoiceAiPanel::rebuildDrawer() {
  if (!m_model.drawerShown()) {
    // Forgetting the key makes the next opening build everything afresh, even for the same chat.
    m_drawerKey.clear();
    // takeAt() gives up the layout item but not its widget, so the two are released separately.
    // The widget is hidden first because it stays a child of the drawer until its deferred
    // deletion.
    while (QLayoutItem *item = m_drawerColumn->takeAt(0)) {
      if (QWidget *w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
    return;
  }
  const std::optional<WrittenPost> post = m_model.selectedPost();
  const std::optional<Chat> chat = m_model.conversationShown() ? m_model.openChat() : std::nullopt;
  QString key = m_model.earlierShown() ? QStringLiteral("earlier") : chat ? QStringLiteral("chat") : QStringLiteral("post");
  if (chat && !m_model.earlierShown()) {
    AssistantController *a = m_model.assistant();
    const VoiceConversationBody body = m_model.conversationBody();
    // The message count and the last message's id catch new answers, the body catches a change of
    // view, and the busy flag a request starting or ending.
    key += QStringLiteral("|%1|%2|%3|%4").arg(chat->id).arg(chat->messages.size()).arg(int(body)).arg(m_model.busy());
    if (!chat->messages.isEmpty()) key += u'|' + chat->messages.last().id;
    if (a && a->blocker()) key += QStringLiteral("|b%1").arg(a->blocker()->index());
    // Parts done, the total and the text so far are included, so the progress view is built again
    // as each part arrives.
    if (a && a->translationProgress())
      key += QStringLiteral("|p%1/%2|").arg(a->translationProgress()->done).arg(a->translationProgress()->total) +
             a->translationProgress()->text;
  }
  key += QStringLiteral("|%1|%2|%3").arg(m_model.writing()).arg(m_model.writeError().value_or(QString()));
  key += QStringLiteral("|%1").arg(m_model.pendingRequest() ? int(m_model.pendingRequest()->kind) : -1);
  // The text is part of the key because a retry can change what the card has to show.
  if (post) key += QStringLiteral("|%1|%2|").arg(post->at).arg(int(post->kind)) + post->text;
  for (const EarlierItem &item : m_model.earlier()) key += QStringLiteral("|%1").arg(item.at);
  // An unchanged key leaves the widgets alone, which keeps the scroll position and any selected
  // text.
  if (key == m_drawerKey) return;
  m_drawerKey = key;
  while (QLayoutItem *item = m_drawerColumn->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const bool hasEarlier = !m_model.earlier().isEmpty();
  QWidget *header = nullptr;
  QWidget *body = nullptr;
  // The Earlier list is tested first, so it covers an open chat or post.
  if (m_model.earlierShown()) {
    header = buildHeader(&iconHistory(), QStringLiteral("Earlier"), false);
    body = buildEarlierList();
  } else if (chat) {
    if (const std::optional<TranslateCommand> command = latestTranslateRequest(*chat)) {
      header = buildHeader(&iconTranslate(), translationChatTitle(*command), true);
    } else {
      QString title = chat->messages.isEmpty() ? chat->title : chat->messages.first().text;
      // Walks back to the latest question: with question, answer, question, answer it skips index
      // 3 and takes index 2. Without a user message the title stays as set above. The signed index
      // lets the loop end at -1, also for an empty chat.
      for (qsizetype i = chat->messages.size() - 1; i >= 0; --i) {
        if (chat->messages[i].role != TuvoRole::user) continue;
        title = chat->messages[i].text;
        break;
      }
      header = buildHeader(nullptr, title, true);
    }
    body = buildConversation(*chat);
  } else {
    // Stands when there is neither a post nor a pending request to take the kind from.
    VoiceTakeKind kind = VoiceTakeKind::x;
    std::optional<QString> instruction;
    if (post) {
      kind = post->kind;
      instruction = post->instruction;
    } else if (m_model.pendingRequest()) {
      kind = m_model.pendingRequest()->kind;
      instruction = m_model.pendingRequest()->instruction;
    }
    header = buildHeader(&takeGlyph(kind), voiceTakeTitle(kind, instruction), hasEarlier);
    body = buildPostCard();
  }
  header->setParent(m_drawer);
  // placeDrawer() expects the header at index 0 and the scroll area at index 1 of this column.
  m_drawerColumn->addWidget(header);
  auto *scroll = new QScrollArea(m_drawer);
  scroll->setObjectName(QStringLiteral("voice-ask-drawer-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);
  // The scroll area takes ownership of the body. It is set before the scroll area is shown, so it
  // appears together with it.
  scroll->setWidget(body);
  m_drawerColumn->addWidget(scroll, 1);
  // A widget added to a parent that is already visible stays hidden until it is shown, as happens
  // when the open drawer changes its content.
  header->show();
  scroll->show();
}

// Gives the content the whole area and lays the drawer over its bottom, as tall as its content
// needs within limits. The content keeps its size when the drawer opens, so it does not reflow.
void VoiceAiPanel::placeDrawer() {
  const QRect area = m_area->rect();
  m_main->setGeometry(area);
  if (!m_model.drawerShown()) return;
  const int width = area.width() - 2 * 10;
  int wanted = m_drawerColumn->sizeHint().height();
  if (m_drawerColumn->count() > 1) {
    // The scroll area's own hint is small; the card shrinks to its content instead.
    auto *scroll = qobject_cast<QScrollArea *>(m_drawerColumn->itemAt(1)->widget());
    QWidget *header = m_drawerColumn->itemAt(0)->widget();
    if (scroll && scroll->widget() && header) {
      // The width left for the body after the drawer's side margins: an area of 600 gives a card
      // of 580 and a body of 548.
      const int inner = width - 4 - 14 - 4 - 10;
      // Wrapped text is taller when narrow, so its height is asked for at the real width; the
      // plain hint would be for another width.
      const int bodyHeight = scroll->widget()->hasHeightForWidth() ? scroll->widget()->heightForWidth(inner)
                                                                   : scroll->widget()->sizeHint().height();
      // Top margin, header, spacing, body, bottom margin and 2 to spare. A header of 32 and a body
      // of 200 ask for 10 + 32 + 8 + 200 + 16 + 2 = 268.
      wanted = 10 + header->sizeHint().height() + 8 + bodyHeight + 4 + 12 + 2;
    }
  }
  // In an area 400 high the card may grow to 384, and a longer body scrolls. The floor of 60 is
  // applied last and wins: an area of 50 still gives a card of 60.
  const int height = std::max(60, std::min(wanted, area.height() - kDrawerGap));
  // QRect::bottom() is the last row inside the rectangle, hence the 1. With 400 rows and a height
  // of 268 the card starts at 399 + 1 - 268 = 132.
  const QRect card(area.left() + 10, area.bottom() + 1 - height, width, height);
  m_drawer->setGeometry(card);
  m_fade->setGeometry(area.left(), card.top() - kFadeBand, area.width(), kFadeBand);
  // Raised in this order, the fade covers the content and the drawer covers the fade.
  m_fade->raise();
  m_drawer->raise();
}

// Only reacts to the events and passes them on, so the watched widgets still handle them as usual.
bool VoiceAiPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) placeDrawer();
  if (watched == m_starterScroll && event->type() == QEvent::Resize) {
    m_starterFadeMask->setGeometry(m_starterScroll->width() - kStarterFade, 0, kStarterFade, kStarterRowHeight);
    m_starterFadeMask->raise();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
