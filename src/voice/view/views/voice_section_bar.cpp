/*
 * Lays out a row with two exclusive section choices on the left and search and insert buttons on
 * the right. The owner supplies labels, state and callbacks through setValues, and the click
 * handlers look the callbacks up in m_values at the moment of the click. The connections made in
 * the constructor therefore stay valid when the values are replaced.
 */
#include "voice/view/views/voice_section_bar.h"

#include "kit/icon_set.h"
#include "kit/views/elided_label.h"
#include "kit/views/small_icon_button.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/voice_page_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace tuvo {

VoiceSectionBar::VoiceSectionBar(QWidget *parent) : QWidget(parent) {
  auto *layout = new QHBoxLayout(this);
  setScaledMargins(*layout, 22, 4, 14, 4);
  setScaledSpacing(*layout, 4);
  auto makeChoice = [this](const QString &label, const QString &key) {
    auto *b = new QPushButton(label, this);
    b->setObjectName(key);
    b->setCheckable(true);
    setVoicePageFont(*b, 12.5, 500);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  m_summary = makeChoice(QStringLiteral("Summary"), QStringLiteral("voice-summary"));
  m_transcript = makeChoice(QStringLiteral("Transcript"), QStringLiteral("voice-transcript"));
  auto *group = new QButtonGroup(this);
  // Exactly one choice stays checked once one has been set. Clicking the checked one still emits
  // clicked, so changeSection can be called with the section already showing.
  group->setExclusive(true);
  group->addButton(m_summary);
  group->addButton(m_transcript);
  connect(m_summary, &QPushButton::clicked, this, [this] {
    // A copy: the call rebuilds the values it came from.
    if (auto change = m_values.changeSection) change(true);
  });
  connect(m_transcript, &QPushButton::clicked, this, [this] {
    if (auto change = m_values.changeSection) change(false);
  });
  m_search = new CompactIconButton(iconSearch(), QStringLiteral("Search transcript"), [this] {
    // Copied before the call for the same reason as changeSection; an empty callback is skipped.
    if (auto open = m_values.openSearch) open();
  }, 18, this);
  m_search->setObjectName(QStringLiteral("voice-search"));
  // Shrunk to fit when the bar is short of room.
  m_insert = new ElidedButton(QString(), this);
  m_insert->setObjectName(QStringLiteral("voice-insert"));
  m_insert->setFlat(true);
  // A chip, not a full button: the toolkit's button height would overflow the bar.
  setScaledStyleSheet(*m_insert, QStringLiteral("QPushButton { min-height: 0px; padding: 0px 6px; }"));
  setScaledFixedHeight(*m_insert, 26);
  setVoicePageFont(*m_insert, 12.5);
  m_insert->setIconSize(QSize(16, 16));
  connect(m_insert, &QPushButton::clicked, this, [this] {
    if (auto insert = m_values.insert) insert();
  });
  layout->addWidget(m_summary);
  layout->addWidget(m_transcript);
  layout->addStretch(1);
  layout->addWidget(m_search);
  layout->addWidget(m_insert);
}

// Replaces the values and brings the buttons in line with them. An empty openSearch hides the
// search button, while an empty insert leaves its button visible but disabled and in the muted
// colour.
void VoiceSectionBar::setValues(Values values) {
  m_values = std::move(values);
  // An exclusive group ignores unchecking its checked button, so when moving to the transcript
  // this line changes nothing and the next one makes the switch. setChecked doesn't emit clicked,
  // so changeSection is not called back from here.
  m_summary->setChecked(m_values.showingSummary);
  m_transcript->setChecked(!m_values.showingSummary);
  m_search->setVisible(static_cast<bool>(m_values.openSearch));
  m_insert->setText(m_values.insertLabel);
  m_insert->setEnabled(static_cast<bool>(m_values.insert));
  m_insert->setAccessibleName(m_values.insertLabel);
  const UiTheme &theme = currentUiTheme(this);
  QPalette pal = m_insert->palette();
  const QColor ink = m_values.insert ? theme.accentText.toQColor() : theme.textMuted.toQColor();
  pal.setColor(QPalette::ButtonText, ink);
  pal.setColor(QPalette::Disabled, QPalette::ButtonText, ink);
  m_insert->setPalette(pal);
}

}  // namespace tuvo
