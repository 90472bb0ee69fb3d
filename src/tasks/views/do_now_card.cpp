/*
 * Builds the card of the chosen task, with the small parts it shares: a gap, a key cap and a note
 * line. build() makes the whole content from the stored inputs in a wide or a narrow form and
 * notes which one in m_wide and m_wrapped. resizeEvent() compares the new width with these two and
 * builds again only when the form changes. The outer layout and its margins are made once; only
 * m_inner is replaced.
 */
#include "tasks/views/do_now_card.h"

#include "tasks/views/task_card_texts.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tuvo {

// One unit high, so that it takes room only along a row. It serves where the parts are a list of
// widgets and a layout spacing cannot be put in.
QWidget *taskGap(int width, QWidget *parent) {
  auto *gap = new QWidget(parent);
  setScaledFixedSize(*gap, width, 1);
  return gap;
}

KeyHint::KeyHint(const TaskViewEnv &env, QString label, QWidget *parent)
    : TaskSurface(parent), m_env(env), m_label(std::move(label)), m_font(taskFont(keyHintTextStyle({}), env.s())) {
  setHiddenFromAccessibility(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Fixed once from the label and font set above; a later change of either would need this again.
  setFixedSize(sizeHint());
}

QSize KeyHint::sizeHint() const {
  const InterfaceScale &k = interfaceScale();
  // The text width is rounded up so that the label is not cut. At scale 1, a text 11.2 wide gives
  // 12 + 10 = 22; a text of 10 or less gets the square of 20.
  const int w = int(std::ceil(textWidth(m_label, m_font))) + k.lengthPx(10);
  return {std::max(k.lengthPx(20), w), k.lengthPx(20)};
}

void KeyHint::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(m_env.palette.keyCapOutline.toQColor(), 1));
  p.setBrush(Qt::NoBrush);
  const double radius = interfaceScale().length(4);
  // A line one pixel wide is centred on its path. Moving the path in by half a pixel puts the line
  // on whole pixels and inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.setFont(m_font);
  p.setPen(m_env.palette.secondaryText.toQColor());
  p.drawText(rect(), Qt::AlignCenter, m_label);
}

TaskMetaLine::TaskMetaLine(const TaskViewEnv &env, const TaskItem &item, const std::optional<QString> &noteLabel,
                           const std::optional<QString> &addedLabel, QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (noteLabel) {
    m_square = new NoteTagSquare(env, item.note, 8, this);
    row->addWidget(m_square, 0, Qt::AlignVCenter);
    addScaledSpacing(*row, 6);
  }
  m_text = new TaskText(taskMetaText(noteLabel, addedLabel), taskTextStyle(env.palette.secondaryText, 12, 16),
                        env.s(), 2, this);
  m_text->setShrinks(true);
  row->addWidget(m_text, 1, Qt::AlignVCenter);
  // Zero means that the entry has no such time, and the sign is left out.
  if (item.entry.enteredAt != 0) {
    addScaledSpacing(*row, 6);
    auto *glyph = new GlyphIcon(taskGlyphRequeue(), 14, env.palette.mutedText.toQColor(), this);
    m_requeue = glyph;
    row->addWidget(glyph, 0, Qt::AlignVCenter);
  }
}

DoNowCard::DoNowCard(const TaskViewEnv &env, DoNowCardInputs inputs, QWidget *parent)
    : TaskCardFrame(env, parent), m_inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("tasks-do-now"));
  auto *outer = new QVBoxLayout(this);
  setScaledMargins(*outer, kLeftInset, 14, kRightInset, 14);
  build();
}

// Before the first explicit size, width() is only Qt's default and says nothing about the card.
// The constructor already calls build(), so 600 is assumed until then.
double DoNowCard::contentWidth() const {
  return testAttribute(Qt::WA_Resized) ? width() - interfaceScale().lengthPx(kLeftInset + kRightInset) : 600;
}

void DoNowCard::resizeEvent(QResizeEvent *event) {
  TaskCardFrame::resizeEvent(event);
  // Must use the same sum as build(): if the two differed, m_wrapped could disagree with this test
  // on each resize and the card would be rebuilt every time. A card without a Done button or in
  // the wide form does not wrap; m_done is tested first, as it may be null.
  const bool wraps = m_done && !m_wide &&
                     m_notFinished->sizeHint().width() + interfaceScale().lengthPx(kAnswerGap) +
                             m_done->sizeHint().width() >
                         contentWidth();
  if (doNowCardIsWide(contentWidth(), m_env.s16()) != m_wide || wraps != m_wrapped) build();
}

void DoNowCard::build() {
  m_wide = doNowCardIsWide(contentWidth(), m_env.s16());
  m_wrapped = false;
  // The old content is hidden at once, so that it takes no room beside the new one, but deleted
  // only from the event loop, because a rebuild can start while events are being handled.
  if (m_inner) {
    m_inner->hide();
    m_inner->deleteLater();
  }
  const TaskViewEnv &env = m_env;
  const TaskPalette &pal = env.palette;
  const DoNowCardInputs &in = m_inputs;
  m_inner = new QWidget(this);

  auto *content = new QVBoxLayout;
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  auto *heading = new TaskText(QStringLiteral("Do now"), taskTextStyle(pal.accent, 12, 16), env.s(), 1, m_inner);
  heading->setAccessibleRole(QAccessible::Heading);
  content->addWidget(heading, 0, Qt::AlignLeft);
  addScaledSpacing(*content, 6);
  m_text = new TaskText(in.item.text, taskTextStyle(pal.primaryText, 15, 20), env.s(), 3, m_inner);
  m_text->setOnTap(in.onOpenDetails);
  m_text->setAccessibleRole(QAccessible::Button);
  m_text->setAccessibleDescription(QStringLiteral("Opens its details"));
  content->addWidget(m_text);
  addScaledSpacing(*content, 2);
  auto *noteLine = new QHBoxLayout;
  noteLine->setSpacing(0);
  // Cleared on each build: the earlier square goes with the old content, and without a note label
  // no new one takes its place. The thumbnail and the preview below are cleared for the same
  // reason.
  m_square = nullptr;
  if (in.noteLabel) {
    m_square = new NoteTagSquare(env, in.item.note, 8, m_inner);
    noteLine->addWidget(m_square, 0, Qt::AlignVCenter);
    addScaledSpacing(*noteLine, 6);
  }
  // Made even without a label, then with an empty text, so m_note is set after every build.
  m_note = new TaskText(in.noteLabel.value_or(QString()), taskTextStyle(pal.mutedText, 12, 16), env.s(), 2, m_inner);
  noteLine->addWidget(m_note, 1, Qt::AlignVCenter);
  content->addLayout(noteLine);
  m_thumbnail = nullptr;
  m_preview = nullptr;
  if (in.item.details) {
    addScaledSpacing(*content, 10);
    auto *detailsRow = new QHBoxLayout;
    detailsRow->setSpacing(0);
    m_thumbnail = new TaskThumbnail(env, in.item, *in.item.details, 36, m_inner);
    detailsRow->addWidget(m_thumbnail, 0, Qt::AlignVCenter);
    // The thumbnail is added whenever there are details, but the gap after it only when they have
    // pictures; otherwise the preview would start indented.
    if (in.item.details->hasPictures) addScaledSpacing(*detailsRow, 10);
    m_preview = new TaskText(in.item.details->previewText.trimmed(), taskTextStyle(pal.secondaryText, 12, 16), env.s(),
                             4, m_inner);
    detailsRow->addWidget(m_preview, 1, Qt::AlignVCenter);
    content->addLayout(detailsRow);
  }

  auto *notFinishedText =
      new TaskText(QStringLiteral("Not finished"), taskTextStyle(pal.secondaryText, 13, 18), env.s(), 1);
  notFinishedText->setShrinks(true);
  m_notFinished = new TaskPillButton(
      env, QStringLiteral("Not finished"), in.onNotFinished,
      {new GlyphIcon(taskGlyphRequeue(), 14, pal.secondaryText.toQColor()), taskGap(6), notFinishedText}, std::nullopt,
      {32, 32, 6, 10}, m_inner);
  m_notFinished->setObjectName(QStringLiteral("tasks-not-finished"));
  // Stays null when the inputs have no onDone, so each later use tests it first.
  m_done = nullptr;
  if (in.onDone) {
    // The key's name stays at its size when the text grows; the zoom scales it.
    auto *hint = new TaskText(QStringLiteral("Ctrl+↵"), keyHintTextStyle(pal.keyHintText), interfaceScale().zoom, 1);
    m_done = new TaskPillButton(env, QStringLiteral("Done"), in.onDone,
                                {new GlyphIcon(iconTick(), 14, env.theme.accent.toQColor()), taskGap(6),
                                 new TaskText(QStringLiteral("Done"), taskTextStyle(pal.primaryText, 13, 18), env.s()),
                                 taskGap(6), hint},
                                pal.chipFill, {32, 32, 6, 10}, m_inner);
    m_done->setObjectName(QStringLiteral("tasks-done"));
  }

  if (m_wide) {
    auto *row = new QHBoxLayout(m_inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch gives the text all the width that the answers at the bottom right leave over.
    row->addLayout(content, 1);
    addScaledSpacing(*row, 16);
    row->addWidget(m_notFinished, 0, Qt::AlignBottom);
    if (m_done) {
      addScaledSpacing(*row, kAnswerGap);
      row->addWidget(m_done, 0, Qt::AlignBottom);
    }
  } else {
    auto *column = new QVBoxLayout(m_inner);
    column->setContentsMargins(0, 0, 0, 0);
    setScaledSpacing(*column, 10);
    column->addLayout(content);
    // The answers wrap, each at the end edge, when one line cannot hold both.
    const int oneLine = m_notFinished->sizeHint().width() +
                        (m_done ? interfaceScale().lengthPx(kAnswerGap) + m_done->sizeHint().width() : 0);
    // With answers 120 and 100 wide and a gap of 8, one line needs 228: at a content width of 220
    // they wrap, at 228 they still fit. The result is kept for resizeEvent().
    const bool wrap = m_done && oneLine > contentWidth();
    m_wrapped = wrap;
    QBoxLayout *run = wrap ? static_cast<QBoxLayout *>(new QVBoxLayout) : static_cast<QBoxLayout *>(new QHBoxLayout);
    setScaledSpacing(*run, kAnswerGap);
    // In a row the stretch pushes both answers to the end edge together; in a column AlignRight
    // does it for each one.
    if (!wrap) run->addStretch(1);
    run->addWidget(m_notFinished, 0, Qt::AlignRight);
    if (m_done) run->addWidget(m_done, 0, Qt::AlignRight);
    column->addLayout(run);
  }
  layout()->addWidget(m_inner);
  // On a rebuild the card may already be visible, and Qt does not show a child created after that
  // by itself.
  m_inner->show();
}

}  // namespace tuvo
