// Which link targets open at all, the host shown beside a link, and our own Punycode against
// RFC 3492's samples and the pinned npm package.
#include "ai/answers/answer_links.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(AnswerLinks, OnlyWebLinksWithAHostAndMailLinksWithAnAddressParse) {
  struct Case {
    const char16_t *target;
    bool parses;
    // Compared for web links that parse. The mail row and the refused rows leave it empty.
    const char16_t *host;
  };
  const Case cases[] = {
      {u"https://example.com/a?b#c", true, u"example.com"},
      {u"  HTTP://Example.com  ", true, u"Example.com"},
      {u"http://user:pw@example.com:8080/x", true, u"example.com"},
      {u"https://[2001:db8::1]/x", true, u"[2001:db8::1]"},
      {u"https://b\u00fccher.de", true, u"b\u00fccher.de"},
      {u"mailto:ann@b.co", true, u""},
      {u"https:///nohost", false, u""},
      {u"https:example.com", false, u""},
      {u"http://", false, u""},
      {u"mailto:", false, u""},
      {u"mailto:?subject=x", false, u""},
      {u"javascript:alert(1)", false, u""},
      {u"JavaScript://example.com/%0aalert(1)", false, u""},
      {u"file:///etc/passwd", false, u""},
      {u"ftp://example.com/f", false, u""},
      {u"tuvo://note/1", false, u""},
      {u"data:text/html,x", false, u""},
      {u"/relative/path", false, u""},
      {u"example.com", false, u""},
      {u"https://exa mple.com", false, u""},
      {u"https://example.com:80a", false, u""},
      {u"https://[::1", false, u""},
      {u"https://ex%zzample.com", false, u""},
      {u"https://a@b@c.com", false, u""},
      {u"https://good.example\\@evil.example", false, u""},
      {u"https://exa<mple.com", false, u""},
      {u"", false, u""},
  };
  for (const Case &c : cases) {
    const std::optional<AnswerLink> link = parseAnswerLink(QStringView(c.target));
    EXPECT_EQ(link.has_value(), c.parses) << QString::fromUtf16(c.target).toStdString();
    // Only a web link has a host to compare. A refused target has no link to read, and its
    // has_value check above has already judged it.
    if (link && !link->isMail()) {
      EXPECT_EQ(link->host, QString::fromUtf16(c.host));
    }
  }
  // The capitals must survive, since the address is shown as written; only the scheme is
  // lower-cased. The subject is not part of the address.
  const AnswerLink mail = *parseAnswerLink(u"mailto:Ann@B.co?subject=hi");
  EXPECT_TRUE(mail.isMail());
  EXPECT_EQ(mail.address, u"Ann@B.co"_s);
  EXPECT_EQ(mail.url().scheme(), u"mailto"_s);
  // The spaces are gone before the URL is built, so the opener gets the same URL as for the bare
  // target.
  EXPECT_EQ(parseAnswerLink(u" https://example.com/a ")->url(), QUrl(u"https://example.com/a"_s));
}

TEST(AnswerLinks, HostShownUnlessTheLabelNamesIt) {
  struct Case {
    const char16_t *target;
    const char16_t *label;
    // The text expected beside the link; nullopt means the label already names the host or address
    // and nothing is added.
    std::optional<QString> shown;
  };
  const Case cases[] = {
      {u"https://example.com/a", u"site", u"example.com"_s},
      {u"https://example.com/a", u"example.com", std::nullopt},
      {u"https://example.com/a", u"  EXAMPLE.com  ", std::nullopt},
      {u"https://example.com/a", u"https://example.com/other", std::nullopt},
      {u"https://example.com/a", u"http://www.example.com?q", std::nullopt},
      {u"https://www.example.com/a", u"example.com#top", std::nullopt},
      {u"https://example.com/a", u"www.example.com", std::nullopt},
      {u"https://example.com/a", u"example.com.evil", u"example.com"_s},
      {u"https://example.com/a", u"ftp://example.com", u"example.com"_s},
      {u"https://Example.COM/a", u"site", u"example.com"_s},
      {u"https://b\u00fccher.de", u"b\u00fccher.de", u"xn--bcher-kva.de"_s},
      {u"https://xn--bcher-kva.de", u"b\u00fccher.de", std::nullopt},
      {u"https://a.b.com", u"a\uff0eb\uff61com", std::nullopt},
      {u"https://a\u3002b.com", u"a.b.com", u"a.b.com"_s},
      {u"https://%ZZ", u"x", u"%zz"_s},
      {u"https://ex%41mple.com", u"example.com", std::nullopt},
      {u"https://b%FF.com", u"x", u"b%ff.com"_s},
      {u"https://bwww.ank.com", u"bank.com", u"bwww.ank.com"_s},
      {u"mailto:ann@b.co", u"mail me", u"ann@b.co"_s},
      {u"mailto:Ann@B.co", u"ann@b.co", std::nullopt},
      {u"mailto:ann@b.co", u"MAILTO:ann@b.co", std::nullopt},
      {u"mailto:ann@b.co", u"bob@b.co", u"ann@b.co"_s},
  };
  for (const Case &c : cases) {
    const std::optional<AnswerLink> link = parseAnswerLink(QStringView(c.target));
    if (!link) {
      // "%ZZ" is not an escape: such a target never parses, so nothing is shown for it.
      EXPECT_EQ(QStringView(c.target), u"https://%ZZ");
      // There is no link to ask about, so the row's expected text is not compared.
      continue;
    }
    EXPECT_EQ(displayHostFor(*link, QStringView(c.label)), c.shown)
        << QString::fromUtf16(c.target).toStdString() << " / " << QString::fromUtf16(c.label).toStdString();
  }
}

TEST(Punycode, RfcSamples) {
  struct Sample {
    // Held as whole code points. The loop below turns them into UTF-16, the form punycodeEncode
    // takes and joins back into code points.
    std::u32string input;
    const char16_t *encoded;
  };
  // RFC 3492 section 7.1, (A) to (S).
  const Sample samples[] = {
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
       u"egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", u"ihqwcrb4cv8a8dqg056pqjye"},
      {U"\u4ED6\u5011\u7232\u4EC0\u9EBD\u4E0D\u8AAA\u4E2D\u6587", u"ihqwctvzc91f659drss3x8bo0yb"},
      {U"Pro\u010Dprost\u011Bnemluv\u00ED\u010Desky", u"Proprostnemluvesky-uyb24dma41a"},
      {U"\u05DC\u05DE\u05D4\u05D4\u05DD\u05E4\u05E9\u05D5\u05D8\u05DC\u05D0\u05DE\u05D3\u05D1\u05E8\u05D9\u05DD\u05E2"
       U"\u05D1\u05E8\u05D9\u05EA",
       u"4dbcagdahymbxekheh6e0a7fei0b"},
      {U"\u092F\u0939\u0932\u094B\u0917\u0939\u093F\u0928\u094D\u0926\u0940\u0915\u094D\u092F\u094B\u0902\u0928\u0939"
       U"\u0940\u0902\u092C\u094B\u0932\u0938\u0915\u0924\u0947\u0939\u0948\u0902",
       u"i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
      {U"\u306A\u305C\u307F\u3093\u306A\u65E5\u672C\u8A9E\u3092\u8A71\u3057\u3066\u304F\u308C\u306A\u3044\u306E\u304B",
       u"n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
      {U"\uC138\uACC4\uC758\uBAA8\uB4E0\uC0AC\uB78C\uB4E4\uC774\uD55C\uAD6D\uC5B4\uB97C\uC774\uD574\uD55C\uB2E4\uBA74"
       U"\uC5BC\uB9C8\uB098\uC88B\uC744\uAE4C",
       u"989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c"},
      {U"\u043F\u043E\u0447\u0435\u043C\u0443\u0436\u0435\u043E\u043D\u0438\u043D\u0435\u0433\u043E\u0432\u043E\u0440"
       U"\u044F\u0442\u043F\u043E\u0440\u0443\u0441\u0441\u043A\u0438",
       u"b1abfaaepdrnnbgefbadotcwatmq2g4l"},
      {U"Porqu\u00E9nopuedensimplementehablarenEspa\u00F1ol", u"PorqunopuedensimplementehablarenEspaol-fmd56a"},
      {U"T\u1EA1isaoh\u1ECDkh\u00F4ngth\u1EC3ch\u1EC9n\u00F3iti\u1EBFngVi\u1EC7t",
       u"TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g"},
      {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", u"3B-ww4c5e180e575a65lsy2b"},
      {U"\u5B89\u5BA4\u5948\u7F8E\u6075-with-SUPER-MONKEYS", u"-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
      {U"Hello-Another-Way-\u305D\u308C\u305E\u308C\u306E\u5834\u6240", u"Hello-Another-Way--fc4qua05auwb3674vfr0b"},
      {U"\u3072\u3068\u3064\u5C4B\u6839\u306E\u4E0B2", u"2-u9tlzr9756bt3uc0v"},
      {U"Maji\u3067Koi\u3059\u308B5\u79D2\u524D", u"MajiKoi5-783gue6qz075azm5e"},
      {U"\u30D1\u30D5\u30A3\u30FCde\u30EB\u30F3\u30D0", u"de-jg4avhby1noc0d"},
      {U"\u305D\u306E\u30B9\u30D4\u30FC\u30C9\u3067", u"d9juau41awczczp"},
      {U"-> $1.00 <-", u"-> $1.00 <--"},
  };
  for (const Sample &s : samples) {
    const QString input = QString::fromUcs4(s.input.data(), qsizetype(s.input.size()));
    // The comparison is exact, so punycodeEncode has to keep capitals, as in "Pro" and "MONKEYS";
    // lower-casing is left to toAsciiHost. The last sample is all ASCII and still gets a closing
    // "-". Hosts do not meet that case, because toAsciiHost leaves ASCII labels alone.
    EXPECT_EQ(punycodeEncode(input), QString::fromUtf16(s.encoded)) << QString::fromUtf16(s.encoded).toStdString();
  }
}

TEST(Punycode, AsciiHostsLowerCaseAndReadEveryFullStop) {
  EXPECT_EQ(toAsciiHost(u"b\u00fccher"), u"xn--bcher-kva"_s);
  // Lower-casing has to come before the encoding. "Ü" and "ü" are different code points and would
  // otherwise give different names for one host.
  EXPECT_EQ(toAsciiHost(u"B\u00dcCHER.De"), u"xn--bcher-kva.de"_s);
  EXPECT_EQ(toAsciiHost(u"a\u3002b\uff0ec\uff61d"), u"a.b.c.d"_s);
  // The ideographic full stop separates the labels before they are encoded. Left in place, it
  // would be encoded as part of one long label.
  EXPECT_EQ(toAsciiHost(u"\u4f8b\u3002\u30c6\u30b9\u30c8"), u"xn--fsq.xn--zckzah"_s);
  // An emoji is two UTF-16 units but has to be encoded as a single code point.
  EXPECT_EQ(toAsciiHost(u"\U0001F600.com"), u"xn--e28h.com"_s);
  // The empty label between the two stops is kept, so a host does not turn into a different one.
  EXPECT_EQ(toAsciiHost(u"already.ascii..host"), u"already.ascii..host"_s);
  // Qt treats a null and an empty string as equal, so this checks only that nothing is added.
  EXPECT_EQ(toAsciiHost(u""), QString());
  // No mapping beyond lower case: a full-width letter is encoded, not folded to "a".
  EXPECT_EQ(toAsciiHost(u"\uff41"), u"xn--"_s + punycodeEncode(u"\uff41"));
  EXPECT_NE(toAsciiHost(u"\uff41"), u"a"_s);
}

TEST(Punycode, ThreeHundredLabelsAndHugeLabels) {
  QStringList labels;
  // Even numbers give plain labels such as "l0" and odd ones give labels such as "ü1", so encoded
  // and untouched labels take turns.
  for (int i = 0; i < 300; ++i) labels << (i % 2 ? u"\u00fc%1"_s.arg(i) : u"l%1"_s.arg(i));
  const QStringList ascii = toAsciiHost(labels.join(u'.')).split(u'.');
  ASSERT_EQ(ascii.size(), 300);
  EXPECT_EQ(ascii[1], u"xn--"_s + punycodeEncode(u"\u00fc1"));
  // "ü1" has one ASCII character, "1", which is written first and followed by the "-" that parts
  // it from the encoded "ü".
  EXPECT_TRUE(ascii[1].startsWith(u"xn--1-"_s));
  // One code point repeated 100,000 times. The encoder makes one round for each distinct code
  // point, so this long label needs a single round.
  const QString huge(100000, QChar(0x4e2d));
  EXPECT_TRUE(toAsciiHost(huge).startsWith(u"xn--"_s));
  const AnswerLink link = *parseAnswerLink(u"https://"_s + labels.join(u'.'));
  // The label "x" does not name the host, so the whole host is shown. 300 labels are joined by 299
  // stops, which proves that none was lost or added on the way through parsing and encoding.
  EXPECT_EQ(displayHostFor(link, u"x")->count(u'.'), 299);
}

// Random hosts of ASCII, Latin, Greek, Cyrillic, CJK, Hangul, emoji and every full stop,
// against the pinned package (lower-cased the same way; its toASCII applies no other mapping).
TEST(Punycode, GeneratedHostsEqualThePinnedPackage) {
  const QString node = QStringLiteral(TUVO_NODE);
  const QString package = QStringLiteral(TUVO_PUNYCODE_PACKAGE);
  // Without node or the package there is nothing to compare with, so the test is skipped and not
  // failed.
  if (node.isEmpty() || !QFileInfo::exists(node)) GTEST_SKIP() << "node is not installed";
  if (!QFileInfo::exists(package + u"/punycode.js"_s)) GTEST_SKIP() << "punycode is not in the npm cache; run scripts/setup.sh";

  // The capitals make the lower-casing count, and the hyphen is listed twice so that it comes up
  // more often, also at the start or end of a label.
  const std::u32string pool =
      U"abcdefghijklmnopqrstuvwxyzABCXYZ0123456789--\u00e9\u00fc\u00df\u00f1\u03b1\u03b2\u03c9\u0436\u044f\u4e2d"
      U"\u6587\u30c6\u30b9\uac00\ud55c\U0001F600\U0001F680\u0645\u0928";
  // The ASCII stop is listed twice and so is drawn two times in five; each of the others is drawn
  // once in five.
  const char32_t stops[] = {U'.', U'.', U'\u3002', U'\uff0e', U'\uff61'};
  // The fixed seed gives the same hosts on each run, so a difference can be reproduced.
  QRandomGenerator random(3492);
  json::Array hosts;
  QStringList ours;
  for (int i = 0; i < 2000; ++i) {
    std::u32string host;
    const int labelCount = 1 + int(random.bounded(5));
    for (int l = 0; l < labelCount; ++l) {
      if (l > 0) host += stops[random.bounded(int(std::size(stops)))];
      const int length = 1 + int(random.bounded(14));
      for (int c = 0; c < length; ++c) host += pool[random.bounded(int(pool.size()))];
    }
    const QString text = QString::fromUcs4(host.data(), qsizetype(host.size()));
    // hosts and ours grow together, so one index refers to the same host in both lists and in the
    // package's reply.
    hosts.append(text);
    ours.append(toAsciiHost(text));
  }
  QProcess oracle;
  oracle.start(node, {QStringLiteral(TUVO_PUNYCODE_ORACLE), package});
  ASSERT_TRUE(oracle.waitForStarted(10000));
  // All hosts go over in one JSON array, so node is started once and not 2000 times.
  oracle.write(json::encodeUtf8(json::Value(hosts)));
  // Tells the other process that its input is complete; a reader waiting for the end of input
  // would otherwise hang until the timeout below.
  oracle.closeWriteChannel();
  ASSERT_TRUE(oracle.waitForFinished(60000));
  // Checked before the output is parsed, so that a script that failed reports its own error text
  // and not a confusing JSON mismatch.
  ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
  const json::Value expected = json::parseUtf8(oracle.readAllStandardOutput());
  ASSERT_TRUE(expected.isArray());
  // The loop below indexes the reply up to 1999, so a shorter one has to stop the test here.
  ASSERT_EQ(expected.toArray().size(), 2000);
  int differ = 0;
  for (int i = 0; i < 2000; ++i) {
    if (expected.toArray()[i].toString() == ours[i]) continue;
    // Only the first five differences are printed in full. The rest are still counted, and the
    // final check reports how many there were.
    if (++differ <= 5) {
      ADD_FAILURE() << hosts[i].toString().toStdString() << ": ours " << ours[i].toStdString() << ", package "
                    << expected.toArray()[i].toString().toStdString();
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace tuvo
