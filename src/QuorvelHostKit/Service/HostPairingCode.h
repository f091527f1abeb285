#pragma once

#include "Platform/Files/PendingWrite.h"
#include "QuorvelCore/Model/PairingToken.h"

#include <QObject>

namespace Quorvel {

// The pairing code this host runs with, and its file: the code is loaded or made at once, and a
// code whose write failed waits in the file's pending write until it is stored, so that the next
// start finds the code devices paired with in this run. Observed fields notify only when their
// value changes.
class HostPairingCode : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)

public:
    explicit HostPairingCode(PendingWrite::Timings retry, QObject *parent = nullptr);

    const PairingToken &token() const { return m_token; }
    // False while the code in use is not saved yet: a start now would make yet another code.
    bool saved() const { return m_saved; }
    // Puts a new code in force. Answers whether it was saved; one that was not is tried again
    // until it is, and lasts only this run until then.
    bool renew();

signals:
    void tokenChanged();
    void savedChanged();

private:
    // Before the code: loading it may start a write that waits.
    PendingWrite m_file;
    PairingToken m_token;
    bool m_saved = true;
};

} // namespace Quorvel
