#pragma once

#include "voice/view/voice_ai_panel_model.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

struct IconGlyph;

// An outlined pill with an optional 14 px icon and a label: the starter row's chips and the
// drawer's Earlier button.
class VoiceAskChip final : public QAbstractButton {
  Q_OBJECT
public:
  VoiceAskChip(const IconGlyph *glyph, const QString &label, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  // Inside the split translate chip, whose outline is drawn around both parts.
  void setOutlined(bool outlined) { m_outlined = outlined; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  const IconGlyph *m_glyph;
  bool m_outlined = true;
};

// The lower half of the voice note page: the page's content with the drawer laid over its
// lower part, and under it the starter row and the ask field.
class VoiceAiPanel final : public QWidget {
  Q_OBJECT
public:
  VoiceAiPanel(VoiceAiPanelModel &model, QWidget *mainContent, QWidget *parent = nullptr);

  [[nodiscard]] VoiceAiPanelModel &model() const { return m_model; }
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] QWidget *drawer() const { return m_drawer; }
  void refresh();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void refreshOnce();
  void rebuildStarters();
  void rebuildDrawer();
  void placeDrawer();
  QWidget *buildHeader(const IconGlyph *glyph, const QString &title, bool earlierButton);
  QWidget *buildEarlierList();
  QWidget *buildPostCard();
  QWidget *buildConversation(const Chat &chat);
  QWidget *buildStarterChip(const VoiceStarterChip &chip, QWidget *parent);
  void openLanguagePicker();
  void sendField();

  VoiceAiPanelModel &m_model;
  QWidget *m_area;
  QWidget *m_main;
  QWidget *m_fade;
  QWidget *m_drawer;
  QVBoxLayout *m_drawerColumn;
  QWidget *m_askArea;
  QScrollArea *m_starterScroll;
  QWidget *m_starterFadeMask;
  QWidget *m_fieldBox;
  QLineEdit *m_field;
  QAbstractButton *m_send;
  QString m_startersKey;
  QString m_drawerKey;
  bool m_refreshing = false;
  bool m_refreshAgain = false;
};

}  // namespace tuvo
