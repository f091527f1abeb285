/*
 * Builds the set-up's first page: a header with the mark, a bold title and a wrapping subtitle,
 * then the question and the two role cards stacked in one column. Each card starts from the flow's
 * current wish and sends every toggle straight to the flow's setter. The mark is drawn from the
 * palette's text colour when the page is built and drawn again on every palette change, so it
 * follows a switch between light and dark themes.
 */
#include "QuorvelSetup/WelcomePage.h"

#include "QuorvelMark/QuorvelMark.h"
#include "QuorvelSetup/OnboardingFlow.h"
#include "QuorvelSetup/RoleChoice.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Serves both as the label's fixed size and as the side asked of the mark image in showMark.
constexpr int iconSide = 64;
constexpr int headerSpacing = 14;
constexpr int welcomeLineSpacing = 4;
constexpr int welcomePageSpacing = 18;

} // namespace

WelcomePage::WelcomePage(OnboardingFlow &flow, QWidget *parent)
    : QWidget(parent), m_mark(new QLabel),
      m_hosting(new RoleChoice(QStringLiteral("desktopcomputer"), hostingTitle,
                               QStringLiteral("This computer runs the actions you set up (shell "
                                              "commands, shortcuts, apps) when one of your "
                                              "devices asks."))),
      m_remote(new RoleChoice(QStringLiteral("dot.radiowaves.left.and.right"), remoteTitle,
                              QStringLiteral("Your other computers' actions appear in the system "
                                             "tray, and in your shortcuts and other apps on "
                                             "this computer too.")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(welcomePageSpacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    m_mark->setFixedSize(iconSide, iconSide);
    m_mark->setAccessibleName(QStringLiteral("Quorvel"));
    // The label's size must be set first; changeEvent draws the mark again later.
    showMark();
    header->addWidget(m_mark);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(welcomeLineSpacing);
    auto *title = new PlainLabel(QStringLiteral("Welcome to Quorvel"), TextStyle::title);
    QFont font = title->font();
    // Only the weight changes; the title style's size and family stay.
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    titles->addWidget(title);
    auto *subtitle = new PlainLabel(QStringLiteral("Run things on a computer from your other "
                                                   "devices."),
                                    TextStyle::body, StatusTone::secondary);
    subtitle->setWrapping();
    titles->addWidget(subtitle);
    // Stretch 1 gives the titles all width beside the fixed-size mark, so the subtitle wraps
    // there.
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto *question = new PlainLabel(QStringLiteral("What should this computer do? You can choose "
                                                   "both, and change it later in Settings."),
                                    TextStyle::body);
    question->setWrapping();
    layout->addWidget(question);
    layout->addWidget(m_hosting);
    layout->addWidget(m_remote);
    // Keeps the cards at the top when the page is taller than its content.
    layout->addStretch(1);

    // Set before connecting, so any toggle these first values cause can't call back into the flow.
    m_hosting->setChecked(flow.wantsHosting());
    m_remote->setChecked(flow.wantsRemote());
    connect(m_hosting, &RoleChoice::toggled, &flow, &OnboardingFlow::setWantsHosting);
    connect(m_remote, &RoleChoice::toggled, &flow, &OnboardingFlow::setWantsRemote);
}

void WelcomePage::changeEvent(QEvent *event)
{
    // Any other change is left to the base handler alone.
    if (event->type() == QEvent::PaletteChange)
        showMark();
    QWidget::changeEvent(event);
}

void WelcomePage::showMark()
{
    // In the text's colour, the mark stands out from a dark window as from a light one.
    m_mark->setPixmap(QPixmap::fromImage(QuorvelMark::image(
        false, iconSide, devicePixelRatioF(), palette().color(QPalette::WindowText))));
}

} // namespace Quorvel
