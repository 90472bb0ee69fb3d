#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "kit/save_indicator.h"
#include "kit/theme/text_style.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace tuvo {

// The shared style of plain text at weight 400; `lineHeight` in px.
[[nodiscard]] TextStyle plainTextStyle(const Colour &colour, double fontSize, double lineHeight);

// The save indicator's state, or a sync notice in its place: "Saving…", "Saved" (fading out),
// "Couldn't save" in the error colour with its detail as tooltip. Takes no space when there
// is nothing to say. With the glyph, "Saved" keeps the width of "Saving…" so that the glyph
// does not move between the two.
class SaveStateLabel final : public QWidget {
  Q_OBJECT

public:
  SaveStateLabel(SaveIndicator &indicator, TextStyle style, bool withGlyph, QWidget *parent = nullptr);

  void setNotice(std::optional<SaveStatus> notice);
  [[nodiscard]] const std::optional<SaveStatus> &notice() const { return m_notice; }
  void setTextScale(double scale);
  [[nodiscard]] double textScale() const { return m_scale; }

  [[nodiscard]] std::optional<SaveStatus> entry() const;
  [[nodiscard]] bool failed() const;
  [[nodiscard]] QColor textColour() const;
  // The least width of the text: that of "Saving…" while it can take turns with "Saved".
  [[nodiscard]] double textMinimumWidth() const;
  [[nodiscard]] double opacity() const;
  [[nodiscard]] bool fadingOut() const;
  [[nodiscard]] QFont textFont() const;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();

  QPointer<SaveIndicator> m_indicator;
  TextStyle m_style;
  bool m_withGlyph;
  double m_scale = 1;
  std::optional<SaveStatus> m_notice;
  QGraphicsOpacityEffect *m_opacity;
  QPropertyAnimation *m_fade;
};

}  // namespace tuvo
