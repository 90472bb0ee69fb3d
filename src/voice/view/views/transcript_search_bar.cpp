/*
 * Offers the find field of a transcript with its counter and its step and close buttons, but does
 * no searching itself. Edits, steps and closing go out through the callbacks, and the owner sends
 * the outcome back through setState(). A callback may be left empty, as each is checked before its
 * call.
 */
#include "voice/view/views/transcript_search_bar.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/small_icon_button.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/voice_page_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace tuvo {

TranscriptSearchBar::TranscriptSearchBar(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("voice-find-bar"));
  auto *layout = new QHBoxLayout(this);
  setScaledMargins(*layout, 22, 6, 14, 6);
  setScaledSpacing(*layout, 4);
  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("voice-find-field"));
  m_field->setPlaceholderText(QStringLiteral("Find in transcript"));
  setVoicePageFont(*m_field, 12);
  // The pixmap is sized in device pixels: at a ratio of 2 it is 32 by 32 and still draws as 16 by
  // 16, which keeps the glyph sharp.
  QPixmap magnifier(16 * devicePixelRatio(), 16 * devicePixelRatio());
  magnifier.setDevicePixelRatio(devicePixelRatio());
  magnifier.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixmap is made into an icon.
    QPainter p(&magnifier);
    paintGlyph(p, iconSearch(), QRectF(0, 0, 16, 16), currentUiTheme(this).textMuted.toQColor());
  }
  m_field->addAction(QIcon(magnifier), QLineEdit::LeadingPosition);
  m_field->installEventFilter(this);
  // This signal also fires when code sets the text, which is why setState() blocks it.
  connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (m_actions.queryChanged) m_actions.queryChanged(text);
  });
  // Enter does the same as the next button.
  connect(m_field, &QLineEdit::returnPressed, this, [this] {
    if (m_actions.step) m_actions.step(1);
  });
  m_counter = new QLabel(this);
  m_counter->setObjectName(QStringLiteral("voice-find-counter"));
  setVoicePageFont(*m_counter, 12, 400, true);
  setLabelColour(m_counter, currentUiTheme(this).textMuted.toQColor());
  m_previous = new CompactIconButton(iconChevronUp(), QStringLiteral("Previous match"), [this] {
    if (m_actions.step) m_actions.step(-1);
  }, 18, this);
  m_next = new CompactIconButton(iconChevronDown(), QStringLiteral("Next match"), [this] {
    if (m_actions.step) m_actions.step(1);
  }, 18, this);
  m_close = new CompactIconButton(iconClose(), QStringLiteral("Close search"), [this] {
    if (m_actions.close) m_actions.close();
  }, 18, this);
  layout->addWidget(m_field, 1);
  addScaledSpacing(*layout, 4);
  layout->addWidget(m_counter);
  layout->addWidget(m_previous);
  layout->addWidget(m_next);
  layout->addWidget(m_close);
  // Giving the bar the focus puts the cursor in the field.
  setFocusProxy(m_field);
}

void TranscriptSearchBar::setState(const QString &text, int matches, int current, bool hasQuery) {
  // Setting equal text again would move the cursor to the end while the user types in the middle.
  if (m_field->text() != text) {
    // Without the block, text that came from the owner would be reported back as a new query.
    const QSignalBlocker block(m_field);
    m_field->setText(text);
  }
  m_counter->setVisible(hasQuery);
  // The current match counts from zero: 2 with 7 matches reads "3 of 7". Without a query the label
  // is hidden, so "No matches" shows only after a real search.
  m_counter->setText(matches == 0 ? QStringLiteral("No matches")
                                  : QStringLiteral("%1 of %2").arg(current + 1).arg(matches));
  m_previous->setEnabled(matches > 0);
  m_next->setEnabled(matches > 0);
}

// Catches Escape when one of the buttons has the focus and passes the key up; the field's Escape
// is taken by the event filter.
void TranscriptSearchBar::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    if (m_actions.close) m_actions.close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TranscriptSearchBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    if (m_actions.close) m_actions.close();
    // Returning true ends the key here. Passed on, it could reach keyPressEvent() as well and
    // close twice.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
