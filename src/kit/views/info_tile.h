#pragma once

#include <QColor>
#include <QWidget>

#include "kit/icon_glyph.h"

class QLabel;

namespace tuvo {

struct InfoTileColours {
  QColor title;
  QColor body;  // also the glyph's
  QColor circle;
};

// A glyph in a 32 px circle above a title and a body text, colours given by the screen.
class InfoTile final : public QWidget {
  Q_OBJECT

public:
  InfoTile(const IconGlyph &glyph, const QString &title, const QString &body, InfoTileColours colours,
           QWidget *parent = nullptr);

  [[nodiscard]] QLabel *titleLabel() const { return m_title; }
  [[nodiscard]] QLabel *bodyLabel() const { return m_body; }

private:
  QLabel *m_title;
  QLabel *m_body;
};

}  // namespace tuvo
