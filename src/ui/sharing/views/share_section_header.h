#pragma once

// The heading above a section of the share screens, and the mark of a share screen shown as
// a page rather than as a dialog, under which the headings are larger.
#include <QString>
#include <QWidget>

class QTextLayout;

namespace tuvo {

// What a share screen puts around its content when it is shown as a page rather than as a
// dialog; views inside ask insideSharePage.
class SharePageScope final : public QWidget {
  Q_OBJECT

public:
  explicit SharePageScope(QWidget *content, QWidget *parent = nullptr);
};

[[nodiscard]] bool insideSharePage(const QWidget *view);

// Muted text, 13 px on an 18 px line on a share page, 12 on 16 elsewhere; 16 px above it and
// 4 below; it wraps without a line limit.
class ShareSectionHeader final : public QWidget {
  Q_OBJECT

public:
  explicit ShareSectionHeader(QString text, QWidget *parent = nullptr);

  [[nodiscard]] const QString &text() const { return m_text; }
  // As placed now, before the interface scale.
  [[nodiscard]] int textPx() const;
  [[nodiscard]] int lineHeightPx() const;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  [[nodiscard]] QFont font() const;
  [[nodiscard]] double lineHeight() const;
  // Lays the text out at `width`; gives the line count.
  int layOut(QTextLayout &layout, int width) const;
  void followPlace();

  QString m_text;
  bool m_onPage = false;
};

}  // namespace tuvo
