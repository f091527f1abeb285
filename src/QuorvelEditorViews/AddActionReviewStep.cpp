/*
 * Builds the sheet's last step, but only when the review has a draft. From the top it holds a
 * description, a row of try buttons, a result slot of fixed height, the switch options, and the
 * icon and name. The inputs write straight into AddActionReview through signal connections.
 * refresh() reads the review back and updates each part. It does nothing when there is no finished
 * control, or when the constructor returned early and left m_description null. The try buttons and
 * combo entries are rebuilt only when their content differs, so an open list or a field being
 * typed in is left undisturbed.
 */
#include "QuorvelEditorViews/AddActionReviewStep.h"

#include "QuorvelClientUI/Editor/AddActionFlow.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelEditorViews/TryControl.h"
#include "QuorvelWidgets/BusyIndicator.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/TextStyle.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/StatusColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace Quorvel {

namespace {

constexpr int tryRowSpacing = 8;
constexpr int busySide = 16;
constexpr int resultPadding = 10;
constexpr int resultSpacing = 6;
constexpr int switchSpacing = 8;
constexpr int offPickerWidth = 220;
constexpr int statusPickerWidth = 260;
constexpr int iconNameSpacing = 12;
constexpr int reviewBadgeSize = 34;
constexpr int iconPickerPadding = 12;
// The result box is tinted with the outcome's colour at this opacity.
constexpr qreal resultTint = 0.08;

// Puts a combo's entries (text, value) in place, leaving it alone when they are the same, so an
// open list is not closed by a change elsewhere.
void fillChoices(QComboBox *combo, const QList<std::pair<QString, QString>> &choices)
{
    // The entries count as the same only when the counts match and every text and data pair
    // matches in order.
    bool same = combo->count() == choices.size();
    for (int index = 0; same && index < combo->count(); ++index)
        same = combo->itemText(index) == choices.at(index).first &&
               combo->itemData(index).toString() == choices.at(index).second;
    if (same)
        return;
    // Blocks the combo's signals while it is cleared and refilled, so the passing index changes
    // are not sent out.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const auto &[text, value] : choices)
        combo->addItem(text, value);
}

// A tried action is green when it succeeded and red when it did not. A status check is neutral,
// and a failed try is red. The final return covers a value outside the switch.
StatusTone resultTone(const ClientTestOutcome &outcome)
{
    switch (outcome.kind()) {
    case ClientTestOutcome::Kind::action:
        return outcome.ok() ? StatusTone::green : StatusTone::red;
    case ClientTestOutcome::Kind::statusCheck:
        return StatusTone::secondary;
    case ClientTestOutcome::Kind::failed:
        return StatusTone::red;
    }
    return StatusTone::secondary;
}

} // namespace

AddActionReviewStep::AddActionReviewStep(AddActionFlow &flow, QWidget *parent)
    : AddActionStep(flow, parent)
{
    // With no draft the step stays empty, and every member pointer stays null; refresh() checks
    // this through m_description.
    if (!review().draft())
        return;
    QVBoxLayout *layout = titledColumn(tr("Try it, then give it a name"), intentSpacing);
    m_description = new PlainLabel(QString(), TextStyle::body, StatusTone::none, this);
    m_description->setObjectName(QStringLiteral("description"));
    enlarge(m_description);
    m_description->setWrapping();
    layout->addWidget(m_description);
    layout->addWidget(tryRow());
    layout->addWidget(resultSlot());
    layout->addWidget(switchOption());
    layout->addLayout(iconAndName());
    layout->addStretch(1);
}

AddActionReview &AddActionReviewStep::review() const
{
    return flow().review();
}

QWidget *AddActionReviewStep::tryRow()
{
    m_tryRow = new QWidget(this);
    m_tryRow->setObjectName(QStringLiteral("tryRow"));
    m_tryLayout = new QHBoxLayout(m_tryRow);
    m_tryLayout->setContentsMargins(0, 0, 0, 0);
    m_tryLayout->setSpacing(tryRowSpacing);
    // The busy indicator sits after the stretch. refreshTries() inserts buttons from position 0,
    // so they stay to the left of the stretch and the indicator stays at the right end.
    m_busy = new BusyIndicator(busySide, m_tryRow);
    m_tryLayout->addStretch(1);
    m_tryLayout->addWidget(m_busy);
    return m_tryRow;
}

QWidget *AddActionReviewStep::resultSlot()
{
    // The result's place is held before the first try, so that the name field below it stays
    // where the user is typing when a result comes.
    m_resultSlot = new QWidget(this);
    m_resultSlot->setObjectName(QStringLiteral("resultSlot"));
    QVBoxLayout *slotLayout = column(m_resultSlot, 0);
    m_resultBox = new QFrame(m_resultSlot);
    m_resultBox->setObjectName(QStringLiteral("resultBox"));
    m_resultBox->setAutoFillBackground(true);
    QVBoxLayout *resultLayout = column(m_resultBox, resultSpacing);
    resultLayout->setContentsMargins(resultPadding, resultPadding, resultPadding, resultPadding);
    // A placeholder outcome fills the label until a real result arrives. The box stays hidden
    // until then.
    m_result = new TestResultLabel(ClientTestOutcome::failed(QString()), m_resultBox);
    applyTextStyle(m_result->textLabel(), TextStyle::callout);
    m_hint = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, m_resultBox);
    m_hint->setObjectName(QStringLiteral("hint"));
    resultLayout->addWidget(m_result);
    resultLayout->addWidget(m_hint);
    slotLayout->addWidget(m_resultBox);
    slotLayout->addStretch(1);
    // Room for the padding above and below, the label's most lines, the gap and one hint line.
    // With 10-pixel padding, 16-pixel lines, maxLines of 3 and a 14-pixel hint line, that gives 20
    // + 48 + 6 + 14 = 88.
    m_resultSlot->setFixedHeight(2 * resultPadding +
                                 QFontMetrics(m_result->textLabel()->font()).lineSpacing() *
                                     TestResultLabel::maxLines +
                                 resultSpacing + QFontMetrics(m_hint->font()).lineSpacing());
    return m_resultSlot;
}

QWidget *AddActionReviewStep::switchOption()
{
    m_switchBox = new QWidget(this);
    m_switchBox->setObjectName(QStringLiteral("switchOption"));
    QVBoxLayout *switchLayout = column(m_switchBox, switchSpacing);
    auto *switchRow = new QHBoxLayout;
    m_makeSwitch = new QCheckBox(tr("Make it a switch that turns off with"), m_switchBox);
    m_makeSwitch->setObjectName(QStringLiteral("makeSwitch"));
    m_offShortcut = new QComboBox(m_switchBox);
    m_offShortcut->setObjectName(QStringLiteral("offShortcut"));
    m_offShortcut->setAccessibleName(tr("Shortcut that turns it off"));
    m_offShortcut->setMaximumWidth(offPickerWidth);
    switchRow->addWidget(m_makeSwitch);
    switchRow->addWidget(m_offShortcut);
    switchRow->addStretch(1);
    switchLayout->addLayout(switchRow);
    m_statusRow = new QWidget(m_switchBox);
    auto *statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(new PlainLabel(tr("It shows on while"), TextStyle::callout,
                                           StatusTone::secondary, m_statusRow));
    m_statusApp = new QComboBox(m_statusRow);
    m_statusApp->setObjectName(QStringLiteral("switchStatusApp"));
    m_statusApp->setAccessibleName(tr("App whose running state it shows"));
    m_statusApp->setMaximumWidth(statusPickerWidth);
    statusLayout->addWidget(m_statusApp);
    statusLayout->addStretch(1);
    switchLayout->addWidget(m_statusRow);
    m_switchNote = new PlainLabel(tr("You can change this to a command check after adding it."),
                                  TextStyle::caption, StatusTone::secondary, m_switchBox);
    switchLayout->addWidget(m_switchNote);
    connect(m_makeSwitch, &QCheckBox::toggled, &review(), &AddActionReview::setMakeSwitch);
    // activated fires only for the user's choice, so refresh() setting the current index never
    // writes back into the review.
    connect(m_offShortcut, &QComboBox::activated, &review(), [this](int index) {
        review().setOffShortcut(m_offShortcut->itemData(index).toString());
    });
    connect(m_statusApp, &QComboBox::activated, &review(), [this](int index) {
        review().setSwitchStatusApp(m_statusApp->itemData(index).toString());
    });
    return m_switchBox;
}

QLayout *AddActionReviewStep::iconAndName()
{
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(iconNameSpacing);
    auto *iconColumn = new QVBoxLayout;
    iconColumn->addWidget(
        new PlainLabel(tr("Icon"), TextStyle::caption, StatusTone::secondary, this));
    m_iconButton = new QToolButton(this);
    m_iconButton->setObjectName(QStringLiteral("iconButton"));
    m_iconButton->setAccessibleName(tr("Icon"));
    m_iconButton->setAutoRaise(true);
    // The badge starts with no icon and the button type. The tool button is sized to fit the badge
    // exactly.
    m_badge = new ControlBadge(std::nullopt, ControlType::button, reviewBadgeSize, m_iconButton);
    m_iconButton->setFixedSize(m_badge->sizeHint());
    iconColumn->addWidget(m_iconButton);
    connect(m_iconButton, &QToolButton::clicked, this, &AddActionReviewStep::pickIcon);
    bottom->addLayout(iconColumn);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->addWidget(
        new PlainLabel(tr("Name"), TextStyle::caption, StatusTone::secondary, this));
    m_name = new LineField(review().name(), this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("Name"));
    m_name->setAccessibleName(tr("Name"));
    enlarge(m_name);
    // textEdited fires only for typing, not for setText, so refresh() copying the review's name
    // into the field does not call setName again.
    connect(m_name, &QLineEdit::textEdited, &review(), &AddActionReview::setName);
    nameColumn->addWidget(m_name);
    setFirstField(m_name);
    bottom->addLayout(nameColumn, 1);
    return bottom;
}

void AddActionReviewStep::pickIcon()
{
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(iconPickerPadding, iconPickerPadding, iconPickerPadding,
                                      iconPickerPadding);
    auto *picker = new IconPicker(review().icon(), content);
    contentLayout->addWidget(picker);
    // A picked icon goes straight into the review. The next refresh() shows it on m_badge.
    connect(picker, &IconPicker::iconPicked, &review(), &AddActionReview::setIcon);
    auto *popover = new Popover(m_iconButton, content);
    popover->setObjectName(QStringLiteral("iconPopover"));
    popover->showBy(Popover::Side::below);
}

void AddActionReviewStep::refresh()
{
    const std::optional<Control> finished = review().finishedControl();
    // Nothing is updated while the review has no finished control, nor when the constructor built
    // no widgets.
    if (!finished || !m_description)
        return;
    m_description->setText(ShownText::withHiddenShown(review().description()));
    refreshTries();
    refreshResult();
    refreshSwitch();
    // An empty icon name becomes no icon, so the badge shows its plain look for the control's
    // type.
    m_badge->set(review().icon().isEmpty() ? std::nullopt : std::optional<QString>(review().icon()),
                 finished->type);
    // The text is set only when it differs, so the cursor is not reset while the user types the
    // same name.
    if (m_name->text() != review().name())
        m_name->setText(review().name());
}

void AddActionReviewStep::refreshTries()
{
    const QList<AddActionReview::TryButton> tries = review().tryButtons();
    // The buttons are rebuilt only when the list of tries changes. An unchanged list keeps its
    // buttons and their TryControls.
    if (tries != m_shownTries) {
        m_shownTries = tries;
        // Each old button is hidden and unparented at once, so it leaves the row and later
        // searches no longer find it. Its deletion waits for the event loop, in case its own click
        // led here.
        for (QPushButton *old : m_tryRow->findChildren<QPushButton *>()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        int position = 0;
        for (const AddActionReview::TryButton &tryButton : tries) {
            auto *button = new QPushButton(ShownText::forButton(tryButton.label), m_tryRow);
            button->setAutoDefault(false);
            const ActionTry::Part part = tryButton.part;
            // Each button gets a TryControl that asks the review for the target of its part when
            // it runs. refreshTries() finds these again below with a recursive search of the row.
            new TryControl(button, review().tries(), [this, part] {
                return std::vector<std::optional<ActionTry::Target>>{review().tryTarget(part)};
            });
            // Inserting at increasing positions keeps the buttons in the order of the list, ahead
            // of the stretch and the busy indicator.
            m_tryLayout->insertWidget(position++, button);
        }
    }
    // Every TryControl is refreshed on each pass, even when the buttons were not rebuilt.
    for (TryControl *control : m_tryRow->findChildren<TryControl *>())
        control->refresh();
    m_busy->setVisible(review().isTrying());
}

void AddActionReviewStep::refreshResult()
{
    const std::optional<ClientTestOutcome> &outcome = review().result();
    // Hiding the box leaves the slot's fixed height in place, so nothing below it moves when a
    // result appears.
    m_resultBox->setVisible(outcome.has_value());
    if (!outcome)
        return;
    // The tint as it shows over the window around the box, set before the result takes its
    // colours: its words and symbol are chosen against the box's window.
    const QPalette around = m_resultSlot->palette();
    // An 8% tint of the outcome's colour is laid over the window colour to give a solid
    // background, which the result's words and symbol are then chosen against.
    QColor tint = statusFill(resultTone(*outcome), around);
    tint.setAlphaF(resultTint);
    QPalette palette = m_resultBox->palette();
    palette.setColor(QPalette::Window,
                     ReadablePalette::shownOver(tint, around.color(QPalette::Window)));
    m_resultBox->setPalette(palette);
    m_result->setOutcome(*outcome);
    m_hint->setText(review().failureHint());
    m_hint->setVisible(!m_hint->text().isEmpty());
}

void AddActionReviewStep::refreshSwitch()
{
    // The whole switch section shows only when the review offers a switch.
    m_switchBox->setVisible(review().offersSwitch());
    m_makeSwitch->setChecked(review().makeSwitch());
    const std::optional<HostCatalog> catalog = flow().client().catalog();
    QList<std::pair<QString, QString>> offChoices;
    // The status list always starts with "Choose an app…", whose value is empty, even when there
    // is no catalog.
    QList<std::pair<QString, QString>> statusChoices{{tr("Choose an app…"), QString()}};
    if (catalog) {
        for (const QString &shortcut : catalog->shortcuts)
            offChoices.append({shortcut, shortcut});
        for (const HostCatalog::App &app : catalog->apps)
            statusChoices.append({tr("%1 is running").arg(app.name), app.name});
    }
    fillChoices(m_offShortcut, offChoices);
    fillChoices(m_statusApp, statusChoices);
    // A shortcut not in the list gives findData -1, which leaves no entry selected.
    m_offShortcut->setCurrentIndex(m_offShortcut->findData(review().offShortcut()));
    m_statusRow->setVisible(review().makeSwitch());
    m_switchNote->setVisible(review().makeSwitch());
    // An app not in the list falls back to index 0, the "Choose an app…" entry.
    m_statusApp->setCurrentIndex(std::max(0, m_statusApp->findData(review().switchStatusApp())));
}

} // namespace Quorvel
