#pragma once

#include "ui/sidebar/avatar_picture.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tuvo {

class UiTheme;

struct AvatarLook {
  QString name;
  std::optional<QString> picture;  // a data URL
  std::optional<QColor> ringColour;
  double ringWidth = 0;
  std::optional<double> fontSize;  // none: the size × 0.43, rounded
};

// A round picture, or the name's initial on the initial fill when there is no usable picture.
void paintAvatarImage(QPainter &painter, const QRectF &box, const AvatarLook &look, const UiTheme &theme);
[[nodiscard]] double avatarInitialSize(double size);
// The "+N" circle that ends a row of avatars.
void paintOverflowCountCircle(QPainter &painter, const QRectF &box, const QString &text, const QColor &border,
                              const QColor &fill, const QColor &textColour);

class AvatarImage final : public QWidget {
  Q_OBJECT

public:
  AvatarImage(AvatarLook look, double size, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] const AvatarLook &look() const { return m_look; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AvatarLook m_look;
  double m_size;
};

// One person of a stack.
struct MemberFace {
  QString id;
  QString name;
  std::optional<QString> picture;
  QString tooltip;
  std::optional<QColor> colour;  // own ring, e.g. while present
  bool invited = false;          // dimmed
};

// The look of one face: its own colour with the heavier ring, else the stack's with the lighter.
[[nodiscard]] AvatarLook memberAvatarLook(const MemberFace &face, const QColor &defaultRing);
[[nodiscard]] inline double memberAvatarOpacity(const MemberFace &face) { return face.invited ? 0.55 : 1.0; }

// Overlapping faces fitted to the width, ending in a "+N" circle when not all fit.
class AvatarStack final : public QWidget {
  Q_OBJECT

public:
  struct Options {
    double size = 22;
    int maxItems = 3;
    bool fit = true;
    QString keyPrefix = QStringLiteral("member-avatar");
    double freeWidth = 0;
  };
  AvatarStack(QList<MemberFace> faces, Options options, QWidget *parent = nullptr);

  void setFaces(QList<MemberFace> faces);
  [[nodiscard]] AvatarStackLayout layoutFor(int width) const;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, int(m_options.size)}; }
  // The face or the count circle under a point: its key ("member-avatar-<id>", "…-more").
  [[nodiscard]] QString keyAt(QPoint pos) const;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QList<MemberFace> m_faces;
  Options m_options;
};

}  // namespace tuvo
