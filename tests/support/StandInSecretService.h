#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Quorvel {

class SecretServiceObject;

// A Secret Service of the test's own, on a private session bus that this process then uses: a
// keyring with no default collection, as on a computer where nothing was saved yet. Saving asks
// it to create one, and it asks the user first (a prompt); the test answers the question when it
// likes, or dismisses it, and may make the keyring refuse the item afterwards. Items it took are
// found and read back as a keyring's are, so a code saved here is there for the next read.
// Start it before anything in the process talks to the session bus.
class StandInSecretService : public QObject {
    Q_OBJECT

public:
    // Whether the bus has the keyring at all: a minimal window-manager session has a session bus
    // and no Secret Service on it, and none the bus could start.
    enum class Serving { keyring, nothing };

    StandInSecretService();
    ~StandInSecretService() override;

    bool start(Serving serving = Serving::keyring);
    // The keyring comes or goes while the test runs, as when one is installed or ends.
    bool setServing(Serving serving);
    // Back to an empty keyring with no default collection that accepts items.
    void reset();
    // The default collection is there already, as once the user answered the first question.
    void makeCollection();
    // The private bus daemon's process, for a test that stops it.
    qint64 busProcess() const { return m_bus.processId(); }

    // The keyring's question is on screen, unanswered.
    bool asking() const;
    // The user answers it: a password for the new keyring, or dismissing it.
    void answer(bool dismissed);
    // Items are refused even once the keyring exists.
    void setRefusesItems(bool refuses);
    int storedItems() const;
    // The label of each item, in the order they were made.
    QStringList labels() const;

signals:
    void askingChanged();

private:
    QTemporaryDir m_folder;
    QProcess m_bus;
    QDBusConnection m_connection{QString()};
    std::unique_ptr<SecretServiceObject> m_object;
    bool m_objectRegistered = false;
};

} // namespace Quorvel
