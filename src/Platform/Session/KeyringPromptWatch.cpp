#include "Platform/Session/KeyringPromptWatch.h"

#include "Platform/Session/SecretServicePresence.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace Quorvel {

namespace {

const QString promptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString completedSignal = QStringLiteral("Completed");

} // namespace

KeyringPromptWatch::KeyringPromptWatch(QDBusConnection bus, const SecretServicePresence *presence,
                                       QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_presence(presence)
{
    // Every sender and every path: prompts are objects the service makes for each question.
    m_bus.connect(QString(), QString(), promptInterface, completedSignal, this,
                  SLOT(completed(bool, QDBusVariant, QDBusMessage)));
}

KeyringPromptWatch::~KeyringPromptWatch()
{
    m_bus.disconnect(QString(), QString(), promptInterface, completedSignal, this,
                     SLOT(completed(bool, QDBusVariant, QDBusMessage)));
}

void KeyringPromptWatch::completed(bool wasDismissed, const QDBusVariant &,
                                   const QDBusMessage &message)
{
    // The keyring's own prompts only: its name changed owner (if it did) before it could ask.
    if (wasDismissed && m_presence && !m_presence->owner().isEmpty() &&
        message.service() == m_presence->owner())
        emit dismissed();
}

} // namespace Quorvel
