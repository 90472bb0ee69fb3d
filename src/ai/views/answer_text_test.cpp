// The answer text as a view: its tap recognisers live exactly as long as the build that made
// them, a tap on a trusted link reaches the desktop's opener through the kit, nothing but a
// web or mail link ever does, and hostile text lays out and paints.
#include "ai/views/answer_text.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/open_external_url.h"
#include "kit/views/progress_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Each test runs under the light palette with the external opener swapped for one that records
// into `opened`, so no test starts a browser or mail client and a tap can be checked by looking at
// the list.
class AnswerTextView : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // The lambda holds `this`, so it must not stay installed once the fixture is gone; the opener
    // it displaced is kept for TearDown to put back.
    m_previous = replaceExternalUrlOpener([this](const QUrl &url) {
      opened.append(url);
      return true;
    });
  }
  void TearDown() override { replaceExternalUrlOpener(m_previous); }

  QList<QUrl> opened;

private:
  ExternalUrlOpener m_previous;
};

const QString kTrusted = u"https://example.com/a mailto:ann@b.co"_s;

TEST_F(AnswerTextView, EachBuildDisposesThePreviousRecognisersAndSoDoesTheEnd) {
  auto *view = new AnswerText({u"[a](https://example.com/a) and [b](mailto:ann@b.co) and [c](https://other.example)"_s,
                               kTrusted});
  // A QPointer turns null when its object is destroyed, so the recognisers can be watched past
  // their deletion without touching freed memory.
  QList<QPointer<LinkTapRecogniser>> first;
  for (LinkTapRecogniser *r : view->tapRecognisers()) first.append(r);
  ASSERT_EQ(first.size(), 2) << "the untrusted link gets none";

  // No event loop runs between this call and the checks, so the old recognisers have to be deleted
  // during setText itself. Deletion through deleteLater would leave the pointers set and fail
  // here.
  view->setText(u"[again](https://example.com/a)"_s, kTrusted);
  for (const auto &r : first) EXPECT_TRUE(r.isNull());
  ASSERT_EQ(view->tapRecognisers().size(), 1);
  QPointer<LinkTapRecogniser> second = view->tapRecognisers().first();

  // A rebuild of unchanged text must replace the recogniser as well, not carry it over.
  view->rebuild();
  EXPECT_TRUE(second.isNull());
  QPointer<LinkTapRecogniser> last = view->tapRecognisers().first();
  view->setText(u"no links"_s, kTrusted);
  EXPECT_TRUE(last.isNull());
  EXPECT_TRUE(view->tapRecognisers().isEmpty());

  view->setText(u"[a](https://example.com/a)"_s, kTrusted);
  QPointer<LinkTapRecogniser> kept = view->tapRecognisers().first();
  // The view is made with new so that it can end inside the test, while `kept` is still there to
  // show that its recogniser went with it.
  delete view;
  EXPECT_TRUE(kept.isNull());
}

TEST_F(AnswerTextView, ClickingATrustedLinkOpensItAndAnUntrustedOneDoesNothing) {
  // The blank line puts the two links in separate paragraphs, so each can be clicked through its
  // own widget.
  AnswerText view({u"[site](https://example.com/a)\n\n[other](https://other.example/x)"_s, kTrusted});
  view.resize(360, view.heightForWidth(360));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QList<QWidget *> paragraphs = view.findChildren<QWidget *>(u"tuvo-ai-paragraph"_s);
  ASSERT_EQ(paragraphs.size(), 2);
  // Eight pixels in and halfway down lands on the first letters of the one-line paragraph.
  QTest::mouseClick(paragraphs[0], Qt::LeftButton, {}, QPoint(8, paragraphs[0]->height() / 2));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl(u"https://example.com/a"_s));
  // The count stays at the one address from the click above, so this click added nothing.
  QTest::mouseClick(paragraphs[1], Qt::LeftButton, {}, QPoint(8, paragraphs[1]->height() / 2));
  EXPECT_EQ(opened.size(), 1);
  // Past the end of the text opens nothing.
  QTest::mouseClick(paragraphs[0], Qt::LeftButton, {}, QPoint(350, paragraphs[0]->height() / 2));
  EXPECT_EQ(opened.size(), 1);
}

// A model may write any target, and the trusted text may hold it too: only web and mail
// links ever reach the opener, whether tapped or handed to the opener directly.
TEST_F(AnswerTextView, NoFileOrCustomSchemeEverReachesTheOpener) {
  // Ten targets must be refused, among them an upper-case scheme and a bare path with no scheme.
  // The https and mailto entries are there so that something does open and the checks at the end
  // have addresses to look at.
  const QStringList targets = {u"file:///etc/passwd"_s,     u"FILE:///home"_s,       u"tuvo://note/1"_s,
                               u"javascript:alert(1)"_s,    u"smb://host/share"_s,   u"ssh://host"_s,
                               u"data:text/html,x"_s,       u"vscode://open"_s,      u"/etc/passwd"_s,
                               u"https://example.com/a"_s,  u"mailto:ann@b.co"_s,    u"x-scheme-handler:y"_s};
  QString text;
  for (const QString &t : targets) text += u"- ["_s + t + u"]("_s + t + u")\n"_s;
  // Every target is also in the text links are checked against, so being absent from it cannot be
  // what stops the other schemes; the scheme itself has to.
  AnswerText view({text, targets.join(u' ')});
  view.resize(360, view.heightForWidth(360));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Calling tap() directly reaches each recogniser wherever its link was laid out, even if the
  // clicks below miss it.
  for (LinkTapRecogniser *r : view.tapRecognisers()) r->tap();
  // Every point of the text pressed as well.
  for (QWidget *child : view.findChildren<QWidget *>()) {
    // The clicks form a grid over each child, starting 2 px in and stepping 11 px across and 7 px
    // down, close enough to land on lines of text and short labels.
    for (int y = 2; y < child->height(); y += 7) {
      for (int x = 2; x < child->width(); x += 11) QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(x, y));
    }
  }
  for (const QString &scheme : {u"file"_s, u"tuvo"_s, u"javascript"_s, u"smb"_s, u"ssh"_s, u"data"_s, u"vscode"_s,
                                u"x-scheme-handler"_s}) {
    // These links are put together by hand and skip the parsing of the answer, so this tests the
    // check the opener function makes for itself.
    openLinkExternally(AnswerLink{scheme + u"://x"_s, scheme, u"x"_s, {}});
  }
  // With an empty list the loop below would pass without having checked anything.
  ASSERT_FALSE(opened.isEmpty());
  for (const QUrl &url : opened) {
    const QString scheme = url.scheme().toLower();
    EXPECT_TRUE(scheme == u"https" || scheme == u"mailto") << url.toString().toStdString();
  }
}

TEST_F(AnswerTextView, ListMarkersStandInTheirBoxesAndCodeScrollsSideways) {
  // One numbered item, one item for each of two bullet signs, then a fenced line of 400 letters
  // with no place to break.
  AnswerText view({u"3) Call back\n- item\n\u2022 item\n```python\n"_s + QString(400, u'x') + u"\n```"_s, {}});
  view.resize(300, view.heightForWidth(300));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QList<QWidget *> markers = view.findChildren<QWidget *>(u"tuvo-ai-list-marker"_s);
  ASSERT_EQ(markers.size(), 3);
  // The numbered marker gets a box of 22 px and both bullet signs get 14 px, so the `-` and `•`
  // items line up with each other.
  EXPECT_EQ(markers[0]->width(), 22);
  EXPECT_EQ(markers[1]->width(), 14);
  EXPECT_EQ(markers[2]->width(), 14);
  auto *code = view.findChild<QScrollArea *>(u"tuvo-ai-code"_s);
  ASSERT_NE(code, nullptr);
  // A scroll bar's maximum is above zero only when the content is wider than the area, which shows
  // the line kept its length while the area stayed within the view's 300 px.
  EXPECT_GT(code->horizontalScrollBar()->maximum(), 0) << "a long line does not wrap";
  EXPECT_LE(code->width(), 300);
}

TEST_F(AnswerTextView, HostileTextLaysOutAndPaints) {
  // A fence that never closes, followed by at least 204,800 characters holding an unclosed bold
  // mark on each line.
  QString unclosed = u"Intro\n```\n"_s;
  while (unclosed.size() < 200 * 1024) unclosed += u"line with **bold and `code`\n"_s;
  // Five thousand bold marks with no text to pair around, which would show up a parser that
  // rescans the rest for each mark.
  QString stars;
  for (int i = 0; i < 5000; ++i) stars += u"** "_s;
  QStringList labels;
  // A host of 300 non-ASCII labels, bücher0 to bücher299, far longer than a real domain name may
  // be.
  for (int i = 0; i < 300; ++i) labels << u"b\u00fccher%1"_s.arg(i);
  const QString host = u"https://"_s + labels.join(u'.');
  const QString longHost = u"[link]("_s + host + u')';
  for (const QString &text : {unclosed, stars, longHost}) {
    // The host itself is passed as the text to check against, so the long link is not turned away
    // merely for being missing there.
    AnswerText view({text, host});
    // The cap keeps the image at 360 x 4000 pixels of 4 bytes, about 5.8 MB, however tall the text
    // becomes. The full height is still worked out by heightForWidth.
    view.resize(360, std::min(4000, view.heightForWidth(360)));
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_GT(view.heightForWidth(360), 0);
  }
}

// Light and dark, as a person sees them.
TEST_F(AnswerTextView, Screenshots) {
  const QString text =
      u"# Trip plan\nWe **agreed** on the *early* train; the `9:05` from Leeds.\n\n"
      u"1. Book seats\n2) Pack the [map](https://example.com/a)\n- ask [Ann](mailto:ann@b.co)\n\n"
      u"```\nlet seats = 2;\n```"_s;
  for (const auto &[theme, name] : {std::pair{ThemePalettes::riverbankLight(), "answer_text_light.png"},
                                    std::pair{ThemePalettes::riverbankDark(), "answer_text_dark.png"}}) {
    // The palette goes in before the view is made, so the view is both built and painted under the
    // theme its picture is named after.
    installToolkitPalette(toToolkitTheme(theme));
    AnswerText view({text, kTrusted});
    view.resize(360, view.heightForWidth(360));
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(theme->surface.toQColor());
    view.render(&image);
    QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
    // The test passes once the file is written; the pictures are there for a person to look at and
    // are not compared with anything.
    EXPECT_TRUE(image.save(QStringLiteral(TUVO_ARTEFACT_DIR "/") + QLatin1StringView(name)));
  }
}

// Bold and all six heading levels keep the body weight; only the platform's bold-text
// request makes them, and the host note, heavier.
TEST_F(AnswerTextView, HeadingsAndBoldAtBodyWeight) {
  AnswerText view({u"# One\n###### Six\nplain **bold** `code`\n\n[x](https://example.com/a)"_s, kTrusted});
  const TextStyle base = view.baseStyle();
  EXPECT_EQ(base.fontSize, 13.5);
  EXPECT_EQ(base.weight, 400);
  const Colour muted = currentUiTheme().textMuted;
  const QList<AnswerBlock> &blocks = view.blocks();
  // Two headings and two paragraphs. The third block splits into "plain ", "bold", a space and
  // "code", which is why the code span has index 3; in the last block the host note follows the
  // link's own span.
  ASSERT_EQ(blocks.size(), 4);
  const AnswerSpan &h1 = blocks[0].spans[0];
  const AnswerSpan &h6 = blocks[1].spans[0];
  const AnswerSpan &plain = blocks[2].spans[0];
  const AnswerSpan &bold = blocks[2].spans[1];
  const AnswerSpan &code = blocks[2].spans[3];
  const AnswerSpan &host = blocks[3].spans[1];
  ASSERT_TRUE(host.hostNote);
  for (const AnswerSpan *span : {&h1, &h6, &bold}) {
    EXPECT_EQ(answerSpanStyle(*span, base, muted).weight, 400);
    EXPECT_EQ(answerSpanStyle(*span, base, muted).fontSize, 13.5);
  }
  // Compares the whole style, so a first-level heading may not differ from a sixth-level one in
  // any part of it.
  EXPECT_EQ(answerSpanStyle(h1, base, muted), answerSpanStyle(h6, base, muted));
  // Code and the host note are one pixel below the 13.5 body size.
  EXPECT_EQ(answerSpanStyle(code, base, muted).fontSize, 12.5);
  EXPECT_EQ(answerSpanStyle(code, base, muted).family, u"Geist Mono"_s);
  EXPECT_EQ(answerSpanStyle(host, base, muted).fontSize, 12.5);
  EXPECT_EQ(answerSpanStyle(host, base, muted).colour, muted);

  // `base` is not read again after this, so the heavier weight has to come from answerSpanStyle
  // looking at the setting on each call. The setting outlives the view and is put back at the end;
  // the checks between are EXPECT, which carry on after a failure, so the reset is reached.
  setBoldTextRequested(true);
  EXPECT_EQ(answerSpanStyle(h1, base, muted).weight, 600);
  EXPECT_EQ(answerSpanStyle(bold, base, muted).weight, 600);
  EXPECT_EQ(answerSpanStyle(host, base, muted).weight, 600);
  EXPECT_EQ(answerSpanStyle(plain, base, muted).weight, 400);
  setBoldTextRequested(false);
}

// Renders with DrawChildren alone, leaving out the window background, so a pixel the ring does not
// paint keeps alpha 0 and can be told from a painted one.
QImage ringAt(std::optional<double> value) {
  ProgressRing ring(ProgressRing::Config{value, std::nullopt, std::nullopt});
  QImage image(14, 14, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  ring.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

TEST_F(AnswerTextView, ProgressRingAtNoneHalfAndPastTheEnd) {
  const ToolkitTheme toolkit = toToolkitTheme(currentUiThemePtr());
  const QColor primary = toolkit.scheme.primary.toQColor();
  const QColor error = toolkit.scheme.error.toQColor();
  // Allows a difference of up to 23 in each colour channel and asks for an almost opaque pixel,
  // since antialiasing shifts the values slightly.
  const auto near = [](QRgb pixel, const QColor &colour) {
    const QColor c = QColor::fromRgba(pixel);
    return c.alpha() > 200 && std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
           std::abs(c.blue() - colour.blue()) < 24;
  };
  const QImage none = ringAt(std::nullopt);
  EXPECT_EQ(qAlpha(none.pixel(7, 7)), 0) << "no pie";
  EXPECT_GT(qAlpha(none.pixel(7, 0)), 100) << "the track";
  // The centre is near x = 7, so x = 9 and x = 4 fall on either side of it: a half value fills the
  // right side and leaves the left empty.
  const QImage half = ringAt(0.5);
  EXPECT_TRUE(near(half.pixel(9, 6), primary)) << "the right half is filled";
  EXPECT_EQ(qAlpha(half.pixel(4, 6)), 0) << "the left half is not";
  const QImage over = ringAt(1.2);
  EXPECT_TRUE(near(over.pixel(4, 6), error)) << "a full pie in the error colour";
  EXPECT_TRUE(near(over.pixel(9, 8), error));

  // The value 1.2 is drawn as a full 1.0, yet still counts as over the end when the colour is
  // chosen.
  ProgressRing ring(ProgressRing::Config{1.2, std::nullopt, QColor(Qt::blue)});
  EXPECT_EQ(ring.shownValue(), 1.0);
  EXPECT_EQ(ring.sectorColour(), error);
  EXPECT_EQ(ring.resolvedTrackColour(), QColor(Qt::blue));
  // The error colour is not kept: it follows the current value, and 0.99 gives the primary colour
  // again until an explicit colour is set.
  ring.setValue(0.99);
  EXPECT_EQ(ring.sectorColour(), primary);
  ring.setColour(QColor(Qt::green));
  EXPECT_EQ(ring.sectorColour(), QColor(Qt::green));
  EXPECT_EQ(ProgressRing().resolvedTrackColour(), currentUiTheme().textMuted.toQColor());
}

}  // namespace
}  // namespace tuvo
