/*
 * Shows a radio list of refresh intervals for one status check and writes the clicked one back
 * through the binding. rebuild() reads the bound value, asks CheckEditing for the options and the
 * chosen index, and replaces every radio with a new one. Each radio's id is its option's index,
 * which the click handler uses to pick the seconds to write. After a write the list is rebuilt, so
 * the checked radio and the options follow the new value.
 */
#include "QuorvelEditorViews/IntervalPopover.h"

#include "QuorvelClientUI/Editor/CheckEditing.h"
#include "QuorvelWidgets/PlainLabel.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int intervalRowSpacing = 8;

} // namespace

IntervalPopover::IntervalPopover(EditBinding<std::optional<double>> interval, QWidget *parent)
    : QWidget(parent), m_interval(std::move(interval)), m_list(new QVBoxLayout),
      m_options(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(intervalRowSpacing);
    layout->addWidget(new PlainLabel(tr("How often should it refresh?"), TextStyle::headline,
                                     StatusTone::none, this));
    m_list->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_list);
    // Clicks, not toggles: an absent interval shows "Every 5 seconds" chosen already, and
    // choosing it writes 5 all the same. An option that holds the interval as it is writes
    // nothing.
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        const std::optional<double> current = m_interval.get();
        const QList<CheckEditing::IntervalOption> options = CheckEditing::intervalOptions(current);
        // Options are recomputed from the value as it is now; the bounds check keeps at() in range
        // if this list is shorter than the radios shown.
        if (id < 0 || id >= options.size() ||
            (current && id == CheckEditing::chosenInterval(current)))
            return;
        m_interval.set(options.at(id).seconds);
        // Queued, not called: rebuild() deletes the radio whose click is still being handled.
        QMetaObject::invokeMethod(this, &IntervalPopover::rebuild, Qt::QueuedConnection);
    });
    rebuild();
}

void IntervalPopover::rebuild()
{
    const std::optional<double> current = m_interval.get();
    const QList<CheckEditing::IntervalOption> options = CheckEditing::intervalOptions(current);
    // No group signal fires while the radios are swapped.
    const QSignalBlocker blocker(m_options);
    for (QAbstractButton *button : m_options->buttons()) {
        m_options->removeButton(button);
        // Deleting the widget also takes it out of m_list, so the new radios fill an empty column.
        delete button;
    }
    const qsizetype chosen = CheckEditing::chosenInterval(current);
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto *radio = new QRadioButton(options.at(i).text, this);
        radio->setChecked(i == chosen);
        // The id is the option's index, which the click handler turns back into seconds.
        m_options->addButton(radio, int(i));
        m_list->addWidget(radio);
    }
}

} // namespace Quorvel
