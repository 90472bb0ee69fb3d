#pragma once

// The Notes section's two option dialogs: the note opened at launch and the time zone.
#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

// One option: its title, an optional second line, and at its end a circle that carries a tick
// in the accent colour while the option is the current choice (empty and muted otherwise).
// Every row after the first draws a thin divider along its top.
class OptionRow final : public QAbstractButton {
  Q_OBJECT

public:
  static constexpr int kHeight = 54;

  OptionRow(const QString &key, const QString &title, const QString &detail, bool current, int circle, bool divider,
            QWidget *parent = nullptr);

  [[nodiscard]] QString detail() const { return m_detail; }
  [[nodiscard]] int circle() const { return m_circle; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_detail;
  int m_circle;
  bool m_divider;
};

struct OptionChoice {
  QString key;
  QString title;
  QString detail;
  bool current = false;
};

// "Note opened at launch": "Last opened note" and the live notes; `choose` gets the row's
// index, or nothing for Cancel.
[[nodiscard]] QWidget *buildDefaultNoteOptions(const QList<OptionChoice> &rows, int windowWidth,
                                               std::function<void(std::optional<int>)> choose);

// "Time zone": the search field over the matching zones, filtered again on every change of
// it. `rows` holds the names shown, the empty text for the system option.
[[nodiscard]] QWidget *buildTimeZoneOptions(std::optional<QString> current, int windowWidth, int windowHeight,
                                            std::shared_ptr<QStringList> rows,
                                            std::function<void(std::optional<int>)> choose);

}  // namespace tuvo
