/*
 * Drives the three-step add-action sheet. It holds the step number and the chosen kind, and passes
 * every change of its details, its review and the editor's client on as one changed signal. The
 * details and the review keep references to the flow's own copy of the existing actions; that
 * member is declared before them, so it is filled before they are built. A preset, an idea, a
 * draft from the details and "something else" all go through enterReview, which reads the kind
 * from the control itself. The header and footer hold no state: they are worked out from the step
 * and the review on each call.
 */
#include "QuorvelClientUI/Editor/AddActionFlow.h"

#include "QuorvelClientUI/Editor/ActionMakers.h"
#include "QuorvelClientUI/Editor/AddActionRules.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"

namespace Quorvel {

namespace {

// The steps: what the action does, its details, the review.
constexpr int intentStep = 1;
constexpr int detailsStep = 2;
constexpr int reviewStep = 3;

} // namespace

// A preset wins over a start intent; with neither, the flow stays on step 1 with the default kind.
AddActionFlow::AddActionFlow(DeckEditorClient &client, std::vector<Control> existing,
                             const std::optional<Control> &preset,
                             std::optional<Intent> startIntent, QObject *parent)
    : QObject(parent), m_client(client), m_existing(std::move(existing)), m_preset(preset),
      m_details(client, m_existing), m_review(client, m_existing)
{
    connect(&m_details, &AddActionDetails::changed, this, &AddActionFlow::changed);
    connect(&m_review, &AddActionReview::changed, this, &AddActionFlow::changed);
    if (m_preset) {
        enterReview(*m_preset);
    } else if (startIntent) {
        m_intent = *startIntent;
        m_step = detailsStep;
        // Opening straight onto the app-control details asks for a fresh catalog, just as choosing
        // that kind does.
        askForAppControlsWhenListed();
    }
    // The subtitles, ideas and host name read the client live, so its changes are passed on as the
    // sheet's own.
    connect(&m_client, &DeckEditorClient::catalogChanged, this, &AddActionFlow::changed);
    connect(&m_client, &DeckEditorClient::hostInfoChanged, this, &AddActionFlow::changed);
    connect(&m_client, &DeckEditorClient::statusChanged, this, &AddActionFlow::changed);
}

QString AddActionFlow::hostName() const
{
    return m_client.hostName();
}

void AddActionFlow::chooseIntent(Intent intent)
{
    m_intent = intent;
    m_step = detailsStep;
    askForAppControlsWhenListed();
    emit changed();
}

// Runs after every move onto the details step: opening on a start intent, choosing a kind, and
// going back from the review.
void AddActionFlow::askForAppControlsWhenListed()
{
    // Apps start and stop offering controls at any time; the catalog the editor holds may be
    // from before they did.
    if (m_step == detailsStep && m_intent == Intent::appControl && m_client.canEditDeck())
        m_client.requestCatalog();
}

std::vector<DeckIdeas::Idea> AddActionFlow::ideas() const
{
    return DeckIdeas::ideas(m_client.catalog(), m_existing);
}

void AddActionFlow::chooseIdea(const DeckIdeas::Idea &idea)
{
    enterReview(idea.control);
}

// Without a catalog the shortcut count is 0 and the app list is empty, so the card falls back to
// its generic wording.
QString AddActionFlow::subtitle(Intent intent) const
{
    const std::optional<HostCatalog> catalog = m_client.catalog();
    QStringList appNames;
    if (catalog) {
        for (const HostCatalog::AppControls &provider : catalog->appControls)
            appNames.append(provider.name);
    }
    return AddActionIntent::subtitle(intent, catalog ? int(catalog->shortcuts.size()) : 0,
                                     hostName(), appNames);
}

// Example: on step 2 with kind shortcut, the labels are the shortcut title (done), "Pick it"
// (current) and "Try it and name it" (to come). On step 3 the middle label becomes the review's
// picked summary, if it has one.
QList<AddActionFlow::ProgressLabel> AddActionFlow::progress() const
{
    const QString first =
        m_step < detailsStep ? tr("What it does") : AddActionIntent::title(m_intent);
    const std::optional<QString> summary =
        m_step >= reviewStep ? m_review.pickedSummary() : std::nullopt;
    const QStringList texts{first, summary.value_or(tr("Pick it")), tr("Try it and name it")};
    QList<ProgressLabel> labels;
    for (int n = 1; n <= int(texts.size()); ++n) {
        const auto mark = n < m_step    ? ProgressLabel::Mark::done
                          : n == m_step ? ProgressLabel::Mark::current
                                        : ProgressLabel::Mark::toCome;
        labels.append({texts.at(n - 1), mark});
    }
    return labels;
}

// A flow opened on a preset never offers back, so on its review the left slot is empty; only step
// 1 offers "something else".
AddActionFlow::LeftSlot AddActionFlow::leftSlot() const
{
    if (m_step >= detailsStep && !m_preset)
        return LeftSlot::back;
    if (m_step == intentStep)
        return LeftSlot::somethingElse;
    return LeftSlot::none;
}

// Add shows once the review holds a draft; whether it can be pressed is a separate question for
// canAdd.
AddActionFlow::RightSlot AddActionFlow::rightSlot() const
{
    if (m_step == detailsStep)
        return RightSlot::continueButton;
    if (m_step == reviewStep && m_review.draft())
        return RightSlot::addButton;
    return RightSlot::none;
}

bool AddActionFlow::canContinue() const
{
    return m_details.canContinue(m_intent);
}

bool AddActionFlow::canAdd() const
{
    return m_review.canAdd();
}

// Checked against leftSlot, so a call the footer would not allow does nothing. Leaving a step
// clears the last try's result.
void AddActionFlow::back()
{
    if (leftSlot() != LeftSlot::back)
        return;
    --m_step;
    m_review.tries().clearResult();
    askForAppControlsWhenListed();
    emit changed();
}

// Skips the details: it reviews an empty shell command whose id avoids the existing ones.
void AddActionFlow::somethingElse()
{
    enterReview(
        commandControl(Action::Kind::shell, QString(), AddActionRules::usedIDs(m_existing)));
}

// Does nothing off the details step, or while the details cannot make a draft yet.
void AddActionFlow::continueToReview()
{
    if (m_step != detailsStep)
        return;
    if (const std::optional<Control> draft = m_details.draft(m_intent))
        enterReview(*draft);
}

std::optional<Control> AddActionFlow::add() const
{
    return canAdd() ? m_review.finishedControl() : std::nullopt;
}

// The kind is set from the control, so going back from the review lands on the details of the kind
// it really is.
void AddActionFlow::enterReview(const Control &control)
{
    m_intent = AddActionIntent::of(control);
    m_step = reviewStep;
    // One change for the whole move: the review's own is held back until the step is set.
    const QSignalBlocker blocker(&m_review);
    m_review.enter(control);
    emit changed();
}

} // namespace Quorvel
