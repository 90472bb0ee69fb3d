/*
 * Keeps the name, label and shortcut letter of each drawing tool in one table, which the lookup
 * functions index by the enum's numeric value.
 */
#include "drawings/drawing_tool.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Rows must stay in the order of DrawTool: select is 0 and reads the first row, eraser is 8 and
// reads the last.
struct DrawToolInfo {
  QStringView name;
  QStringView label;
  char16_t letter;
};

// Letters follow the label where it is free; the hand pans (h), the oval is o.
constexpr std::array<DrawToolInfo, 9> kDrawTools{{
    {u"select", u"Select", u'v'},
    {u"pan", u"Pan", u'h'},
    {u"pen", u"Pen", u'p'},
    {u"line", u"Line", u'l'},
    {u"arrow", u"Arrow", u'a'},
    {u"rect", u"Rectangle", u'r'},
    {u"ellipse", u"Ellipse", u'o'},
    {u"text", u"Text", u't'},
    {u"eraser", u"Eraser", u'e'},
}};

}  // namespace

const QList<DrawTool> &allDrawTools() {
  // Built on the first call and kept, so the returned reference stays valid between calls.
  static const QList<DrawTool> kAll{DrawTool::select, DrawTool::pan,     DrawTool::pen,
                                    DrawTool::line,   DrawTool::arrow,   DrawTool::rect,
                                    DrawTool::ellipse, DrawTool::text,   DrawTool::eraser};
  return kAll;
}

QString drawToolName(DrawTool tool) {
  return kDrawTools[size_t(tool)].name.toString();
}
QString drawToolLabel(DrawTool tool) {
  return kDrawTools[size_t(tool)].label.toString();
}
QChar drawToolLetter(DrawTool tool) {
  return QChar(kDrawTools[size_t(tool)].letter);
}
// For the ellipse this gives "Ellipse · o".
QString drawToolTooltip(DrawTool tool) {
  return drawToolLabel(tool) + u" · "_s + drawToolLetter(tool);
}

}  // namespace tuvo
