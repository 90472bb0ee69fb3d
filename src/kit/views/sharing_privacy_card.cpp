/*
 * Builds a card of rows, each an icon beside a wrapping sentence, from one static table. The
 * constructor and sentences() both read kRows, so the visible text and the accessible name keep
 * the same wording and order. The rows go into a column widget, which an OutlinedCard frames, and
 * the card fills this widget without margins. Row colours are taken from the theme during
 * construction.
 */
#include "kit/views/sharing_privacy_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/views/glyph_icon.h"
#include "kit/views/popover_card.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"

namespace tuvo {

namespace {

constexpr int kIcon = 14;

// The glyph is kept as a function and called only when a row is built, so the static table does
// not need the icons to exist yet. The sentence is read as UTF-8.
struct Row {
  const IconGlyph &(*glyph)();
  const char *sentence;
};

const Row kRows[] = {
    {&iconLock, "Only the people you add can read it. Not even Tuvo can."},
    {&iconPencil, "Choose who can edit and who can only view."},
    {&iconRestore, "Stop sharing any time. The note stays with you."},
};

}  // namespace

QStringList SharingPrivacyCard::sentences() {
  QStringList out;
  for (const Row &row : kRows) out.append(QString::fromUtf8(row.sentence));
  return out;
}

SharingPrivacyCard::SharingPrivacyCard(QWidget *parent) : QWidget(parent) {
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QWidget;
  auto *rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const TextStyle sentenceStyle = makeTextStyle(ui.textSecondary, 16.8, 12, 400);
  for (const Row &r : kRows) {
    auto *row = new QWidget(column);
    auto *line = new QHBoxLayout(row);
    setScaledMargins(*line, 0, 4, 0, 4);
    setScaledSpacing(*line, 9);
    auto *icon = new GlyphIcon(r.glyph(), kIcon, ui.textMuted.toQColor(), row);
    auto *iconBox = new QWidget(row);
    // One unit taller than the icon, 14 by 15 before scaling, so that the icon moved down by 1 is
    // not cut off at the bottom.
    setScaledFixedSize(*iconBox, kIcon, kIcon + 1);
    icon->setParent(iconBox);
    icon->move(0, 1);  // sits on the first line's x-height
    auto *text = new QLabel(QString::fromUtf8(r.sentence), row);
    text->setWordWrap(true);
    setInterfaceFont(*text, sentenceStyle);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, ui.textSecondary.toQColor());
    text->setPalette(palette);
    // Top alignment keeps the icon beside the first line when the sentence wraps; the text's
    // stretch of 1 gives it the remaining width.
    line->addWidget(iconBox, 0, Qt::AlignTop);
    line->addWidget(text, 1);
    rows->addWidget(row);
  }
  auto *card = new OutlinedCard(column, {QMargins(12, 10, 12, 10), 12, std::nullopt, std::nullopt}, this);
  card->setObjectName(QStringLiteral("sharing-privacy-card"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  // Joins the sentences with blanks, so assistive technology can read the card as one text.
  setAccessibleName(sentences().join(QLatin1Char(' ')));
}

}  // namespace tuvo
