/*
 * Shows a checkbox bound to the host's editing setting, a line explaining the current choice, and
 * a warning shown only while the deck reports a problem. A click writes the setting. The click,
 * the setting's allowedChanged, the deck's problemChanged and each show all end in refresh, which
 * re-reads both sources. Either source may be null or be destroyed; refresh then leaves that part
 * as it last was.
 */
#include "QuorvelHostViews/DeckEditingView.h"

#include "QuorvelHostKit/Service/HostDeckInForce.h"
#include "QuorvelHostKit/Service/HostEditingSetting.h"
#include "QuorvelHostViews/HostViewRules.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Vertical gap, in pixels, between the switch, the explanation and the problem line.
constexpr int blockSpacing = 4;
// A long problem wraps downward, up to this many lines.
constexpr int problemLines = 4;

} // namespace

DeckEditingView::DeckEditingView(HostEditingSetting *editing, HostDeckInForce *deck,
                                 QWidget *parent)
    : QWidget(parent), m_editing(editing), m_deck(deck),
      m_switch(new WrappingCheckBox(QStringLiteral("Allow editing actions from other devices"),
                                    this)),
      m_explanation(new PlainLabel({}, TextStyle::caption2, StatusTone::secondary, this)),
      m_problem(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), {},
                                TextStyle::caption2, StatusTone::orange, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(blockSpacing);
    applyTextStyle(m_switch, TextStyle::caption);
    m_explanation->setWrapping();
    m_problem->textLabel()->setWrapping(problemLines);
    layout->addWidget(m_switch);
    layout->addWidget(m_explanation);
    layout->addWidget(m_problem);

    // After writing the choice, refresh reads the setting back, so the box and the explanation
    // follow what the setting holds. With no setting, the box keeps its own toggled state and the
    // explanation stays as it was.
    connect(m_switch, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_editing) {
            m_editing->setAllowed(checked);
        }
        refresh();
    });
    if (m_editing) {
        connect(m_editing, &HostEditingSetting::allowedChanged, this, &DeckEditingView::refresh);
    }
    if (m_deck) {
        connect(m_deck, &HostDeckInForce::problemChanged, this, &DeckEditingView::refresh);
    }
    refresh();
}

QString DeckEditingView::explanation() const
{
    return m_explanation->text();
}

QString DeckEditingView::problemText() const
{
    // A hidden label keeps its last text, so the hidden state, not the text, decides whether a
    // problem is reported.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void DeckEditingView::showEvent(QShowEvent *event)
{
    // The reload comes before refresh; otherwise refresh would show the value held before the
    // reload.
    if (m_editing) {
        m_editing->reload();
    }
    refresh();
    QWidget::showEvent(event);
}

void DeckEditingView::refresh()
{
    if (m_editing) {
        const bool allowed = m_editing->allowed();
        m_switch->setChecked(allowed);
        m_explanation->setText(HostViewRules::deckEditingExplanation(allowed));
    }
    if (!m_deck) {
        return;
    }
    const std::optional<QString> &problem = m_deck->problem();
    // An empty optional hides the label but does not clear its text.
    m_problem->setHidden(!problem);
    if (problem) {
        m_problem->set(QStringLiteral("exclamationmark.triangle.fill"),
                       QStringLiteral("deck.json was not applied: ") + *problem,
                       StatusTone::orange);
    }
}

} // namespace Quorvel
