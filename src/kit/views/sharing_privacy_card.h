#pragma once

#include <QWidget>

namespace tuvo {

// Explains who can read a shared note: three short rows with an icon each, in an outlined card.
class SharingPrivacyCard final : public QWidget {
  Q_OBJECT

public:
  explicit SharingPrivacyCard(QWidget *parent = nullptr);

  [[nodiscard]] static QStringList sentences();
};

}  // namespace tuvo
