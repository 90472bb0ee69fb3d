#pragma once

// The story cards: `RecapDeck` builds the card of one kind for a story, from what the
// cards share (the frame, texts, tap targets, task lists, tiles and the bar chart).
#include "ai/recaps/recap_story.h"
#include "ai/recaps/views/recap_palette.h"

#include <QAbstractButton>
#include <QFont>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tuvo {

struct IconGlyph;

// What a card hands back to its owner: opening a highlight's note, playing the quoted words.
struct RecapDeckActions {
  std::function<void(const RecapHighlight &)> onOpenHighlight;
  std::function<void(const RecapQuote &)> onPlayQuote;
};

// Geist at a size and line height (letter spacing by size unless given).
// The person's text scale (the interface text size at the window's zoom), which the chart
// labels, the calendar and the closing card's band follow.
[[nodiscard]] double recapTextScale();
[[nodiscard]] QFont recapFont(double size, double line, int weight, bool tabular = false,
                              std::optional<double> spacing = std::nullopt);
// The handwritten face.
[[nodiscard]] QFont recapHandFont(double size, double line, int weight, double spacing = 0);

// Text wrapped to the width, at most `maxLines` lines, the last one ended with an ellipsis.
class RecapText final : public QWidget {
  Q_OBJECT

public:
  RecapText(QString text, QFont font, double lineHeight, QColor colour, int maxLines, QWidget *parent = nullptr);

  [[nodiscard]] const QString &text() const { return m_text; }
  [[nodiscard]] QColor colour() const { return m_colour; }
  void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
  // The text as drawn at the present width.
  [[nodiscard]] QString shown() const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  QFont m_font;
  double m_line;
  QColor m_colour;
  int m_maxLines;
  Qt::Alignment m_alignment = Qt::AlignLeft;
};

// A glyph of the icon set centred in a filled circle (a transparent fill for the glyph alone).
class RecapGlyphCircle final : public QWidget {
  Q_OBJECT

public:
  RecapGlyphCircle(int side, QColor fill, const IconGlyph &glyph, int glyphSize, QColor colour,
                   QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor m_fill;
  const IconGlyph *m_glyph;
  int m_glyphSize;
  QColor m_colour;
};

// A pressable area over its content: a tap anywhere on it, or Enter and Space while focused,
// calls `onPress`; assistive technology sees one button with the label.
class RecapTapTarget final : public QAbstractButton {
  Q_OBJECT

public:
  RecapTapTarget(const QString &label, std::function<void()> onPress, QWidget *content, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

// The layout of a card: the top items from the top edge, the bottom items down to the bottom
// edge, free space between; the whole card scrolls when they do not fit.
class RecapCardFrame final : public QScrollArea {
  Q_OBJECT

public:
  explicit RecapCardFrame(QWidget *parent = nullptr);

  [[nodiscard]] QVBoxLayout *top() const { return m_top; }
  [[nodiscard]] QVBoxLayout *bottom() const { return m_bottom; }

private:
  QVBoxLayout *m_top;
  QVBoxLayout *m_bottom;
};

// The card of `kind` for the story, drawn in the palette; the card's surface is its owner's.
class RecapDeck {
public:
  [[nodiscard]] static QWidget *build(const RecapStory &story, RecapCard kind, const RecapPalette &palette,
                                      const RecapDeckActions &actions, QWidget *parent = nullptr);
};

// The cover as the recap sheet's small picture: 58 by 88, cut from the cover laid out at 393 by
// 596; it takes no input and is hidden from assistive technology.
class RecapCoverThumbnail final : public QWidget {
  Q_OBJECT

public:
  RecapCoverThumbnail(const RecapStory &story, const RecapPalette &palette, QWidget *parent = nullptr);

  [[nodiscard]] const QImage &picture() const { return m_picture; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage m_picture;
};

// What the cards are made of.
namespace recapcards {

[[nodiscard]] QWidget *caption(const QString &text, const RecapPalette &palette);
[[nodiscard]] QWidget *headline(const QString &text, const RecapPalette &palette);
[[nodiscard]] QWidget *smallHeading(const QString &text, const QColor &colour);
[[nodiscard]] QWidget *body(const QString &text, const RecapPalette &palette, int maxLines = 20);
// A box on the raised surface with a thin border around `content`.
[[nodiscard]] QWidget *tile(const RecapPalette &palette, QWidget *content, double radius, QMargins padding);
// The heading and one row per task, each with its circle.
[[nodiscard]] QWidget *taskList(const QString &heading, const QStringList &texts, bool done,
                                const RecapPalette &palette, const QColor &headingColour);
// The notes, tasks done and recorded time in two or three tiles.
[[nodiscard]] QWidget *statTiles(const RecapStory &story, const RecapPalette &palette);
// A hairline under a row.
[[nodiscard]] QWidget *hairline(const RecapPalette &palette);

[[nodiscard]] QWidget *coverCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *closingCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *numbersCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *weekCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *calendarCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *monthsCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *highlightsCard(const RecapStory &story, const RecapPalette &palette,
                                      const RecapDeckActions &actions);
[[nodiscard]] QWidget *topicsCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *tasksCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *voiceCard(const RecapStory &story, const RecapPalette &palette, const RecapDeckActions &actions);
[[nodiscard]] QWidget *momentsCard(const RecapStory &story, const RecapPalette &palette);
[[nodiscard]] QWidget *lineCard(const RecapStory &story, const RecapPalette &palette);

}  // namespace recapcards

}  // namespace tuvo
