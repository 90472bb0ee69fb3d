#pragma once

#include "formats/html_import/css_rules.h"
#include "formats/html_import/html_reading_rules.h"

#include <QByteArray>
#include <QHash>
#include <QUrl>

#include <optional>

namespace tuvo::formats {
class HtmlDocument;
}

namespace tuvo {

// Host names the importer treats specially; settings so that tests and later changes
// need no code edit.
struct HtmlImportHosts {
  QStringList searchRedirect{QStringLiteral("www.google.com"), QStringLiteral("google.com")};
  QString imageProxy = QStringLiteral("camo.githubusercontent.com");
  QStringList badgeServices{QStringLiteral("img.shields.io"), QStringLiteral("badgen.net")};
  QString avatarService = QStringLiteral("gravatar.com");
};

struct HtmlResource {
  QByteArray bytes;
  QString mime;
};

// Pasted HTML into blocks: keeps content and structure, drops page furniture (hidden
// parts, copy buttons, edit links, gutters, badges, avatars, favicons). One per import.
//
// Bounds for hostile input: at most kMaxHtmlUnits of HTML are read; start tags nested
// deeper than kMaxNesting are dropped before parsing (the HTML parser is quadratic in
// depth), and the walk reads anything deeper than kMaxWalkDepth as plain text; a table
// of more than kMaxTableColumns columns or kMaxTableCells cells is read as paragraphs.
class HtmlImporter {
public:
  static constexpr qsizetype kMaxHtmlUnits = 8 * 1024 * 1024;
  static constexpr int kMaxNesting = 512;
  static constexpr int kMaxWalkDepth = 640;
  static constexpr qsizetype kMaxTableColumns = 256;
  static constexpr qsizetype kMaxTableCells = 100000;

  HtmlImporter() = default;
  explicit HtmlImporter(std::optional<QUrl> baseUrl, QHash<QString, HtmlResource> resources = {},
                        HtmlImportHosts hosts = {});

  [[nodiscard]] Blocks importHtml(QStringView html);
  // Words in the HTML text that switch on source-specific rules.
  struct SourceMarks {
    bool docsGuid = false;  // "docs-internal-guid"
    bool msoList = false;   // "mso-list"
    bool checkbox = false;  // "checkbox"
    void scan(QStringView text);
  };
  // A document built by the caller as HtmlDocument::parse gives it (bounded as importHtml
  // bounds it), with the marks its HTML text would show.
  [[nodiscard]] Blocks importDocument(formats::HtmlDocument &doc, const SourceMarks &marks);
  // Whether the HTML is bare code: only text, all of it in a monospace font.
  [[nodiscard]] bool isMonospaceOnlyHtml(QStringView html);
  [[nodiscard]] bool isMonospaceOnlyDocument(formats::HtmlDocument &doc);
  // The HTML parsed as importHtml reads it (bounded, conditional comments gone), with its marks.
  [[nodiscard]] static formats::HtmlDocument parseBounded(QStringView html, SourceMarks &marks);

  [[nodiscard]] bool fromOfficeOrDocs() const { return m_fromOfficeOrDocs; }
  [[nodiscard]] std::optional<double> bodyFontSize() const { return m_bodyFontSize; }

  // Exposed for the tests of the single rules.
  [[nodiscard]] std::optional<QString> safeLink(const QString &href) const;
  [[nodiscard]] std::optional<QString> resolveUrl(const QString &text) const;

private:
  friend struct HtmlWalk;
  void addStylesheetsOf(const formats::HtmlDocument &doc);
  const formats::HtmlDocument *m_styledDocument = nullptr;
  std::optional<QUrl> m_baseUrl;
  QHash<QString, HtmlResource> m_resources;
  HtmlImportHosts m_hosts;
  formats::CssRules m_css;
  std::optional<double> m_bodyFontSize;
  bool m_fromOfficeOrDocs = false;
};

// Start tags nested deeper than `maxDepth` removed, by a scan of the raw tags.
[[nodiscard]] QString boundHtmlNesting(QStringView html, int maxDepth);

[[nodiscard]] bool isLanguageLabel(QStringView text);
[[nodiscard]] QString normaliseCodeLanguage(QStringView text);
[[nodiscard]] std::optional<QString> htmlCodeLanguage(const formats::HtmlNode &element);
[[nodiscard]] std::optional<double> cssPixels(QStringView value);
[[nodiscard]] QString cleanTex(QStringView tex);
struct DataUri {
  QByteArray bytes;
  QString mime;
};
[[nodiscard]] std::optional<DataUri> decodeDataUri(QStringView uri);

}  // namespace tuvo
