#pragma once

#include "ui/sidebar/avatar_picture.h"
#include "ui/sidebar/member_avatars.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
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

// The avatar views take their sizes before the window's zoom and draw at it.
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
  [[nodiscard]] QSize minimumSizeHint() const override;
  // The face or the count circle under a point: its key ("member-avatar-<id>", "…-more").
  [[nodiscard]] QString keyAt(QPoint pos) const;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QList<MemberFace> m_faces;
  Options m_options;
};

// The other people of a shared note's space in its header: those here now first, ringed in
// their colour; one tap target when given a tap action. Takes no space with nobody else.
class MemberAvatars final : public QWidget {
  Q_OBJECT

public:
  MemberAvatars(const QList<sharing::SpaceMember> &members, const QString &myUserId, const QList<CoEditor> &present,
                std::function<void()> onTap = {}, QWidget *parent = nullptr);
  [[nodiscard]] AvatarStack *stack() const { return m_stack; }
  [[nodiscard]] const MemberAvatarsModel &model() const { return m_model; }

protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  MemberAvatarsModel m_model;
  std::function<void()> m_onTap;
  AvatarStack *m_stack = nullptr;
};

// One person on the sharing screens: the picture or initials, an envelope for someone invited
// who has not joined, and the accent dot of someone here now.
class PersonAvatar final : public QWidget {
  Q_OBJECT

public:
  struct Person {
    QString key;
    QString name;
    std::optional<QString> userId;  // none: invited, not joined
    std::optional<QString> picture;
  };
  struct Inputs {
    std::optional<Person> person = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> name = std::nullopt;
    bool invitationFace = false;
    bool hereNow = false;
    double size = 28;
  };
  explicit PersonAvatar(Inputs in, QWidget *parent = nullptr);

  [[nodiscard]] bool showsEnvelope() const;
  [[nodiscard]] bool showsHereNow() const { return m_in.hereNow; }
  [[nodiscard]] AvatarLook look() const;  // when not an envelope
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Inputs m_in;
};

}  // namespace tuvo
