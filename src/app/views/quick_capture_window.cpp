/*
 * Lays a plain text editor over the parent widget and writes its whole text into the caller's
 * string at each change, so nothing has to be collected when the window goes. Colours, padding and
 * line height are set before any earlier text is put in. The parent's resize events keep the size
 * in step, and activation of the parent window or the application brings the focus back to the
 * editor.
 */
#include "app/views/quick_capture_window.h"

#include "kit/theme/theme_palettes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTimer>
#include <QVBoxLayout>

namespace tuvo {

QuickCaptureWindow::QuickCaptureWindow(QString &text, bool dark, QWidget *parent) : QWidget(parent), m_text(text) {
  setObjectName(QStringLiteral("instant-capture"));
  const UiThemePtr theme = dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight();
  QPalette colours = palette();
  colours.setColor(QPalette::Window, theme->surface.toQColor());
  colours.setColor(QPalette::Base, theme->surface.toQColor());
  colours.setColor(QPalette::Text, theme->text.toQColor());
  colours.setColor(QPalette::Highlight, theme->selection.toQColor());
  colours.setColor(QPalette::HighlightedText, theme->text.toQColor());
  setPalette(colours);
  setAutoFillBackground(true);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_editor = new QTextEdit(this);
  m_editor->setObjectName(QStringLiteral("instant-capture-editor"));
  m_editor->setAccessibleName(QStringLiteral("Quick note"));
  m_editor->setAcceptRichText(false);
  m_editor->setFrameShape(QFrame::NoFrame);
  m_editor->setPalette(colours);
  // Its own colours also under a style sheet of the application's (a theme from before).
  m_editor->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; selection-background-color: %3;"
                                         " selection-color: %2; border: none; }")
                              .arg(theme->surface.toQColor().name(QColor::HexArgb), theme->text.toQColor().name(QColor::HexArgb),
                                   theme->selection.toQColor().name(QColor::HexArgb)));
  m_editor->viewport()->setAutoFillBackground(true);
  // The padding inside the window.
  QTextFrameFormat padding = m_editor->document()->rootFrame()->frameFormat();
  // Sets all four sides at once, so it has to come before the single sides or it would overwrite
  // them.
  padding.setMargin(0);
  padding.setLeftMargin(20);
  padding.setRightMargin(20);
  padding.setTopMargin(24);
  padding.setBottomMargin(20);
  // The format read above is a copy; the document changes only when it is set back.
  m_editor->document()->rootFrame()->setFrameFormat(padding);
  QFont font = m_editor->font();
  font.setPixelSize(kTextPx);
  font.setWeight(QFont::Light);
  m_editor->setFont(font);
  m_editor->document()->setDefaultFont(font);
  QTextBlockFormat lines;
  // Proportional heights are percentages: 1.55 becomes 155.
  lines.setLineHeight(kLineHeight * 100, QTextBlockFormat::ProportionalHeight);
  QTextCursor cursor(m_editor->document());
  // Set on the still empty first block; the blocks that typing or inserting splits off from it
  // take over its format.
  cursor.setBlockFormat(lines);
  m_editor->setTextCursor(cursor);
  // Inserting, unlike replacing the document's text, keeps the block format and leaves the caret
  // after the text. It runs before the connection below, so the string is not written while it is
  // being read in.
  if (!m_text.isEmpty()) m_editor->insertPlainText(m_text);
  connect(m_editor, &QTextEdit::textChanged, this, [this] { m_text = m_editor->toPlainText(); });
  layout->addWidget(m_editor);

  // Back in the editor each time the application comes back.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) focusEditorSoon();
  });
  // It fills its window without taking part in the window's layout.
  if (parent) {
    // With no layout to size this widget, the parent's resize events are the only notice of a new
    // size.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  focusEditorSoon();
}

void QuickCaptureWindow::focusEditorSoon() {
  // The zero delay lets the event being handled finish first, so focus changes made during it do
  // not override this one.
  QTimer::singleShot(0, this, [this] { m_editor->setFocus(Qt::ActiveWindowFocusReason); });
}

bool QuickCaptureWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parent() && event->type() == QEvent::WindowActivate) focusEditorSoon();
  // The filter runs before the parent handles the event, but a widget's rect already holds the new
  // size when its resize event is sent.
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
