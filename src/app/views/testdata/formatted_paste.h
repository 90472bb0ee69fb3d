#pragma once

// Formatted text put on the clipboard and pasted into `target` with the keyboard, as a copy
// from a web page would be.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QWidget>

namespace tuvo {

inline void pasteFormatted(QWidget &target, const QString &html, const QString &plain) {
  auto *data = new QMimeData;
  data->setHtml(html);
  data->setText(plain);
  QGuiApplication::clipboard()->setMimeData(data);
  QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace tuvo
