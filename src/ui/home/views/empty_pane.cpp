/*
 * Builds the placeholder for a pane that holds no note: an icon, a title, a hint and a row of
 * buttons, centred in a scroll area. The constructor lays out the fixed parts once and then calls
 * build(), which fills in the hint and the buttons. After that, setConfig() runs build() again
 * only when onShowList appears or disappears, since the visible content depends on nothing else in
 * the config. Both build() and a resize end in fitButtons(), which chooses the direction of the
 * button row.
 */
#include "ui/home/views/empty_pane.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tuvo {

EmptyPane::EmptyPane(EmptyPaneConfig config, QWidget *parent) : QWidget(parent), m_config(std::move(config)) {
  setObjectName(QStringLiteral("empty-pane-view"));
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content grow to the viewport, so that the two stretches in the column can centre it;
  // in a pane too short for it, the content scrolls instead.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  // The focus area: focusable by click and tab, never focused when it appears.
  m_focus = new QWidget;
  m_focus->setObjectName(QStringLiteral("empty-pane"));
  m_focus->setFocusPolicy(Qt::StrongFocus);
  m_focus->setAccessibleName(QStringLiteral("empty-pane"));
  scroll->setWidget(m_focus);

  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(m_focus);
  setScaledMargins(*column, 16, 16, 16, 16);
  setScaledSpacing(*column, 8);
  column->addStretch(1);
  auto *glyph = new GlyphIcon(iconSplitView(), 28, ui.textMuted.toQColor(), m_focus);
  column->addWidget(glyph, 0, Qt::AlignHCenter);
  auto *title = new QLabel(QStringLiteral("Choose a note"), m_focus);
  setTextSize(title, 15, false, 600);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  m_hint = new QLabel(m_focus);
  setTextSize(m_hint, 13);
  m_hint->setAlignment(Qt::AlignCenter);
  m_hint->setWordWrap(true);
  QPalette hintPalette = m_hint->palette();
  hintPalette.setColor(QPalette::WindowText, ui.textSecondary.toQColor());
  m_hint->setPalette(hintPalette);
  column->addWidget(m_hint);
  m_buttons = new QWidget(m_focus);
  auto *row = new QBoxLayout(QBoxLayout::LeftToRight, m_buttons);
  setScaledMargins(*row, 0, 4, 0, 0);
  setScaledSpacing(*row, 8);
  column->addWidget(m_buttons, 0, Qt::AlignHCenter);
  column->addStretch(1);
  build();
}

QString EmptyPane::hintText() const {
  return m_config.onShowList ? QStringLiteral("Open the list to pick one,\nor drag one here.")
                             : QStringLiteral("Pick one from the list,\nor drag one here.");
}

// Reads the buttons from the layout, not from the children of m_buttons: a button that build() has
// replaced stays a child until its deferred deletion, but has already left the layout.
QList<QPushButton *> EmptyPane::buttons() const {
  QList<QPushButton *> out;
  for (int i = 0; i < m_buttons->layout()->count(); ++i) {
    if (auto *b = qobject_cast<QPushButton *>(m_buttons->layout()->itemAt(i)->widget())) out.append(b);
  }
  return out;
}

void EmptyPane::build() {
  m_hint->setText(hintText());
  QLayout *row = m_buttons->layout();
  // Later: the button being clicked may be what asked for this rebuild.
  while (QLayoutItem *item = row->takeAt(0)) {
    // Deleting a layout item leaves its widget alive, so the widget is disposed of separately. It
    // is hidden at once, or it would show beside the new buttons until the event loop deletes it.
    if (QWidget *w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (m_config.onShowList) {
    row->addWidget(smallGlyphButton(iconSidebar(), QStringLiteral("Show notes"),
                                    [this] {
                                      // The callback is looked up at the click, not captured. This
                                      // is what lets setConfig() swap in another onShowList or
                                      // onNewNote without rebuilding the buttons.
                                      if (m_config.onShowList) m_config.onShowList();
                                    },
                                    m_buttons));
  }
  auto *newNote = smallGlyphButton(iconAdd(), QStringLiteral("New note here"),
                                   [this] {
                                     if (m_config.onNewNote) m_config.onNewNote();
                                   },
                                   m_buttons);
  newNote->setObjectName(QStringLiteral("empty-pane-new-note"));
  row->addWidget(newNote);
  fitButtons();
}

void EmptyPane::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  fitButtons();
}

// Side by side while both fit the pane's column, one above the other in a narrow pane.
void EmptyPane::fitButtons() {
  // The cast holds because the constructor gives m_buttons a QBoxLayout and nothing replaces it.
  auto *row = static_cast<QBoxLayout *>(m_buttons->layout());
  const QMargins margins = m_focus->layout()->contentsMargins();
  const int room = width() - margins.left() - margins.right();
  int wanted = 0;
  const QList<QPushButton *> shown = buttons();
  for (QPushButton *b : shown) wanted += b->sizeHint().width();
  // One gap fewer than there are buttons. Hints of 120 and 130 with a spacing of 8 want 258; a
  // pane 280 wide with margins of 16 has room for 248, so the buttons are stacked.
  wanted += row->spacing() * std::max(0, int(shown.size()) - 1);
  const auto direction = wanted > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
  if (row->direction() != direction) row->setDirection(direction);
}

void EmptyPane::setConfig(EmptyPaneConfig config) {
  // Both old values must be read before the assignment below overwrites m_config. Only the
  // presence of onShowList is compared, as two std::function objects cannot be compared with each
  // other.
  const bool wasActive = m_config.active;
  const bool hadShowList = bool(m_config.onShowList);
  m_config = std::move(config);
  if (hadShowList != bool(m_config.onShowList)) build();
  // Only the step from inactive to active asks for the focus. A pane constructed as active, or
  // configured again while active, leaves the focus where it is.
  if (!wasActive && m_config.active) {
    // After the frame; the timer's context drops the call when the view is gone.
    QTimer::singleShot(0, this, [this] {
      // Checked again because the pane may have been hidden or made inactive between the request
      // and this call.
      if (isVisible() && m_config.active) m_focus->setFocus(Qt::OtherFocusReason);
    });
  }
}

}  // namespace tuvo
