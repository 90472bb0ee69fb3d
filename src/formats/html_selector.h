/*
 * Holds a selector in parsed form so that one parse can serve many matches() calls, which leave it
 * unchanged.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace tuvo::formats {

class HtmlNode;

// A parsed selector list ("input[type=checkbox], .checkbox", "div span").
class HtmlSelector {
public:
  explicit HtmlSelector(QStringView text);
  [[nodiscard]] bool isValid() const { return m_valid; }
  [[nodiscard]] bool matches(const HtmlNode *element) const;

private:
  struct Attribute {
    QString name;
    QString value;
    // Separates [checked], which needs only the attribute, from [type=""], which also compares the
    // value.
    bool hasValue = false;
  };
  struct Compound {
    QString tag;  // empty or "*": any
    QString id;
    std::vector<QString> classes;
    std::vector<Attribute> attributes;
    bool childOfPrevious = false;  // ">" before this compound
  };
  using Complex = std::vector<Compound>;

  // A null element or a node that is no element never matches.
  [[nodiscard]] static bool matchesCompound(const Compound &c, const HtmlNode *element);
  [[nodiscard]] static bool matchesComplex(const Complex &complex, const HtmlNode *element);

  // One entry for each comma-separated part; empty whenever m_valid is false.
  std::vector<Complex> m_list;
  bool m_valid = true;
};

}  // namespace tuvo::formats
