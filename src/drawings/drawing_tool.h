#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace tuvo {

// The drawing tools in toolbar order.
enum class DrawTool { select, pan, pen, line, arrow, rect, ellipse, text, eraser };

[[nodiscard]] const QList<DrawTool> &allDrawTools();
[[nodiscard]] QString drawToolName(DrawTool tool);   // the value name: "eraser"
[[nodiscard]] QString drawToolLabel(DrawTool tool);  // "Eraser"
[[nodiscard]] QChar drawToolLetter(DrawTool tool);   // the lower-case shortcut letter
[[nodiscard]] QString drawToolTooltip(DrawTool tool);  // "Eraser · e"

}  // namespace tuvo
