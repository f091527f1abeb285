/*
 * The add-action step that picks another app's control. The picker writes the chosen app and item
 * straight into the flow's details through signals. refresh pushes the catalog and those details
 * back into the picker and, once the details yield a draft control, shows its description. All
 * three control kinds are offered.
 */
#include "QuorvelEditorViews/AddActionAppControlStep.h"

#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelClientUI/Editor/ControlDescription.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/ShownText.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Height handed to the picker for its lists.
constexpr int sheetAppControlHeight = 250;

} // namespace

AddActionAppControlStep::AddActionAppControlStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent)
{
    QVBoxLayout *layout = titledColumn(tr("Which app, and which of its controls?"), detailSpacing);
    m_picker = new AppControlPicker({ControlType::button, ControlType::toggle, ControlType::metric},
                                    sheetAppControlHeight, this);
    m_picker->setHostName(flow.hostName());
    const std::optional<HostCatalog> catalog = flow.client().catalog();
    m_picker->setProviders(catalog ? catalog->appControls
                                   : std::vector<HostCatalog::AppControls>());
    m_picker->setChoice(flow.details().controlApp(), flow.details().controlItem());
    connect(m_picker, &AppControlPicker::appChosen, &flow.details(),
            &AddActionDetails::setControlApp);
    connect(m_picker, &AppControlPicker::controlChosen, &flow.details(),
            &AddActionDetails::setControlItem);
    layout->addWidget(m_picker);
    // value(0) yields null when the picker has no app rows.
    setFirstField(m_picker->appRows().value(0));
    m_description = new PlainLabel(QString(), TextStyle::callout, StatusTone::secondary, this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWrapping();
    layout->addWidget(m_description);
    layout->addStretch(1);
}

void AddActionAppControlStep::refresh()
{
    // Providers are set again on each refresh, so a catalog that arrives after construction
    // reaches the picker.
    const std::optional<HostCatalog> catalog = flow().client().catalog();
    m_picker->setProviders(catalog ? catalog->appControls
                                   : std::vector<HostCatalog::AppControls>());
    m_picker->setChoice(flow().details().controlApp(), flow().details().controlItem());
    const std::optional<Control> draft = flow().details().appControlDraft();
    // Hidden until the details produce a draft. The described text passes through
    // ShownText::withHiddenShown before it is shown.
    m_description->setVisible(draft.has_value());
    if (draft)
        m_description->setText(
            ShownText::withHiddenShown(describe(*draft, catalog, flow().client().hostInfo())));
}

} // namespace Quorvel
