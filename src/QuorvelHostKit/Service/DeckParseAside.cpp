#include "QuorvelHostKit/Service/DeckParseAside.h"

#include "QuorvelCore/Model/DeckValidator.h"
#include "QuorvelHostKit/Service/DeckStore.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

namespace Quorvel {

// Whether a job runs aside, told across threads.
struct DeckParseAside::Shared {
    QMutex mutex;
    QWaitCondition ended;
    bool running = false;
};

DeckParseAside::DeckParseAside(Handler handler, InForce inForce, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_inForce(std::move(inForce)),
      m_shared(std::make_shared<Shared>())
{}

DeckParseAside::~DeckParseAside()
{
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->running)
        m_shared->ended.wait(&m_shared->mutex);
}

void DeckParseAside::parse(QByteArray bytes)
{
    ++m_edits;
    // Their outcome would not be told: only the newest edit is.
    std::erase_if(m_waiting, [](const Job &job) { return job.bytes.has_value(); });
    m_waiting.push_back(Job{std::move(bytes), std::nullopt, {}, m_edits});
    startNext();
}

void DeckParseAside::check(Deck deck, Handler done)
{
    m_waiting.push_back(Job{std::nullopt, std::move(deck), std::move(done), m_edits});
    startNext();
}

void DeckParseAside::cancel()
{
    ++m_edits;
    std::erase_if(m_waiting, [](const Job &job) { return job.bytes.has_value(); });
}

void DeckParseAside::startNext()
{
    if (m_running || m_waiting.empty())
        return;
    m_running = true;
    Job job = std::move(m_waiting.front());
    m_waiting.pop_front();
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->running = true;
    }
    // Taken as the job starts, after every outcome before it was put in force.
    std::shared_ptr<const Deck> inForce = m_inForce ? m_inForce() : nullptr;
    QThreadPool::globalInstance()->start(
        [this, shared = m_shared, job = std::move(job), inForce = std::move(inForce)]() mutable {
            Outcome outcome = run(job, std::move(inForce));
            // Posted before the end is told: the owner, waiting for the end in its destructor,
            // is still whole, and drops the outcome with itself.
            QMetaObject::invokeMethod(
                this,
                [this, outcome = std::move(outcome), job = std::move(job)]() mutable {
                    finished(std::move(outcome), std::move(job));
                },
                Qt::QueuedConnection);
            QMutexLocker lock(&shared->mutex);
            shared->running = false;
            shared->ended.wakeAll();
        });
}

DeckParseAside::Outcome DeckParseAside::run(Job &job, std::shared_ptr<const Deck> inForce)
{
    Outcome outcome;
    std::optional<Deck> deck;
    if (job.bytes) {
        DeckStore::LoadError error = DeckStore::LoadError::invalidDeck({});
        deck = DeckStore::parse(*job.bytes, &error, &outcome.message);
        if (!deck)
            outcome.problem = error.errorDescription();
    } else {
        outcome.problems = DeckValidator::problems(*job.deck);
        // The host escapes more than a device may have sent, so a deck that just fit in the
        // request could still be too large to reach the devices.
        if (const std::optional<QString> tooLarge =
                DeckStore::deckMessageProblem(*job.deck, &outcome.message))
            outcome.problems.append(*tooLarge);
        // A deck that does not encode for the file is the save's failure, told by the save.
        if (outcome.problems.isEmpty())
            outcome.fileBytes = DeckStore::fileBytes(*job.deck).value_or(QByteArray());
        if (outcome.problems.isEmpty())
            deck = std::move(job.deck);
        else
            outcome.message.clear();
    }
    if (deck) {
        auto made = std::make_shared<const Deck>(std::move(*deck));
        outcome.index = ControlIndex(*made);
        outcome.sameAsCompared = inForce && *inForce == *made;
        outcome.deck = std::move(made);
    }
    outcome.compared = std::move(inForce);
    return outcome;
}

void DeckParseAside::finished(Outcome outcome, Job job)
{
    // Still running while the outcome is told: what the handler asks for waits its turn, after
    // every job asked for before it.
    if (job.bytes) {
        if (job.edits == m_edits)
            m_handler(std::move(outcome));
    } else {
        outcome.fileEditedSince = job.edits != m_edits;
        job.done(std::move(outcome));
    }
    m_running = false;
    startNext();
}

} // namespace Quorvel
