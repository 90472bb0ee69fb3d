/*
 * Builds the widgets that show an assistant's answer about a recording, and those for a
 * translation still being written. VoiceAnswerBlock puts the text on top, then chips for the
 * moments it refers to, then a row of actions with the model and reading notes. A translated
 * transcript goes through TimestampedLinesView, which sets a MomentChip beside each timed line;
 * other text goes to AnswerText. Presses lead back to the page's VoiceNoteController or to the
 * panel model through guarded pointers, so a widget that outlives its target does nothing. The
 * widgets read their text once, at construction, and have to be built anew when the chat changes.
 */
#include "voice/view/views/voice_answer_block.h"

#include "ai/answers/answer_routes.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/views/answer_text.h"
#include "ai/views/assistant_controls.h"
#include "attachments/voice_helpers.h"
#include "kit/icon_set.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/flow_layout.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/voice_note_controller.h"
#include "voice/view/views/voice_page_style.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tuvo {
namespace {

TextStyle answerBodyStyle(QWidget *context) {
  return makeGeistTextStyle(currentUiTheme(context).text, 14, 21);
}

QLabel *mutedLabel(const QString &text, double size, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  setVoicePageFont(*label, size);
  setLabelColour(label, currentUiTheme(parent).textMuted.toQColor());
  return label;
}

// The answering model's chip: its kind's icon, its label and a chevron; opens the picker.
class AnswerModelChip final : public QAbstractButton {
public:
  AnswerModelChip(const ModelOption &option, QWidget *parent) : QAbstractButton(parent), m_option(option) {
    setObjectName(QStringLiteral("voice-ask-model"));
    setText(modelLabel(option));
    setAccessibleName(text());
    setVoicePageFont(*this, 11.5);
    setCursor(Qt::PointingHandCursor);
    setScaledMinimumHeight(*this, 26);
  }
  [[nodiscard]] QSize sizeHint() const override {
    // Left margin, icon, gap, text, gap, chevron and right margin: 40 px around the text, so a 100
    // px label asks for 140. paintEvent uses the same numbers, and the two must change together.
    return {4 + 13 + 5 + fontMetrics().horizontalAdvance(text()) + 3 + 11 + 4, 26};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(theme.hoverTint().toQColor());
      p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor ink = theme.textMuted.toQColor();
    const double mid = height() / 2.0;
    paintGlyph(p, modelKindIcon(m_option.kind), QRectF(4, mid - 6.5, 13, 13), ink);
    const int textX = 4 + 13 + 5;
    const int textW = fontMetrics().horizontalAdvance(text());
    p.setPen(ink);
    p.setFont(font());
    // The text gets the width less 22 px before it and 18 after it. At 140 px wide that leaves
    // 100; squeezed to 100 px it leaves 60, and a longer label ends in an ellipsis.
    p.drawText(QRectF(textX, 0, width() - textX - 18, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - textX - 18));
    // The chevron follows the text by 3 px but stops 15 px from the right edge. With 100 px of
    // text both give 125 at full width; in a 100 px chip the second wins with 85, so the chevron
    // stays inside.
    paintGlyph(p, iconChevronDown(), QRectF(std::min(textX + textW + 3, width() - 15), mid - 5.5, 11, 11), ink);
  }
  // The hover tint depends on underMouse(), so entering and leaving must each ask for a repaint.
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }

private:
  ModelOption m_option;
};

// Picks the view by what was translated: a transcript keeps its lines playable, other text is
// shown as one answer body. Finished and unfinished translations both come through here, so they
// look alike.
QWidget *translationBody(VoiceAiPanelModel &model, const QString &text, TranslateScope scope, QWidget *parent) {
  if (scope == TranslateScope::transcript) {
    // The view holds the callback for as long as its chips live, so the controller is held weakly
    // and checked at each press.
    QPointer<VoiceNoteController> page(&model.page());
    return new TimestampedLinesView(text, [page](qint64 at) {
      if (VoiceNoteController *p = page.data()) p->playFrom(at);
    }, parent);
  }
  // No link of a translated summary is opened.
  AnswerText::Config config{text, QString(), answerBodyStyle(parent)};
  return new AnswerText(config, parent);
}

}  // namespace

// A button that plays the recording from one moment. The time in milliseconds is part of the
// object name, so a chip for 3500 is called voice-ask-moment-3500.
MomentChip::MomentChip(qint64 momentMs, std::function<void(qint64)> playFrom, QWidget *parent)
    : QAbstractButton(parent), m_moment(momentMs) {
  const QString time = formatDurationMs(momentMs);
  setObjectName(QStringLiteral("voice-ask-moment-%1").arg(momentMs));
  setText(time);
  setToolTip(u"Play from "_qs + time);
  setAccessibleName(toolTip());
  setVoicePageFont(*this, 12.5, 500, true);
  setCursor(Qt::PointingHandCursor);
  setScaledFixedHeight(*this, 26);
  connect(this, &QAbstractButton::clicked, this, [this, playFrom = std::move(playFrom)] {
    // An empty function is allowed; the chip is then drawn as usual and a press does nothing.
    if (playFrom) playFrom(m_moment);
  });
}

// 25 px before the text hold the margin, the play icon and a gap, and 9 follow it. paintEvent
// starts the text at the same 25.
QSize MomentChip::sizeHint() const { return {8 + 12 + 5 + fontMetrics().horizontalAdvance(text()) + 9, 26}; }

void MomentChip::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor tint = theme.accent.toQColor();
  tint.setAlphaF(underMouse() || isDown() ? 0.2 : 0.12);
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  p.drawRoundedRect(QRectF(rect()), 7, 7);
  const QColor ink = theme.accentText.toQColor();
  // Centred by height: in a chip 26 px high the 12 px icon starts at 7.
  paintGlyph(p, iconPlay(), QRectF(8, (height() - 12) / 2.0, 12, 12), ink);
  p.setPen(ink);
  p.setFont(font());
  p.drawText(QRectF(8 + 12 + 5, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void MomentChip::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  update();
}

void MomentChip::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  update();
}

// Lays out the text line by line in one column. Lines with a moment get a chip in front, the
// others take the full width.
TimestampedLinesView::TimestampedLinesView(const QString &text, std::function<void(qint64)> playFrom, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("voice-ask-lines"));
  const QColor ink = currentUiTheme(this).text.toQColor();
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 4);
  for (const TimestampedLine &line : timestampedLines(text)) {
    auto *label = new QLabel(line.text, this);
    // Set explicitly because a QLabel otherwise guesses the format, and text that looks like
    // markup would be rendered as such.
    label->setTextFormat(Qt::PlainText);
    setVoicePageFont(*label, 14);
    setLabelColour(label, ink);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Tests whether there is a moment, not its value, so a line that starts at 0 ms still gets its
    // chip.
    if (!line.momentMs) {
      column->addWidget(label);
      continue;
    }
    auto *row = new QHBoxLayout;
    setScaledSpacing(*row, 8);
    // Aligned to the top, so the chip stays by the first row of a line that wraps. The callback is
    // copied into each chip because the loop needs it again.
    row->addWidget(new MomentChip(*line.momentMs, playFrom, this), 0, Qt::AlignTop);
    row->addWidget(label, 1);
    column->addLayout(row);
  }
}

QList<MomentChip *> TimestampedLinesView::chips() const { return findChildren<MomentChip *>(); }

// Builds the whole block once for one answer. The chat decides the form: with a translate request
// in it the block shows the translation, otherwise the given answer.
VoiceAnswerBlock::VoiceAnswerBlock(VoiceAiPanelModel &model, const Chat &chat, const ChatMessage &answer, QWidget *parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("voice-ask-answer"));
  const UiTheme &theme = currentUiTheme(this);
  VoiceNoteController &page = model.page();
  AssistantController *assistant = model.assistant();
  const std::optional<TranslateCommand> command = latestTranslateRequest(chat);
  const bool translation = command.has_value();
  // A translation's text is gathered from the chat's ending answers, not from this one message.
  // The body, Insert and Copy all use this same string.
  m_text = translation ? endingAnswersText(chat) : answer.text;

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (translation) {
    column->addWidget(translationBody(model, m_text, command->scope, this));
  } else {
    // The assistant may be absent; the answer is then shown without material.
    const QString material = assistant ? assistant->answerMaterial(chat, answer) : QString();
    column->addWidget(new AnswerText(AnswerText::Config{m_text, material, answerBodyStyle(this)}, this));
    // With no moments the row is left out altogether, together with its 10 px of space.
    const QList<qint64> moments = model.answerMoments(answer);
    if (!moments.isEmpty()) {
      addScaledSpacing(*column, 10);
      auto *chips = new QWidget(this);
      chips->setObjectName(QStringLiteral("voice-ask-moments"));
      auto *flow = new FlowLayout(8, chips);
      flow->setContentsMargins(0, 0, 0, 0);
      QPointer<VoiceNoteController> guard(&page);
      for (qint64 at : moments) {
        flow->addWidget(new MomentChip(at, [guard](qint64 t) {
          if (VoiceNoteController *p = guard.data()) p->playFrom(t);
        }, chips));
      }
      column->addWidget(chips);
    }
  }

  addScaledSpacing(*column, 10);
  auto *actions = new QHBoxLayout;
  setScaledSpacing(*actions, 6);
  // The button callbacks hold the controller weakly and the text by value, so a press hands over
  // the text as it was shown.
  QPointer<VoiceNoteController> guard(&page);
  const QString text = m_text;
  // Insert is offered when the page was given a way to insert; Copy needs no such callback and is
  // added in either case.
  if (page.actions().insertText) {
    auto *insert = new QPushButton(QStringLiteral("Insert into note"), this);
    insert->setObjectName(QStringLiteral("voice-ask-insert"));
    insert->setIcon(glyphQIcon(iconImageInsert(), theme.accentText.toQColor(), 14));
    insert->setFlat(true);
    insert->setCursor(Qt::PointingHandCursor);
    setVoicePageFont(*insert, 13);
    setScaledStyleSheet(*insert, QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 6px; }")
                                     .arg(theme.accentText.toQColor().name()));
    connect(insert, &QPushButton::clicked, this, [guard, text] {
      if (VoiceNoteController *c = guard.data()) c->insertText(text);
    });
    actions->addWidget(insert);
  }
  IconActionConfig copy;
  copy.glyph = iconCopy();
  copy.tooltip = QStringLiteral("Copy");
  copy.onPressed = [guard, text] {
    if (VoiceNoteController *c = guard.data()) c->copyText(text);
  };
  copy.buttonSize = 28;
  copy.iconSize = 15;
  copy.iconColour = theme.textMuted;
  AppIconButton *copyButton = makeIconAction(copy, this);
  copyButton->setObjectName(QStringLiteral("voice-ask-copy"));
  actions->addWidget(copyButton);
  addScaledSpacing(*actions, 2);
  actions->addStretch(1);

  AnswerMetaInput meta;
  meta.model = answer.model;
  meta.translation = translation;
  meta.command = command;
  meta.transcriptLanguage = transcriptLanguageCode(page.voice()).value_or(QString());
  meta.readTo = answer.readTo;
  meta.durationMs = page.voice().durationMs;
  // The order of the checks matters: the assistant is asked only for a plain answer and only if it
  // exists. A translation reports false here.
  meta.wholeTranscriptRead = !translation && assistant && assistant->wholeTranscriptRead(chat, answer);
  const AnswerMetaLine line = answerMetaLine(meta);
  if (line.translatedHere) {
    QLabel *here = mutedLabel(*line.translatedHere, 11.5, this);
    here->setObjectName(QStringLiteral("voice-ask-translated-here"));
    actions->addWidget(here);
  }
  if (line.chip) {
    auto *chip = new AnswerModelChip(*line.chip, this);
    // The model is the connection's context, so the connection ends with it; the guard inside
    // covers the same case.
    connect(chip, &QAbstractButton::clicked, &model, [m = QPointer<VoiceAiPanelModel>(&model)] {
      if (m) m->showPicker();
    });
    actions->addWidget(chip);
  }
  if (!line.readingNote.isEmpty()) {
    // The dot separates the note from what stands before it in the row. After a model chip the
    // label starts with "· "; alone, it is the bare note.
    QLabel *note = mutedLabel((line.translatedHere || line.chip ? u"· "_qs : QString()) + line.readingNote, 11.5, this);
    note->setObjectName(QStringLiteral("voice-ask-reading"));
    note->setWordWrap(true);
    // Caps the wrapped note, so a long one can't stretch the row of actions.
    note->setMaximumHeight(34);
    actions->addWidget(note);
  }
  column->addLayout(actions);
}

// Shows a running translation: the text so far, if there is some, and a status line under it. The
// caller's layout receives a finished box owned by the parent.
QWidget *translationProgressView(VoiceAiPanelModel &model, const Chat &chat, QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 10);
  AssistantController *assistant = model.assistant();
  std::optional<TranslationProgress> progress;
  if (assistant) {
    const std::optional<Chat> current = assistant->currentChat();
    // Progress belongs to the assistant's current chat. If another chat is current, its partial
    // text must not appear here, so progress stays empty.
    if (current && current->id == chat.id) progress = assistant->translationProgress();
  }
  if (progress && !progress->text.isEmpty()) {
    const std::optional<TranslateCommand> command = latestTranslateRequest(chat);
    // Falls back to the transcript form, with its playable lines, when the chat holds no translate
    // request.
    column->addWidget(
        translationBody(model, progress->text, command ? command->scope : TranslateScope::transcript, box));
  }
  // The status line is added even without progress; translationProgressLine receives the empty
  // optional and supplies the words for that case too.
  QLabel *line = mutedLabel(translationProgressLine(progress), 13, box);
  line->setObjectName(QStringLiteral("voice-ask-translating"));
  column->addWidget(line);
  return box;
}

}  // namespace tuvo
