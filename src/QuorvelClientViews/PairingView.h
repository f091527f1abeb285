#pragma once

#include "QuorvelCore/Discovery/DiscoveredHost.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace Quorvel {

class HostSession;
class PairingCodes;
class PlainLabel;
class RemoteFront;
class SymbolLabel;

// Asks for one host's pairing code and hands a well-formed one to the front, and says why the
// session asks, following it (the keyring's wait, its refusal, a refused code) wherever the view
// is. The field empties whenever the host changes, so a code typed for one host never goes to
// another; a code the keyring refused comes back to it. On a desktop with no keyring it says
// where the codes are kept instead. Whenever the view
// shows (opened, or back after a refused code) the field takes the focus with its text selected:
// the code is all the user has to type here, and a new one replaces the old.
class PairingView : public QWidget {
    Q_OBJECT
public:
    // Follows the session's status; the codes say where they are kept and why one was not saved.
    PairingView(RemoteFront *front, HostSession *session, PairingCodes *codes,
                QWidget *parent = nullptr);

    // The host that asked, and why when there is a reason.
    void setHost(const DiscoveredHost &host, const std::optional<QString> &reason);
    const std::optional<DiscoveredHost> &host() const { return m_host; }

    // Submits the typed text when it parses as a pairing code; otherwise does nothing.
    void submit();

    QLineEdit *field() const { return m_field; }
    QPushButton *pairButton() const { return m_pair; }
    QString titleText() const;
    QString instructionText() const;
    // The reason as shown, empty while hidden.
    QString reasonText() const;
    // Where codes are kept without a keyring, empty while hidden.
    QString codeFileText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshButton();
    void followStatus();
    // The notice about the code file, as the codes tell it now.
    void showCodeFile();

    QPointer<RemoteFront> m_front;
    QPointer<HostSession> m_session;
    QPointer<PairingCodes> m_codes;
    std::optional<DiscoveredHost> m_host;
    SymbolLabel *m_title;
    PlainLabel *m_instruction;
    QLineEdit *m_field;
    PlainLabel *m_reason;
    PlainLabel *m_codeFile;
    QPushButton *m_pair;
    // The code last handed to the front, while its save is still to be answered.
    std::optional<QString> m_submitted;
};

} // namespace Quorvel
