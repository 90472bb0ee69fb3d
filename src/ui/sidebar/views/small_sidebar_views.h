#pragma once

#include <QList>
#include <QString>
#include <QAbstractButton>
#include <QWidget>

#include <functional>

#include <optional>

class QPainter;

namespace tuvo {

struct UiTheme;

// A count in a pill of the selected fill: a circle for one digit, wider for more.
class CountPill final : public QWidget {
  Q_OBJECT

public:
  CountPill(int count, bool large, double textScale = 1.0, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  void setCount(int count);
  // The same pill drawn into another view's painter (the notes list paints its headings).
  [[nodiscard]] static QSizeF pillSize(int count, bool large, double textScale);
  static void paintPill(QPainter &painter, const QRectF &box, int count, bool large, double textScale,
                        const UiTheme &theme);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  [[nodiscard]] static QFont pillFont(bool large, double textScale);
  int m_count;
  bool m_large;
  double m_textScale;
};

// A group's heading: one line, cut at 200 px, announced as a heading.
class GroupLabel final : public QWidget {
  Q_OBJECT

public:
  explicit GroupLabel(QString label, double textScale = 1.0, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QString shownText() const;  // after cutting to the width

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_label;
  double m_textScale;
};

// Pinned cards in a fixed number of equal cells; missing cards leave their cell empty.
class PinnedCardRow final : public QWidget {
  Q_OBJECT

public:
  PinnedCardRow(int columns, QList<QWidget *> cards, double textScale = 1.0, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] static double rowHeight(double textScale);
  // The rectangle of cell i at a width.
  [[nodiscard]] QRect cellRect(int i, int width) const;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  int m_columns;
  QList<QWidget *> m_cards;
  double m_textScale;
};

// The sidebar's empty state: a title, maybe a detail and a button, centred.
class SidebarEmptyState final : public QWidget {
  Q_OBJECT

public:
  SidebarEmptyState(const QString &title, bool prominent, const std::optional<QString> &detail, QWidget *button,
                    QWidget *parent = nullptr);
};

// A title that takes the free width (or a gap that pushes the children to the end), then the children.
class SelectionBarRow final : public QWidget {
  Q_OBJECT

public:
  SelectionBarRow(const std::optional<QString> &title, const QList<QWidget *> &children, QWidget *parent = nullptr);
};

// The heading of the pinned notes: the leading icon, "Pinned" taking the rest, then the
// trailing view (the link to all pinned notes) when given.
class PinnedHeading final : public QWidget {
  Q_OBJECT

public:
  PinnedHeading(QWidget *leading, int height, QWidget *trailing = nullptr, double textScale = 1.0,
                QWidget *parent = nullptr);
  [[nodiscard]] GroupLabel *label() const { return m_label; }

private:
  GroupLabel *m_label;
};

// The entry of a View submenu that leads back to the View menu, with a divider under it.
class ViewMenuBackRow final : public QWidget {
  Q_OBJECT

public:
  ViewMenuBackRow(const QString &title, std::function<void()> onBack, QWidget *parent = nullptr);
  [[nodiscard]] QAbstractButton *entry() const { return m_entry; }

private:
  QAbstractButton *m_entry;
};

// The small popover surface of the list's popovers: the content at the given width on the
// popover card.
class PopoverPanel final : public QWidget {
  Q_OBJECT

public:
  PopoverPanel(int width, QWidget *content, QWidget *parent = nullptr);
  [[nodiscard]] QWidget *content() const { return m_content; }

private:
  QWidget *m_content;
};

}  // namespace tuvo
