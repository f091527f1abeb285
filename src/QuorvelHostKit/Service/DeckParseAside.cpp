#include "QuorvelHostKit/Service/DeckParseAside.h"

#include "QuorvelCore/Model/DeckValidator.h"
#include "QuorvelHostKit/Service/DeckStore.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <utility>

namespace Quorvel {

// Where one job handed to the pool stands, told across threads. Each job has its own: the end of
// a job is told after its outcome was posted, so the loop may take that outcome and hand the next
// job over first, and the late end must not touch the next job's stage (it made that job find
// itself given up, and never run: its device was never answered, and no job ran after it).
struct DeckParseAside::Shared {
    enum class Stage {
        // None, or one given up before it began.
        none,
        // Waiting for a thread of the pool.
        waiting,
        // Running: it posts its outcome to the owner, which must stay whole until it ends.
        running,
    };

    QMutex mutex;
    QWaitCondition ended;
    Stage stage = Stage::none;
};

DeckParseAside::DeckParseAside(Handler handler, InForce inForce, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_inForce(std::move(inForce)),
      m_shared(std::make_shared<Shared>())
{}

DeckParseAside::~DeckParseAside()
{
    abandon();
    // A job running aside posts its outcome here: this stays whole until it has.
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->stage == Shared::Stage::running)
        m_shared->ended.wait(&m_shared->mutex);
}

void DeckParseAside::parse(QByteArray bytes)
{
    ++m_edits;
    // Their outcome would not be told: only the newest edit is.
    std::erase_if(m_waiting, [](const Job &job) { return job.file; });
    m_waiting.push_back(Job{Work{std::move(bytes), std::nullopt}, true, {}, m_edits});
    startNext();
}

void DeckParseAside::check(Deck deck, Handler done)
{
    m_waiting.push_back(Job{Work{std::nullopt, std::move(deck)}, false, std::move(done), m_edits});
    startNext();
}

void DeckParseAside::cancel()
{
    ++m_edits;
    std::erase_if(m_waiting, [](const Job &job) { return job.file; });
}

void DeckParseAside::abandon()
{
    m_abandoned = true;
    ++m_edits;
    {
        // Not begun: it never will, and touches nothing of this when its thread comes.
        QMutexLocker lock(&m_shared->mutex);
        if (m_shared->stage == Shared::Stage::waiting)
            m_shared->stage = Shared::Stage::none;
    }
    std::deque<Job> left = std::exchange(m_waiting, {});
    if (m_current)
        left.push_front(std::move(*std::exchange(m_current, std::nullopt)));
    m_running = false;
    // A device's deck is always told: whoever waits for it (a device's request) ends now rather
    // than never. What a handler asks for meanwhile waits for the next abandon(), this object's
    // end at the latest.
    for (Job &job : left) {
        if (job.file)
            continue;
        Outcome outcome;
        outcome.abandoned = true;
        job.done(std::move(outcome));
    }
}

void DeckParseAside::startNext()
{
    if (m_running || m_abandoned || m_waiting.empty())
        return;
    m_running = true;
    m_current = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The job before may still be telling its end, on its own stage.
    m_shared = std::make_shared<Shared>();
    m_shared->stage = Shared::Stage::waiting;
    // Taken as the job starts, after every outcome before it was put in force.
    std::shared_ptr<const Deck> inForce = m_inForce ? m_inForce() : nullptr;
    QThreadPool::globalInstance()->start([this, shared = m_shared,
                                          work = std::move(m_current->work),
                                          inForce = std::move(inForce)]() mutable {
        {
            QMutexLocker lock(&shared->mutex);
            if (shared->stage != Shared::Stage::waiting)
                return;
            shared->stage = Shared::Stage::running;
        }
        Outcome outcome = run(work, std::move(inForce));
        // Posted before the end is told: the owner, waiting for the end in its destructor, is
        // still whole, and drops the outcome with itself.
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)]() mutable { finished(std::move(outcome)); },
            Qt::QueuedConnection);
        QMutexLocker lock(&shared->mutex);
        shared->stage = Shared::Stage::none;
        shared->ended.wakeAll();
    });
}

DeckParseAside::Outcome DeckParseAside::run(Work &work, std::shared_ptr<const Deck> inForce)
{
    Outcome outcome;
    std::optional<Deck> deck;
    if (work.bytes) {
        DeckStore::LoadError error = DeckStore::LoadError::invalidDeck({});
        deck = DeckStore::parse(*work.bytes, &error, &outcome.message);
        if (!deck)
            outcome.problem = error.errorDescription();
    } else {
        outcome.problems = DeckValidator::problems(*work.deck);
        // The host escapes more than a device may have sent, so a deck that just fit in the
        // request could still be too large to reach the devices.
        if (const std::optional<QString> tooLarge =
                DeckStore::deckMessageProblem(*work.deck, &outcome.message))
            outcome.problems.append(*tooLarge);
        // A deck that does not encode for the file is the save's failure, told by the save.
        if (outcome.problems.isEmpty())
            outcome.fileBytes = DeckStore::fileBytes(*work.deck).value_or(QByteArray());
        if (outcome.problems.isEmpty())
            deck = std::move(work.deck);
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

void DeckParseAside::finished(Outcome outcome)
{
    // Given up meanwhile (abandon()): its device, if any, was told then.
    if (!m_current)
        return;
    Job job = std::move(*std::exchange(m_current, std::nullopt));
    // Still running while the outcome is told: what the handler asks for waits its turn, after
    // every job asked for before it.
    if (job.file) {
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
