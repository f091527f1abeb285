#pragma once

// A host in a process of its own for the benchmarks that measure the host as devices see it: the
// program runs itself with serveFlag, which serves QUORVEL_DECK (or the sample deck) with the code
// in QUORVEL_TOKEN from a temporary data folder and prints "port N" once it listens.

#include "BenchSupport.h"
#include "FakeServiceNetwork.h"
#include "QuorvelCore/Link/HostConnection.h"
#include "QuorvelHostKit/Service/HostCoordinator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace Quorvel::Bench {

inline const QString serveFlag = QStringLiteral("--serve");
// The button the bench decks hold; a device counts the busy marks of its state.
inline const QString buttonID = QStringLiteral("true");

inline int serve()
{
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    Testing::FakeServiceNetwork network;
    HostCoordinator::Options options;
    options.discovery = &network;
    HostCoordinator coordinator(options);
    QObject::connect(&coordinator.listenerStatus(), &HostListenerStatus::changed, [&coordinator] {
        if (coordinator.listenerStatus().text().startsWith(QStringLiteral("listening on :"))) {
            std::printf("port %u\n", unsigned(coordinator.port().value_or(0)));
            std::fflush(stdout);
        }
    });
    coordinator.start();
    return QCoreApplication::exec();
}

// A host process of this program; killed when dropped.
class HostProcess {
public:
    // program: the benchmark program that serves; this one unless a build to compare is named.
    explicit HostProcess(const std::optional<QString> &deckPath, const PairingToken &code,
                         const QString &program = QCoreApplication::applicationFilePath())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QUORVEL_DECK"));
        if (deckPath) {
            environment.insert(QStringLiteral("QUORVEL_DECK"), *deckPath);
        }
        environment.insert(QStringLiteral("QUORVEL_TOKEN"), code.normalized());
        m_process.setProcessEnvironment(environment);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, {serveFlag});
    }
    ~HostProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    std::optional<quint16> port()
    {
        if (!spinUntil([this] { return m_process.canReadLine(); })) {
            return std::nullopt;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("port ")) {
            return std::nullopt;
        }
        return quint16(line.mid(5).toUInt());
    }

    // The resident set in MiB, from the kernel's account of the process.
    double residentMiB() const { return Bench::residentMiB(m_process.processId()); }

private:
    QProcess m_process;
};

// A paired device that counts what it receives.
class Device {
public:
    Device(quint16 port, const PairingToken &code)
        : m_connection(QStringLiteral("127.0.0.1"), port, QStringLiteral("Bench"), code)
    {
        QObject::connect(&m_connection, &HostConnection::eventOccurred, &m_connection,
                         [this, code](const HostConnection::Event &event) {
                             if (const auto *message = std::get_if<Message>(&event)) {
                                 receive(*message, code);
                             }
                         });
        m_connection.start();
    }

    void send(const Message &message) { m_connection.send(message); }

    bool paired = false;
    int results = 0;
    int busyMarks = 0;
    // Refusals, such as the answer to a press of an action the deck lacks.
    int errors = 0;

private:
    void receive(const Message &message, const PairingToken &code)
    {
        if (const auto *challenge = message.as<Message::Challenge>()) {
            send(Message(Message::Hello{QStringLiteral("Bench"), Message::protocolVersion,
                                        code.proof(challenge->nonce), std::nullopt}));
        } else if (message.as<Message::StateUpdate>()) {
            paired = true;
            for (const ControlState &state : message.as<Message::StateUpdate>()->states) {
                busyMarks += state.id == buttonID && state.isBusy;
            }
        } else if (message.as<Message::ActionResult>()) {
            ++results;
        } else if (message.as<Message::Error>()) {
            ++errors;
        }
    }

    HostConnection m_connection;
};

} // namespace Quorvel::Bench
