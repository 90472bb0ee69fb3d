/*
 * Builds the card that takes the place of an answer that could not be given. The constructor turns
 * the blocker into a notice and lays it out as a title row, paragraphs and a wrapping row of
 * buttons, while an event filter paints the rounded panel beneath them. A click runs the button's
 * action through the controller and host the card keeps, and the card does not close itself.
 */
#include "ai/views/answer_failure_card.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/views/assistant_controls.h"
#include "ai/views/styled_label.h"
#include "kit/icon_glyph.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/flow_layout.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kNoticePadding = 14;
constexpr int kNoticeButtonGap = 8;
constexpr double kNoticeRadius = 12;

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// style. A value outside the listed ones falls through to plain.
PanelButton::Kind panelKind(NoticeButtonStyle style) {
  switch (style) {
    case NoticeButtonStyle::primary: return PanelButton::Kind::primary;
    case NoticeButtonStyle::plain: return PanelButton::Kind::plain;
    case NoticeButtonStyle::quiet: return PanelButton::Kind::quiet;
  }
  return PanelButton::Kind::plain;
}

// The card's outline and fill.
class CardFrame final : public QObject {
public:
  using QObject::QObject;
  // Draws before the widget's own paint event and returns false, so that event still runs
  // afterwards and the child labels and buttons end up on top.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint) return false;
    // The cast holds because the constructor below installs this filter on the card alone.
    auto *widget = static_cast<QWidget *>(watched);
    const BoxDecoration decoration = currentUiTheme(widget).outlinedDecoration(kNoticeRadius);
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side keeps a one-pixel stroke, which is centred on its path,
    // inside the widget: a 200 px wide card strokes from 0.5 to 199.5.
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kNoticeRadius, kNoticeRadius);
    p.fillPath(path, decoration.fill.toQColor());
    if (decoration.border) {
      p.setPen(QPen(decoration.border->colour.toQColor(), decoration.border->width));
      p.drawPath(path);
    }
    return false;
  }
};

}  // namespace

AnswerFailureCard::AnswerFailureCard(AssistantController &controller, const RouteBlocker &blocker,
                                     AnswerFailureHost host, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_host(std::move(host)),
      m_notice(answerFailureNotice(blocker, controller.effectiveOption(), bool(m_host.openAccountSettings))) {
  // The notice reads m_host rather than the host parameter, which has been moved from by then.
  // That works only while m_host is declared before m_notice in the class.
  setObjectName(u"tuvo-ai-notice"_s);
  // The card is the filter's parent, so both go away together.
  installEventFilter(new CardFrame(this));
  const UiTheme &theme = currentUiTheme(parent);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, kNoticePadding, kNoticePadding, kNoticePadding, kNoticePadding);
  setScaledSpacing(*column, 6);

  auto *titleRow = new QHBoxLayout;
  setScaledSpacing(*titleRow, 8);
  if (m_notice.icon) titleRow->addWidget(new GlyphIcon(*m_notice.icon, 16, theme.textSecondary.toQColor(), this));
  QLabel *title = styledLabel(m_notice.title, makeGeistTextStyle(theme.text, 13.5, 20, 600), this);
  title->setObjectName(u"tuvo-ai-notice-title"_s);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  for (const QString &paragraph : std::as_const(m_notice.paragraphs)) {
    QLabel *line = styledLabel(paragraph, makeGeistTextStyle(theme.textSecondary, 13, 18), this);
    line->setObjectName(u"tuvo-ai-notice-paragraph"_s);
    column->addWidget(line);
  }

  auto *buttons = new FlowLayout(kNoticeButtonGap);
  for (const NoticeButton &spec : std::as_const(m_notice.buttons)) {
    // Copied so that the lambda does not hold a reference into the notice's list.
    const NoticeAction action = spec.action;
    auto *button = new PanelButton(
        spec.label,
        [this, action] {
          // The card goes away when the controller tells of the change; the task holds nothing of it.
          (void)runNoticeAction(m_controller, action, m_host);
        },
        panelKind(spec.style), this);
    buttons->addWidget(button);
    m_buttons.append(button);
  }
  addScaledSpacing(*column, 4);
  column->addLayout(buttons);
}

// Compares the whole label exactly and returns the first match in notice order, or nullptr when no
// button carries it.
QAbstractButton *AnswerFailureCard::button(const QString &label) const {
  for (QAbstractButton *button : m_buttons) {
    if (button->text() == label) return button;
  }
  return nullptr;
}

}  // namespace tuvo
