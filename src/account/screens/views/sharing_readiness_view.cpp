#include "account/screens/views/sharing_readiness_view.h"

#include "account/screens/account_texts.h"
#include "account/session/controller/session_controller.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

SharingReadinessView::SharingReadinessView(session::SessionController &session, std::optional<SharingRequest> focus,
                                           QWidget *parent)
    : QWidget(parent), m_session(&session), m_focus(std::move(focus)) {
  setObjectName(u"sharing-readiness"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 24, 0, 24);
  m_sentence = new QLabel(this);
  m_sentence->setObjectName(u"sharing-readiness-text"_s);
  m_sentence->setWordWrap(true);
  m_sentence->setAlignment(Qt::AlignHCenter);
  QPalette palette = m_sentence->palette();
  palette.setColor(QPalette::WindowText, currentUiTheme(this).textSecondary.toQColor());
  m_sentence->setPalette(palette);
  column->addWidget(m_sentence);
  column->addStretch(1);
  connect(&session, &Observable::changed, this, &SharingReadinessView::follow);
  follow();
}

void SharingReadinessView::follow() {
  const session::SessionController *session = m_session.data();
  if (!session) return;
  m_sentence->setText(sharingReadinessText(session->state()));
}

}  // namespace tuvo::accountui
