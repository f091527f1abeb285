/*
 * Lists each application the link approvals know, with its answer and a "Forget" button, above a
 * fixed footer. Every entriesChanged from the approvals calls rebuild. Rebuild throws the whole
 * rows box away and builds a new one, refilling the row and button lists that the accessors return
 * in the same order.
 */
#include "QuorvelSetup/LinkSettings.h"

#include "QuorvelOutside/LinkApprovals.h"
#include "QuorvelWidgets/ElidedLabel.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/TextFit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Quorvel {

LinkSettings::LinkSettings(LinkApprovals &approvals, QWidget *parent)
    : QGroupBox(QStringLiteral("Links"), parent), m_approvals(&approvals),
      m_rowsLayout(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_rowsLayout);
    auto *footer = new PlainLabel(QStringLiteral("Launchers, scripts and other apps can run your "
                                                 "actions with quorvel:// links. Copy an action's "
                                                 "link from its ⋯ menu when you edit your "
                                                 "actions."),
                                  TextStyle::caption, StatusTone::secondary);
    footer->setWrapping();
    layout->addWidget(footer);
    connect(&approvals, &LinkApprovals::entriesChanged, this, &LinkSettings::rebuild);
    rebuild();
}

void LinkSettings::rebuild()
{
    // The rows may go from under their own "Forget" button's click: deleted later.
    if (m_rowsBox) {
        m_rowsLayout->removeWidget(m_rowsBox);
        m_rowsBox->hide();
        m_rowsBox->deleteLater();
    }
    m_rowsBox = new QWidget;
    auto *rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    // Both lists are emptied along with the old box, so their indexes always match the rows built
    // below.
    m_rows.clear();
    m_forgetButtons.clear();
    // Once the approvals object is gone, the QPointer reads null and the list is empty, so the
    // section shows only the empty text.
    const QList<LinkApprovals::Entry> entries =
        m_approvals ? m_approvals->entries() : QList<LinkApprovals::Entry>();
    if (entries.isEmpty())
        rows->addWidget(new PlainLabel(emptyText, TextStyle::body, StatusTone::secondary));
    for (const LinkApprovals::Entry &entry : entries) {
        const QString name = ShownText::oneLineShown(entry.name);
        const Row row{entry.appID, name,
                      entry.allowed ? QStringLiteral("Allowed") : QStringLiteral("Not allowed"),
                      QStringLiteral("Ask again the next time %1 opens a link").arg(name)};
        auto *line = new QHBoxLayout;
        // An application names itself, at any length: the name gives way, never "Forget".
        line->addWidget(
            new ElidedLabel(row.name, TextStyle::body, StatusTone::none, Qt::ElideRight), 1);
        line->addWidget(new PlainLabel(row.answer, TextStyle::body, StatusTone::secondary));
        auto *forget = new QPushButton(QStringLiteral("Forget"));
        // A tooltip reads tags as markup: the name, which the application chose, stays text.
        forget->setToolTip(TextFit::tipText(row.forgetToolTip));
        // Not auto-default, so in a dialog a focused "Forget" never takes Return for itself.
        forget->setAutoDefault(false);
        // The application's ID is captured by value, so the click still names its application
        // after the entries list is gone.
        connect(forget, &QPushButton::clicked, this, [this, appID = entry.appID] {
            if (m_approvals)
                m_approvals->forget(appID);
        });
        line->addWidget(forget);
        rows->addLayout(line);
        m_rows.append(row);
        m_forgetButtons.append(forget);
    }
    // The new box takes the old one's place above the footer, because m_rowsLayout was added to
    // the outer layout before the footer was.
    m_rowsLayout->addWidget(m_rowsBox);
}

} // namespace Quorvel
