/*
 * Builds the text style that the voice page's text shares and hands it out as a ready font,
 * applies it to a view, or recolours a label.
 */
#include "voice/view/views/voice_page_style.h"

#include "kit/views/palette_text.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/toolkit_style.h"

#include <QLabel>

namespace tuvo {

namespace {

TextStyle voicePageStyle(double size, double weight, bool tabular) {
  TextStyleOptions options;
  options.tabularFigures(tabular);
  return makeTextStyle(currentUiTheme().text, std::nullopt, size, weight, options);
}

}  // namespace

QFont voicePageFont(double size, double weight, bool tabular) {
  return fontOf(voicePageStyle(interfaceScale().textSize(size), weight, tabular));
}

// Takes the size unscaled, unlike voicePageFont, because setInterfaceFont follows the zoom itself;
// scaling here too would apply the zoom twice.
void setVoicePageFont(QWidget &view, double size, double weight, bool tabular) {
  setInterfaceFont(view, voicePageStyle(size, weight, tabular));
}

void setLabelColour(QLabel *label, const QColor &colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  pal.setColor(QPalette::Text, colour);
  label->setPalette(pal);
}

}  // namespace tuvo
