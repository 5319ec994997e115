/*
 * A frameless white window, fixed at 420 by 210, with the banner over a blue text panel, centred
 * each time it is shown. A single-shot timer started in the constructor (not at show) clears the
 * showing flag after ShowingMs. The start-up polls that flag, which keeps the splash up for at
 * least that long.
 */
#include "SplashScreen.h"

#include "AppInfo.h"
#include "Artwork.h"
#include "WindowPlacement.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("SplashFrm"));
    // Without this attribute a plain QWidget would not paint the style sheet's background and
    // border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SplashFrm { background: white; border: 1px solid #7a8aa6; }"
                                 "#SplashPanel { background: #133a86; color: white; padding: 6px 10px; }"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("SplashPicture"));
    picture->setPixmap(Artwork::banner(QSize(330, 96)));
    picture->setAlignment(Qt::AlignCenter);

    m_message->setObjectName(QStringLiteral("SplashPanel"));
    m_message->setAlignment(Qt::AlignCenter);
    setMessage(QStringLiteral("Version %1  \u2022  Loading your profiles and site engines...").arg(AppInfo::version()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addSpacing(28);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(m_message);
    setFixedSize(420, 210);

    // With this widget as the timer's context, the lambda does not run if the splash is deleted
    // first.
    QTimer::singleShot(ShowingMs, this, [this] { m_showing = false; });
}

void SplashScreen::setMessage(const QString &text)
{
    m_message->setText(text);
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}
