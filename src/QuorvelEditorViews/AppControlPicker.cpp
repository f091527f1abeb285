/*
 * Builds a chooser with two panels: a scrolling list of the host's applications on the left and
 * the shown application's controls on the right, each row a checkable button. Each setter that
 * receives a new value, and each click, throws the whole body away and builds it again from
 * m_providers, m_app and m_control, so no row keeps state past a rebuild. A click updates the
 * choice, emits appChosen and/or controlChosen, and only queues the rebuild. With no providers, a
 * tinted notice that names the host takes the place of both panels.
 */
#include "QuorvelEditorViews/AppControlPicker.h"
#include "QuorvelEditorViews/RetiredWidget.h"

#include "QuorvelClientUI/Editor/AppControlPickerRules.h"
#include "QuorvelEditorViews/Banner.h"
#include "QuorvelWidgets/PlainLabel.h"
#include "QuorvelWidgets/SymbolPicture.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace Quorvel {

namespace {

using Rules = AppControlPickerRules;

constexpr int panelSpacing = 12;
constexpr int emptyPadding = 16;
constexpr int appPickerEmptySpacing = 8;
constexpr int appPickerRowSpacing = 2;
constexpr int panelPadding = 4;
constexpr int appPickerSymbolSide = 18;
constexpr int rowPaddingX = 8;
constexpr int rowPaddingY = 6;
constexpr int appPickerTextSpacing = 1;
constexpr int notePadding = 8;
constexpr int headingTop = 6;
constexpr int headingLeading = 8;
// The empty state's fill: the secondary colour at 8 %.
constexpr qreal emptyTint = 0.08;

// Hands back the panel's column of rows through layout; the content follows the area's size and
// never scrolls sideways, so every row takes the panel's width.
QScrollArea *panel(QWidget *parent, QVBoxLayout **layout)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setBackgroundRole(QPalette::Base);
    // Its rows take the focus; the view around them would be a stop that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Has no parent until setWidget below, which gives it to the scroll area to own.
    auto *content = new QWidget;
    *layout = new QVBoxLayout(content);
    (*layout)->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    (*layout)->setSpacing(appPickerRowSpacing);
    scroll->setWidget(content);
    return scroll;
}

// The weight is changed on a copy of the font and set back, leaving the label's other font
// settings as they were.
void setWeight(QWidget *label, QFont::Weight weight)
{
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
}

} // namespace

// The host name starts as a translated "the host" so the empty notice reads well before
// setHostName is called; the body is built at once, and with no providers yet it is the empty
// notice.
AppControlPicker::AppControlPicker(const QSet<ControlType> &allowed, int height, QWidget *parent)
    : QWidget(parent), m_allowed(allowed), m_height(height), m_hostName(tr("the host"))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void AppControlPicker::setProviders(const std::vector<HostCatalog::AppControls> &providers)
{
    // The popover sends the catalog and the host name again on either of its client's signals, so
    // an equal value must not rebuild every row.
    if (providers == m_providers)
        return;
    m_providers = providers;
    rebuild();
}

void AppControlPicker::setHostName(const QString &hostName)
{
    if (hostName == m_hostName)
        return;
    m_hostName = hostName;
    rebuild();
}

void AppControlPicker::setChoice(const QString &app, const QString &control)
{
    if (app == m_app && control == m_control)
        return;
    m_app = app;
    m_control = control;
    rebuild();
}

QString AppControlPicker::shownApp() const
{
    // Which application is marked comes from the rules over the providers and the bound app, not
    // from m_app alone; addAppRows checks the row whose app equals it.
    return Rules::shownApp(m_providers, m_app);
}

QList<QToolButton *> AppControlPicker::appRows() const
{
    QList<QToolButton *> rows;
    // Searches every descendant of the picker, so app rows are told apart from item rows only by
    // the property set when they were made.
    for (QToolButton *row : findChildren<QToolButton *>()) {
        if (row->property("appRow").toBool())
            rows.append(row);
    }
    return rows;
}

QList<QToolButton *> AppControlPicker::itemRows() const
{
    QList<QToolButton *> rows;
    for (QToolButton *row : findChildren<QToolButton *>()) {
        if (row->property("itemRow").toBool())
            rows.append(row);
    }
    return rows;
}

QToolButton *AppControlPicker::makeRow(const Row &shown, bool selected, QWidget *parent)
{
    auto *row = new QToolButton(parent);
    row->setObjectName(shown.name);
    row->setAccessibleName(shown.name);
    row->setProperty("caption", shown.caption);
    row->setAutoRaise(true);
    // Checkable so that the selected row shows as checked; the next rebuild sets that state again
    // from the choice.
    row->setCheckable(true);
    row->setChecked(selected);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPaddingX, rowPaddingY, rowPaddingX, rowPaddingY);
    layout->setSpacing(rowPaddingX);
    if (!shown.symbol.isEmpty()) {
        // A control the action can use shows its symbol in the accent colour; the others are
        // faded with their disabled row.
        auto *icon = new SymbolPicture(QString(), appPickerSymbolSide, row);
        icon->setObjectName(QStringLiteral("symbol"));
        icon->set(shown.symbol, appPickerSymbolSide,
                  shown.usable ? StatusTone::accent : StatusTone::none);
        layout->addWidget(icon);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(appPickerTextSpacing);
    auto *title = new PlainLabel(shown.name, TextStyle::body, StatusTone::none, row);
    title->setObjectName(QStringLiteral("rowTitle"));
    if (shown.medium)
        setWeight(title, QFont::Medium);
    texts->addWidget(title);
    if (!shown.caption.isEmpty()) {
        texts->addWidget(
            new PlainLabel(shown.caption, TextStyle::caption, StatusTone::secondary, row));
    }
    layout->addLayout(texts, 1);
    // The icon and labels pass clicks through, so a click anywhere on the row reaches the button
    // instead of stopping at a label.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps the row as tall as its content prefers: for a captioned row that is 6 of padding, the
    // title, 1 of spacing, the caption and 6 more.
    row->setMinimumHeight(layout->sizeHint().height());
    return row;
}

void AppControlPicker::rebuild()
{
    // The old body with every row goes; the new one is built from the stored choice alone.
    retireWidget(m_body);
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    if (m_providers.empty()) {
        showNoApps();
        return;
    }
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(panelSpacing);
    // A fixed height keeps the picker the same size whatever the number of rows; the panels scroll
    // instead.
    m_body->setFixedHeight(m_height);
    QVBoxLayout *apps = nullptr;
    QScrollArea *appsPanel = panel(m_body, &apps);
    appsPanel->setFixedWidth(appsWidth);
    QVBoxLayout *items = nullptr;
    QScrollArea *itemsPanel = panel(m_body, &items);
    row->addWidget(appsPanel);
    row->addWidget(itemsPanel, 1);
    // The app rows come first because they find the provider whose controls fill the right panel.
    const HostCatalog::AppControls *chosen = addAppRows(apps);
    // The stretch keeps the rows at the top of a panel taller than they are.
    apps->addStretch(1);
    addItemRows(items, chosen);
    items->addStretch(1);
}

void AppControlPicker::showNoApps()
{
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    auto *empty = new Banner(StatusTone::secondary, emptyTint, m_body);
    empty->setObjectName(QStringLiteral("emptyState"));
    body->addWidget(empty);
    auto *frame = new QVBoxLayout(empty);
    frame->setContentsMargins(emptyPadding, emptyPadding, emptyPadding, emptyPadding);
    frame->setSpacing(appPickerEmptySpacing);
    auto *title = new PlainLabel(tr("No apps on %1 offer their controls yet.").arg(m_hostName),
                                 TextStyle::body, StatusTone::none, empty);
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setWrapping();
    setWeight(title, QFont::Medium);
    auto *note = new PlainLabel(tr("Apps that support Knobwire, like Mondrake, show up here "
                                   "once they've run on %1 while Quorvel was running.")
                                    .arg(m_hostName),
                                TextStyle::callout, StatusTone::secondary, empty);
    note->setWrapping();
    frame->addWidget(title);
    frame->addWidget(note);
    frame->addStretch(1);
    // Only a minimum here, unlike the panels' fixed height: the wrapped notice may need more than
    // m_height on a narrow picker.
    m_body->setMinimumHeight(m_height);
}

const HostCatalog::AppControls *AppControlPicker::addAppRows(QVBoxLayout *apps)
{
    const QString shown = shownApp();
    const auto addAppRow = [this, apps](const QString &app, const QString &name,
                                        const QString &caption, bool selected) {
        // The rows go into the scroll area's content widget, the parent of the layout built by
        // panel.
        QToolButton *button = makeRow({.name = name, .caption = caption, .medium = true}, selected,
                                      apps->parentWidget());
        button->setProperty("appRow", true);
        button->setProperty("app", app);
        // The app is captured by value, since the string it came from is rebuilt with the rows.
        connect(button, &QToolButton::clicked, this, [this, app] { chooseApp(app); });
        apps->addWidget(button);
    };
    // An app that is chosen but no longer offered still gets a checked row of its own, named by
    // its id, so the binding stays visible; chosen stays null for it, and the right panel asks for
    // an app.
    if (Rules::isNotOffered(m_providers, shown))
        addAppRow(shown, shown, Rules::notOfferedCaption(), true);
    const HostCatalog::AppControls *chosen = nullptr;
    for (const HostCatalog::AppControls &provider : m_providers) {
        const bool selected = provider.app == shown;
        // When two providers name the same app, the first one's controls are shown, though both
        // rows show as checked.
        if (selected && !chosen)
            chosen = &provider;
        addAppRow(provider.app, provider.name, Rules::caption(provider, m_allowed), selected);
    }
    return chosen;
}

void AppControlPicker::addItemRows(QVBoxLayout *items, const HostCatalog::AppControls *chosen)
{
    QWidget *itemsContent = items->parentWidget();
    // Null when no provider matches the shown app, including the not-offered case above.
    if (!chosen) {
        auto *pick = new PlainLabel(tr("Pick an app."), TextStyle::body, StatusTone::secondary,
                                    itemsContent);
        pick->setContentsMargins(notePadding, notePadding, notePadding, notePadding);
        items->addWidget(pick);
        return;
    }
    for (const Rules::Group &group : Rules::groups(*chosen)) {
        // A group without a name is listed with no heading.
        if (group.name) {
            auto *heading = new PlainLabel(*group.name, TextStyle::caption, StatusTone::secondary,
                                           itemsContent);
            heading->setObjectName(QStringLiteral("groupHeading"));
            setWeight(heading, QFont::DemiBold);
            heading->setContentsMargins(headingLeading, headingTop, 0, 0);
            items->addWidget(heading);
        }
        for (const HostCatalog::AppControls::Item &item : group.items) {
            const bool usable = Rules::isUsable(item, m_allowed);
            QToolButton *button =
                makeRow({.name = item.name,
                         .caption = Rules::subtitle(item, m_allowed),
                         .symbol = Rules::symbol(item),
                         .usable = usable},
                        m_app == chosen->app && item.id == m_control, itemsContent);
            // Item rows are named by their id, replacing the display name makeRow gave them, so
            // they can be found by id.
            button->setObjectName(item.id);
            button->setProperty("itemRow", true);
            // A disabled row cannot be clicked, yet stays in the list with its subtitle.
            button->setEnabled(usable);
            connect(button, &QToolButton::clicked, this,
                    [this, id = item.id, app = chosen->app] { chooseItem(app, id); });
            items->addWidget(button);
        }
    }
}

void AppControlPicker::chooseApp(const QString &app)
{
    m_app = app;
    m_control.clear();
    emit appChosen(app);
    // An empty control tells listeners that no control of the new app is chosen yet.
    emit controlChosen(QString());
    // Queued: the clicked button belongs to the body that rebuild replaces, so the rows are
    // rebuilt only after the click's handling has returned.
    QMetaObject::invokeMethod(this, &AppControlPicker::rebuild, Qt::QueuedConnection);
}

void AppControlPicker::chooseItem(const QString &app, const QString &id)
{
    // Picking a control of an app that is only suggested emits appChosen before controlChosen, so
    // a listener knows the app before the control arrives.
    if (m_app != app) {
        m_app = app;
        emit appChosen(app);
    }
    m_control = id;
    emit controlChosen(id);
    QMetaObject::invokeMethod(this, &AppControlPicker::rebuild, Qt::QueuedConnection);
}

} // namespace Quorvel
