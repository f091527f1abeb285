// The add-action sheet's steps: what the action does, its details for each kind, and the review.

#include "QuorvelClientUI/Editor/ActionWording.h"
#include "QuorvelClientUI/Editor/ControlDescription.h"
#include "QuorvelClientUI/Editor/DeckEditorClient.h"
#include "QuorvelEditorViews/AddActionSheet.h"
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/CatalogPicker.h"
#include "QuorvelEditorViews/ControlBadge.h"
#include "QuorvelEditorViews/HostAppPicker.h"
#include "QuorvelEditorViews/IconPicker.h"
#include "QuorvelEditorViews/Popover.h"
#include "QuorvelEditorViews/RetiredWidget.h"
#include "QuorvelEditorViews/TestResultLabel.h"
#include "QuorvelEditorViews/TryControl.h"
#include "QuorvelWidgets/BusyIndicator.h"
#include "QuorvelWidgets/HiddenTextNote.h"
#include "QuorvelWidgets/LineField.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/PlainTextField.h"
#include "QuorvelWidgets/ReadablePalette.h"
#include "QuorvelWidgets/ShownText.h"
#include "QuorvelWidgets/StatusColors.h"
#include "QuorvelWidgets/SymbolIcons.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace Quorvel {

namespace {

using Intent = AddActionFlow::Intent;

// Spacing of the intent step's column and of the review step's column.
constexpr int intentSpacing = 14;
constexpr int detailSpacing = 12;
constexpr int gridSpacing = 12;
constexpr int cardPadding = 14;
// Floor for an intent card's height. A card grows past it when its description wraps to more
// lines.
constexpr int cardMinHeight = 86;
constexpr int cardBadgeSize = 36;
constexpr int cardTextSpacing = 3;
constexpr int sheetIdeasSpacing = 8;
constexpr int paneSpacing = 18;
// Fixed width of the pickers on the app switch step and the shortcut step.
constexpr int sheetPickerWidth = 290;
constexpr int pickerListHeight = 260;
constexpr int detailCardPadding = 16;
constexpr int detailCardMinWidth = 200;
// Width of a detail row's label, passed to widthForFont with the label's own font.
constexpr int rowLabelWidth = 64;
constexpr int sheetRowSpacing = 10;
// Fixed width of the row of command-kind segments.
constexpr int segmentWidth = 360;
constexpr int appleScriptHeight = 120;
// The shell command field shows two lines, and grows to five.
constexpr int commandMinLines = 2;
constexpr int commandMaxLines = 5;
// Added to the line heights of the shell command editor. For example, a line spacing of 16 gives a
// minimum of 2×16+12 = 44 and a maximum of 5×16+12 = 92.
constexpr int fieldFrame = 12;
constexpr int presetSymbolSide = 22;
// Height given to the app-control picker.
constexpr int sheetAppControlHeight = 250;
constexpr int tryRowSpacing = 8;
constexpr int busySide = 16;
constexpr int resultPadding = 10;
constexpr int resultSpacing = 6;
constexpr int switchSpacing = 8;
// Upper bound on the width of the combo that picks the shortcut that turns a switch off.
constexpr int offPickerWidth = 220;
// The list of ways to turn an app off asks for room for this many letters, however long a
// shortcut's name: the card then holds it at any font, and a longer name is cut with "…" and
// shown whole in its tip, where it made the sheet as wide as the name.
constexpr int quitByLetters = 24;
// Upper bound on the width of the combo that picks the app whose running state a switch shows.
constexpr int statusPickerWidth = 260;
constexpr int iconNameSpacing = 12;
// Side of the icon badge on the review step, which also sets the icon button's fixed size.
constexpr int reviewBadgeSize = 34;
// The description and the name read a little larger than body text.
constexpr qreal largeTextScale = 15.0 / 13.0;
constexpr int iconPickerPadding = 12;
// The result box is tinted with the outcome's colour at this opacity.
constexpr qreal resultTint = 0.08;

// Installs a zero-margin vertical layout on the widget, so nested columns add nothing beyond the
// given spacing.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Builds a framed card named detailCard. With 16 of padding on each side, the strut of 200−32 =
// 168 keeps the card at least 200 wide overall.
QFrame *detailCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("detailCard"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(detailCardPadding, detailCardPadding, detailCardPadding,
                               detailCardPadding);
    // At least this wide, and as wide as what it holds needs.
    layout->addStrut(detailCardMinWidth - 2 * detailCardPadding);
    layout->setSpacing(detailSpacing);
    return card;
}

// One line of the app switch card: a secondary label, then the value in medium weight.
PlainLabel *detailRow(QFrame *card, const QString &label)
{
    // Each row's label has the same fixed width, so the values in all rows start at the same x.
    auto *row = new QHBoxLayout;
    row->setSpacing(sheetRowSpacing);
    auto *name = new PlainLabel(label, TextStyle::callout, StatusTone::secondary, card);
    name->setFixedWidth(widthForFont(rowLabelWidth, name->font()));
    auto *value = new PlainLabel(QString(), TextStyle::callout, StatusTone::none, card);
    QFont medium = value->font();
    medium.setWeight(QFont::Medium);
    value->setFont(medium);
    value->setWrapping();
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(value, 1);
    // Relies on the card's layout being a QVBoxLayout. That holds for detailCard's cards and for
    // the app switch step's rowFrame.
    static_cast<QVBoxLayout *>(card->layout())->addLayout(row);
    return value;
}

// Scales the widget's font by largeTextScale, so 13pt text becomes 15pt.
void enlarge(QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * largeTextScale);
    widget->setFont(font);
}

// Puts a combo's entries (text, value) in place, leaving it alone when they are the same, so an
// open list is not closed by a change elsewhere.
void fillChoices(QComboBox *combo, const QList<std::pair<QString, QString>> &choices)
{
    // Entries match only when the count is equal and each index has the same text and the same
    // data.
    bool same = combo->count() == choices.size();
    for (int index = 0; same && index < combo->count(); ++index)
        same = combo->itemText(index) == choices.at(index).first &&
               combo->itemData(index).toString() == choices.at(index).second;
    if (same)
        return;
    // Signals are blocked during the refill, so the combo's listeners see no index changes from
    // clearing and re-adding.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const auto &[text, value] : choices)
        combo->addItem(text, value);
}

StatusTone resultTone(const ClientTestOutcome &outcome)
{
    // An action outcome is green or red by whether it succeeded. A status check stays neutral, and
    // a failure is red.
    switch (outcome.kind()) {
    case ClientTestOutcome::Kind::action:
        return outcome.ok() ? StatusTone::green : StatusTone::red;
    case ClientTestOutcome::Kind::statusCheck:
        return StatusTone::secondary;
    case ClientTestOutcome::Kind::failed:
        return StatusTone::red;
    }
    // Reached only for a kind outside the listed cases.
    return StatusTone::secondary;
}

} // namespace

// Builds one card per intent in a two-column grid, followed by a holder for ideas. The refreshers
// added here update the card subtitles and the ideas whenever the sheet refreshes.
QWidget *AddActionSheet::intentStep()
{
    auto *step = new QWidget(this);
    QVBoxLayout *layout = column(step, intentSpacing);
    layout->addWidget(stepTitle(tr("What should this action do?"), step));
    auto *grid = new QGridLayout;
    grid->setSpacing(gridSpacing);
    int index = 0;
    for (Intent intent : AddActionFlow::allIntents) {
        auto *card = new QPushButton(step);
        // The intent's raw value names the card, so each card can be found by its intent.
        card->setObjectName(AddActionFlow::rawValue(intent));
        card->setAccessibleName(AddActionFlow::title(intent));
        card->setAutoDefault(false);
        card->setMinimumHeight(cardMinHeight);
        // As tall as its description wraps to at its width: a push button's own policy keeps it
        // at the height of its label, and a long description was cut mid-line.
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
        row->setSpacing(detailSpacing);
        row->addWidget(new ControlBadge(AddActionFlow::symbol(intent),
                                        AddActionFlow::badgeType(intent), cardBadgeSize, card),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(cardTextSpacing);
        auto *title =
            new PlainLabel(AddActionFlow::title(intent), TextStyle::body, StatusTone::none, card);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        auto *subtitle = new PlainLabel(m_flow->subtitle(intent), TextStyle::caption,
                                        StatusTone::secondary, card);
        subtitle->setObjectName(QStringLiteral("subtitle"));
        subtitle->setWrapping();
        // The subtitle can change after the step is built. The minimum height is recomputed
        // because new text may wrap to a different number of lines.
        m_refreshers.push_back([this, subtitle, intent, card, row] {
            subtitle->setText(m_flow->subtitle(intent));
            card->setMinimumHeight(std::max(cardMinHeight, row->sizeHint().height()));
        });
        texts->addWidget(title);
        texts->addWidget(subtitle);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        // Making the children transparent to the mouse lets a click anywhere on the card reach the
        // push button underneath.
        for (QWidget *child : card->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->setMinimumHeight(std::max(cardMinHeight, row->sizeHint().height()));
        connect(card, &QPushButton::clicked, m_flow,
                [this, intent] { m_flow->chooseIntent(intent); });
        // Fills two columns row by row. Index 0 and 1 go on row 0, and index 4, the fifth intent,
        // goes to row 2, column 0.
        grid->addWidget(card, index / 2, index % 2);
        // The first card is the step's first field, which takes focus when the step opens.
        if (index == 0)
            m_firstField = card;
        ++index;
    }
    layout->addLayout(grid);
    // The ideas come from what the host offers, so they are remade whenever that changes.
    auto *ideasHolder = new QWidget(step);
    column(ideasHolder, 0);
    layout->addWidget(ideasHolder);
    layout->addStretch(1);
    using ShownIdeas = std::pair<std::vector<DeckIdeas::Idea>, QString>;
    // The shared_ptr gives the copied lambda one place to keep what it last showed across calls.
    // It starts empty, so the first refresh always builds the row.
    auto shownIdeas = std::make_shared<std::optional<ShownIdeas>>();
    m_refreshers.push_back([this, ideasHolder, shownIdeas] {
        ShownIdeas current{m_flow->ideas(), m_flow->hostName()};
        // The host name is part of the comparison because the row's heading includes it.
        if (*shownIdeas == current)
            return;
        *shownIdeas = current;
        // Removes the previous row, found by its object name "ideas" among the holder's direct
        // children only.
        retireWidget(
            ideasHolder->findChild<QWidget *>(QStringLiteral("ideas"), Qt::FindDirectChildrenOnly));
        // The holder is hidden when there are no ideas, so it leaves no gap in the column.
        ideasHolder->setVisible(!current.first.empty());
        if (!current.first.empty())
            ideasHolder->layout()->addWidget(ideasRow(current.first, ideasHolder));
    });
    return step;
}

// One button per idea. An idea whose control has no icon gets the "sparkles" symbol, and a click
// hands the whole idea to the flow.
QWidget *AddActionSheet::ideasRow(const std::vector<DeckIdeas::Idea> &ideas, QWidget *parent)
{
    auto *ideasBox = new QWidget(parent);
    ideasBox->setObjectName(QStringLiteral("ideas"));
    QVBoxLayout *ideasLayout = column(ideasBox, sheetIdeasSpacing);
    ideasLayout->addWidget(new PlainLabel(tr("Ideas from what's on %1").arg(m_flow->hostName()),
                                          TextStyle::caption, StatusTone::secondary, ideasBox));
    auto *row = new QHBoxLayout;
    row->setSpacing(sheetIdeasSpacing);
    for (const DeckIdeas::Idea &idea : ideas) {
        auto *button = new QPushButton(
            SymbolIcons::icon(idea.control.icon.value_or(QStringLiteral("sparkles"))),
            ShownText::forButton(idea.label), ideasBox);
        button->setObjectName(QStringLiteral("idea"));
        // The idea's id is kept on the button as a property, so the button can be matched to its
        // idea.
        button->setProperty("ideaID", idea.id);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, m_flow, [this, idea] { m_flow->chooseIdea(idea); });
        row->addWidget(button);
    }
    row->addStretch(1);
    ideasLayout->addLayout(row);
    return ideasBox;
}

// A searchable list of the host's apps sits on the left. On the right is a card that describes how
// the switch turns on and off and when it shows as on, or a prompt while no app is chosen.
QWidget *AddActionSheet::appSwitchStep()
{
    auto *step = new QWidget(this);
    QVBoxLayout *layout = column(step, detailSpacing);
    layout->addWidget(stepTitle(tr("Which app?"), step));
    auto *panes = new QHBoxLayout;
    panes->setSpacing(paneSpacing);
    auto *picker = new HostAppPicker(step);
    picker->setListHeight(pickerListHeight);
    picker->setFixedWidth(sheetPickerWidth);
    // The selection starts at the flow's app, and each change in the picker goes back to the flow
    // through setApp.
    picker->setSelection(m_flow->app());
    connect(picker, &CatalogPicker::selectionChanged, m_flow, &AddActionFlow::setApp);
    takeReturn(picker);
    // Focus starts in the search field, so typing filters the list at once.
    m_firstField = picker->searchField();
    panes->addWidget(picker, 0, Qt::AlignTop);

    QFrame *card = detailCard(step);
    // Shown only while no app is chosen. The rows below take its place once an app is set, as the
    // refresher decides.
    auto *empty = new PlainLabel(tr("Pick an app to see how the switch will work."),
                                 TextStyle::body, StatusTone::secondary, card);
    empty->setWrapping();
    card->layout()->addWidget(empty);
    auto *rows = new QWidget(card);
    card->layout()->addWidget(rows);
    auto *rowsLayout = column(rows, detailSpacing);
    auto *rowFrame = new QFrame(rows);
    rowFrame->setLayout(new QVBoxLayout);
    rowFrame->layout()->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addWidget(rowFrame);
    PlainLabel *turnOn = detailRow(rowFrame, tr("Turn on"));
    PlainLabel *turnOff = detailRow(rowFrame, tr("Turn off"));
    auto *quitBy = new QComboBox(rowFrame);
    quitBy->setObjectName(QStringLiteral("quitBy"));
    quitBy->setAccessibleName(tr("Turn off by"));
    quitBy->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    quitBy->setMinimumContentsLength(quitByLetters);
    rowFrame->layout()->addWidget(quitBy);
    auto *quitNote = new PlainLabel(
        tr("A shortcut can click through a “Quit?” dialog, which a plain quit can't."),
        TextStyle::caption, StatusTone::secondary, rowFrame);
    quitNote->setWrapping();
    rowFrame->layout()->addWidget(quitNote);
    PlainLabel *showsOn = detailRow(rowFrame, tr("Shows on"));
    rowsLayout->addStretch(1);
    static_cast<QVBoxLayout *>(card->layout())->addStretch(1);
    panes->addWidget(card, 1);
    layout->addLayout(panes);
    layout->addStretch(1);

    // The combo's entries: quitting the app (no shortcut), then each shortcut by its position,
    // so a shortcut named like anything can be chosen.
    connect(quitBy, &QComboBox::activated, m_flow, [this, quitBy](int index) {
        const QVariant shortcut = quitBy->itemData(index);
        m_flow->setQuitShortcut(shortcut.isValid() ? std::optional<QString>(shortcut.toString())
                                                   : std::nullopt);
    });
    // Reloads the picker's apps from the client's catalog on each refresh, with the host name.
    m_refreshers.push_back(
        [this, picker] { picker->showApps(m_flow->client().catalog(), m_flow->hostName()); });
    m_refreshers.push_back([this, picker, empty, rows, turnOn, turnOff, quitBy, quitNote, showsOn] {
        const QString app = m_flow->app();
        picker->setSelection(app);
        empty->setVisible(app.isEmpty());
        rows->setVisible(!app.isEmpty());
        const std::optional<QString> &quit = m_flow->quitShortcut();
        turnOn->setText(tr("Opens %1").arg(app));
        turnOff->setText(quit ? tr("Runs %1").arg(*quit) : tr("Quits %1").arg(app));
        showsOn->setText(tr("While %1 is running").arg(app));
        quitNote->setVisible(quit.has_value());
        // The combo is cleared and refilled on each refresh with signals blocked, so the refill
        // does not report a choice.
        const QSignalBlocker blocker(quitBy);
        quitBy->clear();
        quitBy->addItem(tr("Quitting the app"));
        const std::optional<HostCatalog> catalog = m_flow->client().catalog();
        QStringList shortcuts = catalog ? catalog->shortcuts : QStringList();
        // A chosen shortcut that the catalog does not list is added at the end, so it still shows
        // and stays selected.
        if (quit && !shortcuts.contains(*quit))
            shortcuts.append(*quit);
        for (const QString &shortcut : shortcuts)
            quitBy->addItem(tr("Shortcut: %1").arg(shortcut), shortcut);
        // Adds one for the leading "Quitting the app" entry. For example, with shortcuts A and B
        // and B chosen, index 1 + 1 = 2. The append above keeps indexOf from returning −1 here.
        quitBy->setCurrentIndex(quit ? int(shortcuts.indexOf(*quit)) + 1 : 0);
    });
    return step;
}

// Offers the host's apps and, for the chosen app, its controls of the button, toggle and metric
// types. Below the picker, a description of the resulting control is shown once the flow has a
// draft.
QWidget *AddActionSheet::appControlStep()
{
    auto *step = new QWidget(this);
    QVBoxLayout *layout = column(step, detailSpacing);
    layout->addWidget(stepTitle(tr("Which app, and which of its controls?"), step));
    auto *picker =
        new AppControlPicker({ControlType::button, ControlType::toggle, ControlType::metric},
                             sheetAppControlHeight, step);
    picker->setHostName(m_flow->hostName());
    const std::optional<HostCatalog> catalog = m_flow->client().catalog();
    // Without a catalog, the picker gets an empty provider list.
    picker->setProviders(catalog ? catalog->appControls : std::vector<HostCatalog::AppControls>());
    picker->setChoice(m_flow->controlApp(), m_flow->controlItem());
    connect(picker, &AppControlPicker::appChosen, m_flow, &AddActionFlow::setControlApp);
    connect(picker, &AppControlPicker::controlChosen, m_flow, &AddActionFlow::setControlItem);
    layout->addWidget(picker);
    // value(0) yields nullptr when there are no app rows, which leaves the step without a first
    // field.
    m_firstField = picker->appRows().value(0);
    auto *description = new PlainLabel(QString(), TextStyle::callout, StatusTone::secondary, step);
    description->setObjectName(QStringLiteral("description"));
    description->setWrapping();
    layout->addWidget(description);
    layout->addStretch(1);
    m_refreshers.push_back([this, picker, description] {
        const std::optional<HostCatalog> catalog = m_flow->client().catalog();
        // Providers and the choice are reapplied on each refresh, so a catalog that arrives later
        // fills the picker.
        picker->setProviders(catalog ? catalog->appControls
                                     : std::vector<HostCatalog::AppControls>());
        picker->setChoice(m_flow->controlApp(), m_flow->controlItem());
        const std::optional<Control> draft = m_flow->appControlDraft();
        // The description shows only while the flow has an app-control draft. Its text comes from
        // describe with the draft, the catalog and the host info.
        description->setVisible(draft.has_value());
        if (draft)
            description->setText(
                ShownText::withHiddenShown(describe(*draft, catalog, m_flow->client().hostInfo())));
    });
    return step;
}

// Pairs a searchable shortcut list with a card that states what the finished button will do.
QWidget *AddActionSheet::shortcutStep()
{
    auto *step = new QWidget(this);
    QVBoxLayout *layout = column(step, detailSpacing);
    layout->addWidget(stepTitle(tr("Which shortcut?"), step));
    auto *panes = new QHBoxLayout;
    panes->setSpacing(paneSpacing);
    auto *picker = new CatalogPicker(step);
    // Each row's badge is asked of the flow by the shortcut's name.
    picker->setBadge([this](const QString &name) { return m_flow->shortcutBadge(name); });
    picker->setListHeight(pickerListHeight);
    picker->setFixedWidth(sheetPickerWidth);
    picker->setSelection(m_flow->shortcut());
    connect(picker, &CatalogPicker::selectionChanged, m_flow, &AddActionFlow::setShortcut);
    takeReturn(picker);
    m_firstField = picker->searchField();
    panes->addWidget(picker, 0, Qt::AlignTop);
    QFrame *card = detailCard(step);
    card->layout()->addWidget(
        new PlainLabel(tr("You're making"), TextStyle::caption, StatusTone::secondary, card));
    auto *sentence = new PlainLabel(QString(), TextStyle::body, StatusTone::none, card);
    sentence->setObjectName(QStringLiteral("sentence"));
    enlarge(sentence);
    sentence->setWrapping();
    card->layout()->addWidget(sentence);
    static_cast<QVBoxLayout *>(card->layout())->addStretch(1);
    panes->addWidget(card, 1);
    layout->addLayout(panes);
    layout->addStretch(1);
    // Keeps the last list given to the picker, so setItems runs only when the catalog's shortcuts
    // actually change, not on every flow change.
    auto shownShortcuts = std::make_shared<std::optional<QStringList>>();
    m_refreshers.push_back([this, picker, sentence, shownShortcuts] {
        const std::optional<HostCatalog> catalog = m_flow->client().catalog();
        const QStringList shortcuts = catalog ? catalog->shortcuts : QStringList();
        if (*shownShortcuts != shortcuts) {
            *shownShortcuts = shortcuts;
            picker->setItems(shortcuts);
        }
        picker->setPrompt(tr("Search shortcuts on %1").arg(m_flow->hostName()));
        const QString shortcut = m_flow->shortcut();
        picker->setSelection(shortcut);
        // The sentence asks for a shortcut while none is chosen, and names it once one is.
        sentence->setText(shortcut.isEmpty() ? tr("A button. Pick the shortcut it runs.")
                                             : tr("A button. Pressing it runs %1.").arg(shortcut));
    });
    return step;
}

// Segments choose the command kind. Because refresh rebuilds the step whenever the kind changes,
// the editor chosen here always matches the flow's current kind.
QWidget *AddActionSheet::commandStep()
{
    auto *step = new QWidget(this);
    QVBoxLayout *layout = column(step, detailSpacing);
    layout->addWidget(stepTitle(tr("What should it run?"), step));
    auto *segments = new QWidget(step);
    segments->setFixedWidth(segmentWidth);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    QList<std::pair<Action::Kind, QString>> kinds{{Action::Kind::shell, tr("Shell command")},
                                                  {Action::Kind::script, tr("Script file")}};
    // AppleScript does not run here; an action that already is one still shows as one.
    if (m_flow->commandKind() == Action::Kind::applescript)
        kinds.append({Action::Kind::applescript, tr("AppleScript")});
    for (const auto &[kind, label] : kinds) {
        auto *segment = new QPushButton(label, segments);
        segment->setObjectName(label);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setChecked(kind == m_flow->commandKind());
        group->addButton(segment);
        segmentRow->addWidget(segment);
        // Copied into a plain variable for the lambda to capture by value.
        const Action::Kind chosen = kind;
        // Acts on the toggle alone: pressing the chosen segment again changes nothing.
        connect(segment, &QPushButton::toggled, m_flow, [this, chosen](bool checked) {
            if (checked)
                m_flow->setCommandKind(chosen);
        });
    }
    // Exclusive, so checking one segment unchecks the others. Only the newly checked one reaches
    // setCommandKind.
    group->setExclusive(true);
    layout->addWidget(segments);
    const QString host = m_flow->hostName();
    const int lineHeight = QFontMetrics(step->font()).lineSpacing();
    // A script path takes a single-line field that accepts file paths. A shell command or an
    // AppleScript takes a multi-line editor.
    switch (m_flow->commandKind()) {
    case Action::Kind::script: {
        auto *field = new LineField(m_flow->command(), step);
        field->setObjectName(QStringLiteral("command"));
        field->setAccessibleName(tr("Path to the script on %1").arg(host));
        field->setPlaceholderText(QStringLiteral("~/bin/backup.sh"));
        field->setTakesFilePath(true);
        applyTextStyle(field, TextStyle::body, true);
        // textEdited fires only on user edits, so the field's initial text is not written back to
        // the flow.
        connect(field, &QLineEdit::textEdited, m_flow, &AddActionFlow::setCommand);
        layout->addWidget(field);
        layout->addWidget(new HiddenTextNote(field, step));
        m_firstField = field;
        break;
    }
    default: {
        const bool script = m_flow->commandKind() == Action::Kind::applescript;
        auto *editor = new PlainTextField(m_flow->command(), step);
        editor->setObjectName(QStringLiteral("command"));
        editor->setAccessibleName(script ? tr("AppleScript") : tr("Command"));
        if (!script)
            editor->setPlaceholderText(QStringLiteral("notify-send 'hello from %1'").arg(host));
        applyTextStyle(editor, TextStyle::body, true);
        if (script) {
            // AppleScript gets a fixed height, while a shell command's editor may grow between two
            // and five lines.
            editor->setFixedHeight(appleScriptHeight);
        } else {
            editor->setMinimumHeight(lineHeight * commandMinLines + fieldFrame);
            editor->setMaximumHeight(lineHeight * commandMaxLines + fieldFrame);
        }
        connect(editor, &QPlainTextEdit::textChanged, m_flow,
                [this, editor] { m_flow->setCommand(editor->text()); });
        layout->addWidget(editor);
        layout->addWidget(new HiddenTextNote(editor, step));
        m_firstField = editor;
        break;
    }
    }
    auto *note = new PlainLabel(
        tr("It runs on %1 as your user, the same as typing it in a terminal there.").arg(host),
        TextStyle::caption, StatusTone::secondary, step);
    note->setWrapping();
    layout->addWidget(note);
    layout->addStretch(1);
    return step;
}

// One checkable row per preset, then a row for a command's output. The command row maps to no
// preset and reveals a field for the command.
QWidget *AddActionSheet::valueStep()
{
    auto *step = new QWidget(this);
    QVBoxLayout *layout = column(step, detailSpacing);
    layout->addWidget(stepTitle(tr("What should it show?"), step));
    QList<std::pair<std::optional<ValuePreset>, QToolButton *>> rows;
    // Captures by reference, which is used only while the step is being built. The rows list is
    // copied into the refresher below.
    const auto addRow = [&](const std::optional<ValuePreset> &preset) {
        auto *row = new QToolButton(step);
        const QString title = preset ? preset->title() : tr("The output of a command");
        row->setObjectName(preset ? preset->rawValue() : QStringLiteral("command"));
        row->setText(preset
                         ? title + QStringLiteral("  \u00B7  ") + intervalPhrase(preset->interval())
                         : title);
        row->setAccessibleName(title);
        row->setIcon(SymbolIcons::icon(preset ? preset->symbol() : QStringLiteral("terminal")));
        row->setIconSize(QSize(presetSymbolSide, presetSymbolSide));
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setCheckable(true);
        row->setAutoRaise(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(row, &QToolButton::clicked, m_flow,
                [this, preset] { m_flow->setValuePreset(preset); });
        layout->addWidget(row);
        rows.append({preset, row});
    };
    for (const ValuePreset &preset : ValuePreset::all())
        addRow(preset);
    addRow(std::nullopt);
    // Focus starts on the first row, which is the command row when there are no presets.
    m_firstField = rows.first().second;
    auto *field = new LineField(m_flow->customValue(), step);
    field->setObjectName(QStringLiteral("customValue"));
    field->setAccessibleName(tr("Command"));
    field->setPlaceholderText(QStringLiteral("date +%H:%M"));
    applyTextStyle(field, TextStyle::body, true);
    connect(field, &QLineEdit::textEdited, m_flow, &AddActionFlow::setCustomValue);
    layout->addWidget(field);
    auto *customNote = new HiddenTextNote(field, step);
    layout->addWidget(customNote);
    layout->addStretch(1);
    m_refreshers.push_back([this, rows, field, customNote] {
        for (const auto &[preset, row] : rows)
            row->setChecked(preset == m_flow->valuePreset());
        // The command field shows only when no preset is chosen.
        field->setVisible(!m_flow->valuePreset());
        // The note is also hidden when it has no text.
        customNote->setVisible(!m_flow->valuePreset() && !customNote->text().isEmpty());
    });
    return step;
}

// Builds the review: a description, try buttons with a busy indicator, a result area, an optional
// switch setup, and the icon and name. All of it is kept current by one refresher.
QWidget *AddActionSheet::reviewStep()
{
    auto *step = new QWidget(this);
    // Without a draft the step is an empty widget, and no first field is set.
    if (!m_flow->draft())
        return step;
    QVBoxLayout *layout = column(step, intentSpacing);
    layout->addWidget(stepTitle(tr("Try it, then give it a name"), step));
    auto *description = new PlainLabel(QString(), TextStyle::body, StatusTone::none, step);
    description->setObjectName(QStringLiteral("description"));
    enlarge(description);
    description->setWrapping();
    layout->addWidget(description);

    auto *tryRow = new QWidget(step);
    tryRow->setObjectName(QStringLiteral("tryRow"));
    auto *tryLayout = new QHBoxLayout(tryRow);
    tryLayout->setContentsMargins(0, 0, 0, 0);
    tryLayout->setSpacing(tryRowSpacing);
    auto *busy = new BusyIndicator(busySide, tryRow);
    tryLayout->addStretch(1);
    tryLayout->addWidget(busy);
    layout->addWidget(tryRow);

    // The result's place is held before the first try, so that the name field below it stays
    // where the user is typing when a result comes.
    auto *resultSlot = new QWidget(step);
    resultSlot->setObjectName(QStringLiteral("resultSlot"));
    QVBoxLayout *slotLayout = column(resultSlot, 0);
    auto *resultBox = new QFrame(resultSlot);
    resultBox->setObjectName(QStringLiteral("resultBox"));
    resultBox->setAutoFillBackground(true);
    QVBoxLayout *resultLayout = column(resultBox, resultSpacing);
    resultLayout->setContentsMargins(resultPadding, resultPadding, resultPadding, resultPadding);
    // Starts with an empty failure. The box stays hidden until the flow has a result.
    auto *result = new TestResultLabel(ClientTestOutcome::failed(QString()), resultBox);
    applyTextStyle(result->textLabel(), TextStyle::callout);
    auto *hint = new PlainLabel(QString(), TextStyle::caption, StatusTone::secondary, resultBox);
    hint->setObjectName(QStringLiteral("hint"));
    resultLayout->addWidget(result);
    resultLayout->addWidget(hint);
    slotLayout->addWidget(resultBox);
    slotLayout->addStretch(1);
    resultSlot->setFixedHeight(2 * resultPadding +
                               QFontMetrics(result->textLabel()->font()).lineSpacing() *
                                   TestResultLabel::maxLines +
                               resultSpacing + QFontMetrics(hint->font()).lineSpacing());
    layout->addWidget(resultSlot);

    auto *switchBox = new QWidget(step);
    switchBox->setObjectName(QStringLiteral("switchOption"));
    QVBoxLayout *switchLayout = column(switchBox, switchSpacing);
    auto *switchRow = new QHBoxLayout;
    auto *makeSwitch = new QCheckBox(tr("Make it a switch that turns off with"), switchBox);
    makeSwitch->setObjectName(QStringLiteral("makeSwitch"));
    auto *offShortcut = new QComboBox(switchBox);
    offShortcut->setObjectName(QStringLiteral("offShortcut"));
    offShortcut->setAccessibleName(tr("Shortcut that turns it off"));
    offShortcut->setMaximumWidth(offPickerWidth);
    switchRow->addWidget(makeSwitch);
    switchRow->addWidget(offShortcut);
    switchRow->addStretch(1);
    switchLayout->addLayout(switchRow);
    auto *statusRow = new QWidget(switchBox);
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(new PlainLabel(tr("It shows on while"), TextStyle::callout,
                                           StatusTone::secondary, statusRow));
    auto *statusApp = new QComboBox(statusRow);
    statusApp->setObjectName(QStringLiteral("switchStatusApp"));
    statusApp->setAccessibleName(tr("App whose running state it shows"));
    statusApp->setMaximumWidth(statusPickerWidth);
    statusLayout->addWidget(statusApp);
    statusLayout->addStretch(1);
    switchLayout->addWidget(statusRow);
    auto *switchNote = new PlainLabel(tr("You can change this to a command check after adding it."),
                                      TextStyle::caption, StatusTone::secondary, switchBox);
    switchLayout->addWidget(switchNote);
    layout->addWidget(switchBox);
    // The check box writes the flow on every toggle. The two combos write it only on a user's
    // choice, using each entry's item data.
    connect(makeSwitch, &QCheckBox::toggled, m_flow, &AddActionFlow::setMakeSwitch);
    connect(offShortcut, &QComboBox::activated, m_flow, [this, offShortcut](int index) {
        m_flow->setOffShortcut(offShortcut->itemData(index).toString());
    });
    connect(statusApp, &QComboBox::activated, m_flow, [this, statusApp](int index) {
        m_flow->setSwitchStatusApp(statusApp->itemData(index).toString());
    });

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(iconNameSpacing);
    auto *iconColumn = new QVBoxLayout;
    iconColumn->addWidget(
        new PlainLabel(tr("Icon"), TextStyle::caption, StatusTone::secondary, step));
    auto *iconButton = new QToolButton(step);
    iconButton->setObjectName(QStringLiteral("iconButton"));
    iconButton->setAccessibleName(tr("Icon"));
    iconButton->setAutoRaise(true);
    auto *badge = new ControlBadge(std::nullopt, ControlType::button, reviewBadgeSize, iconButton);
    iconButton->setFixedSize(badge->sizeHint());
    iconColumn->addWidget(iconButton);
    // Each click builds a new popover below the button, with an IconPicker seeded from the flow's
    // icon. A pick goes to the flow, and the refresher then puts it on the badge.
    connect(iconButton, &QToolButton::clicked, this, [this, iconButton] {
        auto *content = new QWidget;
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(iconPickerPadding, iconPickerPadding, iconPickerPadding,
                                          iconPickerPadding);
        auto *picker = new IconPicker(m_flow->icon(), content);
        contentLayout->addWidget(picker);
        connect(picker, &IconPicker::iconPicked, m_flow, &AddActionFlow::setIcon);
        auto *popover = new Popover(iconButton, content);
        popover->setObjectName(QStringLiteral("iconPopover"));
        popover->showBy(Popover::Side::below);
    });
    bottom->addLayout(iconColumn);
    auto *nameColumn = new QVBoxLayout;
    nameColumn->addWidget(
        new PlainLabel(tr("Name"), TextStyle::caption, StatusTone::secondary, step));
    auto *name = new LineField(m_flow->name(), step);
    name->setObjectName(QStringLiteral("name"));
    name->setPlaceholderText(tr("Name"));
    name->setAccessibleName(tr("Name"));
    enlarge(name);
    connect(name, &QLineEdit::textEdited, m_flow, &AddActionFlow::setName);
    nameColumn->addWidget(name);
    m_firstField = name;
    bottom->addLayout(nameColumn, 1);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // Holds the try buttons last built, so they are remade only when the flow's list of tries
    // changes.
    auto shownTries = std::make_shared<QList<AddActionFlow::TryButton>>();
    m_refreshers.push_back([=, this] {
        const std::optional<Control> finished = m_flow->finishedControl();
        // Nothing on the step is updated until the flow has a finished control.
        if (!finished)
            return;
        description->setText(ShownText::withHiddenShown(m_flow->description()));
        const QList<AddActionFlow::TryButton> tries = m_flow->tryButtons();
        if (tries != *shownTries) {
            *shownTries = tries;
            // Old buttons are hidden and detached at once, because deleteLater deletes them only
            // later. Detaching also takes them out of tryRow's children right away.
            for (QPushButton *old : tryRow->findChildren<QPushButton *>()) {
                old->hide();
                old->setParent(nullptr);
                old->deleteLater();
            }
            int position = 0;
            for (const AddActionFlow::TryButton &tryButton : tries) {
                auto *button = new QPushButton(ShownText::forButton(tryButton.label), tryRow);
                button->setAutoDefault(false);
                const ActionTry::Part part = tryButton.part;
                // The target is asked of the flow each time it is needed, for this button's part.
                new TryControl(button, m_flow->tries(), [this, part] {
                    return std::vector<std::optional<ActionTry::Target>>{m_flow->tryTarget(part)};
                });
                // Inserting by position puts the buttons in the flow's order, ahead of the stretch
                // and the busy indicator.
                tryLayout->insertWidget(position++, button);
            }
        }
        for (TryControl *control : tryRow->findChildren<TryControl *>())
            control->refresh();
        busy->setVisible(m_flow->isTrying());
        const std::optional<ClientTestOutcome> &outcome = m_flow->result();
        resultBox->setVisible(outcome.has_value());
        if (outcome) {
            // The tint as it shows over the window around the box, set before the result takes
            // its colours: its words and symbol are chosen against the box's window.
            const QPalette around = resultSlot->palette();
            QColor tint = statusFill(resultTone(*outcome), around);
            // The outcome's colour at 8% opacity, blended over the surrounding window colour by
            // shownOver.
            tint.setAlphaF(resultTint);
            QPalette palette = resultBox->palette();
            palette.setColor(QPalette::Window,
                             ReadablePalette::shownOver(tint, around.color(QPalette::Window)));
            resultBox->setPalette(palette);
            result->setOutcome(*outcome);
            hint->setText(m_flow->failureHint());
            hint->setVisible(!hint->text().isEmpty());
        }
        switchBox->setVisible(m_flow->offersSwitch());
        makeSwitch->setChecked(m_flow->makeSwitch());
        const std::optional<HostCatalog> catalog = m_flow->client().catalog();
        QList<std::pair<QString, QString>> offChoices;
        QList<std::pair<QString, QString>> statusChoices{{tr("Choose an app…"), QString()}};
        if (catalog) {
            for (const QString &shortcut : catalog->shortcuts)
                offChoices.append({shortcut, shortcut});
            for (const HostCatalog::App &app : catalog->apps)
                statusChoices.append({tr("%1 is running").arg(app.name), app.name});
        }
        // The off-shortcut entries are the catalog's shortcuts. The status entries start with a
        // placeholder that has empty data, then one entry per app. With no catalog, only the
        // placeholder is left.
        fillChoices(offShortcut, offChoices);
        fillChoices(statusApp, statusChoices);
        // findData gives −1 when the flow's off shortcut is not listed, which leaves the combo
        // with no selection.
        offShortcut->setCurrentIndex(offShortcut->findData(m_flow->offShortcut()));
        statusRow->setVisible(m_flow->makeSwitch());
        switchNote->setVisible(m_flow->makeSwitch());
        // An app that is not listed falls back to the placeholder at index 0.
        statusApp->setCurrentIndex(std::max(0, statusApp->findData(m_flow->switchStatusApp())));
        // An empty icon name shows the badge without a symbol, in the finished control's type.
        badge->set(m_flow->icon().isEmpty() ? std::nullopt : std::optional<QString>(m_flow->icon()),
                   finished->type);
        // Set only when the text differs, so the refresh that follows the user's own typing leaves
        // the field and its cursor alone.
        if (name->text() != m_flow->name())
            name->setText(m_flow->name());
    });
    return step;
}

} // namespace Quorvel
