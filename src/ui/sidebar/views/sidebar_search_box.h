#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "kit/views/search_field_suffix.h"

class QHBoxLayout;
class QLabel;
class QPainter;

namespace tuvo {

class AppIconButton;

struct SidebarSearchBoxConfig {
  std::function<void()> onOpen;
  QString query;
  std::function<void()> onClear;  // none: no clear button
  QString shortcut;               // the find binding's label ("Ctrl + K"); empty when unbound
  QString hint = QStringLiteral("Search");
  QWidget *trailing = nullptr;    // placed after the box; the box becomes its parent
};

struct SidebarSearchBoxStyle {
  int height = 32;
  int radius = 9;
  int paddingX = 10;
  int glyphSize = 15;
  int glyphGap = 7;
  double textSize = 13;
};

// The search field at the top of the list. It does not edit: it shows the query or a hint
// and a click opens the search; a clear button while a query is active, the shortcut while
// the pointer is over it.
class SidebarSearchBox final : public QWidget {
  Q_OBJECT

public:
  explicit SidebarSearchBox(SidebarSearchBoxConfig config, QWidget *parent = nullptr,
                            SidebarSearchBoxStyle style = {});

  void setConfig(SidebarSearchBoxConfig config);
  [[nodiscard]] const SidebarSearchBoxConfig &config() const { return m_config; }
  [[nodiscard]] QWidget *box() const { return m_box; }
  // The trailing part now shown, if it is that one.
  [[nodiscard]] AppIconButton *clearButton() const;
  [[nodiscard]] QLabel *shortcutHint() const;
  [[nodiscard]] bool isHovered() const { return m_hovered; }
  void setHovered(bool hovered);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void paintBox(QPainter &p);
  void updateEndControl();

  SidebarSearchBoxConfig m_config;
  SidebarSearchBoxStyle m_style;
  QWidget *m_box = nullptr;
  QHBoxLayout *m_end = nullptr;
  QPointer<QWidget> m_suffix;
  SearchSuffix m_shownSuffix;
  QString m_suffixTexts;
  QPointer<QWidget> m_trailing;
  bool m_hovered = false;
};

}  // namespace tuvo
