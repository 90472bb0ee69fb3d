#pragma once

#include "kit/path_row_plan.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tuvo {

struct FolderNode;
class PathBreadcrumbs;

// The note's folders over the editor's body: the page-title row in its line form with the
// folder glyph and no title. A tap anywhere on it runs the editor's action. The editor shows
// it only while the path is not empty and moves it when its scroll controller notifies.
class NoteLocationStrip final : public QWidget {
  Q_OBJECT

public:
  // Before the window's zoom.
  static constexpr int kHeight = 16;

  explicit NoteLocationStrip(QWidget *parent = nullptr);

  // Root first, as folderPathOf gives it.
  void setFolderPath(const QList<FolderNode> &path);
  void setOnTap(std::function<void()> onTap);

  [[nodiscard]] bool hasPath() const { return !m_parts.isEmpty(); }
  [[nodiscard]] QStringList partNames() const;
  [[nodiscard]] PathBreadcrumbs *row() const { return m_row; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void press(const QMouseEvent &event);
  void release(const QMouseEvent &event);
  void watchRow();

  QList<PathPart> m_parts;
  std::function<void()> m_onTap;
  PathBreadcrumbs *m_row = nullptr;
  bool m_pressed = false;
};

}  // namespace tuvo
