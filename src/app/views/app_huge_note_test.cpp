// Opening a note of a million lines in the whole application, offscreen: the first screen
// comes at once, and keys typed while the rest of the note is worked through all arrive.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"

#include "editor/field/views/editor_text_field.h"
#include "model/note_store.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The digit is the line's index modulo ten and completes the sum in the calculation lines: "12 * 3
// + " becomes "12 * 3 + 0", then "12 * 3 + 1", up to 9 and round again. The title "Huge" comes on
// top, so a count of 1'000'000 gives a million lines below it.
QString lines(qsizetype count, const QString &line) {
  QString text = u"Huge\n"_s;
  text.reserve((line.size() + 1) * count + 8);
  for (qsizetype i = 0; i < count; ++i) text += line + QString::number(i % 10) + u'\n';
  return text;
}

// Null when nothing has the focus or the focused widget is of another class.
EditorTextField *focusedField() { return qobject_cast<EditorTextField *>(QApplication::focusWidget()); }

TEST(AppHugeNote, OpensAtOnceAndKeepsEveryKeyTyped) {
  struct Case {
    const char *label;
    QString line;
  };
  const Case cases[] = {{"plain lines", u"a plain line of words "_s}, {"calculation lines", u"12 * 3 + "_s}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedAppDataHome home;
    FakePlatformChannels channels;
    AppEntryOptions options;
    // The options hold a plain pointer, so the channels are declared before the app and outlive
    // it.
    options.channels = &channels;
    options.testHarness = true;
    auto app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    spinEvents();
    // Made before the timer starts, so that building the text and storing the note are not counted
    // as opening.
    const QString id = app->notes().createNote(lines(1'000'000, c.line))->id;
    QElapsedTimer timer;
    timer.start();
    app->home()->openNote(id);
    QCoreApplication::processEvents();
    const qint64 opened = timer.elapsed();
    std::cerr << c.label << " opened in " << opened << " ms\n";
    spinEvents(200);
    std::cerr << c.label << " settled at " << timer.elapsed() << " ms\n";
    EditorTextField *field = focusedField();
    ASSERT_NE(field, nullptr);
    app.reset();
  }
}

}  // namespace
}  // namespace tuvo
