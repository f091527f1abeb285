/*
 * Asks for the pairing code of the host that the session says needs pairing, and sends a
 * well-formed code to the front. followStatus runs on each status change and takes the host and
 * reason from the status, or drops the kept code when pairing is no longer asked. submit clears
 * the field and keeps the code in m_submitted, so that a later status saying the code could not be
 * saved puts it back. Pair is enabled only while the field parses as a token, and the code-file
 * notice follows PairingCodes once a host is known.
 */
#include "QuorvelClientViews/PairingView.h"

#include "QuorvelClientUI/HostSession.h"
#include "QuorvelClientUI/PairingCodes.h"
#include "QuorvelClientUI/RemoteFront.h"
#include "QuorvelCore/Model/PairingToken.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/OpeningFocus.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int pairingStackSpacing = 8;

} // namespace

PairingView::PairingView(RemoteFront *front, HostSession *session, PairingCodes *codes,
                         QWidget *parent)
    : QWidget(parent), m_front(front), m_session(session), m_codes(codes),
      m_title(
          new SymbolLabel(QStringLiteral("key"), {}, TextStyle::headline, StatusTone::none, this)),
      m_instruction(new PlainLabel({}, TextStyle::caption, StatusTone::secondary, this)),
      m_field(new LineField(this)),
      m_reason(new PlainLabel({}, TextStyle::caption, StatusTone::orange, this)),
      m_codeFile(new PlainLabel({}, TextStyle::caption, StatusTone::secondary, this)),
      m_pair(new QPushButton(QStringLiteral("Pair"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(pairingStackSpacing);
    m_title->textLabel()->setWrapping();
    m_instruction->setWrapping();
    m_reason->setWrapping();
    m_codeFile->setWrapping();
    m_field->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"));
    applyTextStyle(m_field, TextStyle::body, true);
    // The window that shows the view opens with the code field ready for the code.
    OpeningFocus::setOpensOn(m_field);
    m_pair->setDefault(true);
    layout->addWidget(m_title);
    layout->addWidget(m_instruction);
    layout->addWidget(m_field);
    layout->addWidget(m_reason);
    layout->addWidget(m_codeFile);
    layout->addWidget(m_pair, 0, Qt::AlignLeft);

    connect(m_field, &QLineEdit::textChanged, this, &PairingView::refreshButton);
    connect(m_field, &QLineEdit::returnPressed, this, &PairingView::submit);
    connect(m_pair, &QPushButton::clicked, this, &PairingView::submit);
    // Both stay hidden until a reason or a file notice says otherwise.
    m_reason->hide();
    m_codeFile->hide();
    // Sets the button from the empty field before any text arrives.
    refreshButton();
    if (m_codes)
        connect(m_codes, &PairingCodes::fileNoticeChanged, this, [this] {
            // Before any host is known the notice stays hidden; setHost shows it then.
            if (m_host)
                showCodeFile();
        });
    if (m_session) {
        connect(m_session, &HostSession::statusChanged, this, &PairingView::followStatus);
        // Applies the status already held, since statusChanged reports only later ones.
        followStatus();
    }
}

void PairingView::followStatus()
{
    const ClientConnectionStatus &status = m_session->status();
    // Any other status drops the kept code but leaves the shown host and texts as they were.
    if (status.kind() != ClientConnectionStatus::Kind::needsPairing || !status.host()) {
        m_submitted.reset();
        return;
    }
    setHost(*status.host(), status.reason());
    // With no code in flight, only the host and reason are refreshed.
    if (!m_submitted)
        return;
    // The code could not be saved (the keyring's question cancelled, a full disk): it goes back
    // into the field, selected, so that Pair can be pressed again. Any other answer ends the
    // code's journey.
    if (status.reason() && m_codes && status.reason() == m_codes->unsavedCodeReason() &&
        m_field->text().isEmpty()) {
        m_field->setText(*m_submitted);
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    }
    // While the reason is the keyring-wait text the code stays kept, so a later unsaved-code
    // reason can still bring it back.
    if (status.reason() != PairingCodes::keyringWaitText)
        m_submitted.reset();
}

void PairingView::setHost(const DiscoveredHost &host, const std::optional<QString> &reason)
{
    // A different host clears the field and any kept code, so one host's code is never put back
    // for another. The same host keeps both.
    if (m_host != host) {
        m_host = host;
        m_field->clear();
        m_submitted.reset();
    }
    m_title->set(QStringLiteral("key"), QStringLiteral("Pair with ") + host.shownName(),
                 StatusTone::none);
    // The host shows its code in its settings and in its set-up, never in its menu.
    m_instruction->setText(QStringLiteral("Enter the pairing code shown in Quorvel Settings (the "
                                          "This Computer tab) or in Set Up Quorvel on ") +
                           host.shownName() + QLatin1Char('.'));
    // The reason line hides when the status gives none.
    m_reason->setVisible(reason.has_value());
    m_reason->setText(reason.value_or(QString()));
    showCodeFile();
}

void PairingView::showCodeFile()
{
    const std::optional<QString> codeFile = m_codes ? m_codes->fileNotice() : std::nullopt;
    m_codeFile->setVisible(codeFile.has_value());
    m_codeFile->setText(codeFile.value_or(QString()));
}

void PairingView::submit()
{
    const QString text = m_field->text();
    // returnPressed reaches here too, so the button's disabled state alone does not guard against
    // an unparsable code. A missing front or host also makes this do nothing.
    if (!m_front || !m_host || !PairingToken::parse(text)) {
        return;
    }
    // Copied, so the call gets a host that a status change during it cannot alter.
    const DiscoveredHost host = *m_host;
    // Cleared and kept before the call, so a status about the unsaved code, even one sent during
    // the call, finds m_submitted set and the field empty.
    m_field->clear();
    m_submitted = text;
    m_front->submitPairingCode(text, host);
}

void PairingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing focuses the field with its text selected, so typing replaces any old code.
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

QString PairingView::titleText() const
{
    return m_title->text();
}

QString PairingView::instructionText() const
{
    return m_instruction->text();
}

QString PairingView::reasonText() const
{
    // A hidden line reads as empty, matching what is on screen.
    return m_reason->isHidden() ? QString() : m_reason->text();
}

QString PairingView::codeFileText() const
{
    return m_codeFile->isHidden() ? QString() : m_codeFile->text();
}

void PairingView::refreshButton()
{
    m_pair->setEnabled(PairingToken::parse(m_field->text()).has_value());
}

} // namespace Quorvel
