/*
 * Shows a card's problem strings as wrapped warning labels, all replaced on each call; starts
 * hidden and stays hidden for an empty list.
 */
#include "QuorvelEditorViews/CardProblems.h"

#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolLabel.h"

#include <QVBoxLayout>

namespace Quorvel {

CardProblems::CardProblems(int spacing, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    hide();
}

void CardProblems::setProblems(const QStringList &problems)
{
    // Each old label goes with its layout item, so no label from an earlier list stays behind.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &problem : problems) {
        auto *label = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), problem,
                                      TextStyle::caption, StatusTone::orange, this);
        label->setObjectName(QStringLiteral("problem"));
        label->textLabel()->setWrapping();
        m_layout->addWidget(label);
    }
    setVisible(!problems.isEmpty());
}

} // namespace Quorvel
