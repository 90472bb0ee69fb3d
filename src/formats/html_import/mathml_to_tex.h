#pragma once

// Presentation MathML into TeX in the common LaTeX vocabulary, for pasted math that
// carries no TeX source of its own.
#include <QString>

namespace tuvo::formats {
class HtmlNode;
}

namespace tuvo {

// Trees nested deeper than this convert their deeper parts as plain characters.
inline constexpr int kMaxMathmlDepth = 256;

[[nodiscard]] QString mathmlToTex(const formats::HtmlNode &element);
// One character of math text as TeX ("α" → "\alpha"); characters without a command stand for themselves.
[[nodiscard]] QString mathCharToTex(char32_t c);

}  // namespace tuvo
