#include "QuorvelHostKit/Service/DeckParseAside.h"

#include "QuorvelHostKit/Service/DeckStore.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

namespace Quorvel {

// Whether a parse runs aside, told across threads.
struct DeckParseAside::Shared {
    QMutex mutex;
    QWaitCondition ended;
    bool running = false;
};

DeckParseAside::DeckParseAside(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_shared(std::make_shared<Shared>())
{}

DeckParseAside::~DeckParseAside()
{
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->running)
        m_shared->ended.wait(&m_shared->mutex);
}

void DeckParseAside::parse(QByteArray bytes)
{
    ++m_generation;
    if (m_running) {
        m_waiting = std::move(bytes);
        return;
    }
    start(std::move(bytes));
}

void DeckParseAside::cancel()
{
    ++m_generation;
    m_waiting.reset();
}

void DeckParseAside::start(QByteArray bytes)
{
    m_running = true;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->running = true;
    }
    QThreadPool::globalInstance()->start(
        [this, shared = m_shared, bytes = std::move(bytes), generation = m_generation] {
            Outcome outcome;
            DeckStore::LoadError error = DeckStore::LoadError::invalidDeck({});
            outcome.deck = DeckStore::parse(bytes, &error, &outcome.message);
            if (!outcome.deck)
                outcome.problem = error.errorDescription();
            // Posted before the end is told: the owner, waiting for the end in its destructor,
            // is still whole, and drops the outcome with itself.
            QMetaObject::invokeMethod(
                this,
                [this, outcome = std::move(outcome), generation]() mutable {
                    finished(std::move(outcome), generation);
                },
                Qt::QueuedConnection);
            QMutexLocker lock(&shared->mutex);
            shared->running = false;
            shared->ended.wakeAll();
        });
}

void DeckParseAside::finished(Outcome outcome, quint64 generation)
{
    m_running = false;
    if (m_waiting)
        start(*std::exchange(m_waiting, std::nullopt));
    if (generation == m_generation)
        m_handler(std::move(outcome));
}

} // namespace Quorvel
