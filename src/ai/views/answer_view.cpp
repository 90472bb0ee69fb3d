/*
 * Builds one answer as a column: the text, a card with a chip for each note that was read, and a
 * row with the copy button and the route label. The constructor does all of this once from the
 * inputs it keeps, and nothing here rebuilds it, so a changed answer needs a new view. Label and
 * icon colours are taken from the theme at that moment, while the card looks its theme up at each
 * paint. Chips report clicks through the caller's openNote, and copy() goes back to the kept
 * message.
 */
#include "ai/views/answer_view.h"

#include "ai/answers/answer_card_text.h"
#include "ai/answers/answer_routes.h"
#include "ai/views/answer_source_chip.h"
#include "ai/views/assistant_controls.h"
#include "ai/views/answer_text.h"
#include "ai/views/styled_label.h"
#include "kit/icon_glyph.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_view.h"
#include "kit/theme/views/interface_lengths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// These are unscaled lengths; each one goes through a setScaled or addScaled helper before it
// reaches a layout.
constexpr int kAnswerGap = 10;
constexpr int kAnswerRowGap = 6;
constexpr int kAnswerChipGap = 2;
constexpr int kAnswerCardPadding = 10;

// The card of the notes an answer read, on the raised decoration.
class SourcesCard final : public QWidget {
public:
  explicit SourcesCard(QWidget *parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent *) override {
    const BoxDecoration decoration = currentUiTheme(this).raisedDecoration();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A widget cannot paint outside its own rectangle, so the box is drawn smaller to leave room
    // for the shadows, with the most room, 3 px, below.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
    for (const BoxShadow &shadow : decoration.shadows) {
      QPainterPath path;
      // The spread widens the shadow on all sides: with a spread of 1, a box 100 px wide casts a
      // shadow 102 px wide. The shadows are painted before the fill, which then covers their
      // middle.
      path.addRoundedRect(box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread,
                                                                  shadow.spread),
                          decoration.radius, decoration.radius);
      p.fillPath(path, shadow.colour.toQColor());
    }
    QPainterPath path;
    path.addRoundedRect(box, decoration.radius, decoration.radius);
    p.fillPath(path, decoration.fill.toQColor());
  }
};

}  // namespace

// The argument is moved into m_inputs first, so the body must read m_inputs and not `inputs`,
// which is left emptied.
AnswerView::AnswerView(AnswerViewInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs)) {
  setObjectName(u"tuvo-ai-answer"_s);
  const UiTheme &theme = currentUiTheme(parent);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  m_text = new AnswerText({m_inputs.message.text, m_inputs.linkSourceText}, this);
  column->addWidget(m_text);

  const ChatMessage &message = m_inputs.message;
  if (!message.read.isEmpty()) {
    addScaledSpacing(*column, kAnswerGap);
    auto *card = new SourcesCard(this);
    card->setObjectName(u"tuvo-ai-sources"_s);
    auto *inside = new QVBoxLayout(card);
    // The padding is 10 at the top and 12 on the other three sides, before scaling.
    setScaledMargins(*inside, kAnswerCardPadding + 2, kAnswerCardPadding, kAnswerCardPadding + 2, kAnswerCardPadding + 2);
    setScaledSpacing(*inside, kAnswerChipGap);
    QLabel *line = styledLabel(sourcesLine(message, m_inputs.scope, m_inputs.periodNotes),
                               makeGeistTextStyle(theme.textMuted, 12, 16), card);
    line->setObjectName(u"tuvo-ai-sources-line"_s);
    inside->addWidget(line);
    addScaledSpacing(*inside, 4);
    for (const AnswerSource &source : message.read) {
      // Without a lookup, or when it finds no title, the chip is still made and receives an empty
      // title.
      const std::optional<QString> title = m_inputs.noteTitle ? m_inputs.noteTitle(source.noteId) : std::nullopt;
      // The callback runs long after this loop, so it holds its own copies of the id and the
      // handler and needs neither `source` nor this view.
      const QString noteId = source.noteId;
      auto open = m_inputs.openNote;
      inside->addWidget(new AnswerSourceChip(title, sourceChipDate(source.edited, m_inputs.now, m_inputs.zone),
                                             u"tuvo-ai-read-"_s + noteId,
                                             [open, noteId] {
                                               if (open) open(noteId);
                                             },
                                             card));
    }
    column->addWidget(card);
  }

  addScaledSpacing(*column, kAnswerGap);
  auto *row = new QHBoxLayout;
  setScaledSpacing(*row, kAnswerRowGap);
  IconActionConfig copyConfig;
  copyConfig.glyph = iconCopy();
  copyConfig.tooltip = u"Copy"_s;
  // Holding `this` is fine because the button is a child of this view and goes when it goes.
  copyConfig.onPressed = [this] { copy(); };
  copyConfig.buttonSize = 28;
  copyConfig.iconSize = 15;
  copyConfig.cornerRadius = 7;
  copyConfig.iconColour = theme.textMuted;
  m_copy = makeIconAction(copyConfig, this);
  m_copy->setObjectName(u"tuvo-ai-copy"_s);
  QLabel *route = nullptr;
  if (m_inputs.routeLabel) {
    route = styledLabel(*m_inputs.routeLabel, makeGeistTextStyle(theme.textMuted, 11.5, 16), this, false);
    route->setObjectName(u"tuvo-ai-source"_s);
    route->setMinimumWidth(0);
    // With an ignored size hint and no minimum width, a long route name cannot widen the answer;
    // the label takes the width the row has left.
    route->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  // Without a scope the copy button leads the row and the route follows; with a scope the button
  // comes last. The stretch stands in for the route so that the button keeps its side.
  if (!m_inputs.scope) {
    row->addWidget(m_copy);
    if (route) row->addWidget(route, 1);
    else row->addStretch(1);
  } else {
    if (route && message.model) {
      row->addWidget(new GlyphIcon(modelKindIcon(message.model->kind), 12, theme.textMuted.toQColor(), this));
      row->addWidget(route, 1);
    } else {
      row->addStretch(1);
    }
    row->addWidget(m_copy);
  }
  column->addLayout(row);
}

// Copies the message as it was received, not what AnswerText laid out, which is how the marks
// survive.
void AnswerView::copy() {
  // The clipboard is not waited for: the toast says what was asked.
  QGuiApplication::clipboard()->setText(m_inputs.message.text);
  showToast(this, ToastConfig{u"Copied"_s, {}, {}, iconCopy()});
}

}  // namespace tuvo
